// Tests of the two-body propagator against a Taylor-series integration, its conserved quantities,
// the frame's two readings, and how the CW answer departs from it.
#include "mechanics/truth_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/portable_math.h"
#include "mechanics/units.h"
#include "support/scenarios.h"
#include "support/taylor_orbit.h"

namespace cw {
namespace {

// Runs the two-body propagator from a set of relative starts and holds it against references that
// do not depend on its own formulas: a Taylor-series integration, constant energy and angular
// momentum, and hand geometry of the target's circle. Most tests build a Scenario with startAt,
// give it to a TruthMotion with one of the two TruthFrame readings, and sample it at absolute
// times in seconds. toInertial and toRelative carry states between the rotating frame and the
// inertial one, so several checks pass through them. The later tests compare that truth with the
// CW answer of RelativeMotion, whose error depends on which reading is used.
constexpr double kGeoAltitudeKm = 35786.0;

// Positions are in km but speeds in m/s, while the Scenario is read back in km/s. x is
// along-track, positive ahead of the target; y is radial, positive outward.
Scenario startAt(double altitudeKm, double x0Km, double y0Km, double vxMps = 0.0, double vyMps = 0.0) {
  return test::mode1(altitudeKm, x0Km, y0Km, vxMps, vyMps, 0.0, 1.0);
}

struct PropagationCase {
  const char* name;
  Scenario start;
  // Counted in periods of the target, not of the moving body, because the end time is this number
  // times the scenario's periodSec. The nearly escaping case goes round about once in 30 target
  // periods, so its three orbits are written 3 * 30.
  double orbits;
};

constexpr long double kTurn = 2 * 3.14159265358979323846264338327950288L;

// A state in space in long double: position (km) and velocity (km/s), three components each.
struct LongState {
  std::array<long double, 3> r, v;
};

// A relative state (the scenario's frame, at tSec) as an inertial one, in long double. On the
// sphere: the unit vector u toward (longitude, latitude), its rate from the longitude's turning about
// the normal w (w x u) and the latitude's (toward (w - sin lat u) / cos lat).
LongState inertialOf(const Scenario& s, TruthFrame frame, const SpatialState& rel, long double tSec) {
  const long double r0 = s.orbitRadiusKm, n = s.meanMotionRadS;
  const long double x = rel.plane.xKm, y = rel.plane.yKm, z = rel.zKm;
  const long double vx = rel.plane.vxKmS, vy = rel.plane.vyKmS, vz = rel.vzKmS;
  LongState a;  // in the target's axes: radial, along-track, normal
  if (frame == TruthFrame::Cartesian) {
    a.r = {r0 + y, x, z};
    a.v = {vy - n * x, n * (r0 + y) + vx, vz};
  } else {
    const long double radius = r0 + y, lon = x / r0, lat = z / r0;
    const std::array<long double, 3> u = {cosl(lat) * cosl(lon), cosl(lat) * sinl(lon), sinl(lat)};
    const std::array<long double, 3> wxu = {-u[1], u[0], 0};
    const long double lonRate = n + vx / r0, latRate = vz / r0;
    for (int k = 0; k < 3; ++k) {
      const long double toward = ((k == 2 ? 1 : 0) - sinl(lat) * u[k]) / cosl(lat);
      a.r[k] = radius * u[k];
      a.v[k] = vy * u[k] + radius * (lonRate * wxu[k] + latRate * toward);
    }
  }
  const long double c = cosl(n * tSec), sn = sinl(n * tSec);
  return {{a.r[0] * c - a.r[1] * sn, a.r[0] * sn + a.r[1] * c, a.r[2]},
          {a.v[0] * c - a.v[1] * sn, a.v[0] * sn + a.v[1] * c, a.v[2]}};
}

// An inertial state read in the scenario's frame at tSec, in long double; the curvilinear x takes
// the turn nearest nearX. The latitude from its sine, its rate from that of the normal component.
SpatialState readRelative(const Scenario& s, TruthFrame frame, const LongState& in, long double tSec, double nearX) {
  const long double r0 = s.orbitRadiusKm, n = s.meanMotionRadS;
  const long double c = cosl(n * tSec), sn = sinl(n * tSec);
  const long double pu = in.r[0] * c + in.r[1] * sn, pe = in.r[1] * c - in.r[0] * sn, pw = in.r[2];
  const long double qu = in.v[0] * c + in.v[1] * sn, qe = in.v[1] * c - in.v[0] * sn, qw = in.v[2];
  const auto d = [](long double v) { return static_cast<double>(v); };
  if (frame == TruthFrame::Cartesian) return {{d(pe), d(pu - r0), d(qe - n * pu), d(qu + n * pe)}, d(pw), d(qw)};
  const long double radius = sqrtl(pu * pu + pe * pe + pw * pw);
  long double lon = atan2l(pe, pu);
  lon += kTurn * nearbyintl((nearX / r0 - lon) / kTurn);
  const long double lat = asinl(pw / radius);
  const long double radialRate = (pu * qu + pe * qe + pw * qw) / radius;
  const long double lonRate = (pu * qe - pe * qu) / (pu * pu + pe * pe) - n;
  const long double latRate = (qw - sinl(lat) * radialRate) / (radius * cosl(lat));
  return {{d(r0 * lon), d(radius - r0), d(r0 * lonRate), d(radialRate)}, d(r0 * lat), d(r0 * latRate)};
}

// The relative motion in long double precision (64 bits of mantissa on x86, 11 more than a double):
// the start turned inertial, carried on by Lagrange's f and g from Kepler's equation in the
// eccentric anomaly's change (sound however small the eccentricity, as relative motion has it),
// read back in the frame, in space. The curvilinear x takes the turn nearest nearX.
struct ExactReading {
  const Scenario& s;
  long double mu;
  LongState start;
  long double rStart, a, meanMotion, c0, s0;
  TruthFrame frame;

