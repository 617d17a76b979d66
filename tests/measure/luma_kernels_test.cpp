// Every luma form through the kernels (lumas of a row, the histogram, the ink
// count under a fixed threshold) against a plain per-pixel reference written
// from the rule, over random rows of awkward widths and starting addresses,
// on the AVX2 paths and on the paths of processors without AVX2.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "measure/pixels/ink_counter.h"
#include "measure/pixels/luma.h"
#include "measure/pixels/luma_form.h"
#include "measure/pixels/luma_histogram.h"
#include "measure/pixels/wide_vectors.h"

namespace {

using namespace tavo::pixels;

// A form as the reference sees it: samples side by side, of `bits` bits.
struct FormCase {
    std::string name;
    LumaForm form;
    enum class Colour { Grey, Palette, Rgb, Bgr } colour;
    int bits = 8;
    int samples = 1; // a pixel's samples, all told
    bool alpha = false;
    bool bigEndian = false;
    bool minIsWhite = false;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> paletteAlphas;
};

// Samples under 16 bits are packed from the top bit of each byte down. With 2 bits and index 5 the
// sample starts at bit 10, which is byte 1, two bits from its top, so the shift is 8 - 2 - 2 = 4
// and the mask is 3. At 8 bits the shift is 0 and the mask 255, so the byte comes back whole.
std::uint32_t SampleOf(const FormCase& f, const std::uint8_t* row, std::uint64_t index)
{
    // A 16-bit sample is put together from its two bytes, so the row may start at an odd address.
    // Bytes 0x12, 0x34 read as 0x1234 big-endian and as 0x3412 otherwise.
    if (f.bits == 16) {
        const std::uint32_t first = row[2 * index], second = row[2 * index + 1];
        return f.bigEndian ? first << 8 | second : second << 8 | first;
    }
    const std::uint64_t bit = index * static_cast<std::uint64_t>(f.bits);
    const std::uint32_t byte = row[bit / 8];
    const int fromTop = static_cast<int>(bit % 8);
    return (byte >> (8 - f.bits - fromTop)) & ((1u << f.bits) - 1);
}

// A channel sample as 8 bits, over white when the pixel has alpha.
std::uint32_t Channel8(const FormCase& f, std::uint32_t value, std::uint32_t alpha)
{
    // Alpha is applied at the sample's own depth, before narrowing to 8 bits; the other order
    // would round twice and could differ from the kernels by one. Without alpha the argument is
    // not looked at. The forms built here have alpha only at 8 or 16 bits, so whatever is not 8
    // takes the 16-bit rule.
    if (f.alpha)
        value = f.bits == 8 ? OverWhite8(value, alpha) : OverWhite16(value, alpha);
    if (f.bits == 16)
        return EightBitsOf16(value);
    return f.bits == 8 ? value : EightBitsOfSmall(value, f.bits);
}

// Works one pixel at a time from the case's description and does not touch f.form, so that a
// mistake in a form's kernels cannot repeat itself in the expected values. It does share the
// scalar rules of luma.h, which have their own tests.
std::uint8_t ReferenceLuma(const FormCase& f, const std::uint8_t* row, std::uint32_t x)
{
    // Counted in samples, not bytes; widened to 64 bits before the multiplication. Ignored samples
    // are stepped over here, since they are part of f.samples.
    const std::uint64_t first = std::uint64_t{x} * static_cast<std::uint64_t>(f.samples);
    switch (f.colour) {
    case FormCase::Colour::Grey: {
        std::uint32_t grey = SampleOf(f, row, first);
        // The raw sample is inverted before alpha and before widening: at 2 bits a stored 3
        // becomes 0, which is black. Inverting after the blend would turn the white paper behind a
        // transparent pixel black.
        if (f.minIsWhite)
            grey = (1u << f.bits) - 1 - grey;
        // The alpha sample directly follows the grey one.
        return static_cast<std::uint8_t>(
            Channel8(f, grey, f.alpha ? SampleOf(f, row, first + 1) : 0));
    }
    case FormCase::Colour::Palette: {
        const std::uint32_t index = SampleOf(f, row, first);
        // An index past the table is blank paper. The test must come before the lookup, because
        // the shorter tables of AllForms leave the highest index without an entry.
        if (index >= f.palette.size())
            return 255;
        std::uint32_t r = f.palette[index] >> 16 & 0xFF, g = f.palette[index] >> 8 & 0xFF,
                      b = f.palette[index] & 0xFF;
        // The list of alphas may be shorter than the palette; entries past its end are opaque and
        // keep their colour.
        if (index < f.paletteAlphas.size()) {
            r = OverWhite8(r, f.paletteAlphas[index]);
            g = OverWhite8(g, f.paletteAlphas[index]);
            b = OverWhite8(b, f.paletteAlphas[index]);
        }
        return LumaOfRgb(r, g, b);
    }
    case FormCase::Colour::Rgb:
    case FormCase::Colour::Bgr: {
        // The fourth sample is read only when it is alpha. In a form that merely ignores it, as in
        // the 4-byte BGR one, its random bytes must not change the luma.
        const std::uint32_t alpha = f.alpha ? SampleOf(f, row, first + 3) : 0;
        const std::uint32_t s0 = Channel8(f, SampleOf(f, row, first), alpha);
        const std::uint32_t s1 = Channel8(f, SampleOf(f, row, first + 1), alpha);
        const std::uint32_t s2 = Channel8(f, SampleOf(f, row, first + 2), alpha);
        // For BGR the first sample is blue, so the outer two change places to reach LumaOfRgb as
        // red, green, blue.
        return f.colour == FormCase::Colour::Rgb ? LumaOfRgb(s0, s1, s2) : LumaOfRgb(s2, s1, s0);
    }
    }
    // Each of the four colours returns from its own case, so this is reached only by a value
    // outside the enumeration.
    return 0;
}

std::vector<FormCase> AllForms()
{
    using C = FormCase::Colour;
    std::vector<FormCase> forms;
    // Builds the form under test and the reference's description of it from the same options, so
    // the two cannot drift apart. The sample count is grey plus alpha plus ignored ones: 16 bits
    // with two ignored samples makes 3 samples, or 48 bits a pixel. The name goes into the failure
    // trace.
    auto grey = [&](int bits, SampleOptions o) {
        const int samples = 1 + (o.alpha ? 1 : 0) + o.ignored;
        forms.push_back({"grey" + std::to_string(bits) + (o.alpha ? "+alpha" : "")
                             + (o.ignored ? "+" + std::to_string(o.ignored) : "")
                             + (o.minIsWhite ? " min-is-white" : "")
                             + (o.order == ByteOrder::Big ? " big-endian" : ""),
                         LumaForm::Grey(bits, o), C::Grey, bits, samples, o.alpha,
                         o.order == ByteOrder::Big, o.minIsWhite, {}, {}});
    };
    for (int bits : {1, 2, 4, 8, 16})
        for (bool white : {false, true})
            grey(bits, {.minIsWhite = white});
    grey(16, {.order = ByteOrder::Big});
    grey(16, {.order = ByteOrder::Big, .minIsWhite = true});
    grey(8, {.alpha = true});
    grey(8, {.alpha = true, .minIsWhite = true});
    grey(8, {.ignored = 1});
    grey(16, {.alpha = true});
    grey(16, {.alpha = true, .order = ByteOrder::Big});
    grey(16, {.ignored = 2, .order = ByteOrder::Big});

    // The fixed seed gives the same colours on each run, so a failing form can be run again as it
    // was.
    std::mt19937 random(7);
    for (int bits : {1, 2, 4, 8}) {
        // A table shorter than the indices (the rest are blank), with a few
        // transparent entries, and a full one of every grey in random order.
        std::vector<std::uint32_t> colours((1u << bits) - (bits > 1 ? 1 : 0));
        // The table has 2, 3, 15 or 255 entries for 1, 2, 4 or 8 bits, so from 2 bits up exactly
        // one index, the highest, falls past it.
        for (auto& colour : colours)
            colour = random() & 0xFFFFFF;
        // One entry is black in every table, so that a threshold of 0 has something to count. The
        // alphas below keep it opaque.
        colours[0] = 0;
        forms.push_back({"palette" + std::to_string(bits), LumaForm::Palette(bits, colours),
                         C::Palette, bits, 1, false, false, false, colours, {}});
        // One opaque, one fully transparent and one partly transparent entry; later entries have
        // no alpha. At 1 bit the palette has only two entries, so the third alpha is never
        // reached.
        const std::vector<std::uint8_t> alphas = {255, 0, 77};
        forms.push_back({"palette" + std::to_string(bits) + "+alpha",
                         LumaForm::Palette(bits, colours, alphas), C::Palette, bits, 1, false,
                         false, false, colours, alphas});
    }
    std::vector<std::uint32_t> greys(256);
    // Index i has luma 255 - i, so the ink at a threshold of 100 is the indices 155 to 255.
    for (std::uint32_t i = 0; i < 256; ++i)
        greys[i] = (255 - i) * 0x010101u; // a reversed ramp: ink is a range at the top
    forms.push_back({"palette8 reversed greys", LumaForm::Palette(8, greys), C::Palette, 8, 1,
                     false, false, false, greys, {}});
    // Shuffled, the same greys no longer put the ink in one range of indices, so a count that
    // relies on such a range would fail here. The reversed form has already been added with its
    // own copy for the reference.
    std::shuffle(greys.begin(), greys.end(), random);
    forms.push_back({"palette8 shuffled greys", LumaForm::Palette(8, greys), C::Palette, 8, 1,
                     false, false, false, greys, {}});

    // The counterpart of the grey builder, with three colour samples first: two ignored samples at
    // 8 bits make a pixel of 5 bytes.
    auto rgb = [&](int bits, SampleOptions o) {
        const int samples = 3 + (o.alpha ? 1 : 0) + o.ignored;
        forms.push_back({"rgb" + std::to_string(bits) + (o.alpha ? "+alpha" : "")
                             + (o.ignored ? "+" + std::to_string(o.ignored) : "")
                             + (o.order == ByteOrder::Big ? " big-endian" : ""),
                         LumaForm::Rgb(bits, o), C::Rgb, bits, samples, o.alpha,
                         o.order == ByteOrder::Big, false, {}, {}});
    };
    rgb(8, {});
    rgb(8, {.ignored = 1});
    rgb(8, {.alpha = true});
    rgb(8, {.ignored = 2});
    rgb(16, {});
    rgb(16, {.order = ByteOrder::Big});
    rgb(16, {.alpha = true});
    rgb(16, {.alpha = true, .order = ByteOrder::Big});
    // Bgr takes the bytes of a pixel, not the bits of a sample. The reference describes the same
    // layout as 8-bit samples, 3 or 4 of them, the fourth without meaning.
    forms.push_back({"bgr 3 bytes", LumaForm::Bgr(3), C::Bgr, 8, 3, false, false, false, {}, {}});
    forms.push_back({"bgr 4 bytes", LumaForm::Bgr(4), C::Bgr, 8, 4, false, false, false, {}, {}});
    return forms;
}

// A row as scans have them: stretches of random bytes, of a pixel repeated
// (blank paper, a stroke's core), of all-0xFF and all-zero pixels.
std::vector<std::uint8_t> RandomRow(std::mt19937& random, std::size_t bytes, int pixelBytes)
{
    std::vector<std::uint8_t> row(bytes);
    // Callers pass pixelBits / 8, which is 0 for pixels smaller than a byte. A unit of 0 would
    // make every stretch empty and the loop below would never end.
    const std::size_t unit = static_cast<std::size_t>(pixelBytes < 1 ? 1 : pixelBytes);
    std::size_t at = 0;
    while (at < bytes) {
        // A stretch is 1 to 80 pixels long and is cut short where the row ends.
        const std::size_t length = unit * (1 + random() % 80);
        const unsigned kind = random() % 4;
        for (std::size_t i = 0; i < length && at < bytes; ++i, ++at) {
            switch (kind) {
            case 0: row[at] = static_cast<std::uint8_t>(random()); break;
            // Copying the byte one pixel back repeats the whole pixel, whatever its place in the
            // buffer, so it also holds for rows that start at an offset. The first pixel has none
            // before it and is filled with a fixed byte.
            case 1: row[at] = at >= unit ? row[at - unit] : 0x5A; break;
            case 2: row[at] = 0xFF; break;
            default: row[at] = 0; break;
            }
        }
    }
    return row;
}

// Widths just under, at and just over 8, 16, 32, 48, 64, 96 and 256, so that whole blocks are met
// with no pixels left over, with one, and with nearly a block of them.
const std::uint32_t kWidths[] = {1,  2,  3,  5,  7,  8,  9,  15,  16,  17,  31,  32,  33,  47,
                                 48, 49, 63, 64, 65, 95, 96, 97, 100, 255, 256, 257, 1023};
// The ends matter most: at 0 only luma 0 is ink, at 255 every pixel is. 29, 76 and 150 are the
// lumas of pure blue, red and green.
const std::uint8_t kThresholds[] = {0, 1, 2, 29, 76, 127, 128, 150, 200, 253, 254, 255};

class WideVectors : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowWideVectors(GetParam()); }
    // Wide vectors are allowed again after each test, so that a run without them does not change
    // the tests that follow in the same process.
    void TearDown() override { AllowWideVectors(true); }
};

