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

}  // namespace
}  // namespace cw
