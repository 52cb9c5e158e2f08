// Tests of the path sampling, its extent and the rounded plot range.
#include "plot/plot_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "base/faults.h"
#include "mechanics/orbit.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"

namespace cw {
namespace {

constexpr std::array<double, 17> kSpanMantissas = {12, 14, 15, 16, 18, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100};
constexpr std::array<double, 18> kStepsPerSpan = {6, 7, 3, 8, 9, 10, 4, 5, 3, 7, 4, 9, 5, 6, 7, 8, 9, 10};

bool closeTo(double actual, double expected, double relTol) {
  return std::fabs(actual - expected) <= relTol * std::fabs(expected);
}

struct RangeCase {
  double minValue, maxValue, lower, upper;
};

TEST(ChoosePlotRangeTest, WorkedExamples) {
  const RangeCase cases[] = {
      {0, 0, -1, 1},
      {5, 5, 4.95, 5.05},
      {-3.7, 12.2, -4, 14},
      {12.2, -3.7, -4, 14},
      {-250, 980, -400, 1000},
      {0, 14, 0, 14},
      {0, 14.0005, 0, 14},
      {0, 14.5, 0, 15},
      {0, 10, 0, 10},
      {1, 2, 1, 2},
      {-0.004, -0.001, -0.004, -0.001},
  };
  for (const RangeCase& c : cases) {
    const auto [lower, upper] = choosePlotRange(c.minValue, c.maxValue);
    EXPECT_TRUE(closeTo(lower, c.lower, 1e-12)) << c.minValue << ", " << c.maxValue << " -> " << lower;
    EXPECT_TRUE(closeTo(upper, c.upper, 1e-12)) << c.minValue << ", " << c.maxValue << " -> " << upper;
  }
}

// True when value is a whole number, to a relative rounding of relTol.
bool isWhole(double value, double relTol) {
  return std::fabs(value - std::round(value)) <= relTol * std::fmax(1.0, std::fabs(value));
}

// The span of the bounds is a tabulated mantissa times a power of ten.
bool spanIsTabulated(double span) {
  for (double m : kSpanMantissas) {
    const double decade = std::log10(span / m);
    if (std::fabs(decade - std::round(decade)) < 1e-10) return true;
  }
  return false;
}

// The lower bound is a whole number of steps for some row with that span.
bool lowerIsWholeSteps(double lower, double span) {
  for (double steps : kStepsPerSpan) {
    if (isWhole(lower / (span / steps), 1e-9)) return true;
  }
  return false;
}

TEST(ChoosePlotRangeTest, RandomExtentsGiveTabulatedBoundsAroundTheData) {
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> decade(-6, 12);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> width(0.001, 3.0);
  for (int i = 0; i < 2000; ++i) {
    const double scale = std::pow(10.0, decade(rng));
    const double a = scale * unit(rng) * 5.0;
    const double b = (i % 10 == 0) ? a : a + scale * width(rng) * (i % 2 == 0 ? 1.0 : -1.0);
    const auto [lower, upper] = choosePlotRange(a, b);

    double lo = std::fmin(a, b);
    double hi = std::fmax(a, b);
    if (lo == hi) {
      lo -= std::fabs(a) * 0.01;
      hi += std::fabs(a) * 0.01;
    }
    const double dataSpan = hi - lo;
    const double span = upper - lower;
    const double roundingKm = 1e-12 * (std::fabs(lo) + std::fabs(hi));
    ASSERT_LT(lower, upper) << a << ", " << b;
    EXPECT_TRUE(spanIsTabulated(span)) << a << ", " << b << " -> " << lower << ", " << upper;
    EXPECT_TRUE(lowerIsWholeSteps(lower, span)) << a << ", " << b << " -> " << lower << ", " << upper;
    EXPECT_LE(lower, lo + 1e-4 * dataSpan + roundingKm) << a << ", " << b;
    EXPECT_GE(upper, hi - 1e-4 * dataSpan - roundingKm) << a << ", " << b;
    // Three rows from the first fitting mantissa never reach more than 35 / 20 of the data span.
    EXPECT_LE(span, 1.75 * dataSpan * (1.0 + 1e-9)) << a << ", " << b;
  }
}

TEST(ChoosePlotRangeTest, RangeTouchingZeroKeepsZero) {
  for (double hi : {1e-6, 0.37, 14.2, 980.0, 3.3e12}) {
    const auto [lower, upper] = choosePlotRange(0.0, hi);
    EXPECT_EQ(lower, 0.0) << hi;
  }
  for (double lo : {-1e-6, -0.37, -14.2, -3.3e12}) {
    const auto [lower, upper] = choosePlotRange(lo, 0.0);
    EXPECT_EQ(upper, 0.0) << lo;
  }
}

// The steps are followed as they round: for -980..0 the scale comes out just under 10, row 18
// ends a hair below 0 and the search moves on to 1200 at the next decade. R stays 1000.
TEST(ChoosePlotRangeTest, RoundingCanPassOverZero) {
  const auto [lower, upper] = choosePlotRange(-980.0, 0.0);
  EXPECT_TRUE(closeTo(lower, -1000.0, 1e-12)) << lower;
  EXPECT_TRUE(closeTo(upper, 200.0, 1e-12)) << upper;
}

// An extent that is not finite (a path that overflowed) gets the range of a path that stays at
// zero: finite bounds, never an infinite or NaN scale.
TEST(ChoosePlotRangeTest, NonFiniteExtentGetsTheRangeOfAPathAtZero) {
  const PlotRange atZero = choosePlotRange(0.0, 0.0);
  for (double v : {INFINITY, -INFINITY, NAN}) {
    for (const PlotRange r : {choosePlotRange(0.0, v), choosePlotRange(v, v), choosePlotRange(v, 0.0)}) {
      EXPECT_EQ(r.lowerKm, atZero.lowerKm) << v;
      EXPECT_EQ(r.upperKm, atZero.upperKm) << v;
    }
  }
  EXPECT_EQ(atZero.lowerKm, -1.0);
  EXPECT_EQ(atZero.upperKm, 1.0);
}

// Extents within a few subnormals of zero: the widening or the scale underflows to zero, and the
// range is that of a path that stays at zero, never NaN.
TEST(ChoosePlotRangeTest, SpanThatUnderflowsCountsAsZero) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double pairs[][2] = {{tiny, tiny},           {0.0, tiny},     {-tiny, tiny}, {-tiny, 0.0}, {tiny, 2 * tiny},
                             {-4 * tiny, -4 * tiny}, {1e-321, 1e-321}};
  for (const auto& p : pairs) {
    const auto [lower, upper] = choosePlotRange(p[0], p[1]);
    EXPECT_EQ(lower, -1.0) << p[0] << ", " << p[1];
    EXPECT_EQ(upper, 1.0) << p[0] << ", " << p[1];
  }
  const auto [lower, upper] = choosePlotRange(1e-310, 2e-310);  // small, but a scale can still be formed
  EXPECT_TRUE(lower < upper && lower <= 1e-310 && upper >= 1.99e-310) << lower << ", " << upper;
}

double xAt(const Scenario& s, double tSec) { return relativePosition(s, tSec).xKm; }

TEST(PlotScaleTest, SampleCountTruncatesTheQuotient) {
  struct CountCase {
    double runTimeSec, stepSec;
    int count;
  };
  for (const CountCase& c :
       {CountCase{5400, 600, 9}, CountCase{5700, 600, 9}, CountCase{300, 600, 0}, CountCase{32767.6, 1, 32767}}) {
    Scenario s;
    s.runTimeSec = c.runTimeSec;
    s.stepSec = c.stepSec;
    FaultRecorder faults;
    const auto count = computeSampleCount(s, faults);
    ASSERT_TRUE(count.has_value()) << c.runTimeSec;
    EXPECT_EQ(*count, c.count) << c.runTimeSec;
    EXPECT_EQ(faults.first(), 0);
  }
}

TEST(PlotScaleTest, SampleCountOutOfRangeIsAnIntegerStoreFault) {
  Scenario s;
  s.runTimeSec = 40000.0 * 60.0;
  s.stepSec = 60.0;
  FaultRecorder faults;
  EXPECT_FALSE(computeSampleCount(s, faults).has_value());
  EXPECT_EQ(faults.first(), kFaultIntegerStore);
}

// A secondary 1 km below the target drifts steadily ahead, so the last sample sets xMaxKm.
TEST(PlotScaleTest, SamplesRunOneStepPastTheCount) {
  struct SampleCase {
    double runTimeSec, stepSec, lastSampleSec;
  };
  for (const SampleCase& c : {SampleCase{5400, 600, 6000}, SampleCase{5700, 600, 6000}, SampleCase{300, 600, 600}}) {
    Scenario s = test::orbitAt(400.0, 0.0, -1.0);
    s.runTimeSec = c.runTimeSec;
    s.stepSec = c.stepSec;
    const PlotScale ps = test::scalePath(s).scale;
    EXPECT_EQ(ps.xMinKm, 0.0) << c.runTimeSec;
    EXPECT_EQ(ps.xMaxKm, xAt(s, c.lastSampleSec)) << c.runTimeSec;
    EXPECT_EQ(ps.yMaxKm, -1.0) << c.runTimeSec;
    EXPECT_GE(ps.yMinKm, -7.0) << c.runTimeSec;
    EXPECT_LT(ps.yMinKm, -1.0) << c.runTimeSec;
  }
}

TEST(PlotScaleTest, SecondaryOnTargetGivesUnitHalfRange) {
  Scenario s = test::orbitAt(400.0, 0.0, 0.0);
  s.stepSec = 60.0;
  s.runTimeSec = 600.0;
  const PlotScale ps = test::scalePath(s).scale;
  EXPECT_EQ(ps.xMinKm, 0.0);
  EXPECT_EQ(ps.xMaxKm, 0.0);
  EXPECT_EQ(ps.yMinKm, 0.0);
  EXPECT_EQ(ps.yMaxKm, 0.0);
  EXPECT_EQ(ps.halfRangeKm, 1.0);
}

TEST(PlotScaleTest, HalfRangeIsTheLargerBoundMagnitude) {
  struct HalfRangeCase {
    double x0Km, y0Km;
  };
  // Drifting backwards from behind the target (all negative), and forwards from behind it.
  for (const HalfRangeCase& c : {HalfRangeCase{-50.0, 1.0}, HalfRangeCase{-3.0, -1.0}}) {
    Scenario s = test::orbitAt(400.0, c.x0Km, c.y0Km);
    s.stepSec = 600.0;
    s.runTimeSec = 5400.0;
    const PlotScale ps = test::scalePath(s).scale;
    const auto [lower, upper] = choosePlotRange(ps.xMinKm, ps.xMaxKm);
    EXPECT_EQ(ps.halfRangeKm, std::fmax(upper, std::fabs(lower))) << c.x0Km;
  }
  Scenario behind = test::orbitAt(400.0, -50.0, 1.0);
  behind.stepSec = 600.0;
  behind.runTimeSec = 5400.0;
  const PlotScale behindScale = test::scalePath(behind).scale;
  EXPECT_LT(behindScale.xMaxKm, 0.0);
  EXPECT_GE(behindScale.halfRangeKm, -behindScale.xMinKm * (1.0 - 1e-4));
}

}  // namespace
}  // namespace cw
