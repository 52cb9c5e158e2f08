// Tests of the two-body propagator against a Taylor-series integration, its conserved quantities,
// the frame's two readings, and how the CW answer departs from it.
#include "mechanics/truth_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mechanics/units.h"
#include "support/scenarios.h"
#include "support/taylor_orbit.h"

namespace cw {
namespace {

constexpr double kGeoAltitudeKm = 35786.0;

Scenario startAt(double altitudeKm, double x0Km, double y0Km, double vxMps = 0.0, double vyMps = 0.0) {
  return test::mode1(altitudeKm, x0Km, y0Km, vxMps, vyMps, 0.0, 1.0);
}

struct PropagationCase {
  const char* name;
  Scenario start;
  double orbits;
};

// The relative motion in long double precision (64 bits of mantissa on x86, 11 more than a double):
// the start turned inertial, carried on by Lagrange's f and g from Kepler's equation in the
// eccentric anomaly's change (sound however small the eccentricity, as relative motion has it),
// read back in the frame. The curvilinear x takes the turn nearest nearX.
struct ExactReading {
  long double r0, n, mu;
  long double ix0, iy0, ivx0, ivy0;  // the start, inertial
  long double rStart, a, meanMotion, c0, s0;
  TruthFrame frame;

  ExactReading(const Scenario& s, TruthFrame f)
      : r0(s.orbitRadiusKm), n(s.meanMotionRadS), mu(kEarthMuKm3PerS2), frame(f) {
    const long double x0 = s.x0Km, y0 = s.y0Km, vx0 = s.vx0KmS, vy0 = s.vy0KmS;
    if (frame == TruthFrame::Cartesian) {
      ix0 = r0 + y0;
      iy0 = x0;
      ivx0 = vy0 - n * x0;
      ivy0 = n * (r0 + y0) + vx0;
    } else {
      const long double radius = r0 + y0, angle = x0 / r0, tangential = radius * (n + vx0 / r0);
      ix0 = radius * cosl(angle);
      iy0 = radius * sinl(angle);
      ivx0 = vy0 * cosl(angle) - tangential * sinl(angle);
      ivy0 = vy0 * sinl(angle) + tangential * cosl(angle);
    }
    rStart = hypotl(ix0, iy0);
    const long double v2 = ivx0 * ivx0 + ivy0 * ivy0, rv = ix0 * ivx0 + iy0 * ivy0;
    a = 1 / (2 / rStart - v2 / mu);
    meanMotion = sqrtl(mu / (a * a * a));
    c0 = 1 - rStart / a;      // e cos E0
    s0 = rv / sqrtl(mu * a);  // e sin E0
  }

