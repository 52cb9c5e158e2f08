// Tests of the closest approach and the keep-out sphere against closed forms and dense sampling.
#include "mechanics/closest_approach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "support/scenarios.h"

namespace cw {
namespace {

constexpr double kTimeTolSec = 1e-9 * kSecondsPerMinute;  // 1e-9 min

// The range at tSec from the closed form itself (RelativeMotion), for the dense references.
double rangeKm(const Scenario& s, double tSec) {
  const Position p = RelativeMotion(s).position(tSec);
  const double z = s.axes == Axes::WithCrossTrack ? RelativeMotion(s, PlotView::CrossTrack).position(tSec).yKm : 0.0;
  return std::sqrt(p.xKm * p.xKm + p.yKm * p.yKm + z * z);
}

// The first time after fromSec where the range crosses radiusKm (downward when entering), found by
// dense sampling every stepSec and bisection between the two samples around it; -1 if none.
enum class Crossing { Entering, Leaving };
double denseCrossingSec(const Scenario& s, double fromSec, double toSec, double radiusKm, Crossing crossing,
                        double stepSec = 0.05) {
  const auto past = [&](double t) {
    const bool inside = rangeKm(s, t) < radiusKm;
    return crossing == Crossing::Entering ? inside : !inside;
  };
  for (double a = fromSec; a < toSec; a += stepSec) {
    double b = std::fmin(a + stepSec, toSec);
    if (!past(b)) continue;
    double lo = a;
    for (int i = 0; i < 200; ++i) {
      const double m = 0.5 * (lo + b);
      if (m <= lo || m >= b) break;
      (past(m) ? b : lo) = m;
    }
    return b;
  }
  return -1.0;
}

// The synchronous orbit from a radial offset b is the ellipse y = b cos nt, x = -2b sin nt: its range
// keeps within [b, 2b], the least b at t = 0 (the span's start) and at half a period (inside a span).
TEST(ClosestApproachTest, SynchronousOrbitKeepsRangeWithinBAnd2B) {
  struct Case {
    double altitudeKm, bKm;
  };
  for (const Case& c : {Case{400.0, 1.0}, Case{400.0, -3.0}, Case{35786.0, 25.0}}) {
    Scenario s = test::mode2(c.altitudeKm, 0.0, c.bKm, 0.0, 0.0, 1.0);
    const double b = std::fabs(c.bKm);
    const double p = s.periodSec;
    const ClosestApproach whole = closestApproach(s, {0.0, p});
    EXPECT_NEAR(whole.distanceKm, b, 1e-12 * b) << c.bKm;
    EXPECT_EQ(whole.tSec, 0.0) << "the start counts, and it is the earliest of the equal leasts";
    const ClosestApproach inner = closestApproach(s, {0.1 * p, 0.93 * p});  // half a period between samples
    EXPECT_NEAR(inner.distanceKm, b, 1e-12 * b) << c.bKm;
    EXPECT_NEAR(inner.tSec, 0.5 * p, kTimeTolSec) << c.bKm;
    EXPECT_NEAR(inner.yKm, -c.bKm, 1e-9) << c.bKm;
    // Inside a sphere of radius R while b^2 (1 + 3 sin^2 nt) < R^2: for nt within k of 0 or pi.
    const auto halfArcRad = [&](double radiusKm) {
      return std::asin(std::sqrt((radiusKm * radiusKm / (b * b) - 1.0) / 3.0));
    };
    const double n = s.meanMotionRadS;
    EXPECT_NEAR(keepOutSphere(s, {0.0, p}, 1.5 * b).insideSec, 4.0 * halfArcRad(1.5 * b) / n, kTimeTolSec);
    // The greatest range, 2b at a quarter period: a sphere just beyond it holds the whole orbit; one just
    // inside it is left for a moment about each quarter, however near the samples fall on either side.
    const KeepOut outer = keepOutSphere(s, {0.0, p}, 2.0 * b * (1.0 + 1e-9));
    EXPECT_EQ(outer.entrySec, 0.0);
    EXPECT_NEAR(outer.insideSec, p, 1e-9 * p);
    const double nearlyTwoB = 2.0 * b * (1.0 - 1e-6);
    const double outsideSec = 2.0 * (kPi - 2.0 * halfArcRad(nearlyTwoB)) / n;
    EXPECT_NEAR(keepOutSphere(s, {0.0, 0.95 * p}, nearlyTwoB).insideSec, 0.95 * p - outsideSec, kTimeTolSec);
  }
}

// A radial impulse dv from a point on the along-track axis: y = (dv/n) sin nt, x = X - (2dv/n)(1 - cos nt),
// back at the start after one period, the radial amplitude dv/n and the along-track reach 4dv/n
// (0.884 km and 3.536 km at 400 km for 1 m/s). From X = 4dv/n + d it comes within d of the target at
// half a period, right in front of it.
TEST(ClosestApproachTest, RadialHopReachesFourDvOverNAlongTrack) {
  const Scenario orbit = test::orbitAt(400.0);
  const double n = orbit.meanMotionRadS;
  const double p = orbit.periodSec;
  const double dvKmS = 1.0 * kKmPerMetre;
  EXPECT_NEAR(dvKmS / n, 0.884, 0.0005);
  EXPECT_NEAR(4.0 * dvKmS / n, 3.536, 0.0005);
  for (double dKm : {0.5, 0.0, 2.0}) {
    const double startKm = 4.0 * dvKmS / n + dKm;
    const Scenario s = test::mode1(400.0, startKm, 0.0, 0.0, 1.0, p, 1.0);
    const RelativeState quarter = stateAt(s, 0.25 * p);
    EXPECT_NEAR(quarter.yKm, dvKmS / n, 1e-12);
    EXPECT_NEAR(quarter.vyKmS, 0.0, 1e-15);
    const RelativeState back = stateAt(s, p);
    EXPECT_NEAR(back.xKm, startKm, 1e-9);
    EXPECT_NEAR(back.yKm, 0.0, 1e-9);
    const ClosestApproach c = closestApproach(s, {0.0, 1.05 * p});  // half a period between samples
    EXPECT_NEAR(c.distanceKm, dKm, 1e-9) << dKm;
    EXPECT_NEAR(c.tSec, 0.5 * p, dKm > 0.0 ? kTimeTolSec : 1e-6) << dKm;  // a range of 0 is flat in its square
    EXPECT_NEAR(c.xKm, dKm, 1e-9) << dKm;
    EXPECT_NEAR(c.yKm, 0.0, 1e-9) << dKm;
  }
}

// The no-drift ellipse y = b cos nt, x = -2b sin nt with a cross-track oscillation of amplitude c: a
// quarter period apart (z = c sin nt) the radial / cross-track distance keeps at least min(b, c); in
// phase (z = c cos nt) it falls to 0, while the range's least is min(sqrt(b^2 + c^2), 2b).
TEST(ClosestApproachTest, CrossTrackEllipsePhaseSetsRadialCrossTrackLeast) {
  enum class Phase { QuarterApart, InPhase };
  struct Case {
    double bKm, cKm;
    Phase phase;
    double rcLeastKm, rangeLeastKm;
  };
  const Case cases[] = {
      {1.0, 0.5, Phase::QuarterApart, 0.5, 1.0},         // c < b
      {1.0, 3.0, Phase::QuarterApart, 1.0, 1.0},         // c > b
      {2.0, 2.0, Phase::QuarterApart, 2.0, 2.0},         // a circle in the radial / cross-track plane
      {1.0, 0.5, Phase::InPhase, 0.0, std::sqrt(1.25)},  // sqrt(b^2 + c^2) < 2b
      {1.0, 3.0, Phase::InPhase, 0.0, 2.0},              // sqrt(b^2 + c^2) > 2b
      {1.0, 1.0, Phase::InPhase, 0.0, std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    const Scenario plane = test::mode2(400.0, 0.0, c.bKm, 0.0, 0.0, 1.0);
    const double n = plane.meanMotionRadS;
    const Scenario s = c.phase == Phase::QuarterApart ? test::withCrossTrack(plane, 0.0, c.cKm * n * kMetresPerKm)
                                                      : test::withCrossTrack(plane, c.cKm, 0.0);
    const TimeSpan orbit{0.0, s.periodSec};
    const ClosestApproach rc = closestApproach(s, orbit, Distance::RadialCrossTrack);
    EXPECT_NEAR(rc.distanceKm, c.rcLeastKm, 1e-9) << c.bKm << " " << c.cKm;
    EXPECT_NEAR(std::hypot(rc.yKm, rc.zKm), rc.distanceKm, 1e-12);
    const ClosestApproach range = closestApproach(s, orbit);
    EXPECT_NEAR(range.distanceKm, c.rangeLeastKm, 1e-9) << c.bKm << " " << c.cKm;
    EXPECT_NEAR(std::sqrt(range.xKm * range.xKm + range.yKm * range.yKm + range.zKm * range.zKm), range.distanceKm,
                1e-12);
  }
}

// Random free motions, in the plane and across it: the least found is never above any of a dense
// sampling's ranges and within that sampling's resolution of the least of them; where it lies inside
// the span the range's derivative is zero there.
TEST(ClosestApproachTest, AgreesWithDenseSamplingAndIsAStationaryPoint) {
  std::mt19937 rng(2027);
  std::uniform_real_distribution<double> position(-20.0, 20.0);
  std::uniform_real_distribution<double> speedMps(-15.0, 15.0);
  std::uniform_real_distribution<double> orbits(0.2, 3.0);
  for (int i = 0; i < 40; ++i) {
    Scenario s = test::mode1(400.0, position(rng), position(rng), speedMps(rng), speedMps(rng), 0.0, 1.0);
    if (i % 2 == 1) s = test::withCrossTrack(s, position(rng), speedMps(rng));
    const double endSec = orbits(rng) * s.periodSec;
    const ClosestApproach c = closestApproach(s, {0.0, endSec});
    double denseKm = rangeKm(s, endSec);
    for (double t = 0.0; t < endSec; t += 0.5) denseKm = std::fmin(denseKm, rangeKm(s, t));
    EXPECT_LE(c.distanceKm, denseKm * (1.0 + 1e-14)) << i;
    EXPECT_NEAR(c.distanceKm, rangeKm(s, c.tSec), 1e-12 * (1.0 + c.distanceKm)) << i;
    if (c.tSec > 0.0 && c.tSec < endSec) {
      // A stationary point of the range, within second order of the nearest dense sample (at most a
      // quarter second away): the range's curvature there is (v^2 + r.a) / r, a the CW acceleration.
      const double n = s.meanMotionRadS;
      const RelativeState r = stateAt(s, c.tSec);
      const double ax = -2.0 * n * r.vyKmS;
      const double ay = 2.0 * n * r.vxKmS + 3.0 * n * n * r.yKm;
      const double az = -n * n * r.zKm;
      const double speedSquare = r.vxKmS * r.vxKmS + r.vyKmS * r.vyKmS + r.vzKmS * r.vzKmS;
      const double curvature = (speedSquare + r.xKm * ax + r.yKm * ay + r.zKm * az) / c.distanceKm;
      EXPECT_GT(c.distanceKm, denseKm - curvature * 0.25 * 0.25) << i;  // twice the second-order term
      const double radialRate = (r.xKm * r.vxKmS + r.yKm * r.vyKmS + r.zKm * r.vzKmS) / c.distanceKm;
      EXPECT_LT(std::fabs(radialRate), 1e-9 * std::sqrt(speedSquare)) << i;
    } else {
      EXPECT_NEAR(c.distanceKm, denseKm, 1e-12 * (1.0 + c.distanceKm)) << i;
    }
  }
}

// A secondary at rest on the along-track axis stays there: the least is at the span's start, which
// may be anywhere; a span of no length is its one time.
TEST(ClosestApproachTest, RestingSecondaryTakesSpanStart) {
  const Scenario s = test::orbitAt(400.0, 5.0, 0.0);
  for (const TimeSpan span : {TimeSpan{0.0, 1e4}, TimeSpan{123.5, 9000.0}, TimeSpan{700.0, 700.0}}) {
    const ClosestApproach c = closestApproach(s, span);
    EXPECT_EQ(c.distanceKm, 5.0);
    EXPECT_EQ(c.tSec, span.startSec);
  }
}

// The entry into a keep-out sphere, the exit and so the time inside, held to the roots that dense
// sampling finds, to 1e-9 min: the README's rendezvous closing on the target, and radial hops that pass
// in front of it, one so briefly that its whole passage lies between two of the samples.
TEST(ClosestApproachTest, KeepOutCrossingsMatchDenseSamplingRoots) {
  const Scenario readme = test::mode3(400.0, 10.0, 0.0, 30.0 * kSecondsPerMinute, 0.5);
  const Scenario orbit = test::orbitAt(400.0);
  const double dvKmS = 1.0 * kKmPerMetre;
  const double reachKm = 4.0 * dvKmS / orbit.meanMotionRadS;
  const Scenario hop = test::mode1(400.0, reachKm + 0.1, 0.0, 0.0, 1.0, 0.0, 1.0);
  const Scenario hop3d = test::withCrossTrack(hop, 0.05, 0.0);
  struct Case {
    const Scenario* s;
    TimeSpan span;
    double radiusKm;
  };
  const Case cases[] = {
      {&readme, {0.0, readme.runTimeSec}, 0.2},
      {&readme, {0.0, readme.runTimeSec}, 3.0},
      {&hop, {0.0, orbit.periodSec}, 0.2},
      {&hop, {0.0, 0.97 * orbit.periodSec}, 0.12},  // inside for ~130 s, the samples ~170 s apart
      {&hop3d, {0.0, orbit.periodSec}, 0.15},
  };
  for (const Case& c : cases) {
    const Scenario& s = *c.s;
    const KeepOut k = keepOutSphere(s, c.span, c.radiusKm);
    const double entrySec = denseCrossingSec(s, c.span.startSec, c.span.endSec, c.radiusKm, Crossing::Entering);
    ASSERT_GT(entrySec, 0.0);
    ASSERT_TRUE(k.entrySec.has_value()) << c.radiusKm;
    EXPECT_NEAR(*k.entrySec, entrySec, kTimeTolSec) << c.radiusKm;
    const double exitSec = denseCrossingSec(s, entrySec, c.span.endSec, c.radiusKm, Crossing::Leaving);
    const double insideSec = (exitSec < 0.0 ? c.span.endSec : exitSec) - entrySec;
    EXPECT_NEAR(k.insideSec, insideSec, 2.0 * kTimeTolSec) << c.radiusKm;
  }
}

TEST(ClosestApproachTest, KeepOutNeverEnteredOrStartedInside) {
  const Scenario s = test::mode2(400.0, 0.0, 1.0, 0.0, 0.0, 1.0);  // range within [1, 2] km
  const TimeSpan orbit{0.0, s.periodSec};
  const KeepOut never = keepOutSphere(s, orbit, 0.999);
  EXPECT_FALSE(never.entrySec.has_value());
  EXPECT_EQ(never.insideSec, 0.0);
  const KeepOut all = keepOutSphere(s, {100.0, 200.0}, 5.0);
  EXPECT_EQ(all.entrySec, 100.0);
  EXPECT_EQ(all.insideSec, 100.0);
  // Started inside, left, and entered again: the entry is the span's start, the time inside both stays.
  const KeepOut twice = keepOutSphere(s, orbit, 1.5);
  EXPECT_EQ(twice.entrySec, 0.0);
  const KeepOut later = keepOutSphere(s, {0.3 * s.periodSec, s.periodSec}, 1.5);
  ASSERT_TRUE(later.entrySec.has_value());
  EXPECT_GT(*later.entrySec, 0.3 * s.periodSec);
  // Inside for the same arc about 0, half a period and a period: four half arcs, and three of them.
  EXPECT_NEAR(3.0 * twice.insideSec, 4.0 * later.insideSec, kTimeTolSec);
}

}  // namespace
}  // namespace cw
