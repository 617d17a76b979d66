// jpeg-count: the JPEG reader from the command line, for timing and peak
// memory beside other tools on the same files.
//
//   jpeg-count write DIR       writes the sample A4 600-dpi page as colour,
//                              grey and progressive colour JPEGs into DIR
//   jpeg-count [--grey] FILE...  prints each file's pure-black pixels (RGB
//                              decoding), or with --grey its pixels of luma 0
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/jpeg_page.h"
#include "measure/errors/error.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/io/byte_source.h"

int main(int argc, char** argv)
{
    using namespace tavo;
    if (argc == 3 && std::string(argv[1]) == "write") {
        const testing::InkPage ink = testing::HandwrittenPage(600);
        for (const auto form : {bench::JpegPageForm::Colour, bench::JpegPageForm::Grey,
                                bench::JpegPageForm::ColourProgressive}) {
            const std::string path = std::string(argv[2]) + "/" + bench::JpegPageFormName(form);
            std::ofstream(path, std::ios::binary) << bench::JpegPageBytes(ink, form);
            std::printf("%s\n", path.c_str());
        }
        return 0;
    }
    int status = 0;
    const bool grey = argc > 1 && std::string(argv[1]) == "--grey";
    for (int i = grey ? 2 : 1; i < argc; ++i) {
        const std::string path = argv[i];
        try {
            const auto opened = FileSource::Open(path);
            const ByteSource& file = *opened;
            const jpeg::JpegLayout layout = jpeg::ReadJpegLayout(file);
            std::uint64_t counted = 0;
            if (grey) {
                jpeg::ReadJpegRows(file, layout, jpeg::JpegOutput::Grey, {},
                                   [&](std::int32_t, const PackedForm& form, const std::uint8_t* row, std::uint32_t) {
                                       counted += form.CountBlack(
                                           row, static_cast<std::uint32_t>(layout.width));
                                   });
            } else {
                counted = jpeg::CountBlackInJpeg(file, layout, {});
            }
            std::printf("%s %llu\n", path.c_str(), static_cast<unsigned long long>(counted));
        } catch (const Error& e) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
            status = 1;
        }
    }
    return status;
}
