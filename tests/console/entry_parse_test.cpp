// Tests for reading a number or a text field out of an entry line.
#include "console/entry_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace cw {
namespace {

// Tables of entry lines and fixed-seed random ones run through parseEntryNumber, parseEntryText
// and entryTextReading. A number is checked on three results: its value, the overflow flag, and
// whether the entry was read as typed. The number tables go through expectNumber, which compares
// the first two; the reading has a table of its own. The random tests need no table: one takes
// strtod as the reference, the other checks rules that hold for whatever bytes come.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A row with two values expects no overflow; a row expecting infinity has to add true.
struct NumberCase {
  std::string entry;
  double value;
  bool overflowed = false;
};

void expectNumber(const NumberCase& c) {
  // Some entries run to 5000 characters, so a failure shows the first 40.
  SCOPED_TRACE("entry \"" + c.entry.substr(0, 40) + "\"");
  const ParsedNumber got = parseEntryNumber(c.entry);
  EXPECT_EQ(got.value, c.value);
  // -0.0 == 0.0 holds, so the value check alone would let a lost minus sign through.
  EXPECT_EQ(std::signbit(got.value), std::signbit(c.value));
  EXPECT_EQ(got.overflowed, c.overflowed);
}

// D serves as an exponent letter like E: "2.5D-1" is 0.25. An exponent without a digit is dropped
// together with its letter and sign, so "2E+" gives 2. A comma ends the number: "1,000" gives 1.
TEST(EntryNumber, EndsAtTheFirstCharacterThatCannotContinueIt) {
  const NumberCase cases[] = {
      {"12abc", 12},  {"1,000", 1},    {"3.5.1", 3.5}, {"2.5D-1", 0.25}, {"2.5d-1", 0.25}, {"1E3", 1000},
      {"1e+3", 1000}, {"1e0009", 1e9}, {"2E", 2},      {"2E+", 2},       {"2e-x", 2},      {".5", 0.5},
      {"5.", 5},      {"-.5", -0.5},   {"+7", 7},      {" \t 42", 42},   {"00012", 12},    {"0.000123", 0.000123},
      {"1 2", 1},     {"0.1", 0.1},    {"-0", -0.0},   {"-0.0e5", -0.0},
  };
  for (const NumberCase& c : cases) expectNumber(c);
}

TEST(EntryNumber, NoDigitsGivesZero) {
  const NumberCase cases[] = {
      {"", 0},   {"abc", 0}, {"+", 0},  {"-", 0},  {".", 0},
      {"-.", 0}, {"- 5", 0}, {"e5", 0}, {"  ", 0}, {std::string(1, '\0') + "5", 0},
  };
  for (const NumberCase& c : cases) expectNumber(c);
}

// H stands for base 16, B for 2, and O, Q or no letter for 8: "&17" is 1 * 8 + 7 = 15. A digit
// outside the base ends the number, so "&9" has none and gives 0, as does a sign after the prefix.
// A binary 1 with 1023 zeros is 2^1023, still finite; one zero more overflows. Leading zeros do
// not count towards that, however many.
TEST(EntryNumber, AmpersandWholeNumbers) {
  const NumberCase cases[] = {
      {"&H1F", 31},
      {"&h1f", 31},
      {"&HFFFF", 65535},
      {"&B101", 5},
      {"&b2", 0},
      {"&O17", 15},
      {"&Q17", 15},
      {"&q7", 7},
      {"&o8", 0},
      {"&17", 15},
      {"&9", 0},
      {"&", 0},
      {"&H", 0},
      {"&-5", 0},
      {"&H-5", 0},
      {" &H10x", 16},
      {"&HFFFFFFFFFFFFFFFF", 18446744073709551615.0},
      // 2^65 + 2^12 + 1: the last digit lies beyond 64 bits but still decides the rounding upwards.
      {"&H20000000000001001", std::ldexp(1.0, 65) + 8192},
      {"&H" + std::string(5000, 'F'), kInf, true},
      {"&B1" + std::string(1023, '0'), std::ldexp(1.0, 1023)},
      {"&B1" + std::string(1024, '0'), kInf, true},
      {"&H" + std::string(5000, '0') + "7", 7},
  };
  for (const NumberCase& c : cases) expectNumber(c);
}

// Expected values keep the first 18 significant digits. Digits past them still count for the power
// of ten: 1, 5000 zeros and e-5000 make 1. Zeros before the first other digit use up none of the
// 18, so 5000 of them after the point, then 1e5001, also give 1.
TEST(EntryNumber, EighteenSignificantDigitsThenNearestDouble) {
  const NumberCase cases[] = {
      {"1234567890123456789", 1234567890123456780.0},
      {"123456789012345678999e-3", 123456789012345678.0},
      {"0.0000123456789012345678999", 0.0000123456789012345678},
      {"9007199254740993", 9007199254740992.0},  // a tie, to even
      {"1.7976931348623157e308", DBL_MAX},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-320", 1e-320},
      {"0." + std::string(5000, '1'), 0.111111111111111111},
      {"1" + std::string(5000, '0') + "e-5000", 1},
      {"0." + std::string(5000, '0') + "1e5001", 1},
  };
  for (const NumberCase& c : cases) expectNumber(c);
}

// Too small is not an overflow: the result is a zero that keeps its sign, unflagged. 2e-324 is
// less than half the least denormal (about 4.94e-324), so it rounds to 0.
TEST(EntryNumber, BeyondTheRangeOfADouble) {
  const NumberCase cases[] = {
      {"1e400", kInf, true},
      {"-1e400", -kInf, true},
      {"1e-400", 0},
      {"-1e-400", -0.0},
      {"1e99999", kInf, true},
      {"1e-99999", 0},
      {"1.8e308", kInf, true},
      {"2e-324", 0},
      {std::string(5000, '9'), kInf, true},
      {"-" + std::string(5000, '9'), -kInf, true},
  };
  for (const NumberCase& c : cases) expectNumber(c);
}

// An entry out of range is reported through `overflowed`, never as a floating-point fault.
TEST(EntryNumber, RaisesNoFloatingPointFault) {
  const std::string entries[] = {"1e400",
                                 "-1e400",
                                 "1.8e308",
                                 "1e-400",
                                 "2e-324",
                                 "&B1" + std::string(1024, '0'),
                                 "&H" + std::string(300, 'F'),
                                 std::string(400, '9')};
  for (const std::string& e : entries) {
    // The flags are sticky: without clearing them, a fault from an earlier entry would be charged
    // to this one.
    std::feclearexcept(FE_ALL_EXCEPT);
    parseEntryNumber(e);
    // Underflow and inexact are left out of the mask, as ordinary rounding may raise them.
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0) << e.substr(0, 20);
  }
}

