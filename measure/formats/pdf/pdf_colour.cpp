/*
 * Resolves a PDF colour space object to a ColourSpace and converts component values in it to
 * 0xRRGGBB. Read is the centre: it takes names and arrays, and IccBased and Indexed call it again
 * for an alternate or a base, with a depth that bounds the recursion. Indexed converts its whole
 * table through ColourOf while reading, so that a later lookup only picks an entry. Spaces without
 * a conversion are still read, as Family::Other with a name, and it is CheckMeasurable that
 * refuses them.
 */
#include "measure/formats/pdf/pdf_colour.h"

#include <algorithm>
#include <cmath>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_stream_data.h"

namespace tavo::pdf {

namespace {

using Family = ColourSpace::Family;

// Colour spaces nested in colour spaces (an indexed space over an ICC-based
// one whose alternate is named in the resources ...): enough for every real one.
constexpr int kMaxNesting = 8;

ColourSpace Of(Family family, int components, const std::string& name)
{
    ColourSpace space;
    space.family = family;
    space.components = components;
    space.name = name;
    return space;
}

// Zero components is the sign for a name that is not known here; callers test for it, so each
// known space needs at least one, even those of Family::Other.
ColourSpace DeviceSpace(const std::string& name)
{
    if (name == "/DeviceGray" || name == "/G" || name == "/CalGray")
        return Of(Family::Grey, 1, "grey");
    if (name == "/DeviceRGB" || name == "/RGB" || name == "/CalRGB")
        return Of(Family::Rgb, 3, "RGB");
    if (name == "/DeviceCMYK" || name == "/CMYK")
        return Of(Family::Cmyk, 4, "CMYK");
    if (name == "/Pattern")
        return Of(Family::Other, 1, "pattern");
    if (name == "/Lab")
        return Of(Family::Other, 3, "Lab");
    if (name == "/Separation")
        return Of(Family::Other, 1, "Separation");
    if (name == "/DeviceN")
        return Of(Family::Other, 1, "DeviceN");
    if (name == "/Indexed" || name == "/I")
        return Of(Family::Other, 1, "indexed");
    return Of(Family::Other, 0, "");
}

ColourSpace Read(PdfDocument& document, QPDFObjectHandle space, QPDFObjectHandle resources,
                 int depth);

// The family follows from /N alone; the profile's own data is not read. Without /N the alternate
// space decides, one level deeper.
ColourSpace IccBased(PdfDocument& document, QPDFObjectHandle profile, QPDFObjectHandle resources,
                     int depth)
{
    if (!profile.isStream())
        throw Error(NotValid("ICC-based colour space without a profile"));
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    if (!n.isInteger()) {
        QPDFObjectHandle alternate = profile.getDict().getKey("/Alternate");
        if (!alternate.isNull())
            return Read(document, alternate, resources, depth + 1);
        throw Error(NotValid("ICC-based colour space without its number of components"));
    }
    switch (n.getIntValue()) {
    case 1:
        return Of(Family::Grey, 1, "grey");
    case 3:
        return Of(Family::Rgb, 3, "RGB");
    case 4:
        return Of(Family::Cmyk, 4, "CMYK");
    default:
        throw Error(NotValid("ICC-based colour space of " + std::to_string(n.getIntValue())
                             + " components"));
    }
}

// The array is [/Indexed base hival lookup], with the lookup table as a string or a stream.
ColourSpace Indexed(PdfDocument& document, QPDFObjectHandle array, QPDFObjectHandle resources,
                    int depth)
{
    if (array.getArrayNItems() < 4)
        throw Error(NotValid("indexed colour space without its table"));
    const ColourSpace base = Read(document, array.getArrayItem(1), resources, depth + 1);
    // The base's name is passed on so that a message can say what lies under the index, such as
    // "Separation". The table is not looked at in this case.
    if (base.family == Family::Indexed || base.family == Family::Other)
        return Of(Family::Other, 1, base.name.empty() ? "indexed" : base.name);
    QPDFObjectHandle hival = array.getArrayItem(2);
    if (!hival.isInteger() || hival.getIntValue() < 0 || hival.getIntValue() > 255)
        throw Error(NotValid("indexed colour space with " + hival.unparse() + " as its last entry"));
    // hival is the last index, not a count: 255 over RGB means 256 entries and 768 bytes.
    const auto entries = static_cast<std::size_t>(hival.getIntValue()) + 1;
    const std::size_t bytes = entries * static_cast<std::size_t>(base.components);
    QPDFObjectHandle lookup = array.getArrayItem(3);
    std::string table;
    // The stream's limit of 1024 bytes is the largest table there can be, 256 entries of 4
    // components.
    if (lookup.isString())
        table = lookup.getStringValue();
    else if (lookup.isStream())
        table = ReadStream(document, lookup, qpdf_dl_generalized, 4 * 256,
                           NotValid("indexed colour table too long"));
    else
        throw Error(NotValid("indexed colour space without its table"));
    // Only a short table is refused, since the loop below would read past its end; surplus bytes
    // are ignored.
    if (table.size() < bytes)
        throw Error(NotValid("indexed colour table shorter than its entries"));
    // An index over CMYK is named after its base because CheckMeasurable refuses it and puts this
    // name in the message.
    ColourSpace space = Of(Family::Indexed, 1, base.family == Family::Cmyk ? "CMYK" : "indexed");
    space.base = base.family;
    for (std::size_t i = 0; i < entries; ++i) {
        // Four values are enough: the base is grey, RGB or CMYK by now.
        double values[4];
        for (int c = 0; c < base.components; ++c)
            values[c] = static_cast<unsigned char>(table[i * static_cast<std::size_t>(base.components)
                                                         + static_cast<std::size_t>(c)])
                / 255.0;
        space.table.push_back(ColourOf(base, values));
    }
    return space;
}

ColourSpace Read(PdfDocument& document, QPDFObjectHandle space, QPDFObjectHandle resources,
                 int depth)
{
    // Also ends a chain of named spaces that lead back to one another.
    if (depth > kMaxNesting)
        throw Error(NotValid("colour spaces nested too deeply"));
    if (space.isName()) {
        // Device names are tried before the resources, so an entry in /ColorSpace cannot redefine
        // /DeviceRGB.
        ColourSpace device = DeviceSpace(space.getName());
        if (device.components > 0)
            return device;
        QPDFObjectHandle named;
        if (resources.isDictionary() && resources.getKey("/ColorSpace").isDictionary())
            named = resources.getKey("/ColorSpace").getKey(space.getName());
        // A name defined as itself leads nowhere, so it counts as unknown at once.
        if (named.isNull() || (named.isName() && named.getName() == space.getName()))
            throw Error(NotValid("unknown colour space " + space.getName()));
        return Read(document, named, resources, depth + 1);
    }
    if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName())
        throw Error(NotValid("colour space that is neither a name nor an array"));
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/ICCBased")
        return IccBased(document, space.getArrayItem(1), resources, depth);
    if (family == "/Indexed" || family == "/I")
        return Indexed(document, space, resources, depth);
    ColourSpace device = DeviceSpace(family);
    if (device.components == 0)
        throw Error(NotValid("unknown colour space " + family));
    // DeviceN has one component for each colorant in its list of names: two names, two components.
    if (family == "/DeviceN" && space.getArrayItem(1).isArray())
        device.components = space.getArrayItem(1).getArrayNItems();
    return device;
}

} // namespace