  PositionAndVelocity at(double tSec, double nearX) const {
    const long double t = tSec;
    const long double m = meanMotion * t;
    long double d = m;  // the eccentric anomaly's change: d - c0 sin d + s0 (1 - cos d) = m
    for (int i = 0; i < 50; ++i) d -= (d - c0 * sinl(d) + s0 * (1 - cosl(d)) - m) / (1 - c0 * cosl(d) + s0 * sinl(d));
    const long double f = 1 - a / rStart * (1 - cosl(d));
    const long double g = t - (d - sinl(d)) / meanMotion;
    const long double ix = f * ix0 + g * ivx0, iy = f * iy0 + g * ivy0;
    const long double c = cosl(n * t), sn = sinl(n * t);
    const long double pu = ix * c + iy * sn, pe = iy * c - ix * sn;
    if (frame == TruthFrame::Cartesian) return {static_cast<double>(pe), static_cast<double>(pu - r0), 0, 0};
    long double angle = atan2l(pe, pu);
    const long double turn = 2 * 3.14159265358979323846264338327950288L;
    angle += turn * nearbyintl((nearX / r0 - angle) / turn);
    return {static_cast<double>(r0 * angle), static_cast<double>(hypotl(pu, pe) - r0), 0, 0};
  }
};

// The truth keeps within its stated precision of the motion computed in more precision, in both
// readings, from 400 km up to 150 000 km, separations up to 1000 km, rendezvous transfers among
// them, up to a hundred orbits: a difference of two inertial states, so the precision is a share
// of the orbit's radius and grows with the turns. The largest error found is a good part of it
// (0.45 of it: 7.2 units of 2^-53 of the radius times 1 + n t, near the start; about 5.5 of them
// a radian of the turns from there on).
TEST(TruthMotionTest, TheTruthKeepsWithinItsPrecision) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "long double is no more precise than double";
  std::vector<PropagationCase> cases;
  for (double altitude : {400.0, kGeoAltitudeKm, 150000.0}) {
    for (double orbits : {1.0, 10.0, 100.0}) {
      cases.push_back({"10 km along-track", startAt(altitude, 10, 0), orbits});
      cases.push_back({"10 km radial", startAt(altitude, 0, 10), orbits});
      cases.push_back({"100 km along-track", startAt(altitude, 100, 0), orbits});
      cases.push_back({"1000 km along-track", startAt(altitude, 1000, 0), orbits});
      cases.push_back({"1 km radial with speed", startAt(altitude, 0, 1, -2, 3), orbits});
      cases.push_back({"synchronous 10 km", test::mode2(altitude, 0, 10, 0, 0, 1), orbits});
    }
    const double period = circularOrbitAt(altitude).periodSec;
    cases.push_back({"rendezvous over half an orbit", test::mode3(altitude, 10, 0, period / 2, 1), 0.5});
    cases.push_back({"rendezvous over 2.75 orbits", test::mode3(altitude, 0.1, 0.05, 2.75 * period, 1), 2.75});
  }
  double largestShare = 0;
  for (const PropagationCase& c : cases) {
    for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
      const TruthMotion truth(c.start, frame);
      const ExactReading exact(c.start, frame);
      const double end = c.orbits * c.start.periodSec;
      for (int k = 1; k <= 100; ++k) {
        const double t = end * k / 100.0;
        const PositionAndVelocity got = truth.at(t);
        const double err = distanceKm(got, exact.at(t, got.xKm));
        const double precision = truthPrecisionKm(c.start, t);
        ASSERT_LE(err, precision) << c.name << ", " << truthFrameName(frame) << ", " << c.start.altitudeKm << " km up, "
                                  << c.orbits << " orbits, at " << t << " s";
        largestShare = std::max(largestShare, err / precision);
      }
    }
  }
  EXPECT_GT(largestShare, 0.3);
}

