// The closed form of the dots' times against the running sum it replaces, step by step.
#include "plot/path_times.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>
#include <vector>

#include "base/faults.h"

namespace cw {
namespace {

// Every time of the running sum, one step after the other.
std::vector<double> summedTimes(double stepSec, double runTimeSec) {
  std::vector<double> out;
  // Every time is kept in memory, so callers must choose short paths: 2e6 s in steps of 0.707 s
  // already makes some 2.8 million entries.
  forEachSummedTime(stepSec, runTimeSec, [&](double t) { out.push_back(t); });
  return out;
}

struct SumCase {
  const char* what;
  double stepSec, runTimeSec;
};

// Paths short enough to add up in full: every time must be the same double.
TEST(PathTimes, EqualsTheRunningSumAtEveryDot) {
  // The tiny steps stay short too: 1e-320 is about 2024 times the smallest double, and 0x1p-1020
  // over 3 * 0x1p-1032 is 4096 / 3, some 1365 steps, crossing into the normal range at 0x1p-1022.
  const SumCase cases[] = {
      {"whole minutes to the end", 60, 5400},
      {"one period, not a whole number of steps", 6e-3, 5553.6311},
      {"a tenth of a second over many powers of two", 0.1, 2e5},
      {"halfway roundings in one power of two", 1 + 0x1p-40, 3e4},
      {"halfway from an odd start", 3 + 0x1p-38, 1e5},
      {"a step of many bits", 0.7071067811865476, 2e6},
      {"steps of the smallest double", 0x1p-1074, 1e-320},
      {"subnormal steps into the normal range", 3 * 0x1p-1032, 0x1p-1020},
      {"a step longer than the run", 600, 60},
      {"a step equal to the run", 60, 60},
      {"an infinite step", INFINITY, 60},
      {"a step that overflows the sum", 1e308, 1.5e308},
      {"an infinite run that overflows", 1e308, INFINITY},
  };
  // A NaN is unequal even to itself, so two NaN times need a check of their own to count as the
  // same.
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const SumCase& c : cases) {
    const std::vector<double> want = summedTimes(c.stepSec, c.runTimeSec);
    const PathTimes times(c.stepSec, c.runTimeSec);
    ASSERT_EQ(times.dotCount(), static_cast<std::int64_t>(want.size())) << c.what;
    // Holds the first dot that is wrong, or -1 for none, so a bad path gives one failure.
    // expectedK is compared first and so advances on every call, which catches skipped, repeated
    // or reordered dots.
    std::int64_t firstWrong = -1;
    std::int64_t expectedK = 0;
    forEachDotTime(times, 0, times.dotCount(), [&](std::int64_t k, double t) {
      const bool right = k == expectedK++ && same(t, want[static_cast<std::size_t>(k)]) && same(times.timeAt(k), t);
      if (!right && firstWrong < 0) firstWrong = k;
    });
    EXPECT_EQ(firstWrong, -1) << c.what;
  }
}

// Adding up the steps of these would take years: the closed form must satisfy the running sum's
// recurrence at every run boundary and at random dots, and end where the sum ends.
TEST(PathTimes, LongPathsKeepTheRecurrenceAndTheirEnd) {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::vector<SumCase> cases = {{"a huge run against a tiny step", 1e-3, 1e300},
                                {"an infinite run", 6e-5, INFINITY},
                                {"92.6 million steps", 6e-5, 5553.6311},
                                {"10^10 steps", 6e-5, 6e5}};
  // The exponent runs from -20 to 19. The remainder is cast to int before 20 is taken off, since
  // an unsigned difference would wrap.
  for (int i = 0; i < 20; ++i)
    cases.push_back({"random", mantissa(rng) * std::ldexp(1.0, static_cast<int>(rng() % 40) - 20), INFINITY});
  for (const SumCase& c : cases) {
    const PathTimes times(c.stepSec, c.runTimeSec);
    const std::int64_t last = times.dotCount() - 1;
    EXPECT_EQ(times.timeAt(0), 0.0);
    std::vector<std::int64_t> dots;
    // The dots on both sides of each run's ends are where a wrong join would show. Some of these
    // indices fall outside the path, and the loop below skips them.
    for (const TimeRun& r : times.runs())
      for (std::int64_t k : {r.first - 1, r.first, r.first + 1, r.first + r.count - 2, r.first + r.count - 1})
        dots.push_back(k);
    for (int i = 0; i < 2000; ++i)
      dots.push_back(static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(last + 1)));
    for (std::int64_t k : dots) {
      // The last dot has no successor to compare with, so it is checked separately after the loop.
      if (k < 0 || k >= last) continue;
      const double t = times.timeAt(k);
      ASSERT_EQ(times.timeAt(k + 1), t + c.stepSec) << c.what << ": dot " << k;
      ASSERT_TRUE(c.runTimeSec > t) << c.what << ": the path went on past its end at dot " << k;
    }
    // A path may end in two ways: the time has reached the run time, or adding the step no longer
    // increases it.
    const double end = times.timeAt(last);
    EXPECT_TRUE(!(c.runTimeSec > end) || !(end + c.stepSec > end)) << c.what << ": dot " << last << " is not the last";
    EXPECT_LT(times.runs().size(), 10000u) << c.what;
  }
}

TEST(PathTimes, StallOfAnEndlessRunIsWhereTheStepNoLongerMovesT) {
  // From 2^44 on, doubles lie 2^-8 = 0.0039 apart, more than twice the step of 0.001, so the sum
  // rounds back to t.
  const PathTimes times(1e-3, INFINITY);
  const double end = times.timeAt(times.dotCount() - 1);
  EXPECT_EQ(end + 1e-3, end);
  EXPECT_GT(end, 1e-3 * 0x1p52);
}

// The faults the running sum raises, and only those, come with the times.
TEST(PathTimes, RaisesTheFaultsOfTheRunningSum) {
  struct FaultCase {
    double stepSec, runTimeSec;
    int fault;
  };
  // With a step of 1e308, a run of 1.5e308 needs a second addition, which overflows; a run of
  // 1e308 is reached after the first and raises nothing.
  for (const FaultCase& c : {FaultCase{INFINITY, 60, kFaultInvalidOperation}, FaultCase{1e308, 1.5e308, kFaultOverflow},
                             FaultCase{1e308, 1e308, 0}, FaultCase{60, 5400, 0}}) {
    discardFloatingPointFaults();
    summedTimes(c.stepSec, c.runTimeSec);
    FaultRecorder summed;
    summed.collectFloatingPoint();
    // Built only after the sum's flags are collected: construction must raise nothing itself, and
    // the faults may appear only once raiseStepFaults is called.
    const PathTimes times(c.stepSec, c.runTimeSec);
    FaultRecorder building;
    building.collectFloatingPoint();
    times.raiseStepFaults();
    FaultRecorder raised;
    raised.collectFloatingPoint();
    EXPECT_EQ(summed.first(), c.fault) << c.stepSec;
    EXPECT_EQ(building.first(), 0) << c.stepSec;
    EXPECT_EQ(raised.first(), c.fault) << c.stepSec;
  }
}

}  // namespace
}  // namespace cw
