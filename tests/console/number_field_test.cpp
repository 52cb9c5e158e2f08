// Tests for the fixed-point number fields, in all three widths.
#include "console/number_field.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>

namespace cw {
namespace {

// One value with its expected text in the three widths of 7, 8 and 9 characters: four, five or six
// places before the point, then the point and two decimals. A minus sign uses up one of those
// places.
struct FieldCase {
  double value;
  const char* four;
  const char* five;
  const char* six;
};

// The trace names the value, since the same three checks serve every table.
void expectAllFields(const FieldCase& c) {
  SCOPED_TRACE(testing::Message() << "value " << c.value);
  EXPECT_EQ(formatNumberField(NumberField::Four, c.value), c.four);
  EXPECT_EQ(formatNumberField(NumberField::Five, c.value), c.five);
  EXPECT_EQ(formatNumberField(NumberField::Six, c.value), c.six);
}

TEST(NumberField, ExamplesTable) {
  // A number that does not fit is printed in full behind a "%" instead of being cut: -1234.50 has
  // 8 characters, too many for Four but just right for Five. The width is judged after rounding,
  // so 999.99609375 counts as 1000.00. A small negative value keeps its minus even when only zeros
  // show.
  const FieldCase cases[] = {
      {0, "   0.00", "    0.00", "     0.00"},
      {0.5, "   0.50", "    0.50", "     0.50"},
      {-0.125, "  -0.13", "   -0.13", "    -0.13"},
      {-0.001, "  -0.00", "   -0.00", "    -0.00"},
      {-999.5, "-999.50", " -999.50", "  -999.50"},
      {-1234.5, "%-1234.50", "-1234.50", " -1234.50"},
      {999.99609375, "1000.00", " 1000.00", "  1000.00"},
      {9999.99609375, "%10000.00", "10000.00", " 10000.00"},
      {12345.5, "%12345.50", "12345.50", " 12345.50"},
      {-123456.5, "%-123456.50", "%-123456.50", "%-123456.50"},
  };
  for (const FieldCase& c : cases) expectAllFields(c);
}

TEST(NumberField, RoundsHalfAwayFromZeroOnEighteenDigits) {
  // What is rounded is the double as held, to 18 digits, not the decimal in the source. 1.005 is
  // held slightly below the tie and goes down, 0.005 slightly above and goes up, 0.125 is exact
  // and goes away from zero. Negative zero shows no minus, but -1e-300 does.
  const FieldCase cases[] = {
      {0.125, "   0.13", "    0.13", "     0.13"},
      {1.005, "   1.00", "    1.00", "     1.00"},  // held as 1.00499999999999989...
      {2.675, "   2.67", "    2.67", "     2.67"},  // held as 2.67499999999999982...
      {0.005, "   0.01", "    0.01", "     0.01"},  // held as 0.00500000000000000010...
      {-0.005, "  -0.01", "   -0.01", "    -0.01"},
      {-0.0, "   0.00", "    0.00", "     0.00"},
      {1e-300, "   0.00", "    0.00", "     0.00"},
      {-1e-300, "  -0.00", "   -0.00", "    -0.00"},
      {99.995, " 100.00", "  100.00", "   100.00"},  // held as 99.99500000000000045...
      {-9999.995, "%-10000.00", "%-10000.00", "-10000.00"},
  };
  for (const FieldCase& c : cases) expectAllFields(c);
}

TEST(NumberField, DigitsPastTheEighteenthShowAsZeros) {
  // The second value is the largest double below 1e17 and still takes the plain form, with every
  // digit before the point.
  const FieldCase cases[] = {
      // 1000000000000000.625 has 19 digits; its 18 digits end in ...062 (tie to even), shown as .62.
      {1e15 + 0.625, "%1000000000000000.62", "%1000000000000000.62", "%1000000000000000.62"},
      {99999999999999984.0, "%99999999999999984.00", "%99999999999999984.00", "%99999999999999984.00"},
  };
  for (const FieldCase& c : cases) expectAllFields(c);
}

TEST(NumberField, ExponentFormFromTenToTheSeventeenth) {
  // The digits before the point fill the field: four, five or six, one fewer for a negative
  // number. The exponent makes up the rest, so 1e17 is 1000.00E+14 in Four. Rounding can add a
  // digit: 9.999999e20 would be 9999.999E+17, rounds to 10000.00, and is shown as 1000.00E+18.
  // Five has room for one more nine and keeps 99999.99E+16.
  const FieldCase cases[] = {
      {1e17, "%1000.00E+14", "%10000.00E+13", "%100000.00E+12"},
      {1.5e20, "%1500.00E+17", "%15000.00E+16", "%150000.00E+15"},
      {-1.5e20, "%-150.00E+18", "%-1500.00E+17", "%-15000.00E+16"},
      {9.999999e20, "%1000.00E+18", "%99999.99E+16", "%999999.90E+15"},
      {9.99999999e20, "%1000.00E+18", "%10000.00E+17", "%100000.00E+16"},
      {-9.99999e20, "%-100.00E+19", "%-9999.99E+17", "%-99999.90E+16"},
      {1e100, "%1000.00E+97", "%10000.00E+96", "%100000.00E+95"},
      {1e105, "%1000.00E+102", "%10000.00E+101", "%100000.00E+100"},
      {DBL_MAX, "%1797.69E+305", "%17976.93E+304", "%179769.31E+303"},
      {-DBL_MAX, "%-179.77E+306", "%-1797.69E+305", "%-17976.93E+304"},
  };
  for (const FieldCase& c : cases) expectAllFields(c);
}

TEST(NumberField, InfiniteAndNanPadOnTheRight) {
  const double inf = std::numeric_limits<double>::infinity();
  // These fill the field from the left and take no "%". Infinity keeps its sign, while a NaN loses
  // it.
  const FieldCase cases[] = {
      {inf, "INF    ", "INF     ", "INF      "},
      {-inf, "-INF   ", "-INF    ", "-INF     "},
      {std::nan(""), "NAN    ", "NAN     ", "NAN      "},
      {-std::nan(""), "NAN    ", "NAN     ", "NAN      "},
  };
  for (const FieldCase& c : cases) expectAllFields(c);
}

TEST(NumberField, RaisesNoFloatingPointFault) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double v : {inf, -inf, std::nan(""), DBL_MAX, -DBL_MAX, 1e-320}) {
    // The flags are sticky, so they are cleared before each value; otherwise one fault would be
    // blamed on all the values after it.
    std::feclearexcept(FE_ALL_EXCEPT);
    formatNumberField(NumberField::Four, v);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0) << v;
  }
}

}  // namespace
}  // namespace cw
