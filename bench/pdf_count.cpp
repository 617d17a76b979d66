// pdf-count: the PDF reader from the command line, for timings and peak
// memory beside the TIFF reader (tiff-png-count) and other tools.
//
//   pdf-count FILE...   prints each page's black pixels, or why it is refused
#include <cstdio>
#include <string>

#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_reader.h"
#include "measure/io/byte_source.h"

int main(int argc, char** argv)
{
    using namespace tavo;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        try {
            const auto opened = FileSource::Open(path);
            const pdf::PdfLayout layout = pdf::ReadPdfLayout(*opened);
            for (const pdf::PdfPage& page : layout.pages) {
                try {
                    const std::uint64_t black = pdf::CountBlackInPdfPage(*opened, page, {});
                    std::printf("%s [%d/%zu] %d x %d %llu\n", path.c_str(), page.number,
                                layout.pages.size(), page.width, page.height,
                                static_cast<unsigned long long>(black));
                } catch (const Error& e) {
                    std::printf("%s [%d/%zu] %s\n", path.c_str(), page.number,
                                layout.pages.size(), e.what());
                    status = 1;
                }
            }
        } catch (const Error& e) {
            std::printf("%s: %s\n", path.c_str(), e.what());
            status = 1;
        }
    }
    return status;
}
