// The sweep chart's axes: 1-2-5 steps and tick labels true to a rounding's slack, and the value
// axes turning logarithmic only beyond two decades, the miss axis centred on the flown transfer's.
#include "plot/sweep_axes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace cw {
namespace {

TEST(SweepAxes, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double raw, step, next;
  };
  const Case cases[] = {
      {1, 1, 2},   {1.0000000001, 1, 2},  // a rounding above a step is still that step
      {1.5, 2, 5}, {2.5, 5, 10},         {7, 10, 20}, {0.0123, 0.02, 0.05}, {29.9, 50, 100}, {4e-7, 5e-7, 1e-6},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(niceStepAtLeast(c.raw), c.step) << c.raw;
    EXPECT_DOUBLE_EQ(nextNiceStep(c.step), c.next) << c.step;
  }
}

TEST(SweepAxes, TicksAndLabelsTakeWholeMultiplesOfTheStep) {
  struct Case {
    double lo, hi, step;
    double first, last;
    std::string firstLabel, lastLabel;
  };
  const Case cases[] = {
      {1, 300, 50, 1, 6, "50", "300"},
      {0.3, 0.9, 0.1, 3, 9, "0.3", "0.9"},  // 0.3 / 0.1 and 0.9 / 0.1 are a rounding off 3 and 9
      {-1, 1, 0.5, -2, 2, "-1.0", "1.0"},
      {-0.3, 2.5, 1, 0, 2, "0", "2"},  // the first index is -0: its tick is 0, not -0
      {-0.2, 0.45, 0.05, -4, 9, "-0.20", "0.45"},
      {-0.0001, 7e-6, 2e-6, -50, 3, "-0.000100", "0.000006"},
  };
  for (const Case& c : cases) {
    const TickRange k = ticksBetween(c.lo, c.hi, c.step);
    EXPECT_EQ(k.first, c.first) << c.lo << ".." << c.hi;
    EXPECT_EQ(k.last, c.last) << c.lo << ".." << c.hi;
    EXPECT_EQ(tickLabel(k.first * c.step, c.step), c.firstLabel);
    EXPECT_EQ(tickLabel(k.last * c.step, c.step), c.lastLabel);
  }
}

TEST(SweepAxes, DecadesArePlainUpToAMillionthAndAMillion) {
  const std::pair<int, std::string> cases[] = {{0, "1"},         {6, "1000000"}, {7, "1e7"},
                                               {-6, "0.000001"}, {-7, "1e-7"},   {-1, "0.1"}};
  for (const auto& [exponent, label] : cases) EXPECT_EQ(decadeLabel(exponent), label) << exponent;
}

TEST(SweepAxes, ValueAxesAreLogarithmicOnlyBeyondTwoDecades) {
  struct Case {
    ValueSpan span;
    bool logarithmic;
    double lo, hi, step;  // step: linear axes only
  };
  const Case cases[] = {
      {{true, 0.4, 334}, true, 0.1, 1000, 0},
      {{true, 0.01, 1e6}, true, 0.01, 100, 0},  // four decades at most
      {{true, 18.5, 43.5}, false, 15, 45, 5},
      {{true, 1.2, 18}, false, 0, 20, 5},
      {{true, 1, 100}, false, 0, 100, 20},  // two decades exactly
      {{true, -5, 500}, false, -100, 500, 100},
      {{true, 5, 5}, false, 5, 6, 1},  // one value: steps for a span of its size
      {{true, 0, 0}, false, 0, 0.2, 0.2},
      {{false, 0, 0}, false, 0, 1, 0.2},
  };
  for (const Case& c : cases) {
    const ValueAxis axis = chooseValueAxis(c.span);
    const std::string what = std::to_string(c.span.least) + ".." + std::to_string(c.span.most);
    EXPECT_EQ(axis.logarithmic, c.logarithmic) << what;
    EXPECT_DOUBLE_EQ(axis.lo, c.lo) << what;
    EXPECT_DOUBLE_EQ(axis.hi, c.hi) << what;
    if (!c.logarithmic) {
      EXPECT_DOUBLE_EQ(axis.step, c.step) << what;
    }
    EXPECT_DOUBLE_EQ(axis.position(axis.lo), 0.0) << what;
    EXPECT_DOUBLE_EQ(axis.position(axis.hi), 1.0) << what;
  }
  const ValueAxis log = chooseValueAxis({true, 0.4, 334});
  EXPECT_DOUBLE_EQ(log.position(1), 0.25);
  EXPECT_DOUBLE_EQ(log.position(100), 0.75);
}

// Misses over eight decades (0.002 to 90000 km): six of them shown, around the flown transfer's miss.
TEST(SweepAxes, TheMissAxisCentresOnTheMissAtTheLeast) {
  const ValueSpan misses{true, 0.002, 90000};
  struct Case {
    std::optional<double> missAtLeast;
    double lo, hi;
  };
  const Case cases[] = {
      {10, 0.01, 1e4},            // decades -2 .. 4 around 10^1
      {0.005, 0.001, 1000},       // the lowest decade bounds it
      {50000, 0.1, 1e5},          // the highest too
      {std::nullopt, 0.001, 10},  // no miss known: the delta-V axis's four decades
      {0.0, 0.001, 10},           // a miss of 0 has no decade
  };
  for (const Case& c : cases) {
    const ValueAxis axis = chooseMissAxis(misses, SweepLeast{100, 1, c.missAtLeast});
    EXPECT_TRUE(axis.logarithmic);
    EXPECT_DOUBLE_EQ(axis.lo, c.lo) << c.missAtLeast.value_or(-1);
    EXPECT_DOUBLE_EQ(axis.hi, c.hi) << c.missAtLeast.value_or(-1);
  }
  const ValueAxis linear = chooseMissAxis({true, 2, 30}, SweepLeast{100, 1, 10});
  EXPECT_FALSE(linear.logarithmic);
  EXPECT_DOUBLE_EQ(linear.hi, 30);
}

}  // namespace
}  // namespace cw
