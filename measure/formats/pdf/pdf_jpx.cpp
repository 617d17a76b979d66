/*
 * Decodes a JPEG 2000 image held in memory through OpenJPEG and hands its rows to sink from the
 * top down. ReadJpxRows has Decoder read the header, compares the size with the dictionary's,
 * settles the colours in MakePlan and refuses images over the limits before pixels are decoded. An
 * image of one tile then goes through InBands, one of several through TileByTile; both fill a
 * Band, which scales the samples and passes on finished rows. OpenJPEG's messages collect in
 * Input, where a warning stops the work as an error does.
 */
#include "measure/formats/pdf/pdf_jpx.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <openjpeg.h>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_image.h"
#include "measure/formats/pdf/pdf_row_form.h"

namespace tavo::pdf {

namespace {

using Family = ColourSpace::Family;

// The codestream in memory, read by OpenJPEG through these.
struct Input {
    // Not owned: the string must outlive the Decoder that reads it.
    const std::string* bytes = nullptr;
    // Stays within 0 .. size(): Read, Skip and Seek each keep to this, so size() - at in the first
    // two cannot wrap round.
    std::size_t at = 0;
    std::string message; // OpenJPEG's first error or warning
};

// OpenJPEG knows the end of the stream by -1, not by a count of 0. A last piece shorter than n is
// returned with its own length.
OPJ_SIZE_T Read(void* into, OPJ_SIZE_T n, void* user)
{
    auto* input = static_cast<Input*>(user);
    if (input->at >= input->bytes->size())
        return static_cast<OPJ_SIZE_T>(-1);
    n = std::min<OPJ_SIZE_T>(n, input->bytes->size() - input->at);
    std::memcpy(into, input->bytes->data() + input->at, n);
    input->at += n;
    return n;
}

// A skip beyond the end is refused whole and leaves the position alone, as is a skip backwards.
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user)
{
    auto* input = static_cast<Input*>(user);
    if (n < 0 || static_cast<std::uint64_t>(n) > input->bytes->size() - input->at)
        return -1;
    input->at += static_cast<std::size_t>(n);
    return n;
}

// Going to size() itself is allowed; the next Read then reports the end.
OPJ_BOOL Seek(OPJ_OFF_T to, void* user)
{
    auto* input = static_cast<Input*>(user);
    if (to < 0 || static_cast<std::uint64_t>(to) > input->bytes->size())
        return OPJ_FALSE;
    input->at = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

void OnMessage(const char* text, void* user)
{
    auto* input = static_cast<Input*>(user);
    // Later messages are dropped, since the first becomes the text of the Error that Fail throws.
    // Its closing line breaks go, as it ends up inside brackets.
    if (input->message.empty()) {
        input->message = text;
        while (!input->message.empty() && input->message.back() == '\n')
            input->message.pop_back();
    }
}

// Information must not reach Input: any text there counts as a failure in Check.
void OnInfo(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One pass of OpenJPEG over the codestream, its header read.
class Decoder {
public:
    // OpenJPEG keeps the address of input_, and input_ the address of bytes. So a Decoder must
    // stay where it was built, and bytes must live as long as it does.
    explicit Decoder(const std::string& bytes)
    {
        input_.bytes = &bytes;
        // A JP2 file opens with a signature box of 12 bytes, whose length and type are these
        // eight; without them the data is taken as a bare codestream.
        static const unsigned char kJp2[] = {0, 0, 0, 12, 'j', 'P', ' ', ' '};
        const bool jp2 = bytes.size() >= sizeof kJp2 && std::memcmp(bytes.data(), kJp2, sizeof kJp2) == 0;
        codec_.reset(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        if (!codec_)
            Fail();
        opj_set_error_handler(codec_.get(), OnMessage, &input_);
        // Warnings share the error handler, so damage that OpenJPEG would only remark on and
        // decode past is refused as well.
        opj_set_warning_handler(codec_.get(), OnMessage, &input_);
        opj_set_info_handler(codec_.get(), OnInfo, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // Strict mode makes OpenJPEG fail on a truncated codestream where it would otherwise
        // decode as much as there is.
        if (!opj_setup_decoder(codec_.get(), &parameters)
            || !opj_decoder_set_strict_mode(codec_.get(), OPJ_TRUE))
            Fail();
        stream_.reset(opj_stream_create(64u << 10, OPJ_TRUE));
        if (!stream_)
            Fail();
        // No function to free the user data is given, because input_ belongs to this object.
        opj_stream_set_user_data(stream_.get(), &input_, nullptr);
        // OpenJPEG works out how many bytes are left from this length; the callbacks give it no
        // other way to learn the size.
        opj_stream_set_user_data_length(stream_.get(), bytes.size());
        opj_stream_set_read_function(stream_.get(), Read);
        opj_stream_set_skip_function(stream_.get(), Skip);
        opj_stream_set_seek_function(stream_.get(), Seek);
        opj_image_t* image = nullptr;
        const bool read = opj_read_header(stream_.get(), codec_.get(), &image);
        // Taken over before the result is tested, so that an image made by a failing call is freed
        // too.
        image_.reset(image);
        if (!read || !image_ || !input_.message.empty())
            Fail();
        // The info is a separate allocation of OpenJPEG's: the four numbers are copied out and it
        // is released at once.
        opj_codestream_info_v2_t* info = opj_get_cstr_info(codec_.get());
        if (info == nullptr)
            Fail();
        tilesAcross_ = info->tw;
        tilesDown_ = info->th;
        tileWidth_ = info->tdx;
        tileHeight_ = info->tdy;
        opj_destroy_cstr_info(&info);
    }

    [[noreturn]] void Fail() const
    {
        throw Error(NotValid(input_.message.empty() ? "JPEG 2000 codestream"
                                                    : input_.message));
    }
    // Needed even after a call that succeeded, as a warning leaves the call's result true.
    void Check() const
    {
        if (!input_.message.empty())
            Fail();
    }

    opj_codec_t* Codec() const { return codec_.get(); }
    opj_stream_t* Stream() const { return stream_.get(); }
    opj_image_t* Image() const { return image_.get(); }
    std::uint64_t Tiles() const { return std::uint64_t{tilesAcross_} * tilesDown_; }
    std::uint32_t TileHeight() const { return tileHeight_; }
    std::uint64_t TileSamples() const
    {
        // Counts every component, opacity included, because a tile is decoded with all of them
        // whether or not the plan uses them.
        return std::uint64_t{tileWidth_} * tileHeight_ * image_->numcomps;
    }

private:
    // Declared first and so destroyed last: the codec and the stream hold its address until they
    // are gone.
    Input input_;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec_;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream_;
    std::unique_ptr<opj_image_t, ImageDeleter> image_;
    std::uint32_t tilesAcross_ = 0, tilesDown_ = 0, tileWidth_ = 0, tileHeight_ = 0;
};

[[noreturn]] void Unsupported(const std::string& what)
{
    throw Error(messages::kPdfImagesNotMeasurable, what);
}

// The components the image's colours are made of, the image's colour space
// settled (the codestream's where the dictionary names none), and the bits
// the rows are handed on in.
struct Plan {
    // A copy of the dictionary's image with space and bits filled in; the RowForm is built from
    // this one.
    PdfImage image;
    // Indices into the codestream's components, in the order of the colour channels: entry k feeds
    // channel k.
    std::vector<std::uint32_t> components;
    std::uint32_t precision = 8;
    int bits = 8;
    bool scale = true; // to the full range of bits (not for indices)
};

// Opacity components are left out first, so a codestream of red, green, blue and alpha counts as
// three colours.
Plan MakePlan(const PdfImage& pdf, const opj_image_t& header)
{
    Plan plan;
    plan.image = pdf;
    std::vector<std::uint32_t> colours;
    for (std::uint32_t c = 0; c < header.numcomps; ++c) {
        if (header.comps[c].alpha == 0)
            colours.push_back(c);
    }
    // A colour space in the dictionary wins, whatever the codestream says of itself; the count of
    // colours decides only when there is none.
    if (!plan.image.space) {
        switch (colours.size()) {
        case 1:
            plan.image.space = ColourSpace{Family::Grey, 1, "grey", {}, {}};
            break;
        case 3:
            // OpenJPEG hands these samples over without turning them into RGB, so three channels
            // alone do not make the image RGB.
            if (header.color_space == OPJ_CLRSPC_SYCC || header.color_space == OPJ_CLRSPC_EYCC)
                Unsupported("in JPEG 2000 YCC colours");
            plan.image.space = ColourSpace{Family::Rgb, 3, "RGB", {}, {}};
            break;
        case 4:
            Unsupported("in CMYK colours");
        default:
            throw Error(NotValid("JPEG 2000 image of " + std::to_string(colours.size())
                                 + " colour components"));
        }
    }
    const std::size_t wanted = static_cast<std::size_t>(plan.image.space->components);
    if (colours.size() < wanted)
        throw Error(NotValid("JPEG 2000 image of fewer colour components than its colour space"));
    // Surplus colours are dropped from the end: four components under an RGB space leave the first
    // three.
    colours.resize(wanted);
    plan.components = colours;
    plan.precision = header.comps[colours[0]].prec;
    for (const std::uint32_t c : colours) {
        const opj_image_comp_t& component = header.comps[c];
        // Both decoding paths place one sample on each pixel, which needs components as dense as
        // the image.
        if (component.dx != 1 || component.dy != 1)
            Unsupported("of subsampled JPEG 2000 colours");
        if (component.sgnd != 0)
            Unsupported("of signed JPEG 2000 samples");
        // One Scaler serves all the channels, so they must share a precision.
        if (component.prec != plan.precision || plan.precision < 1 || plan.precision > 16)
            Unsupported("of JPEG 2000 samples of " + std::to_string(component.prec) + " bits");
    }
    // An index names a palette entry and must keep its value: a 4-bit 5 stays 5, where a grey 5
    // would become 85.
    plan.scale = plan.image.space->family != Family::Indexed;
    if (!plan.scale && plan.precision > 8)
        throw Error(NotValid("indexed image of " + std::to_string(plan.precision) + " bits"));
    // 1 to 8 bits travel as 8, 9 to 16 as 16; a 12-bit sample is thus scaled from 0 .. 4095 to 0
    // .. 65535.
    plan.bits = plan.precision <= 8 ? 8 : 16;
    plan.image.bits = plan.bits;
    return plan;
}

// Samples of `precision` bits as 8- or 16-bit ones: 0 stays 0 and only 0.
class Scaler {
public:
    explicit Scaler(const Plan& plan)
        : max_((1u << plan.precision) - 1), top_((1u << plan.bits) - 1),
          scale_(plan.scale && plan.precision != static_cast<std::uint32_t>(plan.bits))
    {
    }
    std::uint32_t operator()(std::int32_t value) const
    {
        // Values outside the range go to its nearer end. This also bounds the product below: at
        // most 32767 * 65535 when 15 bits are scaled, which fits 32 bits.
        const std::uint32_t v = static_cast<std::uint32_t>(std::clamp<std::int32_t>(
            value, 0, static_cast<std::int32_t>(max_)));
        if (!scale_ || v == 0)
            return v;
        // Adding half of max_ rounds to the nearest: a 4-bit 7 gives (7 * 255 + 7) / 15 = 119.
        return std::max<std::uint32_t>(1, (v * top_ + max_ / 2) / max_);
    }

private:
    std::uint32_t max_, top_;
    bool scale_;
};

// Rows of interleaved samples, a band of them, filled a tile or a window at a
// time and then handed on.
class Band {
public:
    // Keeps a reference to plan, which must outlive the band. The buffer is allocated once for the
    // given number of rows and written over by each band.
    Band(const Plan& plan, std::uint32_t width, std::uint32_t rows)
        : plan_(plan), form_(plan.image, plan.bits, false, false, false), scaler_(plan),
          sampleBytes_(plan.bits / 8),
          rowBytes_(std::uint64_t{width} * plan.components.size() * static_cast<std::uint64_t>(sampleBytes_)),
          rows_(static_cast<std::size_t>(rowBytes_ * rows))
    {
    }

    // Sample (x, y) of the band's colour component k (0 .. components - 1).
    void Put(std::uint32_t x, std::uint32_t y, std::size_t k, std::int32_t value)
    {
        const std::uint32_t v = scaler_(value);
        // With 16-bit RGB at a width of 100 a row is 600 bytes, so channel 1 of pixel (2, 1) lies
        // at 600 + (2 * 3 + 1) * 2 = 614.
        std::uint8_t* at = rows_.data() + y * rowBytes_
            + (std::uint64_t{x} * plan_.components.size() + k) * static_cast<std::uint64_t>(sampleBytes_);
        if (sampleBytes_ == 1) {
            *at = static_cast<std::uint8_t>(v);
        } else {
            // Stored in the machine's own byte order.
            const auto sample = static_cast<std::uint16_t>(v);
            std::memcpy(at, &sample, 2);
        }
    }

    // Hands on rows 0 .. count - 1 as rows first .. ; false when sink stops.
    bool Hand(std::int32_t first, std::uint32_t count, const RowSink& sink)
    {
        for (std::uint32_t r = 0; r < count; ++r) {
            if (!sink(first + static_cast<std::int32_t>(r), form_.Form(),
                      form_.Convert(rows_.data() + r * rowBytes_)))
                return false;
        }
        return true;
    }

private:
    // Members are initialised in this order: rowBytes_ uses sampleBytes_, and rows_ uses
    // rowBytes_, so the declarations cannot be rearranged freely.
    const Plan& plan_;
    RowForm form_;
    Scaler scaler_;
    int sampleBytes_;
    std::uint64_t rowBytes_;
    std::vector<std::uint8_t> rows_;
};

// Many tiles: each decoded whole, a band of tiles across the image at a time.
void TileByTile(Decoder& decoder, const Plan& plan, const RowSink& sink,
                const std::function<void()>& pulse)
{
    const opj_image_t& header = *decoder.Image();
    const std::uint32_t width = header.x1 - header.x0;
    const std::uint32_t height = header.y1 - header.y0;
    std::unique_ptr<Band> band;
    std::vector<std::uint8_t> tile;
    std::uint32_t expected = 0;
    std::uint32_t rowsDone = 0;
    for (;;) {
        OPJ_UINT32 index = 0, size = 0, components = 0;
        OPJ_INT32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        OPJ_BOOL more = OPJ_FALSE;
        if (!opj_read_tile_header(decoder.Codec(), decoder.Stream(), &index, &size, &x0, &y0,
                                  &x1, &y1, &components, &more))
            decoder.Fail();
        if (!more)
            break;
        // Tiles must come as 0, 1, 2 and so on, left to right and then down, because rows are
        // handed on as soon as a band of tiles is full and cannot be mended later.
        if (index != expected++ || components != header.numcomps || x1 <= x0 || y1 <= y0)
            throw Error(NotValid("JPEG 2000 tiles out of order"));
        const auto tileWidth = static_cast<std::uint32_t>(x1 - x0);
        const auto tileHeight = static_cast<std::uint32_t>(y1 - y0);
        // Tile corners are given on the codestream's grid, where the image may start away from 0:
        // with header.x0 at 16, a tile at 16 goes to column 0.
        const std::uint32_t left = static_cast<std::uint32_t>(x0) - header.x0;
        const std::uint32_t top = static_cast<std::uint32_t>(y0) - header.y0;
        // rowsDone moves only when a band is complete, so each tile of a band has the same top.
        // With tiles of 256 rows, three across, tiles 0 to 2 start at row 0 and tiles 3 to 5 at
        // 256.
        if (top != rowsDone)
            throw Error(NotValid("JPEG 2000 tiles out of order"));
        // The band below is allocated for TileHeight() rows, so a taller tile would be written
        // beyond it.
        if (tileHeight > decoder.TileHeight())
            throw Error(NotValid("JPEG 2000 tile taller than the codestream's tiles"));
        if (!band)
            band = std::make_unique<Band>(plan, width, decoder.TileHeight());
        tile.resize(size);
        if (!opj_decode_tile_data(decoder.Codec(), index, tile.data(), size, decoder.Stream()))
            decoder.Fail();
        decoder.Check();
        // The tile's components one after another, each sample of 1, 2 or 4
        // bytes as its precision needs.
        std::uint64_t offset = 0;
        const std::uint64_t samples = std::uint64_t{tileWidth} * tileHeight;
        for (std::uint32_t c = 0; c < components; ++c) {
            const std::uint32_t precision = header.comps[c].prec;
            const std::uint64_t bytes = precision <= 8 ? 1 : precision <= 16 ? 2 : 4;
            // Equals plan.components.size() for a component that the plan leaves out. Its samples
            // are not copied, but offset still moves past them to reach the next component.
            const auto k = static_cast<std::size_t>(
                std::find(plan.components.begin(), plan.components.end(), c) - plan.components.begin());
            if (offset + samples * bytes > tile.size())
                throw Error(NotValid("JPEG 2000 tile shorter than its samples"));
            if (k < plan.components.size()) {
                const std::uint8_t* at = tile.data() + offset;
                for (std::uint32_t y = 0; y < tileHeight; ++y) {
                    for (std::uint32_t x = 0; x < tileWidth; ++x, at += bytes) {
                        std::int32_t value = *at;
                        if (bytes == 2) {
                            std::uint16_t v;
                            std::memcpy(&v, at, 2);
                            value = v;
                        } else if (bytes == 4) {
                            std::memcpy(&value, at, 4);
                        }
                        band->Put(left + x, y, k, value);
                    }
                }
            }
            offset += samples * bytes;
        }
        pulse();
        // The tile that touches the right edge completes the band.
        if (left + tileWidth == width) {
            if (!band->Hand(static_cast<std::int32_t>(top), tileHeight, sink))
                return;
            rowsDone += tileHeight;
        }
    }
    // Catches a codestream that runs out of tiles early, also in the middle of a band, whose rows
    // are then never handed on.
    if (rowsDone != height)
        throw Error(NotValid("JPEG 2000 image ends at row " + std::to_string(rowsDone) + " of "
                             + std::to_string(height)));
    // Reads what follows the last tile; a complaint there still fails the image, though its rows
    // have already gone to sink.
    if (!opj_end_decompress(decoder.Codec(), decoder.Stream()))
        decoder.Fail();
    decoder.Check();
}

// One tile: decoded window by window, a band of rows each.
void InBands(Decoder& decoder, const Plan& plan, const RowSink& sink,
             const std::function<void()>& pulse)
{
    opj_image_t* image = decoder.Image();
    const std::uint32_t width = image->x1 - image->x0;
    const std::uint32_t height = image->y1 - image->y0;
    // Kept apart because opj_set_decode_area writes the window's bounds into image, so its corners
    // no longer describe the whole picture inside the loop.
    const std::uint32_t x0 = image->x0, y0 = image->y0;
    const std::uint32_t bandRows = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
        kJpxBandSamples / (std::uint64_t{width} * plan.components.size()) / 64 * 64, 64, height));
    Band band(plan, width, bandRows);
    for (std::uint32_t top = 0; top < height; top += bandRows) {
        // The last band may be shorter: 1000 rows in bands of 384 go as 384, 384 and 232.
        const std::uint32_t rows = std::min(bandRows, height - top);
        // The window is given on the codestream's grid, hence x0 and y0 are added back. OpenJPEG
        // lets one codec decode window after window like this only for a codestream of a single
        // tile.
        if (!opj_set_decode_area(decoder.Codec(), image, static_cast<OPJ_INT32>(x0),
                                 static_cast<OPJ_INT32>(y0 + top), static_cast<OPJ_INT32>(x0 + width),
                                 static_cast<OPJ_INT32>(y0 + top + rows))
            || !opj_decode(decoder.Codec(), decoder.Stream(), image))
            decoder.Fail();
        decoder.Check();
        for (std::size_t k = 0; k < plan.components.size(); ++k) {
            const opj_image_comp_t& component = image->comps[plan.components[k]];
            // The loops below read width * rows values straight through, so the component must
            // have exactly that shape.
            if (component.data == nullptr || component.w != width || component.h != rows)
                throw Error(NotValid("JPEG 2000 window of another size than asked for"));
            const OPJ_INT32* at = component.data;
            for (std::uint32_t y = 0; y < rows; ++y) {
                for (std::uint32_t x = 0; x < width; ++x)
                    band.Put(x, y, k, *at++);
            }
        }
        pulse();
        if (!band.Hand(static_cast<std::int32_t>(top), rows, sink))
            return;
    }
}

} // namespace

void ReadJpxRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                 const std::function<void()>& pulse)
{
    if (image.mask)
        throw Error(messages::kPdfImageMasksNotMeasurable, "in JPEG 2000");
    // Declared before decoder, which points into it and so has to be destroyed first.
    const std::string bytes = CodedBytes(document, image);
    Decoder decoder(bytes);
    const opj_image_t& header = *decoder.Image();
    // The order of the corners is tested first, so that the unsigned differences after it cannot
    // wrap.
    if (header.x1 <= header.x0 || header.y1 <= header.y0
        || header.x1 - header.x0 != static_cast<std::uint32_t>(image.width)
        || header.y1 - header.y0 != static_cast<std::uint32_t>(image.height))
        throw Error(NotValid("JPEG 2000 image of another size than its dictionary's"));
    const Plan plan = MakePlan(image, header);
    const bool oneTile = decoder.Tiles() == 1;
    // Each path is held to what it costs: a single tile of 8192 x 8192 pixels is just allowed, and
    // so are tiles of 4096 x 4096 in grey, but not in RGB.
    if (oneTile ? static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height)
                      > kMaxJpxOneTilePixels
                : decoder.TileSamples() > kMaxJpxTileSamples)
        throw Error(messages::BitmapTooBig(image.width, image.height));
    // Limits the rows buffered across the whole width. RGB in tiles 1024 high passes up to a width
    // of 10922, as 10922 * 3 * 1024 stays below 33554432.
    const std::uint64_t bandRows = oneTile ? 64 : decoder.TileHeight();
    if (static_cast<std::uint64_t>(image.width) * plan.components.size() * bandRows
        > kMaxJpxBandSamples)
        throw Error(messages::BitmapTooBig(image.width, image.height));
    if (oneTile)
        InBands(decoder, plan, sink, pulse);
    else
        TileByTile(decoder, plan, sink, pulse);
}

} // namespace tavo::pdf
