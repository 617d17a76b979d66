/*
 * Turns the dictionary of the image a page draws into a checked PdfImage, and delivers its coded
 * bytes to the decoders. ReadPdfImage goes from size to filters to colour, since later checks
 * depend on the width and the codec found earlier. The filter list is split at codecAt: PipeCoded
 * has qpdf undo the filters before that index and passes on what the codec itself must decode,
 * either in chunks or, through CodedBytes, as one bounded string.
 */
#include "measure/formats/pdf/pdf_image.h"

#include <cmath>
#include <map>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_content.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_flate.h"
#include "measure/formats/pdf/pdf_stream_data.h"

namespace tavo::pdf {

namespace {

// The filters of a stream, their abbreviations (as inline images write them)
// spelt out, and each one's parameters.
struct Filter {
    std::string name;
    QPDFObjectHandle parameters;
};

// Names that are not abbreviations come back unchanged, so a full or unknown name can be passed as
// well.
std::string LongFilterName(const std::string& name)
{
    static const std::map<std::string, std::string> names = {
        {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"},   {"/LZW", "/LZWDecode"},
        {"/Fl", "/FlateDecode"},     {"/RL", "/RunLengthDecode"},  {"/CCF", "/CCITTFaxDecode"},
        {"/DCT", "/DCTDecode"}};
    const auto found = names.find(name);
    return found == names.end() ? name : found->second;
}

// No /Filter gives an empty list, and a single name gives a list of one, whose parameters may
// stand alone or as the first item of an array. The order is that of decoding: the first filter is
// undone first.
std::vector<Filter> Filters(QPDFObjectHandle dictionary)
{
    QPDFObjectHandle names = dictionary.getKey("/Filter");
    QPDFObjectHandle parameters = dictionary.getKey("/DecodeParms");
    std::vector<Filter> filters;
    if (names.isName()) {
        filters.push_back({LongFilterName(names.getName()),
                           parameters.isArray() ? parameters.getArrayItem(0) : parameters});
        return filters;
    }
    if (names.isNull())
        return filters;
    if (!names.isArray())
        throw Error(NotValid("image filter that is neither a name nor an array"));
    for (int i = 0; i < names.getArrayNItems(); ++i) {
        QPDFObjectHandle name = names.getArrayItem(i);
        if (!name.isName())
            throw Error(NotValid("image filter that is not a name"));
        filters.push_back({LongFilterName(name.getName()),
                           parameters.isArray() ? parameters.getArrayItem(i)
                                                : QPDFObjectHandle::newNull()});
    }
    return filters;
}

// Filters that merely repack bytes and may stand anywhere in the list. A name outside this set is
// taken as an image codec and has to be last.
bool IsGeneralFilter(const std::string& name)
{
    return name == "/ASCIIHexDecode" || name == "/ASCII85Decode" || name == "/LZWDecode"
        || name == "/FlateDecode" || name == "/RunLengthDecode";
}

[[noreturn]] void Unsupported(const std::string& what)
{
    throw Error(messages::kPdfImagesNotMeasurable, what);
}

// A dimension: a whole number above 0 (beyond 2^31 - 1 as that).
long long Dimension(QPDFObjectHandle value)
{
    if (!value.isNumber())
        throw Error(NotValid("image without a size"));
    const double number = value.getNumericValue();
    // Written as a negated >= so that a NaN is refused too. A real such as 3.0 passes, 2.5 does
    // not.
    if (!(number >= 1) || number != std::floor(number))
        throw Error(NotValid("image of size " + value.unparse()));
    // Capping at 2^31 keeps the cast in range and lets the caller multiply two dimensions: at most
    // 2^62, which fits a long long.
    return number > INT32_MAX ? INT32_MAX + 1LL : static_cast<long long>(number);
}

// A DCT image's /ColorTransform: 0 or 1 as given, -1 when it leaves the
// choice to the JPEG's own markers.
int ReadColourTransform(QPDFObjectHandle parameters)
{
    if (!parameters.isDictionary())
        return -1;
    QPDFObjectHandle value = parameters.getKey("/ColorTransform");
    if (!value.isInteger())
        return -1;
    return value.getIntValue() == 0 ? 0 : 1;
}

// Finds who decodes the image and where in the filter list that happens. For /ASCII85Decode then
// /DCTDecode, index 0 is passed over as general and index 1 sets codec Dct with codecAt 1. If
// nothing sets a codec, the image stays with Codec::Qpdf.
void ReadCodec(PdfImage& image, const std::vector<Filter>& filters)
{
    image.codec = Codec::Qpdf;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const std::string& name = filters[i].name;
        // Only a final Flate is decoded by this program. One with another filter after it falls
        // through to the general filters and is left to qpdf.
        if (name == "/FlateDecode" && i + 1 == filters.size()) {
            image.codec = Codec::Flate;
            image.codecAt = i;
            image.flate = ReadFlateParameters(filters[i].parameters);
            continue;
        }
        if (IsGeneralFilter(name))
            continue;
        // An image codec yields samples, not bytes for a further filter, so it has to close the
        // list.
        if (i + 1 != filters.size())
            throw Error(NotValid("image filter " + name + " followed by others"));
        image.codecAt = i;
        if (name == "/JBIG2Decode")
            Unsupported("in JBIG2 compression");
        if (name == "/CCITTFaxDecode")
            image.codec = Codec::Ccitt;
        else if (name == "/JPXDecode")
            image.codec = Codec::Jpx;
        else if (name == "/DCTDecode") {
            image.codec = Codec::Dct;
            image.colourTransform = ReadColourTransform(filters[i].parameters);
        } else
            Unsupported("in compression " + name);
    }
}

// Needs image.width to be set already. Keys of the wrong type count as absent, and 1728 columns is
// the PDF default.
void ReadCcitt(PdfImage& image, QPDFObjectHandle parameters)
{
    if (!parameters.isDictionary())
        return;
    CcittParameters& ccitt = image.ccitt;
    const auto integer = [&](const char* key, long long fallback) {
        QPDFObjectHandle value = parameters.getKey(key);
        return value.isInteger() ? value.getIntValue() : fallback;
    };
    const auto flag = [&](const char* key, bool fallback) {
        QPDFObjectHandle value = parameters.getKey(key);
        return value.isBool() ? value.getBoolValue() : fallback;
    };
    ccitt.k = integer("/K", 0);
    ccitt.columns = integer("/Columns", 1728);
    ccitt.blackIs1 = flag("/BlackIs1", false);
    ccitt.encodedByteAlign = flag("/EncodedByteAlign", false);
    ccitt.endOfLine = flag("/EndOfLine", false);
    // Coded rows may be wider than the image but not narrower, as a narrower row could not fill
    // the image's width.
    if (ccitt.columns < image.width || ccitt.columns > INT32_MAX)
        throw Error(NotValid("CCITT rows of " + std::to_string(ccitt.columns)
                             + " columns for an image " + std::to_string(image.width) + " wide"));
}

// The fill colour an image mask paints in, when it can be told.
void ReadMask(PdfImage& image, const DrawnImage& drawn)
{
    image.mask = true;
    if (!drawn.fill.known)
        throw Error(messages::kPdfImageMasksNotMeasurable,
                    "painted in " + drawn.fill.space + " colours");
    image.maskColour = drawn.fill.colour;
    // A mask has one bit per pixel by definition, so /BitsPerComponent is not consulted for it.
    // Its colour space stays unset, which later counts as one component.
    image.bits = 1;
}

// Expects a minimum and a maximum for each component, so an RGB image needs 6 numbers. Any other
// count, or one item that is not a number, gives an empty result rather than a partial one.
std::vector<double> ReadDecode(QPDFObjectHandle decode, std::size_t values)
{
    std::vector<double> numbers;
    if (!decode.isArray() || static_cast<std::size_t>(decode.getArrayNItems()) != values)
        return numbers; // none, or not one we can follow: the default
    for (std::size_t i = 0; i < values; ++i) {
        QPDFObjectHandle item = decode.getArrayItem(static_cast<int>(i));
        if (!item.isNumber())
            return {};
        numbers.push_back(item.getNumericValue());
    }
    return numbers;
}

} // namespace

PdfImage ReadPdfImage(PdfDocument& document, const DrawnImage& drawn)
{
    PdfImage image;
    image.stream = drawn.stream;
    QPDFObjectHandle dictionary = image.stream.getDict();
    const long long width = Dimension(dictionary.getKey("/Width"));
    const long long height = Dimension(dictionary.getKey("/Height"));
    // Both sides are at least 1, so a product within INT32_MAX also proves that each side fits the
    // 32-bit fields set below.
    if (width * height > INT32_MAX)
        throw Error(messages::BitmapTooBig(width, height));
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);

