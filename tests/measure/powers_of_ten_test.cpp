#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "measure/text/powers_of_ten.h"

namespace {

using tavo::Extended;

// A natural number as 32-bit limbs, least significant first: just enough to
// form 10^n exactly and read off its leading bits.
class BigNat {
public:
    static BigNat PowerOfTen(int n)
    {
        BigNat x;
        x.limbs_ = {1};
        for (int i = 0; i < n; ++i)
            x.MultiplyBy(10);
        return x;
    }

    int BitLength() const
    {
        const std::uint32_t top = limbs_.back();
        return 32 * static_cast<int>(limbs_.size() - 1) + (32 - __builtin_clz(top));
    }

    bool Bit(int i) const { return (limbs_[i / 32] >> (i % 32)) & 1; }

    bool AnyBitBelow(int i) const
    {
        for (int b = 0; b < i; ++b)
            if (Bit(b))
                return true;
        return false;
    }

private:
    void MultiplyBy(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry)
            limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    std::vector<std::uint32_t> limbs_;
};

// The extended value nearest to 10^n, ties to even, from exact integer arithmetic.
Extended NearestPowerOfTen(int n)
{
    const BigNat power = BigNat::PowerOfTen(n);
    const int length = power.BitLength();
    const int dropped = std::max(length - 64, 0);
    std::uint64_t significand = 0;
    for (int i = length - 1; i >= dropped; --i)
        significand = (significand << 1) | (power.Bit(i) ? 1 : 0);
    int exponent = dropped;
    if (dropped > 0) {
        const bool half = power.Bit(dropped - 1);
        const bool beyondHalf = power.AnyBitBelow(dropped - 1);
        if (half && (beyondHalf || (significand & 1))) {
            ++significand;
            if (significand == 0) {      // 2^64: one bit more
                significand = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
    }
    // Scaling by a power of two is exact.
    return std::ldexp(static_cast<Extended>(significand), exponent);
}

std::string Hex(Extended value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%La", value);
    return text;
}

void ExpectNearest(const Extended* table, std::size_t size, int step)
{
    for (std::size_t k = 0; k < size; ++k) {
        const int n = step * static_cast<int>(k);
        const Extended expected = NearestPowerOfTen(n);
        EXPECT_EQ(table[k], expected) << "10^" << n << ": table " << Hex(table[k])
                                      << ", nearest " << Hex(expected);
    }
}

TEST(PowersOfTen, EveryEntryIsTheNearestExtendedValue)
{
    ExpectNearest(tavo::kSmallPowersOfTen.data(), tavo::kSmallPowersOfTen.size(), 1);
    ExpectNearest(tavo::kMediumPowersOfTen.data(), tavo::kMediumPowersOfTen.size(), 32);
    ExpectNearest(tavo::kLargePowersOfTen.data(), tavo::kLargePowersOfTen.size(), 512);
}

TEST(PowersOfTen, ExactUpToTheTwentySeventh)
{
    Extended exact = 1;
    for (int n = 0; n <= 27; ++n) {
        EXPECT_EQ(tavo::kSmallPowersOfTen[n], exact) << n;
        exact *= 10;   // exact while 5^n fits in 64 bits
    }
}

// A few entries again, as literals worked out apart from the table and from
// the test's own big numbers: python3's fractions, 10^n rounded to the nearest
// value with a 64-bit significand, ties to even.
TEST(PowersOfTen, EntriesAgreeWithLiteralsWorkedOutApart)
{
    struct Case {
        int n;
        Extended value;
    };
    const Case cases[] = {
        {28, 0x1.027e72f1f1281308p93L},      // the first that is not exact
        {31, 0x1.f8def8808b02452cp102L},
        {32, 0x1.3b8b5b5056e16b3cp106L},
        {64, 0x1.84f03e93ff9f4daap212L},
        {480, 0x1.707db1b80f2b44c4p1594L},   // the last of the medium table
        {512, 0x1.c633415d4c1d238ep1700L},
        {4608, 0x1.5c6a22c4ddaab3ep15307L},
    };
    for (const Case& c : cases) {
        Extended entry = 0;
        if (c.n < 32)
            entry = tavo::kSmallPowersOfTen[static_cast<std::size_t>(c.n)];
        else if (c.n < 512)
            entry = tavo::kMediumPowersOfTen[static_cast<std::size_t>(c.n / 32)];
        else
            entry = tavo::kLargePowersOfTen[static_cast<std::size_t>(c.n / 512)];
        EXPECT_EQ(entry, c.value) << "10^" << c.n << ": " << Hex(entry);
        EXPECT_EQ(tavo::ScaleByPowerOfTen(1, c.n), c.value) << "10^" << c.n;
    }
}

// Each factor is applied and rounded in turn. The literals were worked out
// apart from the code with python3's fractions, rounding every product or
// quotient to a 64-bit significand (ties to even), the factors being the
// nearest values of their powers. 7 * 10^4900 rounded once would end in
// ...6052 instead of ...605, so a single correctly rounded scaling fails here.
TEST(PowersOfTen, ScalingAppliesTheFactorsOneAfterTheOther)
{
    EXPECT_EQ(tavo::ScaleByPowerOfTen(3, 0), 3);
    EXPECT_EQ(tavo::ScaleByPowerOfTen(3, 31), 0x1.7aa73a606841b3ep104L);
    EXPECT_EQ(tavo::ScaleByPowerOfTen(3, -31), 0x1.856c1984e1cbf6dep-102L);

    // 4900 = 4 + 32 * 9 + 512 * 9
    EXPECT_EQ(tavo::ScaleByPowerOfTen(7, 4900), 0x1.317f8744dc21605p16280L);
    // 4949 = 21 + 32 * 10 + 512 * 9; 7e4000 is itself the nearest value.
    EXPECT_EQ(tavo::ScaleByPowerOfTen(7e4000L, -4949), 0x1.3aa5c579d6fcb2eap-3150L);

    // 7 * 10^4949 and 10^5120 and beyond lie outside the extended range.
    EXPECT_EQ(tavo::ScaleByPowerOfTen(7, 4949), std::numeric_limits<Extended>::infinity());
    EXPECT_EQ(tavo::ScaleByPowerOfTen(1, 4999), std::numeric_limits<Extended>::infinity());
    EXPECT_EQ(tavo::ScaleByPowerOfTen(1e4000L, -6000), 0);
    EXPECT_TRUE(std::isnan(tavo::ScaleByPowerOfTen(std::numeric_limits<Extended>::infinity(),
                                                   -6000)));
}

} // namespace
