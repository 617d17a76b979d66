// Otsu's threshold against OpenCV's THRESH_OTSU on a committed table of
// histograms (tests/data/otsu: OpenCV's answers, made by the script beside
// it), pooled thresholds, and the ink mass to the last bit of Extended.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "measure/pixels/otsu_threshold.h"

namespace {

using namespace tavo::pixels;
using tavo::Extended;

struct OpenCvCase {
    std::string name;
    int threshold = 0;
    LumaHistogram histogram;
};

std::vector<OpenCvCase> ReadCases()
{
    std::ifstream file(std::string(TAVO_TEST_DATA) + "/otsu/otsu_cases.txt");
    std::vector<OpenCvCase> cases;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        OpenCvCase c;
        fields >> c.name >> c.threshold;
        for (std::string pair; fields >> pair;) {
            const std::size_t colon = pair.find(':');
            c.histogram.bins.at(std::stoul(pair.substr(0, colon))) =
                std::stoull(pair.substr(colon + 1));
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(OtsuThreshold, AgreesWithOpenCvOnEveryCase)
{
    const std::vector<OpenCvCase> cases = ReadCases();
    ASSERT_GE(cases.size(), 80u);
    for (const OpenCvCase& c : cases)
        EXPECT_EQ(OtsuThreshold(c.histogram), c.threshold) << c.name;
}

// Counts past 32 bits: scaling every bin by 2^33 scales every double of the
// computation by a power of two exactly, so the threshold must not move.
TEST(OtsuThreshold, SixtyFourBitCountsPickTheSameThreshold)
{
    for (const OpenCvCase& c : ReadCases()) {
        LumaHistogram scaled = c.histogram;
        for (auto& count : scaled.bins)
            count <<= 33;
        EXPECT_EQ(OtsuThreshold(scaled), c.threshold) << c.name;
    }
}

TEST(OtsuThreshold, PooledIsTheThresholdOfTheSheetsTogether)
{
    std::mt19937_64 random(5);
    for (const OpenCvCase& c : ReadCases()) {
        // The case's pixels dealt out over three sheets at random.
        std::vector<LumaHistogram> sheets(3);
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint64_t first = c.histogram.bins[i] == 0 ? 0 : random() % (c.histogram.bins[i] + 1);
            const std::uint64_t rest = c.histogram.bins[i] - first;
            const std::uint64_t second = rest == 0 ? 0 : random() % (rest + 1);
            sheets[0].bins[i] = first;
            sheets[1].bins[i] = second;
            sheets[2].bins[i] = rest - second;
        }
        EXPECT_EQ(PooledOtsuThreshold(sheets), c.threshold) << c.name;
    }
    EXPECT_EQ(PooledOtsuThreshold({}), 0);
    EXPECT_EQ(OtsuThreshold(LumaHistogram{}), 0);
}

TEST(InkMass, ExactQuotientOfTheIntegerSums)
{
    auto histogram = [](std::initializer_list<std::pair<int, std::uint64_t>> bins) {
        LumaHistogram h;
        for (const auto& [luma, count] : bins)
            h.bins[static_cast<std::size_t>(luma)] = count;
        return h;
    };
    EXPECT_EQ(InkMass(LumaHistogram{}), 0);
    EXPECT_EQ(InkMass(histogram({{255, 1000}})), 0);
    EXPECT_EQ(InkMass(histogram({{0, 7}})), 1);
    EXPECT_EQ(InkMass(histogram({{0, 5}, {255, 5}})), 0.5L);
    EXPECT_EQ(InkMass(histogram({{128, 1}})), 127.0L / 255.0L);
    // (255 + 155 + 0) / 765 = 82 / 153, one rounding either way.
    EXPECT_EQ(InkMass(histogram({{0, 1}, {100, 1}, {255, 1}})), 82.0L / 153.0L);
    // 2^56 - 1 pixels, half of them black: the quotient 2^55 / (2^56 - 1),
    // which a double would round to one half, kept to Extended's last bit.
    const std::uint64_t half = std::uint64_t{1} << 55;
    const Extended mass = InkMass(histogram({{0, half}, {255, half - 1}}));
    EXPECT_EQ(mass, static_cast<Extended>(half) / static_cast<Extended>(2 * half - 1));
    EXPECT_GT(mass, 0.5L);
    // Every luma once: (255 + 254 + ... + 0) / (255 * 256) = 1/2.
    LumaHistogram every;
    every.bins.fill(1);
    EXPECT_EQ(InkMass(every), 0.5L);
}

TEST(LumaHistogram, CountsAtMostAreSumsOfTheBins)
{
    LumaHistogram h;
    for (std::size_t i = 0; i < 256; ++i)
        h.bins[i] = i * i;
    std::uint64_t sum = 0;
    for (int n = 0; n < 256; ++n) {
        sum += static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
        EXPECT_EQ(h.AtMost(static_cast<std::uint8_t>(n)), sum);
    }
    EXPECT_EQ(h.Total(), sum);
    LumaHistogram twice = h;
    twice += h;
    EXPECT_EQ(twice.Total(), 2 * sum);
}

} // namespace
