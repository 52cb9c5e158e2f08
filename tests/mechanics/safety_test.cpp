// Tests of the drifts after a missed burn and of the passive safety of a transfer over a day.
#include "mechanics/safety.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "support/scenarios.h"

namespace cw {
namespace {

constexpr double kTimeTolSec = 1e-9 * kSecondsPerMinute;  // 1e-9 min

double rangeOf(const RelativeState& r) { return std::sqrt(r.xKm * r.xKm + r.yKm * r.yKm + r.zKm * r.zKm); }

// The README's rendezvous: at 400 km, from 10 km along the track, in 30 minutes; dots every 30 s.
Scenario readmeTransfer(const AimPoint& aim = {}) {
  Scenario s = test::orbitAt(400.0, 10.0, 0.0);
  const RendezvousSolution r = solveRendezvous(s, 30.0 * kSecondsPerMinute, aim);
  s.vx0KmS = r.tpiVxKmS;
  s.vy0KmS = r.tpiVyKmS;
  s.runTimeSec = 30.0 * kSecondsPerMinute;
  s.stepSec = 30.0;
  return s;
}

// Aimed at the target, the missed brake leaves the secondary on the target with its arrival velocity:
// the drift starts at range 0, and one orbit later it is 27.5 km away, having gone on as the transfer
// would have coasted.
TEST(SafetyTest, MissedBrakeOfTheReadmeRendezvousStartsOnTheTarget) {
  const Scenario transfer = readmeTransfer();
  const RendezvousSolution r = solveRendezvous(transfer, transfer.runTimeSec);
  const double p = transfer.periodSec;
  const Scenario drift = missedBrakeDrift(transfer, r, AimPoint{}, p);
  EXPECT_EQ(drift.runTimeSec, p);
  const ClosestApproach c = closestApproach(drift, {0.0, p});
  EXPECT_EQ(c.distanceKm, 0.0);
  EXPECT_EQ(c.tSec, 0.0);
  EXPECT_NEAR(rangeOf(stateAt(drift, p)), 27.5, 0.05);
  for (double tauSec : {0.0, 0.3 * p, p}) {
    const RelativeState coast = stateAt(transfer, transfer.runTimeSec + tauSec);
    const RelativeState free = stateAt(drift, tauSec);
    EXPECT_NEAR(free.xKm, coast.xKm, 1e-9) << tauSec;
    EXPECT_NEAR(free.yKm, coast.yKm, 1e-9) << tauSec;
  }
}

// Aimed at a hold point, the missed brake is the mode-1 free motion from the hold point with the
// arrival velocity (entered in m/s, as the dialogs take it): the same path, the same closest approach
// and keep-out entry; in the plane and across it.
TEST(SafetyTest, MissedBrakeFromAHoldPointIsTheModeOneFreeMotion) {
  struct Case {
    double x0Km, y0Km, z0Km, transferMin;
    AimPoint aim;
  };
  const Case cases[] = {
      {10.0, 0.0, 0.0, 30.0, {1.0, 0.0, 0.0}},
      {-20.0, 5.0, 0.0, 45.0, {-1.0, 0.5, 0.0}},
      {-20.0, 5.0, 2.0, 45.0, {-1.0, 0.5, 0.3}},
  };
  for (const Case& c : cases) {
    Scenario start = test::orbitAt(400.0, c.x0Km, c.y0Km);
    if (c.z0Km != 0.0) start = test::withCrossTrack(start, c.z0Km, 0.0);
    const double transferSec = c.transferMin * kSecondsPerMinute;
    const RendezvousSolution r = solveRendezvous(start, transferSec, c.aim);
    Scenario transfer = start;
    transfer.vx0KmS = r.tpiVxKmS;
    transfer.vy0KmS = r.tpiVyKmS;
    transfer.vz0KmS = r.tpiVzKmS;
    const double p = start.periodSec;
    const Scenario drift = missedBrakeDrift(transfer, r, c.aim, p);
    Scenario mode1 =
        test::mode1(400.0, c.aim.xKm, c.aim.yKm, r.arrivalVxKmS * kMetresPerKm, r.arrivalVyKmS * kMetresPerKm, p, 1.0);
    if (c.z0Km != 0.0) mode1 = test::withCrossTrack(mode1, c.aim.zKm, r.arrivalVzKmS * kMetresPerKm);
    for (double tauSec : {0.0, 0.25 * p, 0.8 * p, p}) {
      const RelativeState a = stateAt(drift, tauSec);
      const RelativeState b = stateAt(mode1, tauSec);
      const RelativeState coast = stateAt(transfer, transferSec + tauSec);
      EXPECT_NEAR(a.xKm, b.xKm, 1e-9) << tauSec;
      EXPECT_NEAR(a.yKm, b.yKm, 1e-9) << tauSec;
      EXPECT_NEAR(a.zKm, b.zKm, 1e-9) << tauSec;
      EXPECT_NEAR(a.xKm, coast.xKm, 1e-9) << tauSec;
      EXPECT_NEAR(a.yKm, coast.yKm, 1e-9) << tauSec;
      EXPECT_NEAR(a.zKm, coast.zKm, 1e-9) << tauSec;
    }
    const ClosestApproach ca = closestApproach(drift, {0.0, p});
    const ClosestApproach cb = closestApproach(mode1, {0.0, p});
    EXPECT_NEAR(ca.distanceKm, cb.distanceKm, 1e-9);
    EXPECT_NEAR(ca.tSec, cb.tSec, kTimeTolSec);
    const KeepOut ka = keepOutSphere(drift, {0.0, p}, 0.9 * std::hypot(c.aim.xKm, c.aim.yKm));
    const KeepOut kb = keepOutSphere(mode1, {0.0, p}, 0.9 * std::hypot(c.aim.xKm, c.aim.yKm));
    ASSERT_EQ(ka.entrySec.has_value(), kb.entrySec.has_value());
    if (ka.entrySec) {
      EXPECT_NEAR(*ka.entrySec, *kb.entrySec, kTimeTolSec);
    }
    EXPECT_NEAR(ka.insideSec, kb.insideSec, 2.0 * kTimeTolSec);
  }
}

// The missed TPI leaves the secondary at its start at rest in the frame, whatever velocity the
// transfer gave it: from (0, b) it drifts back along the track, x = 6b (sin nt - nt), y = b (4 - 3 cos nt),
// one period later at (-12 pi b, b); a start across the plane swings through it, z = z0 cos nt.
TEST(SafetyTest, MissedTpiDriftsFromRestAtTheStart) {
  for (double bKm : {1.0, -2.0}) {
    Scenario transfer = test::mode3(400.0, 0.0, bKm, 1800.0, 30.0);
    transfer = test::rendezvousWithCrossTrack(transfer, 0.5);
    const double p = transfer.periodSec;
    const Scenario drift = missedTpiDrift(transfer, p);
    EXPECT_EQ(drift.vx0KmS, 0.0);
    EXPECT_EQ(drift.vy0KmS, 0.0);
    EXPECT_EQ(drift.vz0KmS, 0.0);
    const RelativeState after = stateAt(drift, p);
    EXPECT_NEAR(after.xKm, -12.0 * kPi * bKm, 1e-9);
    EXPECT_NEAR(after.yKm, bKm, 1e-9);
    EXPECT_NEAR(stateAt(drift, 0.5 * p).zKm, -0.5, 1e-12);
    const ClosestApproach c = closestApproach(drift, {0.0, p});
    EXPECT_NEAR(c.distanceKm, std::hypot(bKm, 0.5), 1e-12);
    EXPECT_EQ(c.tSec, 0.0);
  }
  // In the plane the drift stays in it.
  const Scenario plane = missedTpiDrift(test::mode3(400.0, 10.0, 0.0, 1800.0, 30.0), 1000.0);
  EXPECT_EQ(plane.axes, Axes::InPlane);
  EXPECT_EQ(closestApproach(plane, {0.0, 1000.0}).distanceKm, 10.0);  // at rest on the track: no drift at all
}

// The drift from a dot is the transfer's own path coasting on from it: its least over the day is the
// transfer's closed form's least over [dot, dot + H], its time counted from the dot.
TEST(SafetyTest, DayDriftFromADotIsTheTransferCoastingOn) {
  const double driftSec = kDefaultDriftHours * kSecondsPerHour;
  for (const Scenario& transfer : {readmeTransfer(AimPoint{1.0, 0.0, 0.0}),
                                   test::rendezvousWithCrossTrack(test::mode3(400.0, -20.0, 5.0, 2700.0, 30.0), 2.0)}) {
    for (double dotSec : {0.0, 450.0, 1234.5, transfer.runTimeSec}) {
      const ClosestApproach drift = dayDriftFrom(transfer, dotSec, driftSec);
      const ClosestApproach coast = closestApproach(transfer, {dotSec, dotSec + driftSec});
      EXPECT_NEAR(drift.distanceKm, coast.distanceKm, 1e-9) << dotSec;
      EXPECT_NEAR(drift.tSec + dotSec, coast.tSec, kTimeTolSec) << dotSec;
      EXPECT_NEAR(drift.xKm, coast.xKm, 1e-9) << dotSec;
      EXPECT_NEAR(drift.zKm, coast.zKm, 1e-9) << dotSec;
      EXPECT_LE(drift.distanceKm, rangeOf(stateAt(transfer, dotSec)) + 1e-12);  // the dot itself counts
    }
  }
}

void expectSameWorst(const WorstDrift& a, const WorstDrift& b, const char* how) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  EXPECT_EQ(a.dot, b.dot) << how;
  EXPECT_EQ(bits(a.dotSec), bits(b.dotSec)) << how;
  EXPECT_EQ(bits(a.closest.distanceKm), bits(b.closest.distanceKm)) << how;
  EXPECT_EQ(bits(a.closest.tSec), bits(b.closest.tSec)) << how;
  EXPECT_EQ(bits(a.closest.xKm), bits(b.closest.xKm)) << how;
  EXPECT_EQ(bits(a.closest.yKm), bits(b.closest.yKm)) << how;
  EXPECT_EQ(bits(a.closest.zKm), bits(b.closest.zKm)) << how;
}

// The worst dot of a transfer's day-long drifts, the dots taken in one run, or in chunks of any size
// reduced on any number of workers in any order: the same bits. Aimed at the target, the worst is the
// arrival, on a collision course; held 1 km ahead, the worst is the least of every dot's.
TEST(SafetyTest, WorstDayDriftIsTheSameOnAnySplit) {
  const double driftSec = kDefaultDriftHours * kSecondsPerHour;
  for (const AimPoint aim : {AimPoint{}, AimPoint{1.0, 0.0, 0.0}}) {
    const Scenario transfer = readmeTransfer(aim);
    const std::int64_t dots = 61;  // every 30 s to the arrival
    std::vector<ClosestApproach> drifts;
    for (std::int64_t k = 0; k < dots; ++k) drifts.push_back(dayDriftFrom(transfer, 30.0 * k, driftSec));
    WorstDrift serial;
    for (std::int64_t k = 0; k < dots; ++k) serial.take(k, 30.0 * k, drifts[k]);
    double least = std::numeric_limits<double>::infinity();
    for (const ClosestApproach& d : drifts) least = std::min(least, d.distanceKm);
    EXPECT_EQ(serial.closest.distanceKm, least);
    if (aim.xKm == 0.0) {
      EXPECT_EQ(serial.dot, dots - 1);
      EXPECT_LT(serial.closest.distanceKm, 1e-9);
    }
    for (std::int64_t chunk : {1, 7, 13, 61}) {
      for (int workers : {1, 3, 4}) {
        std::vector<WorstDrift> partial(workers);
        const std::int64_t chunks = (dots + chunk - 1) / chunk;
        for (std::int64_t c = chunks - 1; c >= 0; --c) {  // the chunks in reverse, dealt round the workers
          WorstDrift& w = partial[c % workers];
          for (std::int64_t k = c * chunk; k < std::min(dots, (c + 1) * chunk); ++k) w.take(k, 30.0 * k, drifts[k]);
        }
        WorstDrift all;
        for (int w = workers - 1; w >= 0; --w) all.take(partial[w]);
        expectSameWorst(all, serial, "split");
      }
    }
  }
}

// The order of the reduction: the least range first, the lowest dot among equal ones (zeros of either
// sign are equal), a range that is not a number before all; every order of taking gives the same.
TEST(SafetyTest, WorstDriftOrdersRangesTotally) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> rangesKm;  // of dots 0, 1, ...
    std::int64_t worstDot;
  };
  const Case cases[] = {
      {{3.0, 1.0, 2.0, 1.5}, 1},
      {{2.0, 1.0, 1.0, 3.0}, 1},
      {{0.0, -0.0, 1.0, 0.0}, 0},
      {{1.0, nan, 0.0, nan}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> order(c.rangesKm.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int64_t>(i);
    do {
      WorstDrift w;
      for (std::int64_t k : order) {
        ClosestApproach d;
        d.distanceKm = c.rangesKm[k];
        WorstDrift one;
        one.take(k, 10.0 * k, d);
        w.take(one);
      }
      EXPECT_EQ(w.dot, c.worstDot);
      EXPECT_EQ(w.dotSec, 10.0 * c.worstDot);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

}  // namespace
}  // namespace cw