// Random decimals of at most 18 significant digits read exactly as the C library reads them.
TEST(EntryNumber, AgreesWithStrtodOnRandomDecimals) {
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> digit(0, 9), len(0, 10), exponent(-340, 320), coin(0, 1);
  for (int i = 0; i < 5000; ++i) {
    std::string s = coin(rng) ? "-" : "";
    // Capping the sum at 18 keeps every digit significant to both readers. With 10 digits before
    // the point at most 8 follow, and the cap never falls below 8, so fracLen cannot be negative.
    const int intLen = len(rng), fracLen = std::min(len(rng), 18 - intLen);
    if (intLen + fracLen == 0) continue;  // "." alone has no digits
    for (int k = 0; k < intLen; ++k) s += static_cast<char>('0' + digit(rng));
    s += '.';
    for (int k = 0; k < fracLen; ++k) s += static_cast<char>('0' + digit(rng));
    s += (coin(rng) ? "E" : "e") + std::to_string(exponent(rng));
    SCOPED_TRACE(s);
    // strtod takes its decimal point from the locale; this relies on the "C" locale a program
    // starts in.
    const double expected = std::strtod(s.c_str(), nullptr);
    const ParsedNumber got = parseEntryNumber(s);
    EXPECT_EQ(got.value, expected);
    EXPECT_EQ(got.overflowed, std::isinf(expected));
  }
}

