// The web build's number text (libfmt's shortest digits, strtod) against the standard library's,
// and the text for other programs made of it.
#include "base/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/shortest_number.h"

namespace {

using Lim = std::numeric_limits<double>;

// std::to_chars writes no terminating zero, so the string is made from the range up to the
// returned pointer. 64 characters are ample: the longest shortest form, such as
// -2.2250738585072014e-308, has 24.
std::string stdShortest(double v) {
  char buf[64];
  return {buf, std::to_chars(buf, buf + sizeof buf, v).ptr};
}
std::string portableShortest(double v) {
  char buf[64];
  return {buf, cw::portable::toCharsShortest(buf, buf + sizeof buf, v).end};
}
// The fixed form has no exponent, hence the larger buffer: the largest double has 309 digits
// before the point, and 5e-324 takes 326 characters with its leading zeros.
std::string stdFixed(double v) {
  char buf[400];
  return {buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr};
}
std::string portableFixed(double v) {
  char buf[400];
  return {buf, cw::portable::toCharsFixed(buf, buf + sizeof buf, v).end};
}
// With a count of decimals the digits are those of the exact binary value, rounded: 0.1 to 17
// decimals is 0.10000000000000001, not its shortest digits padded with zeros.
std::string stdFixed(double v, int decimals) {
  char buf[400];
  return {buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr};
}
std::string portableFixed(double v, int decimals) {
  char buf[400];
  return {buf, cw::portable::toCharsFixed(buf, buf + sizeof buf, v, decimals).end};
}

// Values where the choice of form or the digits are delicate, and random bit patterns of every size.
std::vector<double> samples() {
  // Among them are 1e22, the last power of ten a double holds exactly, beside 1e23, which is
  // rounded; and 9007199254740993, which is 2^53 + 1 and so becomes its neighbour ending in 992.
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.1,
                           0.0001,
                           0.001,
                           1e15,
                           1e16,
                           1e17,
                           1e21,
                           1e22,
                           1e23,
                           123456789012.0,
                           1e-5,
                           5e-324,
                           Lim::denorm_min(),
                           Lim::min(),
                           Lim::max(),
                           -Lim::max(),
                           2.5,
                           1.5e300,
                           9007199254740993.0,
                           Lim::infinity(),
                           -Lim::infinity(),
                           Lim::quiet_NaN(),
                           -Lim::quiet_NaN(),
                           100.0,
                           1e-7,
                           0.3,
                           2.0 / 3.0};
  std::mt19937_64 rng(18);
  // Random bits spread evenly over the exponents, so most of these are huge or tiny, and some are
  // subnormals, NaNs or infinities.
  for (int i = 0; i < 200000; ++i) v.push_back(std::bit_cast<double>(rng()));
  // Random bits seldom give numbers of everyday size, so these are drawn apart.
  std::uniform_real_distribution<double> plain(-1e6, 1e6);
  for (int i = 0; i < 50000; ++i) v.push_back(plain(rng));
  return v;
}

// The bit pattern goes into the message because a streamed double shows only six digits by
// default. NaNs are compared as well, so the portable function has to spell their sign as the
// library does.
TEST(FloatChars, ShortestFormsEqualTheLibrarys) {
  for (double v : samples()) ASSERT_EQ(portableShortest(v), stdShortest(v)) << std::bit_cast<std::uint64_t>(v);
}

// The text for other programs spells a NaN "nan" whatever its sign bit (which std::to_chars writes
// as "-nan": 0 * inf and inf - inf give that one), as the manual lists it; infinities keep theirs.
TEST(ShortestNumber, ANanIsNanWhateverItsSignBit) {
  // The sign bit is set in two ways, by negation and by copysign, and neither may show in the
  // text.
  for (const double nan : {Lim::quiet_NaN(), -Lim::quiet_NaN(), std::copysign(Lim::quiet_NaN(), -1.0)})
    EXPECT_EQ(cw::shortestText(nan), "nan");
  EXPECT_EQ(cw::shortestText(-Lim::infinity()), "-inf");
  EXPECT_EQ(cw::shortestText(Lim::infinity()), "inf");
  // Only a NaN loses its sign: minus zero keeps it.
  EXPECT_EQ(cw::shortestText(-0.0), "-0");
}

TEST(FloatChars, FixedFormsEqualTheLibrarys) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mid(-1e15, 1e15);
  std::uniform_real_distribution<double> exp10(-12, 15);
  for (int i = 0; i < 50000; ++i) {
    // Odd turns draw evenly up to 1e15 in size, which gives almost only large numbers; even turns
    // draw the exponent instead, so 1e-12 comes up as readily as 1e12.
    const double v = (i % 2 ? mid(rng) : std::pow(10.0, exp10(rng)));
    ASSERT_EQ(portableFixed(v), stdFixed(v)) << v;
    for (int d : {0, 1, 2, 9, 17}) ASSERT_EQ(portableFixed(v, d), stdFixed(v, d)) << v << " " << d;
  }
  // Ties and vanishing values: 0.125 to two decimals, or 2.5 to none, lies exactly halfway between
  // two results, and -0.001 to two decimals leaves only zeros behind its sign.
  for (double v : {0.0, -0.0, 0.125, -0.001, 1e-12, 2.5, 0.5, 1.5}) {
    ASSERT_EQ(portableFixed(v), stdFixed(v)) << v;
    for (int d : {0, 1, 2}) ASSERT_EQ(portableFixed(v, d), stdFixed(v, d)) << v << " " << d;
  }
}

TEST(FloatChars, ReadingEqualsTheLibrarys) {
  // Besides plain numbers these hold overflow (1e309), underflow (1e-400) and texts that are only
  // partly a number: of 0x1p3 just the 0 is to be read, where strtod would take the hexadecimal 8,
  // and of 1e just the 1.
  std::vector<std::string> texts = {
      "0",   "1",     "-1", "0.1", "1e308", "1.8e308", "1e309", "1e-320", "1e-400", "-1e-400", "123456789012345678e-10",
      "2.5", "0x1p3", "7.", ".5",  "1e",    "12abc",   "-0"};
  for (double v : samples())
    if (std::isfinite(v)) texts.push_back(stdShortest(v));
  for (const std::string& t : texts) {
    // Both start from 42 because std::from_chars leaves its output alone when it fails: the
    // comparison of bits below then also shows that the portable reader wrote nothing.
    double a = 42.0, b = 42.0;
    const auto ra = std::from_chars(t.data(), t.data() + t.size(), a);
    const auto rb = cw::portable::fromChars(t.data(), t.data() + t.size(), b);
    ASSERT_EQ(rb.ec, ra.ec) << t;
    // The stopping place matters as much as the value, since callers judge by it whether the whole
    // field was a number.
    ASSERT_EQ(rb.ptr - t.data(), ra.ptr - t.data()) << t;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(b), std::bit_cast<std::uint64_t>(a)) << t;
  }
}

}  // namespace