ColourSpace ReadColourSpace(PdfDocument& document, QPDFObjectHandle space,
                            QPDFObjectHandle resources)
{
    return Read(document, space, resources, 0);
}

std::uint8_t Level(double value)
{
    // Written as a negation so that a NaN gives 0 too and never reaches lround.
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return 255;
    // The lower bound of 1 keeps near-black apart from black: 0.001 * 255 rounds to 0 but gives 1.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value * 255), 1L, 255L));
}

std::uint32_t ColourOf(const ColourSpace& space, const double* values)
{
    switch (space.family) {
    case Family::Grey:
        // Copies the level into all three bytes: 0x80 becomes 0x808080.
        return Level(values[0]) * 0x010101u;
    case Family::Rgb:
        return std::uint32_t{Level(values[0])} << 16 | std::uint32_t{Level(values[1])} << 8
            | Level(values[2]);
    case Family::Cmyk: {
        // Each ink takes its share away from what black leaves. Values 1, 0, 0, 0.5 give 0, 0.5,
        // 0.5 and so 0x008080; full black gives 0 whatever the other inks are.
        const double white = 1 - std::clamp(values[3], 0.0, 1.0);
        return std::uint32_t{Level((1 - values[0]) * white)} << 16
            | std::uint32_t{Level((1 - values[1]) * white)} << 8 | Level((1 - values[2]) * white);
    }
    case Family::Indexed: {
        if (space.table.empty())
            return 0xFFFFFFu;
        // An index out of range takes the nearest entry: 9 in a table of 4 gives entry 3.
        const double index = std::clamp(std::round(values[0]), 0.0,
                                        static_cast<double>(space.table.size() - 1));
        return space.table[static_cast<std::size_t>(index)];
    }
    case Family::Other:
        break;
    }
    return 0xFFFFFFu;
}

// An indexed space passes only over grey or RGB. Over any space of Family::Other it has become
// Other itself in Indexed, so it fails here as well.
void CheckMeasurable(const ColourSpace& space)
{
    if (space.family == Family::Grey || space.family == Family::Rgb
        || (space.family == Family::Indexed && space.base != Family::Cmyk))
        return;
    throw Error(messages::kPdfImagesNotMeasurable, "in " + space.name + " colours");
}

} // namespace tavo::pdf