// Positions within 1e-7 km of the integration (itself good to about 1e-11 km here), from 0.01 to
// 1000 km, radial and along-track, LEO and GEO, a quarter to a hundred orbits, bound or escaping.
TEST(TruthMotionTest, PropagatorMatchesAnIndependentIntegration) {
  const std::vector<PropagationCase> cases = {
      {"LEO 0.01 km along-track, 1/4 orbit", startAt(400, 0.01, 0), 0.25},
      {"LEO 10 km radial, 1 orbit", startAt(400, 0, 10), 1},
      {"LEO 10 km along-track, 3 orbits", startAt(400, 10, 0), 3},
      {"LEO 1000 km along-track, 3 orbits", startAt(400, 1000, 0), 3},
      {"LEO 1000 km radial, 100 orbits", startAt(400, 0, 1000), 100},
      {"LEO 0.01 km radial, 100 orbits", startAt(400, 0, 0.01), 100},
      {"LEO synchronous 10 km, 20 orbits", test::mode2(400, 0, 10, 3, 0, 1), 20},
      {"GEO 10 km radial, 100 orbits", startAt(kGeoAltitudeKm, 0, 10), 100},
      {"GEO 1000 km along-track with speed, 10 orbits", startAt(kGeoAltitudeKm, 1000, 0, 50, -30), 10},
      {"LEO nearly escaping (e > 0.9), 3 of its orbits", startAt(400, 0, 0, 2900, 0), 3 * 30},
      {"LEO escaping, 5 target orbits", startAt(400, 5, -3, 4000, 200), 5},
      {"LEO retrograde", startAt(400, 0, 0, -2 * 7668.6, 0), 2},
  };
  for (const PropagationCase& c : cases) {
    const TruthMotion truth(c.start, TruthFrame::Cartesian);
    const InertialState start =
        toInertial(c.start, TruthFrame::Cartesian, {c.start.x0Km, c.start.y0Km, c.start.vx0KmS, c.start.vy0KmS}, 0);
    test::TaylorOrbit reference(start, kEarthMuKm3PerS2);
    const double end = c.orbits * c.start.periodSec;
    for (int k = 1; k <= 8; ++k) {
      const double t = end * k / 8.0;
      const InertialState want = reference.at(t);
      const InertialState got = truth.orbit().at(t).state;
      EXPECT_LE(std::hypot(got.xKm - want.xKm, got.yKm - want.yKm), 1e-7) << c.name << " at " << t << " s";
      EXPECT_LE(std::hypot(got.vxKmS - want.vxKmS, got.vyKmS - want.vyKmS), 1e-9) << c.name << " at " << t << " s";
      const PositionAndVelocity rel = truth.at(t);
      const PositionAndVelocity relWant = toRelative(c.start, TruthFrame::Cartesian, want, t);
      EXPECT_LE(distanceKm(rel, relWant), 1e-7) << c.name << " at " << t << " s";
    }
  }
}

TEST(TruthMotionTest, EnergyAndAngularMomentumAreKeptOverAHundredOrbits) {
  for (const Scenario& s : {startAt(400, 10, 0), startAt(400, 0, 1000, 3, -2), startAt(kGeoAltitudeKm, 0, 100),
                            startAt(400, 0, 0, 4000, 0)}) {
    const TruthMotion truth(s, TruthFrame::Cartesian);
    const InertialState start = truth.orbit().at(0).state;
    const double energy = orbitEnergyKm2S2(start, kEarthMuKm3PerS2);
    const double momentum = angularMomentumKm2S(start);
    for (int k = 1; k <= 1000; ++k) {
      const InertialState p = truth.orbit().at(100.0 * s.periodSec * k / 1000.0 + 0.37 * k).state;
      ASSERT_NEAR(orbitEnergyKm2S2(p, kEarthMuKm3PerS2), energy, 1e-12 * std::fabs(energy)) << k;
      ASSERT_NEAR(angularMomentumKm2S(p), momentum, 1e-12 * std::fabs(momentum)) << k;
    }
  }
}

TEST(TruthMotionTest, BothReadingsRoundTripThroughTheInertialState) {
  const Scenario s = startAt(400, 0, 0);
  const std::vector<PositionAndVelocity> states = {
      {10, 0, 0, 0}, {0, -10, 0.001, -0.002}, {-1000, 500, 0.05, 0.01}, {0.01, 0.01, 0, 0}, {3000, -200, -0.3, 0.2}};
  for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    for (const PositionAndVelocity& rel : states)
      for (double t : {0.0, 1234.5, 5.0 * s.periodSec + 17.0}) {
        const PositionAndVelocity back = toRelative(s, frame, toInertial(s, frame, rel, t), t);
        const double scale = std::hypot(rel.xKm, rel.yKm) + 1.0;
        EXPECT_NEAR(back.xKm, rel.xKm, 1e-12 * s.orbitRadiusKm * scale / scale + 1e-11)
            << truthFrameName(frame) << " " << t;
        EXPECT_NEAR(back.yKm, rel.yKm, 1e-11) << truthFrameName(frame) << " " << t;
        EXPECT_NEAR(back.vxKmS, rel.vxKmS, 1e-14) << truthFrameName(frame) << " " << t;
        EXPECT_NEAR(back.vyKmS, rel.vyKmS, 1e-14) << truthFrameName(frame) << " " << t;
      }
}

