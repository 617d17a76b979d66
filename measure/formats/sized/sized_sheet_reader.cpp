/*
 * Serves several formats with one reader class that differs only in the header function it is
 * given.
 */
#include "measure/formats/sized/sized_sheet_reader.h"

#include "measure/formats/sized/picture_sizes.h"
#include "measure/io/byte_source.h"

namespace tavo {

namespace {

class SizedReader final : public SheetReader {
public:
    using SizeOf = PictureSize (*)(const ByteSource&);

    explicit SizedReader(SizeOf sizeOf) : sizeOf_(sizeOf) {}

    std::optional<LoadedPicture> Open(std::unique_ptr<const ByteSource> file,
                                      std::int32_t) const override
    {
        const PictureSize size = sizeOf_(*file);
        // The null page marks a picture without pixels. Only the size is kept: the file is
        // released on return.
        return LoadedPicture{size.width, size.height, nullptr};
    }

private:
    const SizeOf sizeOf_;
};

} // namespace

const SheetReader& IconReader()
{
    // Built on the first call and kept for the program, so the returned reference stays valid.
    static const SizedReader reader(ReadIconSize);
    return reader;
}

const SheetReader& MetafileReader()
{
    static const SizedReader reader(ReadMetafileSize);
    return reader;
}

const SheetReader& EnhancedMetafileReader()
{
    static const SizedReader reader(ReadEnhancedMetafileSize);
    return reader;
}

} // namespace tavo
