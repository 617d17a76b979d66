/*
 * Walks the file's chain of image directories and lists the full-size pages, running the size and
 * form checks on each, so one unmeasurable page fails the whole file.
 */
#include <string>

#include "error.h"
#include "error_messages.h"
#include "tiff/tiff_form.h"
#include "tiff/tiff_handle.h"
#include "tiff/tiff_reader.h"

namespace tavo::tiff {

TiffLayout ReadTiffLayout(const ByteSource& file)
{
    TiffHandle handle(file);
    TIFF* tiff = handle.Get();
    TiffLayout layout;
    for (std::size_t directory = 1;; ++directory) {
        // Stays 0 when the tag is absent, so such a directory counts as a full-size page.
        std::uint32_t subfileType = 0;
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfileType);
        if ((subfileType & FILETYPE_REDUCEDIMAGE) == 0) {
            const TiffPage page = ReadPageSize(tiff);
            const PackedForm form = ReadPageForm(tiff);
            if (form.RowBytes(static_cast<std::uint64_t>(page.width)) > kMaxRowBand)
                throw Error(messages::BitmapTooBig(page.width, page.height));
            layout.pages.push_back(page);
        }
        handle.ClearFailure(); // complaints about tags that were then skipped
        if (TIFFLastDirectory(tiff))
            break;
        // Tested after the last-directory check, so a file with exactly kMaxDirectories
        // directories still passes.
        if (directory == kMaxDirectories)
            throw Error("TIFF file has more than " + std::to_string(kMaxDirectories)
                        + " image directories");
        if (TIFFReadDirectory(tiff) != 1)
            handle.Fail(); // a damaged or looping chain: pages would go missing
    }
    // Reached when every directory was a reduced image.
    if (layout.pages.empty())
        throw Error(std::string(messages::kBitmapNotValid) + " (no full-size page)");
    return layout;
}

} // namespace tavo::tiff
