// Tests of the sweep: its times, its least delta-V against a brute-force scan, its singular times
// against the determinant's roots found another way.
#include "mechanics/rendezvous_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/checked_arithmetic.h"
#include "support/scenarios.h"

namespace cw {
namespace {

using test::orbitAt;

RendezvousSweep sweepOf(const Scenario& s, double fromMin, double toMin, std::optional<double> stepMin = std::nullopt) {
  return RendezvousSweep(s, {fromMin, toMin, stepMin.value_or(defaultSweepStepMin(fromMin, toMin))});
}

// The double nearest (fromScaled + i * stepScaled) / 10^decimals, read from its decimal text.
double decimalTime(std::int64_t fromScaled, std::int64_t stepScaled, int decimals, std::int64_t i) {
  std::string digits = std::to_string(fromScaled + i * stepScaled);
  digits.insert(0, static_cast<std::size_t>(std::max(0, decimals + 1 - static_cast<int>(digits.size()))), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  double v = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return v;
}

TEST(RendezvousSweepTest, TimesAreTheDecimalsFromFromToTo) {
  struct Case {
    double fromMin, toMin;
    std::optional<double> stepMin;
    std::int64_t rows;
    int decimals;  // fromMin and the step as whole numbers of 10^-decimals
    std::int64_t fromScaled, stepScaled;
  };
  const Case cases[] = {
      {1, 300, std::nullopt, 1001, 3, 1000, 299},  // default step 0.299
      {0, 100, 0.1, 1001, 1, 0, 1},
      {0.5, 10.1, 0.25, 39, 2, 50, 25},  // the step does not reach toMin: the last time is 10
      {92.5, 92.6, std::nullopt, 1001, 4, 925000, 1},
  };
  const Scenario s = orbitAt(400, 10, 0);
  for (const Case& c : cases) {
    const RendezvousSweep sweep = sweepOf(s, c.fromMin, c.toMin, c.stepMin);
    ASSERT_EQ(sweep.rowCount(), c.rows) << c.fromMin;
    for (std::int64_t i = 0; i < sweep.rowCount(); ++i)
      ASSERT_EQ(sweep.timeMin(i), decimalTime(c.fromScaled, c.stepScaled, c.decimals, i)) << c.fromMin << " row " << i;
  }
}

TEST(RendezvousSweepTest, RowCountIsBounded) {
  EXPECT_EQ(sweepRowCount({0, 9'999'999, 1}), kMaxSweepRows);
  EXPECT_FALSE(sweepRowCount({0, 10'000'000, 1}));
  EXPECT_FALSE(sweepRowCount({5, 5, 1}));
  EXPECT_FALSE(sweepRowCount({6, 5, 1}));
  EXPECT_FALSE(sweepRowCount({0, 5, 0}));
  EXPECT_FALSE(sweepRowCount({0, std::numeric_limits<double>::infinity(), 1}));
}

TEST(RendezvousSweepTest, RowsAreModeThreeSolutions) {
  const Scenario s = orbitAt(400, 10, 0);
  const SweepRow row = sweepOf(s, 0, 60, 30).row(1);
  ASSERT_TRUE(row.deltaV);
  EXPECT_NEAR(row.deltaV->tpiVxMps, -1.6482, 6e-5);
  EXPECT_NEAR(row.deltaV->tpiVyMps, 5.3458, 6e-5);
  EXPECT_NEAR(row.deltaV->totalMps, 11.1883, 6e-5);
  EXPECT_FALSE(sweepOf(s, 0, 60, 30).row(0).deltaV) << "a transfer of no time has no solution";
}

// Total delta-V straight from the solver, magnitudes formed here.
double bruteTotalMps(const Scenario& s, double tMin) {
  const RendezvousSolution r = solveRendezvous(s, tMin * 60.0);
  const double total = (std::hypot(r.tpiVxKmS, r.tpiVyKmS) + std::hypot(r.arrivalVxKmS, r.arrivalVyKmS)) * 1000.0;
  return std::isfinite(total) ? total : std::numeric_limits<double>::infinity();
}

TEST(RendezvousSweepTest, LeastTotalMatchesAFineScan) {
  struct Case {
    double x0Km, y0Km, fromMin, toMin;
    std::optional<double> stepMin;
  };
  const Case cases[] = {
      {10, 0, 1, 300, std::nullopt},                        // least near three periods
      {-20, 5, 20, 80, std::nullopt}, {0, 1, 5, 200, 7.5},  // a coarse step
      {3, -2, 1, 40, std::nullopt},                         // least at the end of the range
      {1, 1, 0, 925.60461, 300},  // a step of three periods: the least lies between the first two rows
  };
  constexpr double kScanStepMin = 1e-3;
  for (const Case& c : cases) {
    const Scenario s = orbitAt(400, c.x0Km, c.y0Km);
    const SweepSummary summary = summarizeSweep(sweepOf(s, c.fromMin, c.toMin, c.stepMin));
    ASSERT_TRUE(summary.least);
    double bestT = c.fromMin, best = bruteTotalMps(s, c.fromMin);
    for (double t = c.fromMin; t <= c.toMin; t += kScanStepMin) {
      if (const double v = bruteTotalMps(s, t); v < best) {
        best = v;
        bestT = t;
      }
    }
    EXPECT_NEAR(summary.least->tMin, bestT, 2 * kScanStepMin) << c.x0Km << "," << c.y0Km;
    EXPECT_LE(summary.least->totalMps, best * (1 + 1e-12)) << c.x0Km << "," << c.y0Km;
    EXPECT_NEAR(summary.least->totalMps, bruteTotalMps(s, summary.least->tMin), 1e-12 * best);
  }
}

TEST(RendezvousSweepTest, AStepBeyondTheRangeSamplesOnlyTheRange) {
  // One row and toMin: the samples between them cover 12.45 periods, not the step's 10^7.
  const Scenario s = orbitAt(400, 10, 1);
  const double toMin = 1152.38961223;
  const RendezvousSweep far = sweepOf(s, 0, toMin, 1e9), exact = sweepOf(s, 0, toMin, toMin);
  EXPECT_EQ(far.samplesPerRow(), exact.samplesPerRow());
  EXPECT_EQ(far.samplesPerRow(),
            static_cast<std::int64_t>(std::ceil(toMin * kDeterminantSamplesPerPeriod / far.periodMin())));
  const SweepSummary a = summarizeSweep(far), b = summarizeSweep(exact);
  ASSERT_TRUE(a.least && b.least);
  EXPECT_EQ(a.least->tMin, b.least->tMin);
  EXPECT_EQ(a.singularTimesMin, b.singularTimesMin);
}

// The determinant's roots another way: D * n = 3 tau sin tau - 8 (1 - cos tau) vanishes at every
// tau = 2 pi k and where tan(tau / 2) = 3 tau / 8, once in each (2 pi k, 2 pi k + pi) for k >= 1.
std::vector<double> independentRootsMin(const Scenario& s, double fromMin, double toMin) {
  const long double pi = 3.141592653589793238462643383279503L;
  const long double tauPerMin = static_cast<long double>(s.meanMotionRadS) * 60.0L;
  std::vector<double> roots;
  for (int k = 0;; ++k) {
    const long double whole = 2 * pi * k;
    if (whole / tauPerMin > toMin) break;
    if (k > 0) roots.push_back(static_cast<double>(whole / tauPerMin));
    if (k == 0) continue;
    long double a = whole + 1e-9L, b = whole + pi - 1e-9L;  // tan(tau/2) - 3 tau / 8 goes from - to +
    for (int i = 0; i < 200; ++i) {
      const long double m = (a + b) / 2;
      (std::tan(m / 2) - 3 * m / 8 < 0 ? a : b) = m;
    }
    roots.push_back(static_cast<double>((a + b) / 2 / tauPerMin));
  }
  std::erase_if(roots, [&](double t) { return t < fromMin || t > toMin; });
  std::sort(roots.begin(), roots.end());
  return roots;
}

TEST(RendezvousSweepTest, SingularTimesAreTheDeterminantsRoots) {
  struct Case {
    double altitudeKm, fromMin, toMin;
    std::optional<double> stepMin;
  };
  const Case cases[] = {
      {400, 1, 300, std::nullopt},
      {400, 0, 600, 60},       // rows more than half a period apart
      {400, 100, 250.5, 100},  // the last row before toMin
      {35786, 1, 5000, std::nullopt},
  };
  for (const Case& c : cases) {
    const Scenario s = orbitAt(c.altitudeKm, 10, 0);
    const std::vector<double> found = summarizeSweep(sweepOf(s, c.fromMin, c.toMin, c.stepMin)).singularTimesMin;
    const std::vector<double> want = independentRootsMin(s, c.fromMin, c.toMin);
    ASSERT_EQ(found.size(), want.size()) << c.altitudeKm << " " << c.fromMin << ".." << c.toMin;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(found[i], want[i], 2 * kSingularTimeToleranceMin) << i;
  }
}

// Near a singular time is within 1 % of one the sweep lists: just inside and just outside that
// share of each listed time, and the first listed time at one period.
TEST(RendezvousSweepTest, NearASingularTimeIsWithinOnePercentOfOneTheSweepLists) {
  const Scenario s = orbitAt(400, 10, 1);
  const std::vector<double> listed = summarizeSweep(sweepOf(s, 1, 300)).singularTimesMin;
  ASSERT_EQ(listed.size(), 5u);
  for (const double t : listed) {
    EXPECT_TRUE(nearSingularTime(s, t)) << t;
    EXPECT_TRUE(nearSingularTime(s, t * 1.0099)) << t;
    EXPECT_TRUE(nearSingularTime(s, t * 0.9901)) << t;
    EXPECT_FALSE(nearSingularTime(s, t * 1.0101)) << t;
    EXPECT_FALSE(nearSingularTime(s, t * 0.9899)) << t;
  }
  EXPECT_TRUE(nearSingularTime(s, 92.56));
  for (const double t : {30.0, 46.28, 160.0, 250.0}) EXPECT_FALSE(nearSingularTime(s, t)) << t;
  EXPECT_TRUE(nearSingularTime(s, 100 * s.periodSec / kSecondsPerMinute + 40)) << "1 % spans a period there";
}

// A time or an orbit no sweep can take is never near, and the question leaves no fault behind.
TEST(RendezvousSweepTest, NearASingularTimeTakesAnyValue) {
  const Scenario s = orbitAt(400, 10, 1);
  const Scenario unusable = orbitAt(1e300, 10, 1);  // its period overflows
  setCheckedFaults(0);
  for (const double t : {0.0, -92.56, std::numeric_limits<double>::infinity(), std::nan(""), 5e-324, 1e-310,
                         std::numeric_limits<double>::max()})
    EXPECT_FALSE(nearSingularTime(s, t)) << t;
  EXPECT_TRUE(nearSingularTime(s, 1e300));
  EXPECT_FALSE(nearSingularTime(unusable, 92.56));
  EXPECT_EQ(checkedFaults(), 0);
}

// Off the plane, each row is the 3-D solution of mode 3 at its time, to the bit: the Z impulses and
// the 3-D magnitudes as rendezvousDeltaV forms them.
TEST(RendezvousSweepTest, RowsOffThePlaneAreTheThreeDimensionalSolution) {
  struct Case {
    double x0Km, y0Km, z0Km, fromMin, toMin, stepMin;
  };
  const Case cases[] = {
      {10, 0, 1, 0, 300, 0.299},
      {-3, 2, -5, 40, 50, 0.5},    // across the first cross-track singular time
      {0, 0, 2, 1, 1000, 7},       // a start straight across the plane: the in-plane part is zero
      {10, 0, 1e-300, 1, 100, 9},  // a z0 this small still gives the cross-track columns' values
  };
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const Case& c : cases) {
    const Scenario s = test::offPlane(orbitAt(400, c.x0Km, c.y0Km), c.z0Km);
    const RendezvousSweep sweep = sweepOf(s, c.fromMin, c.toMin, c.stepMin);
    for (std::int64_t i = 0; i < sweep.rowCount(); ++i) {
      const SweepRow row = sweep.row(i);
      if (row.tMin == 0) {
        EXPECT_FALSE(row.deltaV) << "a transfer of no time has no solution";
        continue;
      }
      ASSERT_TRUE(row.deltaV) << c.z0Km << " at " << row.tMin;
      const RendezvousDeltaV want = rendezvousDeltaV(solveRendezvous(s, row.tMin * kSecondsPerMinute));
      const RendezvousDeltaV& got = *row.deltaV;
      for (const auto& [g, w] : {std::pair{got.tpiVxMps, want.tpiVxMps},
                                 {got.tpiVzMps, want.tpiVzMps},
                                 {got.arrivalVzMps, want.arrivalVzMps},
                                 {got.tpiMps, want.tpiMps},
                                 {got.brakingMps, want.brakingMps},
                                 {got.totalMps, want.totalMps}})
        ASSERT_EQ(bits(g), bits(w)) << c.z0Km << " at " << row.tMin;
      ASSERT_NE(got.tpiVzMps, 0.0) << "the cross-track part is solved";
    }
  }
}

// The cross-track singular times k pi / n, found another way (in long double): every one within the
// range (its ends included), the whole periods (even k) told from the others; none in the plane; and
// the in-plane singular times the same with or without the offset.
TEST(RendezvousSweepTest, CrossTrackSingularTimesAreTheHalfPeriodsOfTheRange) {
  const Scenario inPlane = orbitAt(400, 10, 0);
  const long double pi = 3.141592653589793238462643383279503L;
  const long double halfTurnMin = pi / static_cast<long double>(inPlane.meanMotionRadS) / 60.0L;
  const double first = static_cast<double>(halfTurnMin);  // k = 1, to the double
  struct Case {
    double fromMin, toMin;
    std::optional<double> stepMin;
    std::int64_t firstK, count;
  };
  const Case cases[] = {
      {1, 300, std::nullopt, 1, 6},
      {0, 46, std::nullopt, 1, 0},              // shorter than half a period
      {first, 3 * first, std::nullopt, 1, 3},   // both ends singular: both in the range
      {50, 5000, 33, 2, 107},                   // a coarse step
      {100000, 100100, std::nullopt, 2161, 2},  // far from the start
  };
  for (const Case& c : cases) {
    const RendezvousSweep plain = sweepOf(inPlane, c.fromMin, c.toMin, c.stepMin);
    const RendezvousSweep off = sweepOf(test::offPlane(inPlane, -2.5), c.fromMin, c.toMin, c.stepMin);
    const SweepSummary inPlaneSummary = summarizeSweep(plain), summary = summarizeSweep(off);
    EXPECT_EQ(inPlaneSummary.crossTrack.count, 0) << c.fromMin;
    EXPECT_EQ(summary.singularTimesMin, inPlaneSummary.singularTimesMin) << c.fromMin;
    const CrossTrackSingularTimes& cross = summary.crossTrack;
    ASSERT_EQ(cross.firstK, c.firstK) << c.fromMin;
    ASSERT_EQ(cross.count, c.count) << c.fromMin;
    for (std::int64_t i = 0; i < cross.count; ++i) {
      const long double want = static_cast<long double>(cross.k(i)) * halfTurnMin;
      EXPECT_NEAR(cross.timeMin(i), static_cast<double>(want), 1e-12 * static_cast<double>(want)) << i;
      EXPECT_GE(cross.timeMin(i), c.fromMin);
      EXPECT_LE(cross.timeMin(i), c.toMin);
      EXPECT_EQ(cross.wholePeriod(i), cross.k(i) % 2 == 0);
    }
    // Not one more on either side.
    if (cross.firstK > 1) {
      EXPECT_LT(crossTrackSingularTimeSec(inPlane.meanMotionRadS, cross.firstK - 1) / 60, c.fromMin) << c.fromMin;
    }
    EXPECT_GT(crossTrackSingularTimeSec(inPlane.meanMotionRadS, cross.firstK + cross.count) / 60, c.toMin);
    // The whole periods among them are singular in the plane too: each is one of the in-plane times.
    for (std::int64_t i = 0; i < cross.count; ++i) {
      if (!cross.wholePeriod(i)) continue;
      EXPECT_TRUE(std::any_of(summary.singularTimesMin.begin(), summary.singularTimesMin.end(), [&](double t) {
        return std::fabs(t - cross.timeMin(i)) < 2 * kSingularTimeToleranceMin;
      })) << cross.timeMin(i);
    }
  }
}

// Total 3-D delta-V straight from the solver, magnitudes formed here.
double bruteTotal3dMps(const Scenario& s, double tMin) {
  const RendezvousSolution r = solveRendezvous(s, tMin * 60.0);
  const double tpi = std::sqrt(r.tpiVxKmS * r.tpiVxKmS + r.tpiVyKmS * r.tpiVyKmS + r.tpiVzKmS * r.tpiVzKmS);
  const double arrive =
      std::sqrt(r.arrivalVxKmS * r.arrivalVxKmS + r.arrivalVyKmS * r.arrivalVyKmS + r.arrivalVzKmS * r.arrivalVzKmS);
  const double total = (tpi + arrive) * 1000.0;
  return std::isfinite(total) ? total : std::numeric_limits<double>::infinity();
}

// Off the plane the total grows without bound at every half period; the least is still the fine
// scan's, a coarse step whose best sample has a cross-track singular time beside it included.
TEST(RendezvousSweepTest, LeastTotalOffThePlaneMatchesAFineScan) {
  struct Case {
    double x0Km, y0Km, z0Km, fromMin, toMin;
    std::optional<double> stepMin;
  };
  const Case cases[] = {
      {10, 0, 1, 1, 300, std::nullopt},
      {0.5, 0, 3, 1, 200, std::nullopt},  // mostly across: valleys at every odd quarter period
      {2, 1, -20, 43, 47, 4},             // two rows, the best and its neighbour either side of 46.28 minutes
      {5, -1, 0.5, 20, 150, 20},
  };
  constexpr double kScanStepMin = 1e-3;
  for (const Case& c : cases) {
    const Scenario s = test::offPlane(orbitAt(400, c.x0Km, c.y0Km), c.z0Km);
    const SweepSummary summary = summarizeSweep(sweepOf(s, c.fromMin, c.toMin, c.stepMin));
    ASSERT_TRUE(summary.least);
    double bestT = c.fromMin, best = bruteTotal3dMps(s, c.fromMin);
    for (double t = c.fromMin; t <= c.toMin; t += kScanStepMin) {
      if (const double v = bruteTotal3dMps(s, t); v < best) {
        best = v;
        bestT = t;
      }
    }
    EXPECT_NEAR(summary.least->tMin, bestT, 2 * kScanStepMin) << c.z0Km;
    EXPECT_LE(summary.least->totalMps, best * (1 + 1e-12)) << c.z0Km;
    EXPECT_NEAR(summary.least->totalMps, bruteTotal3dMps(s, summary.least->tMin), 1e-12 * best) << c.z0Km;
  }
}

// From a start off the target's plane each row's TPI is flown in space, as mode 3 flies it: its
// miss is mode 3's over all three axes, to the bit, and small beside the cross-track start.
TEST(RendezvousSweepTest, TheMissFromAcrossTheTargetsPlaneIsModeThreesInSpace) {
  const Scenario s = test::withCrossTrack(orbitAt(400, 10, -2), 5);
  for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    for (const double tMin : {30.0, 120.0}) {
      const SweepRow row = RendezvousSweep(s, {tMin, 400, 100}, frame).row(0);
      const Scenario flown = test::mode3InSpace(400, 10, -2, 5, tMin * kSecondsPerMinute, 1);
      const SpatialState arrival = TruthMotion(flown, frame).spatialAt(flown.runTimeSec);
      ASSERT_TRUE(row.missKm);
      EXPECT_EQ(*row.missKm, distanceFromTargetKm(arrival)) << truthFrameName(frame) << " " << tMin;
      EXPECT_NE(arrival.zKm, 0.0);
      EXPECT_LT(*row.missKm, 1.0) << truthFrameName(frame) << " " << tMin;
    }
}

}  // namespace
}  // namespace cw