    const std::vector<Filter> filters = Filters(dictionary);
    ReadCodec(image, filters);
    // filters.back() exists and is the CCITT filter, because ReadCodec accepts that codec only in
    // last place.
    if (image.codec == Codec::Ccitt)
        ReadCcitt(image, filters.back().parameters);

    QPDFObjectHandle mask = dictionary.getKey("/ImageMask");
    if (mask.isBool() && mask.getBoolValue()) {
        ReadMask(image, drawn);
    } else {
        QPDFObjectHandle space = dictionary.getKey("/ColorSpace");
        // JPEG 2000 data can describe its own colours and depth, so for Jpx both keys may be
        // missing; every other codec needs them here.
        if (!space.isNull())
            image.space = ReadColourSpace(document, space, drawn.resources);
        else if (image.codec != Codec::Jpx)
            throw Error(NotValid("image without a colour space"));
        if (image.space)
            CheckMeasurable(*image.space);
        QPDFObjectHandle bits = dictionary.getKey("/BitsPerComponent");
        if (bits.isInteger())
            image.bits = bits.getIntValueAsInt();
        else if (image.codec != Codec::Jpx)
            throw Error(NotValid("image without its bits per component"));
    }
    if (image.codec == Codec::Jpx && !image.mask)
        return image; // the rest is the codestream's
    const int bits = image.codec == Codec::Ccitt && image.bits == 0 ? 1 : image.bits;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        throw Error(NotValid("image of " + std::to_string(bits) + " bits per component"));
    // A palette in PDF has at most 256 entries, so an index never needs more than 8 bits.
    if (image.space && image.space->family == ColourSpace::Family::Indexed && bits > 8)
        throw Error(NotValid("indexed image of " + std::to_string(bits) + " bits per component"));
    // CCITT coding knows only black and white, so the space must have one component and each
    // sample one bit.
    if (image.codec == Codec::Ccitt && image.space && image.space->components != 1)
        throw Error(NotValid("CCITT image in " + image.space->name + " colours"));
    if (image.codec == Codec::Ccitt && bits != 1)
        throw Error(NotValid("CCITT image of " + std::to_string(bits) + " bits per component"));
    image.bits = bits;
    const std::size_t components = image.space ? static_cast<std::size_t>(image.space->components) : 1;
    // Has to follow the colour space, whose component count sets the length expected.
    image.decode = ReadDecode(dictionary.getKey("/Decode"), 2 * components);
    // Bounds a single row, which the pixel limit above does not do by itself for wide images of
    // many components. Compared in bits: 1000 pixels of 3 components at 8 bits are 24000 bits, or
    // 3000 bytes.
    if (static_cast<std::uint64_t>(width) * components * static_cast<std::uint64_t>(bits)
        > kMaxRowBytes * 8)
        throw Error(messages::BitmapTooBig(width, height));
    return image;
}