TEST_P(WideVectors, EveryFormMatchesTheReferencePixelByPixel)
{
    // Each setting has its own seed, so the two runs see different rows while each can be repeated
    // exactly.
    std::mt19937 random(GetParam() ? 11 : 12);
    for (const FormCase& f : AllForms()) {
        SCOPED_TRACE(f.name);
        const int pixelBits = f.bits * f.samples;
        for (std::uint32_t width : kWidths) {
            // The offsets start the row at addresses that are not multiples of a vector's size.
            for (std::size_t offset : {0, 1, 3}) {
                SCOPED_TRACE("width " + std::to_string(width) + " offset " + std::to_string(offset));
                const std::size_t bytes = f.form.RowBytes(width);
                // The last byte may be partly filled: 5 pixels of 2 bits are 10 bits, and (10 + 7)
                // / 8 gives 2 bytes.
                ASSERT_EQ(bytes, (std::uint64_t{width} * static_cast<std::uint64_t>(pixelBits) + 7) / 8);
                // Exactly the row's bytes after `offset` others: a read past
                // its end shows under the address sanitizer.
                std::vector<std::uint8_t> buffer = RandomRow(random, offset + bytes, pixelBits / 8);
                const std::uint8_t* row = buffer.data() + offset;

                std::vector<std::uint8_t> expected(width);
                for (std::uint32_t x = 0; x < width; ++x) {
                    expected[x] = ReferenceLuma(f, row, x);
                    ASSERT_EQ(f.form.LumaAt(row, x), expected[x]) << "pixel " << x;
                }
                std::vector<std::uint8_t> lumas(width);
                f.form.Lumas(row, 0, width, lumas.data());
                ASSERT_EQ(lumas, expected);
                // A part of the row, from any pixel and of any length down to none. In forms of
                // less than 8 bits the start may fall inside a byte, which the whole-row call
                // above never does.
                const std::uint32_t first = static_cast<std::uint32_t>(random() % width);
                const std::uint32_t count = static_cast<std::uint32_t>(random() % (width - first + 1));
                // One byte more than asked for, set to a known value, shows a write past the end.
                // It also keeps the buffer from being empty when the count is 0.
                std::vector<std::uint8_t> some(count + 1, 0xA5);
                f.form.Lumas(row, first, count, some.data());
                ASSERT_EQ(std::vector<std::uint8_t>(some.begin(), some.begin() + count),
                          std::vector<std::uint8_t>(expected.begin() + first,
                                                    expected.begin() + first + count))
                    << "from " << first;
                ASSERT_EQ(some[count], 0xA5) << "written past the end";
            }
        }
    }
}

