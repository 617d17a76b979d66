// tiff-png-count: the TIFF and PNG readers from the command line, for timing
// and peak memory beside other tools on the same files.
//
//   tiff-png-count write DIR   writes the sample A4 600-dpi page in the four
//                              scan forms into DIR, with each page's black count
//   tiff-png-count FILE...     prints each page's black pixels
#include <cstdio>
#include <string>

#include "bench/tiff_png_pages.h"
#include "measure/errors/error.h"
#include "measure/formats/png/png_reader.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"

int main(int argc, char** argv)
{
    using namespace tavo;
    if (argc == 3 && std::string(argv[1]) == "write") {
        const testing::InkPage ink = testing::HandwrittenPage(600);
        for (const auto form : {bench::ScanForm::TiffG4, bench::ScanForm::TiffLzwGrey,
                                bench::ScanForm::Png1, bench::ScanForm::Png8}) {
            const std::string path = std::string(argv[2]) + "/" + bench::ScanFormName(form);
            std::printf("%s %lld\n", path.c_str(),
                        static_cast<long long>(bench::WriteScan(ink, form, path)));
        }
        return 0;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        try {
            const auto opened = FileSource::Open(path);
            const ByteSource& file = *opened;
            if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
                std::printf("%s %llu\n", path.c_str(),
                            static_cast<unsigned long long>(
                                png::CountBlackInPng(file, png::ReadPngLayout(file), {})));
            } else {
                const auto layout = tiff::ReadTiffLayout(file);
                for (std::size_t p = 0; p < layout.pages.size(); ++p)
                    std::printf("%s [%zu/%zu] %llu\n", path.c_str(), p + 1, layout.pages.size(),
                                static_cast<unsigned long long>(
                                    tiff::CountBlackInPage(file, layout.pages[p], {})));
            }
        } catch (const Error& e) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
            status = 1;
        }
    }
    return status;
}