// Passes the bytes as they stand just before the filter at codecAt. `take` returns false to end
// the piping early.
void PipeCoded(PdfDocument& document, const PdfImage& image,
               const std::function<bool(const unsigned char*, std::size_t)>& take)
{
    QPDFObjectHandle stream = image.stream;
    if (image.codecAt > 0) {
        // The filters before the codec's, alone: qpdf decodes those.
        const std::vector<Filter> filters = Filters(stream.getDict());
        QPDFObjectHandle names = QPDFObjectHandle::newArray();
        QPDFObjectHandle parameters = QPDFObjectHandle::newArray();
        for (std::size_t i = 0; i < image.codecAt; ++i) {
            names.appendItem(QPDFObjectHandle::newName(filters[i].name));
            parameters.appendItem(filters[i].parameters);
        }
        // The edits go into a copy of the dictionary, but replaceDict changes the stream object
        // that image.stream refers to as well. A second call still works: it reads back the same
        // codecAt filters and builds an equal list.
        QPDFObjectHandle dictionary = stream.getDict().shallowCopy();
        dictionary.replaceKey("/Filter", names);
        dictionary.replaceKey("/DecodeParms", parameters);
        stream.replaceDict(dictionary);
    }
    // With the codec first there is nothing to undo, so the stream is asked for undecoded.
    // Otherwise the specialized level is needed, because qpdf counts run-length decoding among
    // those filters and not among the generalized ones.
    const qpdf_stream_decode_level_e level = image.codecAt > 0 ? qpdf_dl_specialized : qpdf_dl_none;
    if (level != qpdf_dl_none && !CanDecode(stream, level))
        throw Error(NotValid("image filters that cannot be decoded"));
    PipeStream(document, stream, level, take);
}

// Gathers the whole coded image for decoders that need it in one piece, and throws rather than
// return a truncated string.
std::string CodedBytes(PdfDocument& document, const PdfImage& image)
{
    std::string data;
    bool over = false;
    PipeCoded(document, image, [&](const unsigned char* bytes, std::size_t length) {
        // Compared by subtraction, which cannot wrap since data never grows past the limit. With a
        // limit of 100 and 90 bytes held, a chunk of 10 is appended and one of 11 stops the
        // piping.
        over = length > kMaxCodedBytes - data.size();
        if (!over)
            data.append(reinterpret_cast<const char*>(bytes), length);
        return !over;
    });
    if (over)
        throw Error(messages::BitmapTooBig(image.width, image.height));
    return data;
}

} // namespace tavo::pdf