// The reference histogram is the one source of truth: the counter must equal it bin by bin, and
// each ink counter must equal the sum of its bins up to the threshold.
TEST_P(WideVectors, HistogramsAndInkCountsMatchTheReferenceAndEachOther)
{
    std::mt19937 random(GetParam() ? 21 : 22);
    for (const FormCase& f : AllForms()) {
        SCOPED_TRACE(f.name);
        const int pixelBits = f.bits * f.samples;
        for (std::uint32_t width : kWidths) {
            SCOPED_TRACE("width " + std::to_string(width));
            // One counter serves the five rows, so that totals carried from row to row are tested
            // too, not just a single row.
            HistogramCounter counter(f.form);
            LumaHistogram expected;
            std::vector<InkCounter> inkCounters;
            for (std::uint8_t n : kThresholds)
                inkCounters.emplace_back(f.form, n);
            std::vector<std::uint64_t> ink(std::size(kThresholds));
            for (int rowIndex = 0; rowIndex < 5; ++rowIndex) {
                // The five rows start at offsets 0, 1, 2, 0 and 1.
                const std::size_t offset = static_cast<std::size_t>(rowIndex % 3);
                std::vector<std::uint8_t> buffer =
                    RandomRow(random, offset + f.form.RowBytes(width), pixelBits / 8);
                const std::uint8_t* row = buffer.data() + offset;
                for (std::uint32_t x = 0; x < width; ++x)
                    ++expected.bins[ReferenceLuma(f, row, x)];
                counter.AddRow(row, width);
                for (std::size_t i = 0; i < std::size(kThresholds); ++i)
                    ink[i] += inkCounters[i].Count(row, width);
                // Asked for between rows, the histogram is that of the rows so far.
                ASSERT_EQ(counter.Histogram(), expected) << "after row " << rowIndex;
            }
            for (std::size_t i = 0; i < std::size(kThresholds); ++i)
                ASSERT_EQ(ink[i], expected.AtMost(kThresholds[i]))
                    << "at most " << int(kThresholds[i]);
        }
    }
}

