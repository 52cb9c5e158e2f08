// The sign of a number: the determinant's sign that splits the sweep's curve and brackets its
// singular times, where neither zero nor a value that is not a number counts as a side.
#include "base/sign.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Lim = std::numeric_limits<double>;

TEST(SignOf, IsTheSideOfZeroOrZero) {
  struct Case {
    double v;
    int sign;
  };
  const Case cases[] = {
      {1.0, 1},
      {-1.0, -1},
      {Lim::denorm_min(), 1},
      {-Lim::denorm_min(), -1},
      {Lim::max(), 1},
      {Lim::infinity(), 1},
      {-Lim::infinity(), -1},
      {0.0, 0},
      {-0.0, 0},
      {Lim::quiet_NaN(), 0},
      {-Lim::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cw::signOf(c.v), c.sign) << c.v;
}

}  // namespace
