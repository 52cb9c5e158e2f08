// Tests of the motion chosen from the scenario: the target's orbit, the spacing of the YA rendezvous's
// singular times that the sweep's sampling rests on, the sweep finding them all at a high
// eccentricity, and the cross-track sign's changes.
#include "mechanics/motion_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "base/sign.h"
#include "mechanics/eccentric_truth.h"
#include "mechanics/rendezvous_sweep.h"
#include "mechanics/units.h"
#include "support/scenarios.h"

namespace cw {
namespace {

Scenario about(Scenario s, double eccentricity, double nu0Deg, MotionModel model = MotionModel::YamanakaAnkersen) {
  s.targetOrbit = {eccentricity, nu0Deg};
  s.model = model;
  computeTargetOrbit(s);
  return s;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(MotionModelTest, TargetOrbitIsTheCircleOrTheEccentricOrbitsOwn) {
  for (double altitudeKm : {200.0, 400.0, 35786.0}) {
    const Scenario circle = test::orbitAt(altitudeKm);
    for (MotionModel model : {MotionModel::ClohessyWiltshire, MotionModel::YamanakaAnkersen}) {
      const Scenario s = about(test::orbitAt(altitudeKm), 0.0, 0.0, model);
      EXPECT_EQ(bits(s.meanMotionRadS), bits(circle.meanMotionRadS)) << altitudeKm;
      EXPECT_EQ(bits(s.periodSec), bits(circle.periodSec)) << altitudeKm;
    }
    for (double e : {0.001, 0.3, 0.9}) {
      const Scenario s = about(test::orbitAt(altitudeKm), e, 45.0);
      const double aKm = circle.orbitRadiusKm / (1.0 - e);
      EXPECT_EQ(s.orbitRadiusKm, circle.orbitRadiusKm) << "the perigee's radius";
      EXPECT_NEAR(s.periodSec, kTwoPi * std::sqrt(aKm * aKm * aKm / kEarthMuKm3PerS2), 1e-12 * s.periodSec) << e;
      EXPECT_NEAR(s.meanMotionRadS * s.periodSec, kTwoPi, 1e-14) << e;
    }
  }
}

// CW about an eccentric target takes the orbit's mean motion for a circle's: its synchronous start
// is -2 n y0 with that n.
TEST(MotionModelTest, CwAboutAnEccentricTargetTakesTheMeanMotion) {
  Scenario s = about(test::orbitAt(400, 1, 2), 0.2, 30, MotionModel::ClohessyWiltshire);
  periodicVx0(s);
  EXPECT_EQ(s.vx0KmS, -2 * s.meanMotionRadS * 2);
  EXPECT_LT(s.meanMotionRadS, test::orbitAt(400).meanMotionRadS);
}

// The zeros of the YA in-plane determinant over three periods, found by dense sampling: the sign
// changes, each located to a sample.
std::vector<double> denseZerosSec(const Scenario& s, double fromSec, double toSec, int samples) {
  const ModelRendezvous model(s);
  std::vector<double> zeros;
  int previous = signOf(model.determinant(fromSec));
  for (int i = 1; i <= samples; ++i) {
    const double t = fromSec + (toSec - fromSec) * i / samples;
    const int sign = signOf(model.determinant(t));
    if (sign != 0 && previous != 0 && sign != previous) zeros.push_back(t);
    if (sign != 0) previous = sign;
  }
  return zeros;
}

// The sweep samples the determinant so that no two zeros fall between samples: they lie at least
// leastDeterminantZeroSpacing of a period apart, for every start anomaly, and near apogee at a high
// eccentricity they come within a few times that (1.5 (1 - e) as e nears 1).
TEST(MotionModelTest, YaSingularTimesLieAtLeastTheirSpacingApart) {
  for (double e : {0.1, 0.3, 0.7, 0.9, 0.99}) {
    double closest = 1e300;
    for (double nu0Deg : {0.0, 60.0, 120.0, 170.0, 175.0, 180.0, 185.0, 240.0, 300.0}) {
      const Scenario s = about(test::orbitAt(400), e, nu0Deg);
      const double p = s.periodSec;
      const std::vector<double> zeros = denseZerosSec(s, 0.01 * p, 3.2 * p, 40000);
      ASSERT_GE(zeros.size(), 5u) << e << " " << nu0Deg;
      for (std::size_t i = 1; i < zeros.size(); ++i) closest = std::min(closest, (zeros[i] - zeros[i - 1]) / p);
    }
    const double spacing = leastDeterminantZeroSpacing(about(test::orbitAt(400), e, 0));
    EXPECT_GE(closest, spacing) << e;
    if (e >= 0.7) {
      EXPECT_LT(closest, 4 * spacing) << e << ": the samples are not many times more than they need be";
    }
  }
}

// A coarse sweep about an orbit of eccentricity 0.95 from apogee, where the second zero of each
// orbit comes 0.076 of a period after the whole one, finds every singular time the dense sampling
// finds, each to its bisection's tolerance.
TEST(MotionModelTest, SweepFindsEverySingularTimeAtAHighEccentricity) {
  const Scenario s = about(test::orbitAt(400, 10, 2), 0.95, 180);
  const double periodMin = s.periodSec / kSecondsPerMinute;
  const RendezvousSweep sweep(s, {0.5 * periodMin, 3.4 * periodMin, 0.7 * periodMin});
  const SweepSummary summary = summarizeSweep(sweep);
  const std::vector<double> dense = denseZerosSec(s, 0.5 * s.periodSec, 3.4 * s.periodSec, 200000);
  ASSERT_EQ(summary.singularTimesMin.size(), dense.size());
  const double sampleMin = 2.9 * periodMin / 200000;
  for (std::size_t i = 0; i < dense.size(); ++i)
    EXPECT_NEAR(summary.singularTimesMin[i], dense[i] / kSecondsPerMinute, sampleMin) << i;
  // The first two after the first whole period, 0.076 of a period apart.
  EXPECT_NEAR(summary.singularTimesMin[1] - summary.singularTimesMin[0], 0.0761 * periodMin, 0.001 * periodMin);
}

// The cross-track block changes sign at each of the anomaly's half turns, and only there.
TEST(MotionModelTest, CrossTrackSignChangesAtTheHalfTurns) {
  for (double e : {0.0, 0.5, 0.9}) {
    const Scenario s = about(test::orbitAt(400), e, 100);
    const ModelRendezvous model(s);
    const double p = s.periodSec;
    for (int k = 1; k <= 4; ++k) {
      const double tk = model.crossTrackSingularTimeSec(k);
      EXPECT_NE(model.crossTrackSign(tk - 1e-4 * p), model.crossTrackSign(tk + 1e-4 * p)) << e << " " << k;
      const double mid = 0.5 * (tk + (k == 1 ? 0.0 : model.crossTrackSingularTimeSec(k - 1)));
      EXPECT_EQ(model.crossTrackSign(mid), model.crossTrackSign(tk - 1e-4 * p)) << e << " " << k;
    }
  }
}

// A planar orbit propagated in long double from a state (km, km/s): Kepler's equation solved by
// bisection then Newton's steps, the reference the eccentric truth is held to.
struct LongState {
  long double x, y, vx, vy;
};
LongState keplerInLongDouble(const LongState& s0, long double tSec) {
  using L = long double;
  const L mu = kEarthMuKm3PerS2;
  const L r0 = std::sqrt(s0.x * s0.x + s0.y * s0.y);
  const L v2 = s0.vx * s0.vx + s0.vy * s0.vy;
  const L rv = s0.x * s0.vx + s0.y * s0.vy;
  const L a = 1 / (2 / r0 - v2 / mu);
  const L ex = ((v2 - mu / r0) * s0.x - rv * s0.vx) / mu;
  const L ey = ((v2 - mu / r0) * s0.y - rv * s0.vy) / mu;
  const L e = std::sqrt(ex * ex + ey * ey);
  const L w = std::atan2(ey, ex);
  const L pi = 3.141592653589793238462643383279502884L;
  const L nu0 = std::atan2(s0.y, s0.x) - w;
  const L e0 = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(nu0 / 2));
  L m = e0 - e * std::sin(e0) + std::sqrt(mu / (a * a * a)) * tSec;
  m -= std::floor(m / (2 * pi) + 0.5L) * 2 * pi;
  L lo = -pi, hi = pi;
  for (int i = 0; i < 200; ++i) ((lo + hi) / 2 - e * std::sin((lo + hi) / 2) - m > 0 ? hi : lo) = (lo + hi) / 2;
  L big = (lo + hi) / 2;
  for (int i = 0; i < 5; ++i) big -= (big - e * std::sin(big) - m) / (1 - e * std::cos(big));
  const L b = a * std::sqrt(1 - e * e);
  const L rate = std::sqrt(mu / (a * a * a)) / (1 - e * std::cos(big));
  const L px = a * (std::cos(big) - e), py = b * std::sin(big);
  const L pvx = -a * std::sin(big) * rate, pvy = b * std::cos(big) * rate;
  const L c = std::cos(w), sn = std::sin(w);
  return {c * px - sn * py, sn * px + c * py, c * pvx - sn * pvy, sn * pvx + c * pvy};
}

// The truth beside an eccentric target is the two orbits' real relative motion to within
// pathTruthPrecisionKm: the secondary's start turned into space as the truth turns it, both orbits
// then propagated in long double and read in the target's frame.
TEST(MotionModelTest, EccentricTruthIsWithinItsPrecision) {
  for (double e : {0.1, 0.7, 0.99})
    for (double nu0Deg : {0.0, 115.0})
      for (double separationKm : {1.0, 1000.0}) {
        Scenario s = about(test::orbitAt(400, 0.6 * separationKm, -0.3 * separationKm), e, nu0Deg);
        s.vx0KmS = 1e-5 * separationKm;
        s.vy0KmS = -2e-5 * separationKm;
        const PathTruth truth(s, TruthFrame::Cartesian);
        const EccentricTarget target(s, eccentricOrbitOf(s));
        const TargetPoint at0 = target.at(0.0);
        const SpatialInertialState start = inertialOf(at0, {s.x0Km, s.y0Km, 0.0, s.vx0KmS, s.vy0KmS, 0.0});
        const LongState secondary0{start.xKm, start.yKm, start.vxKmS, start.vyKmS};
        const LongState target0{at0.state.xKm, at0.state.yKm, at0.state.vxKmS, at0.state.vyKmS};
        for (int k = 1; k <= 200; ++k) {
          const double t = 100.0 * s.periodSec * k / 200.0;
          const LongState p = keplerInLongDouble(secondary0, t), q = keplerInLongDouble(target0, t);
          const long double r = std::sqrt(q.x * q.x + q.y * q.y);
          const long double dx = p.x - q.x, dy = p.y - q.y;
          const double along = static_cast<double>((q.x * dy - q.y * dx) / r);
          const double radial = static_cast<double>((q.x * dx + q.y * dy) / r);
          const SpatialState got = truth.at(t);
          ASSERT_LT(std::hypot(got.plane.xKm - along, got.plane.yKm - radial), pathTruthPrecisionKm(s, t))
              << "e " << e << " nu0 " << nu0Deg << " separation " << separationKm << " t " << t;
        }
      }
}

}  // namespace
}  // namespace cw
