// make-pages: writes sample handwritten pages as BMP files for the speed
// comparison with other tools, and prints each page's exact number of
// pure-black pixels, the figure every tool must reproduce.
//
//   make-pages [--dpi 600|300] [--pages N] [--forms 1bit,8bit,24bit,rle8] [--seed N] DIR
//
// Prints one line per file written: "<path> <black pixels> <width> <height>".
// The pages and their forms are the test-support library's handwritten page.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "testing/handwritten_page.h"
#include "testing/sheet_writer.h"

namespace {

using tavo::testing::PageForm;

// The forms written unless --forms chooses; the padded one only on request.
constexpr PageForm kForms[] = {
    PageForm::Mono1, PageForm::Gray8, PageForm::Rgb24, PageForm::Rle8, PageForm::Rle8Padded,
};

[[noreturn]] void Usage(const char* message)
{
    std::fprintf(stderr,
                 "make-pages: %s\n"
                 "usage: make-pages [--dpi 600|300] [--pages N] "
                 "[--forms 1bit,8bit,24bit,rle8,rle8-padded] [--seed N] DIR\n",
                 message);
    std::exit(2);
}

int ParseNumber(std::string_view text, const char* what)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        Usage((std::string("bad ") + what).c_str());
    }
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    int dpi = 600, pages = 1, seed = 1;
    std::vector<PageForm> forms;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--dpi" && hasValue) {
            dpi = ParseNumber(argv[++i], "dpi");
        } else if (arg == "--pages" && hasValue) {
            pages = ParseNumber(argv[++i], "page count");
        } else if (arg == "--seed" && hasValue) {
            seed = ParseNumber(argv[++i], "seed");
        } else if (arg == "--forms" && hasValue) {
            std::string_view list = argv[++i];
            while (!list.empty()) {
                const std::string_view name = list.substr(0, list.find(','));
                list.remove_prefix(std::min(list.size(), name.size() + 1));
                const auto found = std::find_if(std::begin(kForms), std::end(kForms),
                    [&](PageForm form) { return name == tavo::testing::PageFormName(form); });
                if (found == std::end(kForms)) {
                    Usage("unknown form");
                }
                forms.push_back(*found);
            }
        } else if (!arg.starts_with("--") && folder.empty()) {
            folder = arg;
        } else {
            Usage("bad arguments");
        }
    }
    if (folder.empty()) {
        Usage("no folder given");
    }
    if (forms.empty()) {
        forms.assign(std::begin(kForms), std::end(kForms) - 1);
    }

    try {
        for (int n = 1; n <= pages; ++n) {
            const std::uint64_t pageSeed = std::uint64_t(seed) * 1000003u + std::uint64_t(n);
            const tavo::testing::InkPage page = tavo::testing::HandwrittenPage(dpi, pageSeed);
            for (const PageForm form : forms) {
                char name[64];
                std::snprintf(name, sizeof name, "/p%d-%s-%02d.bmp", dpi,
                              tavo::testing::PageFormName(form), n);
                const std::string path = folder + name;
                const tavo::testing::PageFile file = tavo::testing::WritePage(page, form, dpi);
                tavo::testing::WriteFile(path, file.bytes);
                std::printf("%s %lld %d %d\n", path.c_str(), static_cast<long long>(file.black),
                            page.width, page.height);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-pages: %s\n", e.what());
        return 1;
    }
    return 0;
}
