// handwritten-page OUT.bmp [--dpi N] [--mono]: writes the test-support
// library's handwritten page, 24 bits a pixel or 1 bit, for screenshots and
// measurements of the viewer.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "testing/handwritten_page.h"
#include "testing/sheet_writer.h"

int main(int argc, char* argv[])
{
    int dpi = 300;
    auto form = tavo::testing::PageForm::Rgb24;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Checking i + 1 first keeps argv[++i] on a real argument, and the increment stops the
        // number from being read again as the output name.
        if (arg == "--dpi" && i + 1 < argc)
            dpi = std::atoi(argv[++i]);
        else if (arg == "--mono")
            form = tavo::testing::PageForm::Mono1;
        else
            out = arg;
    }
    // atoi gives 0 for text that is no number, so "--dpi abc" is refused here by the lower bound.
    // Exit code 2 means bad usage, 1 a page that could not be made or written.
    if (out.empty() || dpi < 10 || dpi > 1200) {
        std::fprintf(stderr, "usage: handwritten-page OUT.bmp [--dpi N] [--mono]\n");
        return 2;
    }
    // Drawing and writing share one handler, so the size is printed only once both have finished
    // without an exception.
    try {
        const tavo::testing::InkPage page = tavo::testing::HandwrittenPage(dpi);
        tavo::testing::WriteFile(out, tavo::testing::WritePage(page, form, dpi).bytes);
        std::printf("%s: %d x %d\n", out.c_str(), page.width, page.height);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "handwritten-page: %s\n", e.what());
        return 1;
    }
    return 0;
}