  ExactReading(const Scenario& sc, TruthFrame f)
      : s(sc),
        mu(kEarthMuKm3PerS2),
        start(inertialOf(sc, f, {{sc.x0Km, sc.y0Km, sc.vx0KmS, sc.vy0KmS}, sc.z0Km, sc.vz0KmS}, 0)),
        frame(f) {
    const auto& r = start.r;
    const auto& v = start.v;
    rStart = sqrtl(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const long double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2], rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
    a = 1 / (2 / rStart - v2 / mu);
    meanMotion = sqrtl(mu / (a * a * a));
    c0 = 1 - rStart / a;      // e cos E0
    s0 = rv / sqrtl(mu * a);  // e sin E0
  }

  SpatialState at(double tSec, double nearX) const {
    const long double t = tSec;
    const long double m = meanMotion * t;
    long double d = m;  // the eccentric anomaly's change: d - c0 sin d + s0 (1 - cos d) = m
    for (int i = 0; i < 50; ++i) d -= (d - c0 * sinl(d) + s0 * (1 - cosl(d)) - m) / (1 - c0 * cosl(d) + s0 * sinl(d));
    const long double f = 1 - a / rStart * (1 - cosl(d));
    const long double g = t - (d - sinl(d)) / meanMotion;
    LongState now;
    for (int k = 0; k < 3; ++k) now.r[k] = f * start.r[k] + g * start.v[k];
    const long double r = sqrtl(now.r[0] * now.r[0] + now.r[1] * now.r[1] + now.r[2] * now.r[2]);
    const long double fDot = -sqrtl(mu * a) * sinl(d) / (r * rStart);
    const long double gDot = 1 - a / r * (1 - cosl(d));
    for (int k = 0; k < 3; ++k) now.v[k] = fDot * start.r[k] + gDot * start.v[k];
    return readRelative(s, frame, now, t, nearX);
  }
};

// The truth keeps within its stated precision of the motion computed in more precision, in both
// readings, from 400 km up to 150 000 km, separations up to 1000 km, rendezvous transfers among
// them, in the target's plane and out of it, up to a hundred orbits: a difference of two inertial
// states, so the precision is a share of the orbit's radius and grows with the turns. The largest
// error found is a good part of it (0.45 of it in the plane: 7.2 units of 2^-53 of the radius times
// 1 + n t, near the start; about 5.5 of them a radian of the turns from there on; 0.56 out of it).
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
      cases.push_back({"10 km cross-track", test::withCrossTrack(startAt(altitude, 0, 0), 10), orbits});
      cases.push_back({"3 m/s cross-track", test::withCrossTrack(startAt(altitude, 0, 0), 0, 3), orbits});
      cases.push_back({"1000 km cross-track with speed in every axis",
                       test::withCrossTrack(startAt(altitude, 300, -100, 2, -1), 1000, 4), orbits});
    }
    const double period = circularOrbitAt(altitude).periodSec;
    cases.push_back({"rendezvous over half an orbit", test::mode3(altitude, 10, 0, period / 2, 1), 0.5});
    cases.push_back({"rendezvous over 2.75 orbits", test::mode3(altitude, 0.1, 0.05, 2.75 * period, 1), 2.75});
    cases.push_back(
        {"rendezvous from 5 km cross-track, 0.4 orbits", test::mode3InSpace(altitude, 10, 0, 5, 0.4 * period, 1), 0.4});
  }
  double largestShare = 0;
  for (const PropagationCase& c : cases) {
    for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
      const TruthMotion truth(c.start, frame);
      const ExactReading exact(c.start, frame);
      const double end = c.orbits * c.start.periodSec;
      for (int k = 1; k <= 100; ++k) {
        const double t = end * k / 100.0;
        const SpatialState got = truth.spatialAt(t);
        const double err = distanceKm(got, exact.at(t, got.plane.xKm));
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
    // The integration starts from the same inertial state that the scenario stands for at time
    // zero, so any later difference comes from the propagation and not from the start.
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
      // The inertial comparison above covers the orbit alone. This one covers the conversion too:
      // the reference state goes through toRelative at the same time t and must land where
      // truth.at puts it.
      const PositionAndVelocity rel = truth.at(t);
      const PositionAndVelocity relWant = toRelative(c.start, TruthFrame::Cartesian, want, t);
      EXPECT_LE(distanceKm(rel, relWant), 1e-7) << c.name << " at " << t << " s";
    }
  }
}