// Arbitrary bytes: always a number (never NaN), infinite exactly when flagged, text taken from the entry.
TEST(EntryNumber, ArbitraryEntriesAreAlwaysRead) {
  const std::string alphabet = "0123456789.+-eEdD&HhBbOoQqFf \t,\"x\x80\xff";
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), len(0, 300);
  for (int i = 0; i < 3000; ++i) {
    std::string s(len(rng), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    SCOPED_TRACE(s);
    const ParsedNumber got = parseEntryNumber(s);
    EXPECT_FALSE(std::isnan(got.value));
    EXPECT_EQ(got.overflowed, std::isinf(got.value));
    // The text must be one unbroken piece of the entry; an empty text is found at 0 and passes.
    EXPECT_NE(s.find(parseEntryText(s)), std::string::npos);
  }
}

// An entry is read as typed where the number takes every character but the blanks around it (and
// code 0, a key without a character, shown as a blank); otherwise where a character ends it or
// no digit was typed.
TEST(EntryNumber, SaysWhetherItWasReadAsTyped) {
  // Appended as a string, because a literal converted to std::string would stop at its first code
  // 0.
  const std::string nul(1, '\0');
  // The reading tells which characters were taken, not how exact the value is: "1e400" overflows
  // and 19 digits exceed the 18 kept, yet both count as typed.
  const struct {
    std::string entry;
    EntryReading reading;
  } cases[] = {
      {"1.5", EntryReading::AsTyped},
      {"  -2.5E3 \t", EntryReading::AsTyped},
      {"&H1F", EntryReading::AsTyped},
      {"1" + nul, EntryReading::AsTyped},
      {"1e400", EntryReading::AsTyped},
      {"1234567890123456789", EntryReading::AsTyped},
      {"1,5", EntryReading::Otherwise},
      {"10km", EntryReading::Otherwise},
      {"1" + nul + "5", EntryReading::Otherwise},
      {"1 5", EntryReading::Otherwise},
      {"2E", EntryReading::Otherwise},
      {"3.5.1", EntryReading::Otherwise},
      {"&H1G", EntryReading::Otherwise},
      {"", EntryReading::Otherwise},
      {"   ", EntryReading::Otherwise},
      {"-", EntryReading::Otherwise},
      {"&H", EntryReading::Otherwise},
      {"abc", EntryReading::Otherwise},
      {nul + "5", EntryReading::Otherwise},
  };
  for (const auto& c : cases) EXPECT_EQ(parseEntryNumber(c.entry).reading, c.reading) << "entry \"" << c.entry << "\"";
}

// Unlike a number, an empty text counts as typed. A quote or a comma makes it otherwise, even
// where the quotes enclose the whole entry.
TEST(EntryText, SaysWhetherItWasReadAsTyped) {
  for (const std::string entry : {"y", " n ", "", "a b"})
    EXPECT_EQ(entryTextReading(entry), EntryReading::AsTyped) << entry;
  for (const std::string entry : {"y,n", "\"n\"", " \"y", ","})
    EXPECT_EQ(entryTextReading(entry), EntryReading::Otherwise) << entry;
}

// Blanks are dropped in front but kept behind: " y " gives "y ". An opening quote takes everything
// up to the next quote, commas included, or to the end if none follows; what comes after the
// closing quote is dropped. A quote further inside is an ordinary character, so a"b,c gives a"b.
TEST(EntryText, BlanksQuotesAndCommas) {
  const struct {
    std::string entry;
    std::string text;
  } cases[] = {
      {" y ", "y "}, {"\"a, b\"", "a, b"}, {"a,b", "a"},       {"", ""},           {"   ", ""},
      {",x", ""},    {"\t x,y", "x"},      {"abc  ", "abc  "}, {"  \"abc", "abc"}, {"\"a\"b", "a"},
      {"\"\"", ""},  {"a\"b,c", "a\"b"},   {"Y", "Y"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseEntryText(c.entry), c.text) << "entry \"" << c.entry << "\"";
}

}  // namespace
}  // namespace cw