// Long rows of blank paper with rare marks: the runs that are counted at
// once must leave every mark and the pixels around it in place.
TEST_P(WideVectors, PaperRunsKeepEveryMark)
{
    // Pixels of 1, 3 and 6 bytes and of a single bit. In each of these forms a row of 0xFF bytes
    // is white.
    const FormCase forms[] = {
        {"grey8", LumaForm::Grey(8), FormCase::Colour::Grey, 8, 1, false, false, false, {}, {}},
        {"bgr 3 bytes", LumaForm::Bgr(3), FormCase::Colour::Bgr, 8, 3, false, false, false, {}, {}},
        {"rgb16", LumaForm::Rgb(16), FormCase::Colour::Rgb, 16, 3, false, false, false, {}, {}},
        {"grey1", LumaForm::Grey(1), FormCase::Colour::Grey, 1, 1, false, false, false, {}, {}},
    };
    std::mt19937 random(31);
    for (const FormCase& f : forms) {
        SCOPED_TRACE(f.name);
        const std::uint32_t width = 4960;
        std::vector<std::uint8_t> row(f.form.RowBytes(width), 0xFF);
        // Marks at the edges of blocks and runs, then a few random ones.
        std::vector<std::uint32_t> marks = {0, 1, 15, 16, 17, 32, 33, 4958, 4959};
        // Random marks may fall on one another or on the fixed ones; this does no harm, as the
        // expected counts are taken from the finished row.
        for (int i = 0; i < 20; ++i)
            marks.push_back(static_cast<std::uint32_t>(random() % width));
        for (std::uint32_t x : marks) {
            const std::size_t bit = std::size_t{x} * static_cast<std::size_t>(f.bits * f.samples);
            // A 1-bit mark clears just its own bit: pixel 17 is in byte 2, where 0x80 >> 1 = 0x40
            // is cleared and the seven neighbours stay white.
            if (f.bits == 1)
                row[bit / 8] &= static_cast<std::uint8_t>(~(0x80u >> (bit % 8)));
            else
                row[bit / 8 + static_cast<std::size_t>(random() % static_cast<unsigned>(f.samples * f.bits / 8))] =
                    static_cast<std::uint8_t>(random() % 200);
        }
        LumaHistogram expected;
        for (std::uint32_t x = 0; x < width; ++x)
            ++expected.bins[ReferenceLuma(f, row.data(), x)];
        HistogramCounter counter(f.form);
        counter.AddRow(row.data(), width);
        EXPECT_EQ(counter.Histogram(), expected);
        // Marks fall on both sides of 200: a BGR pixel that loses all its blue has luma 226 and is
        // not ink, one that loses all its green has 105 and is.
        EXPECT_EQ(InkCounter(f.form, 200).Count(row.data(), width), expected.AtMost(200));
    }
}

