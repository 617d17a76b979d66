/*
 * The constructor decides once how stored samples map to a PackedForm, and Convert then applies
 * that choice to each row. The cases are tried in order: a palette, grey as it is or inverted, RGB
 * of 8 or 16 bits, and last a lookup table per component. Convert returns either the stored row
 * itself or converted_, which the next call overwrites.
 */
#include "measure/formats/pdf/pdf_row_form.h"

#include <cmath>

#include "measure/formats/pdf/pdf_image.h"

namespace tavo::pdf {

namespace {

using Family = ColourSpace::Family;

// The decoded value of sample v of `bits` for the component's decode range.
double Decoded(std::uint32_t v, int bits, double low, double high)
{
    const double max = static_cast<double>((1u << bits) - 1);
    // Sample 5 of 4 bits in the range 1 to 0 gives 1 + 5 * -1 / 15, about 0.67.
    return low + v * (high - low) / max;
}

} // namespace

RowForm::RowForm(const PdfImage& image, int bits, bool bigEndian, bool withDecode, bool inverted)
    : form_(PackedForm::Grey(1, false, 1)), bits_(bits), bigEndian_(bigEndian)
{
    // A mask is read as one grey component without touching image.space; every other image must
    // have a space.
    const Family family = image.mask ? Family::Grey : image.space->family;
    components_ = family == Family::Rgb ? 3 : 1;
    samples_ = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(components_);
    // Rows end on a whole byte: 5 RGB pixels of 4 bits are 60 bits, stored in 8 bytes.
    storedRowBytes_ = (samples_ * static_cast<std::uint64_t>(bits) + 7) / 8;
    const std::uint32_t max = (1u << bits) - 1;

    // Two decode values a component: the image's, else the default.
    std::vector<double> decode = withDecode ? image.decode : std::vector<double>{};
    // An indexed sample is its own palette index, so its default range is 0 to max and v decodes
    // to v; other samples decode to 0 .. 1.
    if (decode.empty()) {
        for (int c = 0; c < components_; ++c) {
            decode.push_back(0);
            decode.push_back(family == Family::Indexed ? max : 1);
        }
    }
    if (inverted)
        std::swap(decode[0], decode[1]);
    const bool plain = [&] {
        for (std::size_t i = 0; i < decode.size(); i += 2) {
            if (decode[i] != 0 || decode[i + 1] != (family == Family::Indexed ? max : 1))
                return false;
        }
        return true;
    }();
    const bool swap = bits == 16 && bigEndian;

    // Grey that decodes 0 1 or 1 0 is left to the next case, and grey of more than 8 bits with
    // other values to the tables at the end.
    if (image.mask || family == Family::Indexed || (family == Family::Grey && bits <= 8
                                                    && !plain && !(decode[0] == 1 && decode[1] == 0))) {
        std::vector<std::uint32_t> colours(std::size_t{1} << bits);
        for (std::uint32_t v = 0; v <= max; ++v) {
            const double value = Decoded(v, bits, decode[0], decode[1]);
            // With decode 0 1 sample 0 gets the mask's colour and sample 1 white; with 1 0 it is
            // the other way round.
            if (image.mask)
                colours[v] = value <= 0 ? image.maskColour : 0xFFFFFFu; // paints where 0
            else
                colours[v] = ColourOf(*image.space, &value);
        }
        form_ = PackedForm::Palette(bits, std::move(colours));
        return;
    }
    if (family == Family::Grey && (plain || (decode[0] == 1 && decode[1] == 0))) {
        // Not plain here means decode 1 0, which the form expresses by its inverted flag, so the
        // rows need no change for it.
        form_ = PackedForm::Grey(bits, !plain, 1);
        Swapped(swap);
        return;
    }
    if (family == Family::Rgb && plain && (bits == 8 || bits == 16)) {
        form_ = PackedForm::Rgb(bits, 3);
        Swapped(swap);
        return;
    }
    // Each sample looked up as 8 bits: 16-bit grey with an unusual decode, RGB
    // of fewer than 8 bits or with a decode of its own.
    for (int c = 0; c < components_; ++c) {
        std::vector<std::uint8_t>& table = tables_[static_cast<std::size_t>(c)];
        table.resize(std::size_t{max} + 1);
        for (std::uint32_t v = 0; v <= max; ++v)
            table[v] = Level(Decoded(v, bits, decode[2 * c], decode[2 * c + 1]));
    }
    // The tables give 8-bit levels, so the form is 8-bit whatever bits is, and converted_ holds
    // one byte per sample.
    form_ = components_ == 3 ? PackedForm::Rgb(8, 3) : PackedForm::Grey(8, false, 1);
    change_ = Change::LookUp;
    converted_.resize(samples_);
}

void RowForm::Swapped(bool swap)
{
    if (!swap)
        return;
    change_ = Change::Swap;
    converted_.resize(2 * samples_);
}

const std::uint8_t* RowForm::Convert(const std::uint8_t* row)
{
    switch (change_) {
    case Change::None:
        return row;
    case Change::Swap:
        for (std::uint64_t i = 0; i < samples_; ++i) {
            converted_[2 * i] = row[2 * i + 1];
            converted_[2 * i + 1] = row[2 * i];
        }
        return converted_.data();
    case Change::LookUp:
        break;
    }
    for (std::uint64_t i = 0; i < samples_; ++i) {
        std::uint32_t v = 0;
        if (bits_ == 16) {
            v = bigEndian_ ? row[2 * i] << 8 | row[2 * i + 1] : row[2 * i] | row[2 * i + 1] << 8;
        } else if (bits_ == 8) {
            v = row[i];
        } else {
            const std::uint64_t bit = i * static_cast<std::uint64_t>(bits_);
            // Samples are packed from the high bit down: with 2 bits, sample 5 starts at bit 10,
            // so it is row[1] >> 4 & 3.
            v = row[bit / 8] >> (8 - bits_ - bit % 8) & ((1u << bits_) - 1);
        }
        // Components are interleaved, so in an RGB row samples 0, 3 and 6 use the first table.
        converted_[i] = tables_[i % static_cast<std::uint64_t>(components_)][v];
    }
    return converted_.data();
}

} // namespace tavo::pdf