// A secondary whose start is off the target's plane, inclined a little (as relative motion has it)
// or 30 degrees: its inertial state within 1e-7 km (and 1e-9 km/s) of the integration in space, and
// both readings within as much of the integration read in long double; the velocities are the
// rates of the positions (a five-point difference of them, good to far less than the tolerance).
TEST(TruthMotionTest, AnInclinedOrbitMatchesAnIndependentIntegrationInBothReadings) {
  const double circularMps = circularOrbitAt(400).meanMotionRadS * circularOrbitAt(400).orbitRadiusKm * 1000;
  const std::vector<PropagationCase> cases = {
      {"LEO 10 km cross-track, 1 orbit", test::withCrossTrack(startAt(400, 0, 0), 10), 1},
      {"LEO 10 m/s cross-track, 3 orbits", test::withCrossTrack(startAt(400, 0, 0), 0, 10), 3},
      {"LEO every axis, 3 orbits", test::withCrossTrack(startAt(400, 20, -5, 3, -2), 30, -4), 3},
      {"GEO 1000 km cross-track, 1 orbit", test::withCrossTrack(startAt(kGeoAltitudeKm, 0, 0), 1000), 1},
      {"LEO rendezvous from 5 km cross-track", test::mode3InSpace(400, 10, 0, 5, 1800, 1), 0.33},
      {"LEO 30 degrees inclined, 1 orbit",
       test::withCrossTrack(startAt(400, 0, 0, circularMps * (std::cos(kPi / 6) - 1), 0), 0, circularMps / 2), 1},
  };
  for (const PropagationCase& c : cases)
    for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
      const Scenario& s = c.start;
      const TruthMotion truth(s, frame);
      const LongState start = inertialOf(s, frame, {{s.x0Km, s.y0Km, s.vx0KmS, s.vy0KmS}, s.z0Km, s.vz0KmS}, 0);
      const auto d = [](long double v) { return static_cast<double>(v); };
      test::TaylorOrbit reference(
          {d(start.r[0]), d(start.r[1]), d(start.r[2]), d(start.v[0]), d(start.v[1]), d(start.v[2])}, kEarthMuKm3PerS2);
      const double end = c.orbits * s.periodSec;
      for (int k = 1; k <= 8; ++k) {
        const double t = end * k / 8.0;
        const std::string where =
            std::string(c.name) + ", " + std::string(truthFrameName(frame)) + " at " + std::to_string(t) + " s";
        const std::array<long double, 6> want = reference.spatialAt(t);
        const SpatialInertialState got = truth.inertialAt(t);
        EXPECT_LE(std::hypot(got.xKm - d(want[0]), got.yKm - d(want[1]), got.zKm - d(want[2])), 1e-7) << where;
        EXPECT_LE(std::hypot(got.vxKmS - d(want[3]), got.vyKmS - d(want[4]), got.vzKmS - d(want[5])), 1e-9) << where;
        const SpatialState rel = truth.spatialAt(t);
        const SpatialState relWant =
            readRelative(s, frame, {{want[0], want[1], want[2]}, {want[3], want[4], want[5]}}, t, rel.plane.xKm);
        EXPECT_LE(distanceKm(rel, relWant), 1e-7) << where;
        EXPECT_LE(std::hypot(rel.plane.vxKmS - relWant.plane.vxKmS, rel.plane.vyKmS - relWant.plane.vyKmS,
                             rel.vzKmS - relWant.vzKmS),
                  1e-9)
            << where;
        const double h = 2.0;
        const auto rate = [&](auto coordinate) {
          return (coordinate(truth.spatialAt(t - 2 * h)) - 8 * coordinate(truth.spatialAt(t - h)) +
                  8 * coordinate(truth.spatialAt(t + h)) - coordinate(truth.spatialAt(t + 2 * h))) /
                 (12 * h);
        };
        EXPECT_NEAR(rate([](const SpatialState& p) { return p.plane.xKm; }), rel.plane.vxKmS, 1e-9) << where;
        EXPECT_NEAR(rate([](const SpatialState& p) { return p.plane.yKm; }), rel.plane.vyKmS, 1e-9) << where;
        EXPECT_NEAR(rate([](const SpatialState& p) { return p.zKm; }), rel.vzKmS, 1e-9) << where;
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
      // The 0.37 * k seconds shift each sample a little further along. Without the shift the
      // samples would fall at tenths of a target period, and an orbit of nearly that period would
      // be tested at the same ten places a hundred times.
      const InertialState p = truth.orbit().at(100.0 * s.periodSec * k / 1000.0 + 0.37 * k).state;
      // The tolerance is relative and takes the absolute value because a bound orbit has negative
      // energy, while the escaping start in the list has positive energy.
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
  // In space too; and in the plane the spatial conversion is the planar one.
  const std::vector<SpatialState> spatial = {{{10, 0, 0, 0}, 5, 0.001},
                                             {{0, -10, 0.001, -0.002}, -0.01, 0},
                                             {{-1000, 500, 0.05, 0.01}, -300, -0.02},
                                             {{3000, -200, -0.3, 0.2}, 2000, 0.1},
                                             {{3000, -200, -0.3, 0.2}, 0, 0}};
  for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    for (const SpatialState& rel : spatial)
      for (double t : {0.0, 1234.5, 5.0 * s.periodSec + 17.0}) {
        const std::string where =
            std::string(truthFrameName(frame)) + " " + std::to_string(rel.zKm) + " at " + std::to_string(t);
        const SpatialInertialState in = toInertialInSpace(s, frame, rel, t);
        const SpatialState back = toRelativeInSpace(s, frame, in, t);
        EXPECT_NEAR(back.plane.xKm, rel.plane.xKm, 1e-11) << where;
        EXPECT_NEAR(back.plane.yKm, rel.plane.yKm, 1e-11) << where;
        EXPECT_NEAR(back.zKm, rel.zKm, 1e-11) << where;
        EXPECT_NEAR(back.plane.vxKmS, rel.plane.vxKmS, 1e-14) << where;
        EXPECT_NEAR(back.plane.vyKmS, rel.plane.vyKmS, 1e-14) << where;
        EXPECT_NEAR(back.vzKmS, rel.vzKmS, 1e-14) << where;
        if (rel.zKm != 0 || rel.vzKmS != 0) continue;
        const InertialState flat = toInertial(s, frame, rel.plane, t);
        EXPECT_NEAR(in.xKm, flat.xKm, 1e-11) << where;
        EXPECT_NEAR(in.yKm, flat.yKm, 1e-11) << where;
        EXPECT_EQ(in.zKm, 0.0) << where;
        EXPECT_NEAR(in.vxKmS, flat.vxKmS, 1e-14) << where;
        EXPECT_NEAR(in.vyKmS, flat.vyKmS, 1e-14) << where;
        EXPECT_EQ(in.vzKmS, 0.0) << where;
      }
}

TEST(TruthMotionTest, TheReadingsDifferAsTheirGeometryDoes) {
  // 10 km ahead on the target's circle: curvilinear x is the arc, cartesian x the chord's projection.
  const Scenario s = startAt(400, 0, 0);
  const InertialState p = toInertial(s, TruthFrame::Curvilinear, {10, 0, 0, 0}, 0);
  EXPECT_NEAR(std::hypot(p.xKm, p.yKm), s.orbitRadiusKm, 1e-9);
  const PositionAndVelocity cart = toRelative(s, TruthFrame::Cartesian, p, 0);
  // With a radius near 6778 km the chord's projection is only about 4e-6 km shorter than the 10 km
  // arc, but the point lies about 10² / (2 · 6778) = 0.0074 km below the straight along-track
  // axis.
  EXPECT_NEAR(cart.xKm, s.orbitRadiusKm * std::sin(10 / s.orbitRadiusKm), 1e-10);
  EXPECT_NEAR(cart.yKm, s.orbitRadiusKm * (std::cos(10 / s.orbitRadiusKm) - 1), 1e-10);
}

// Error of the CW position against the truth after tSec, over all three axes.
double cwErrorKm(const Scenario& s, TruthFrame frame, double tSec) {
  const RelativeMotion cw(s);
  const RelativeMotion crossTrack(s, PlotView::CrossTrack);
  const libm::SinCos t = libm::sincos(s.meanMotionRadS * tSec);
  return distanceKm(spatialStateFrom(cw, crossTrack, tSec, t.cos, t.sin), TruthMotion(s, frame).spatialAt(tSec));
}

// CW is the motion to first order in the separation: the error is of the second, in the plane and
// across it (where the cross-track oscillation is itself exact to first order).
TEST(TruthMotionTest, HalvingTheSeparationQuartersTheOneOrbitError) {
  struct Start {
    double x0, y0, z0, vzMps;
  };
  for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    for (const auto& [x0, y0, z0, vz] : {Start{10, 0, 0, 0}, Start{0, 10, 0, 0}, Start{4, 2, 0, 0}, Start{0, 0, 10, 0},
                                         Start{0, 0, 0, 10}, Start{0, 0, 6, -8}}) {
      const Scenario full = test::withCrossTrack(startAt(400, x0, y0), z0, vz);
      const Scenario half = test::withCrossTrack(startAt(400, x0 / 2, y0 / 2), z0 / 2, vz / 2);
      const double ratio = cwErrorKm(full, frame, full.periodSec) / cwErrorKm(half, frame, half.periodSec);
      if (frame == TruthFrame::Curvilinear && x0 != 0 && y0 == 0) continue;  // no error to scale: see below
      EXPECT_NEAR(ratio, 4.0, 0.04) << truthFrameName(frame) << " " << x0 << ", " << y0 << ", " << z0 << ", " << vz;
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
  // 100 km below, at rest: about 1880 km ahead an orbit, past half the circle after a dozen; the
  // same out of the target's plane; and an inclined orbit going round the other way, two turns
  // behind after one orbit of the target's.
  struct Case {
    const char* what;
    Scenario s;
    double orbits;
    double sense;  // +1 ahead, -1 behind
  };
  const double circularMps = circularOrbitAt(400).meanMotionRadS * circularOrbitAt(400).orbitRadiusKm * 1000;
  for (const auto& [what, s, orbits, sense] : std::vector<Case>{
           {"100 km below", startAt(400, 0, -100), 20, 1},
           {"100 km below, 50 km across", test::withCrossTrack(startAt(400, 0, -100), 50), 20, 1},
           {"retrograde, inclined", test::withCrossTrack(startAt(400, 0, 0, -2 * circularMps, 0), 0, 500), 1, -1},
       }) {
    const TruthMotion truth(s, TruthFrame::Curvilinear);
    double prev = 0.0;
    for (int k = 1; k <= 200; ++k) {
      const double x = truth.at(orbits * s.periodSec * k / 200.0).xKm;
      EXPECT_GT(sense * (x - prev), 0.0) << what << " " << k;
      EXPECT_LT(std::fabs(x - prev), 2000.0) << what << " " << k;  // no jump of a turn (42 600 km)
      prev = x;
    }
    EXPECT_GT(sense * prev, kPi * s.orbitRadiusKm) << what;
  }
}

// The reach holds the motion: over the span either way of the reference, every position within its
// move (and the rounding) of the reference's, and every acceleration within its bound. From the
// target's neighbourhood, along its circle far ahead (where the bound from the acceleration itself
// is the tight one), across its plane, fast, and near the largest span a bound is found for.
TEST(TruthMotionTest, TheReachHoldsThePositionsAndAccelerationsOverItsSpan) {
  struct Case {
    std::string what;
    Scenario s;
    double refSec, halfSpanSec;
  };
  const std::vector<Case> cases = {
      {"near, short span", startAt(400, 3, 1, 2.3, -1), 5000, 100},
      {"near, long span", startAt(400, 3, 1, 2.3, -1), 20000, 450},
      {"590 km ahead on the circle", startAt(400, -590, -24, -2.2, 0.5), 3e4, 400},
      {"radial offset, drifting", startAt(400, 0, -30, 0, 0), 8000, 300},
      {"across the plane", test::withCrossTrack(startAt(400, 5, 2, 1, -1), 20, 3), 9000, 350},
      {"fast", startAt(400, 0, 0, 400, 100), 3000, 200},
  };
  int found = 0;
  for (const Case& c : cases) {
    const TruthMotion truth(c.s, TruthFrame::Cartesian);
    const SpatialState ref = truth.spatialAt(c.refSec);
    const auto reach = truth.reachAround(ref, c.halfSpanSec, c.refSec + c.halfSpanSec);
    if (!reach) continue;
    ++found;
    for (int k = -200; k <= 200; ++k) {
      const double tSec = c.refSec + c.halfSpanSec * k / 200.0;
      const SpatialState p = truth.spatialAt(tSec);
      const double moved = std::sqrt(std::pow(p.plane.xKm - ref.plane.xKm, 2) +
                                     std::pow(p.plane.yKm - ref.plane.yKm, 2) + std::pow(p.zKm - ref.zKm, 2));
      ASSERT_LE(moved, reach->moveKm + 2 * reach->roundingKm) << c.what << " at " << tSec;
      const auto [ax, ay, az] = truth.accelerationAt(p);
      ASSERT_LE(std::sqrt(ax * ax + ay * ay + az * az), reach->accelKmS2) << c.what << " at " << tSec;
    }
  }
  EXPECT_EQ(found, static_cast<int>(cases.size()));
}

TEST(TruthMotionTest, FrameNamesReadBack) {
  for (TruthFrame f : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    EXPECT_EQ(truthFrameNamed(truthFrameName(f)), f);
  EXPECT_FALSE(truthFrameNamed("polar"));
}

}  // namespace
}  // namespace cw