// Colour with alpha where nearly every pixel is opaque, as most such scans
// are: long stretches of opaque colours of every kind, a few pixels between.
TEST_P(WideVectors, MostlyOpaqueColourIsItsColour)
{
    const FormCase f = {"rgb8+alpha", LumaForm::Rgb(8, {.alpha = true}), FormCase::Colour::Rgb,
                        8, 4, true, false, false, {}, {}};
    std::mt19937 random(41);
    for (std::uint32_t width : {15u, 16u, 17u, 100u, 1000u}) {
        std::vector<std::uint8_t> row(4 * std::size_t{width});
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
        // At most three pixels become transparent; draws may repeat a pixel or give 255 again.
        for (int k = 0; k < 3; ++k)
            row[4 * (random() % width) + 3] = static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> expected(width), lumas(width);
        LumaHistogram histogram;
        // The assignment inside the index fills the expected row and the expected histogram from
        // the same reference value.
        for (std::uint32_t x = 0; x < width; ++x)
            ++histogram.bins[expected[x] = ReferenceLuma(f, row.data(), x)];
        f.form.Lumas(row.data(), 0, width, lumas.data());
        EXPECT_EQ(lumas, expected) << width;
        HistogramCounter counter(f.form);
        counter.AddRow(row.data(), width);
        EXPECT_EQ(counter.Histogram(), histogram) << width;
        EXPECT_EQ(InkCounter(f.form, 100).Count(row.data(), width), histogram.AtMost(100)) << width;
    }
}

// Each test of the fixture runs twice, and the suffix On or Off in its name tells which paths
// failed.
INSTANTIATE_TEST_SUITE_P(Avx2, WideVectors, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

} // namespace