TEST(TruthMotionTest, TheReadingsDifferAsTheirGeometryDoes) {
  // 10 km ahead on the target's circle: curvilinear x is the arc, cartesian x the chord's projection.
  const Scenario s = startAt(400, 0, 0);
  const InertialState p = toInertial(s, TruthFrame::Curvilinear, {10, 0, 0, 0}, 0);
  EXPECT_NEAR(std::hypot(p.xKm, p.yKm), s.orbitRadiusKm, 1e-9);
  const PositionAndVelocity cart = toRelative(s, TruthFrame::Cartesian, p, 0);
  EXPECT_NEAR(cart.xKm, s.orbitRadiusKm * std::sin(10 / s.orbitRadiusKm), 1e-10);
  EXPECT_NEAR(cart.yKm, s.orbitRadiusKm * (std::cos(10 / s.orbitRadiusKm) - 1), 1e-10);
}

// Error of the CW position against the truth after tSec.
double cwErrorKm(const Scenario& s, TruthFrame frame, double tSec) {
  const RelativeMotion cw(s);
  return distanceKm(cw.positionAndVelocity(tSec), TruthMotion(s, frame).at(tSec));
}

TEST(TruthMotionTest, HalvingTheSeparationQuartersTheOneOrbitError) {
  for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    for (const auto& [x0, y0] : {std::pair{10.0, 0.0}, std::pair{0.0, 10.0}, std::pair{4.0, 2.0}}) {
      const Scenario full = startAt(400, x0, y0);
      const Scenario half = startAt(400, x0 / 2, y0 / 2);
      const double ratio = cwErrorKm(full, frame, full.periodSec) / cwErrorKm(half, frame, half.periodSec);
      if (frame == TruthFrame::Curvilinear && y0 == 0) continue;  // no error to scale: see below
      EXPECT_NEAR(ratio, 4.0, 0.04) << truthFrameName(frame) << " " << x0 << ", " << y0;
    }
}

TEST(TruthMotionTest, AlongTrackAtRestKeepsStationExactlyWhenReadCurvilinear) {
  const Scenario s = startAt(400, 10, 0);
  const RelativeMotion cw(s);
  const TruthMotion truth(s, TruthFrame::Curvilinear);
  for (int k = 0; k <= 300; ++k) {
    const double t = 3.0 * s.periodSec * k / 300.0;
    EXPECT_LE(distanceKm(cw.positionAndVelocity(t), truth.at(t)), 1e-6) << t;
  }
  // Read as straight lines, the same start is off by the circle's curvature at once.
  EXPECT_NEAR(cwErrorKm(s, TruthFrame::Cartesian, s.periodSec), 0.28, 0.01);
}

TEST(TruthMotionTest, CurvilinearAlongTrackCountsTheTurnsGained) {
  // 100 km below, at rest: about 1880 km ahead an orbit, past half the circle after a dozen.
  const Scenario s = startAt(400, 0, -100);
  const TruthMotion truth(s, TruthFrame::Curvilinear);
  double prev = 0.0;
  for (int k = 1; k <= 200; ++k) {
    const double x = truth.at(20.0 * s.periodSec * k / 200.0).xKm;
    EXPECT_GT(x, prev) << k;
    EXPECT_LT(x - prev, 2000.0) << k;  // no jump of a turn (42 600 km)
    prev = x;
  }
  EXPECT_GT(prev, kPi * s.orbitRadiusKm);
}

TEST(TruthMotionTest, FrameNamesReadBack) {
  for (TruthFrame f : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    EXPECT_EQ(truthFrameNamed(truthFrameName(f)), f);
  EXPECT_FALSE(truthFrameNamed("polar"));
}

}  // namespace
}  // namespace cw
