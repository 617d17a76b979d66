#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/tiff/tiff_directory.h"
#include "measure/formats/tiff/tiff_form.h"
#include "measure/formats/tiff/tiff_handle.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/formats/tiff/tiff_strips.h"
#include "measure/io/byte_source.h"
#include "measure/io/decode_budget.h"
#include "measure/io/kept_layouts.h"

namespace tavo::tiff {

namespace {

// The current directory's page, checked: its size, nothing libtiff took for
// damage while reading its directory, the colour space it stores, a form
// that can be measured, rows within the memory budget; work: what reading
// its rows takes. In a document of several
// pages the failure names the page (counted as the rows of the list count
// them), so that one page among hundreds can be found.
TiffPage CheckedPage(TiffHandle& handle, const StoredDirectory& stored, std::size_t number,
                     std::uint64_t& work)
{
    TIFF* tiff = handle.Get();
    try {
        const TiffPage page = ReadPageSize(tiff);
        if (handle.Failed())
            handle.Fail();
        std::uint16_t photometric = 0;
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        // libtiff reads a palette page of 8 bits without a colour map as grey.
        if (stored.photometric == PHOTOMETRIC_PALETTE && photometric != PHOTOMETRIC_PALETTE)
            throw Error(messages::kBitmapNotValid, "palette page without colour map");
        const PageForm form = ReadPageForm(tiff);
        if (form.form.RowBytes(static_cast<std::uint64_t>(page.width)) > kMaxRowBand)
            throw Error(messages::BitmapTooBig(page.width, page.height));
        work = PageWork(tiff, page, form);
        return page;
    } catch (const Error& e) {
        if (number == 1 && TIFFLastDirectory(tiff))
            throw; // the file's only directory: the file is the page
        throw e.OnPage(number);
    }
}

// Each page's work against its part of the document's: a page that needs
// more fails before any of its rows is decoded.
void WeighWork(TiffLayout& layout, const std::vector<std::uint64_t>& needed,
               const std::vector<std::uint64_t>& ownBytes)
{
    const std::size_t pages = layout.pages.size();
    for (std::size_t i = 0; i < pages; ++i) {
        TiffPage& page = layout.pages[i];
        page.workAllowed = AllowedWork(ownBytes[i], pages);
        if (needed[i] <= page.workAllowed)
            continue;
        const Error error(messages::kDecodingPastItsBytes);
        throw pages == 1 ? error : error.OnPage(i + 1);
    }
}

} // namespace

TiffLayout ReadTiffLayout(const ByteSource& file)
{
    TiffHandle handle(file, TiffHandle::Strips::Whole);
    TIFF* tiff = handle.Get();
    TiffLayout layout;
    PageData data(file.Size());
    std::vector<std::uint64_t> pageBytes;
    std::vector<std::uint64_t> pageWork;
    for (std::size_t directory = 1;; ++directory) {
        const StoredDirectory stored = ReadStoredDirectory(file, tiff, TIFFCurrentDirOffset(tiff));
        std::uint32_t subfileType = 0;
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfileType);
        if ((subfileType & FILETYPE_REDUCEDIMAGE) == 0) {
            const std::size_t number = layout.pages.size() + 1;
            std::uint64_t work = 0;
            layout.pages.push_back(CheckedPage(handle, stored, number, work));
            pageWork.push_back(work);
            pageBytes.push_back(data.Add(tiff, number));
        } else if (handle.Failed()) {
            handle.Fail(); // a damaged thumbnail: the file is damaged
        }
        if (TIFFLastDirectory(tiff))
            break;
        if (directory == kMaxDirectories)
            throw Error(messages::TooManyDirectories(kMaxDirectories));
        if (TIFFReadDirectory(tiff) != 1)
            handle.Fail(); // a damaged or looping chain: pages would go missing
    }
    if (layout.pages.empty())
        throw Error(messages::kBitmapNotValid, "no full-size page");
    data.CheckNoneShared();
    WeighWork(layout, pageWork, pageBytes);
    return layout;
}

TiffLayout KeptTiffLayout(const ByteSource& file)
{
    static KeptLayouts<TiffLayout> kept;
    return kept.Get(file, ReadTiffLayout);
}

} // namespace tavo::tiff
