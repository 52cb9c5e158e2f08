// Tests of the Yamanaka-Ankersen motion: on a circle the Clohessy-Wiltshire motion, against the
// two-body truth the error of a linearisation, the periodic start, the rendezvous and the transition.
#include "mechanics/ya_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mechanics/eccentric_truth.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// Offsets are in km but speeds in m/s, so a start can't be copied straight into a Scenario, whose
// velocities are in km/s.
struct Start {
  double xKm, yKm, zKm, vxMps, vyMps, vzMps;
};

// Converts the speeds to km/s on the way in: a vyMps of 1.0 becomes a vy0KmS of 0.001. Altitude
// sets the circular orbit first, then the six start values overwrite its relative state.
Scenario startAt(double altitudeKm, const Start& st) {
  Scenario s = circularOrbitAt(altitudeKm);
  s.x0Km = st.xKm;
  s.y0Km = st.yKm;
  s.z0Km = st.zKm;
  s.vx0KmS = st.vxMps * kKmPerMetre;
  s.vy0KmS = st.vyMps * kKmPerMetre;
  s.vz0KmS = st.vzMps * kKmPerMetre;
  return s;
}

double distanceKm(const RelativeState& a, const RelativeState& b) {
  return std::hypot(a.xKm - b.xKm, a.yKm - b.yKm, a.zKm - b.zKm);
}

// The start anywhere on the circle (nu0) gives the same motion; a drift of up to 2000 km included.
TEST(YaMotionTest, OnACircleEqualsClohessyWiltshireOver100Orbits) {
  struct Case {
    double altitudeKm;
    Start start;
    // When set, vxMps of the start is replaced by the synchronous velocity, so the path closes
    // instead of drifting.
    bool synchronous;
    double nu0Rad;
  };
  const Case cases[] = {
      {400.0, {1.0, 0.5, 0.3, 0.0, 1.0, 0.2}, false, 0.0},      {400.0, {1.0, 0.5, 0.3, 0.0, 1.0, 0.2}, false, 1.0},
      {400.0, {10.0, 10.0, 5.0, 0.0, 2.0, -1.0}, true, 0.0},    {400.0, {10.0, 10.0, 5.0, 0.0, 2.0, -1.0}, true, 1.0},
      {400.0, {0.2, -0.1, 0.0, 0.05, 0.0, 0.0}, false, -2.0},   {35786.0, {-5.0, 2.0, 1.0, 0.0, 0.1, 0.1}, true, 3.0},
      {35786.0, {3.0, 0.0, -2.0, 0.02, -0.1, 0.0}, false, 0.0},
  };
  for (const Case& c : cases) {
    Scenario s = startAt(c.altitudeKm, c.start);
    // Has to come before the four motions below are built, because they take their start from s
    // and all must share the same vx0.
    if (c.synchronous) synchronousVx0(s);
    const RelativeMotion cw(s);
    // The cross-track view puts z into the yKm of its Position, which is why z.yKm is compared
    // with b.zKm below.
    const RelativeMotion cwCrossTrack(s, PlotView::CrossTrack);
    const YaMotion ya(s, {0.0, c.nu0Rad});
    const YaMotion yaCrossTrack(s, {0.0, c.nu0Rad}, PlotView::CrossTrack);
    // 5001 samples over 100 orbits are 50 an orbit, one each 7.2 degrees, both ends included.
    for (int i = 0; i <= 5000; ++i) {
      const double tSec = 100.0 * s.periodSec * i / 5000.0;
      const PositionAndVelocity a = cw.positionAndVelocity(tSec);
      const RelativeState b = ya.state(tSec);
      const Position z = cwCrossTrack.position(tSec);
      SCOPED_TRACE(testing::Message() << c.altitudeKm << " km, x0 " << c.start.xKm << ", nu0 " << c.nu0Rad << ", t "
                                      << tSec);
      // 1e-12 km is a nanometre, held even where the drift has reached a thousand kilometres or
      // more. The velocity bound of 1e-15 km/s is as strict for its own scale.
      ASSERT_NEAR(b.xKm, a.xKm, 1e-12);
      ASSERT_NEAR(b.yKm, a.yKm, 1e-12);
      ASSERT_NEAR(b.zKm, z.yKm, 1e-12);
      ASSERT_NEAR(b.vxKmS, a.vxKmS, 1e-15);
      ASSERT_NEAR(b.vyKmS, a.vyKmS, 1e-15);
      // The views give what the state gives.
      const PositionAndVelocity inPlane = ya.positionAndVelocity(tSec);
      const Position crossTrack = yaCrossTrack.position(tSec);
      // Exact equality, not a tolerance: a view may not reach its numbers by a different order of
      // operations than state() does.
      ASSERT_EQ(inPlane.xKm, b.xKm);
      ASSERT_EQ(inPlane.vyKmS, b.vyKmS);
      ASSERT_EQ(crossTrack.xKm, b.xKm);
      ASSERT_EQ(crossTrack.yKm, b.zKm);
    }
  }
}

TEST(YaMotionTest, PeriodicStartOnACircleIsTheSynchronousVelocity) {
  for (double altitudeKm : {200.0, 400.0, 35786.0})
    for (double y0Km : {1.0, -3.7, 0.0, 12.345678})
      for (double nu0Rad : {0.0, 2.0}) {
        Scenario s = startAt(altitudeKm, {5.0, y0Km, 1.0, 0.0, 3.0, 0.0});
        // Evaluated while s still holds a vx0 of zero. The next line then writes the
        // Clohessy-Wiltshire answer into s for the comparison.
        const double vx = yaPeriodicVx0KmS(s, EccentricTarget(s, {0.0, nu0Rad}));
        synchronousVx0(s);
        EXPECT_EQ(vx, s.vx0KmS) << altitudeKm << " " << y0Km << " " << nu0Rad;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of a zero needs its own check. It
        // matters for the y0 of 0.0 in the list.
        EXPECT_EQ(std::signbit(vx), std::signbit(s.vx0KmS)) << altitudeKm << " " << y0Km;
      }
}

struct Shape {
  double eccentricity;
  double nu0Rad;
};
// From nearly circular to very elongated, starting at perigee (0), close to apogee (3.0, just
// short of pi) and on the inbound half (-2.0).
constexpr Shape kShapes[] = {{0.001, 0.0}, {0.1, 1.0}, {0.3, 3.0}, {0.7, 0.0}, {0.7, -2.0}, {0.95, 1.5}};

TEST(YaMotionTest, PeriodicStartClosesAfterEachOrbit) {
  for (const Shape& sh : kShapes) {
    Scenario s = startAt(400.0, {2.0, 1.0, 0.5, 0.0, 1.0, 0.3});
    // The scenario's orbit radius serves as the perigee radius, so the semi-major axis is that
    // radius over 1 - e. At e = 0.95 it is 20 times the radius and the period about 89 times the
    // circular one, so times here come from target.periodSec(), not s.periodSec.
    const EccentricTarget target(s, {sh.eccentricity, sh.nu0Rad});
    s.vx0KmS = yaPeriodicVx0KmS(s, target);
    const YaMotion ya(s, {sh.eccentricity, sh.nu0Rad});
    const RelativeState start = ya.state(0.0);
    for (int orbits : {1, 2, 5}) {
      const RelativeState back = ya.state(orbits * target.periodSec());
      SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " nu0 " << sh.nu0Rad << " orbits " << orbits);
      EXPECT_LT(distanceKm(back, start), 1e-9);
      EXPECT_NEAR(back.vxKmS, start.vxKmS, 1e-12);
      EXPECT_NEAR(back.vyKmS, start.vyKmS, 1e-12);
    }
    // Another along-track velocity, one millimetre per second off, drifts.
    s.vx0KmS += 1e-6;
    // A new motion is built because ya was made with the old velocity. Near a circle the drift in
    // one orbit is about 3 T dv: 3 x 5550 s x 1e-6 km/s is some 17 m, well over the 1 m asked for.
    EXPECT_GT(distanceKm(YaMotion(s, {sh.eccentricity, sh.nu0Rad}).state(target.periodSec()), start), 1e-3);
  }
}

TEST(YaMotionTest, RendezvousArrivesAtTheTarget) {
  for (const Shape& sh : kShapes)
    for (double share : {0.1, 0.37, 0.8, 1.6}) {
      // The velocities stay zero here because they are the unknowns: the solver supplies them, and
      // they are written into s before the motion is built.
      Scenario s = startAt(400.0, {-20.0, 3.0, 2.0, 0.0, 0.0, 0.0});
      const EccentricTarget target(s, {sh.eccentricity, sh.nu0Rad});
      const double transferSec = share * target.periodSec();
      // The shares avoid whole orbits, where the in-plane solution is singular, while 1.6 still
      // covers a transfer of more than one turn.
      const RendezvousSolution r = solveYaRendezvous(s, target, transferSec);
      s.vx0KmS = r.tpiVxKmS;
      s.vy0KmS = r.tpiVyKmS;
      s.vz0KmS = r.tpiVzKmS;
      const RelativeState end = YaMotion(s, {sh.eccentricity, sh.nu0Rad}).state(transferSec);
      SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " nu0 " << sh.nu0Rad << " T " << share);
      EXPECT_LT(distanceKm(end, RelativeState{}), 1e-9);
      // The arrival velocity is the one the secondary still has on reaching the target, before any
      // braking, so it must equal the propagated velocity at transferSec.
      EXPECT_NEAR(end.vxKmS, r.arrivalVxKmS, 1e-12);
      EXPECT_NEAR(end.vyKmS, r.arrivalVyKmS, 1e-12);
      EXPECT_NEAR(end.vzKmS, r.arrivalVzKmS, 1e-12);
    }
}

TEST(YaMotionTest, RendezvousOnACircleIsClohessyWiltshires) {
  for (double share : {0.1, 0.37, 0.8, 1.6}) {
    Scenario s = startAt(400.0, {-20.0, 3.0, 2.0, 0.0, 0.0, 0.0});
    const double transferSec = share * s.periodSec;
    const RendezvousSolution ya = solveYaRendezvous(s, EccentricTarget(s, {0.0, 0.0}), transferSec);
    const RendezvousSolution cw = solveRendezvous(s, transferSec);
    for (auto [a, b] : {std::pair{ya.tpiVxKmS, cw.tpiVxKmS},
                        {ya.tpiVyKmS, cw.tpiVyKmS},
                        {ya.tpiVzKmS, cw.tpiVzKmS},
                        {ya.arrivalVxKmS, cw.arrivalVxKmS},
                        {ya.arrivalVyKmS, cw.arrivalVyKmS},
                        {ya.arrivalVzKmS, cw.arrivalVzKmS}})
      EXPECT_NEAR(a, b, 1e-12 * std::fabs(b)) << share;
  }
  const Scenario s = circularOrbitAt(400.0);
  // On a circle the anomaly grows evenly, so the singular times are whole multiples of half a
  // period: about 2777 s for k = 1 at 400 km.
  for (int k : {1, 2, 3})
    EXPECT_NEAR(yaCrossTrackSingularTimeSec(EccentricTarget(s, {0.0, 0.0}), k),
                crossTrackSingularTimeSec(s.meanMotionRadS, k), 1e-9)
        << k;
}

// A whole orbit leaves only the secular column in the position-from-velocity block: singular. Across
// the plane the block is sin(nu - nu0) / (k^2 rho rho0): zero at each half turn of the anomaly.
TEST(YaMotionTest, SingularTransfersAreWhereTheBlocksVanish) {
  for (const Shape& sh : kShapes) {
    const EccentricTarget target(6778.14, {sh.eccentricity, sh.nu0Rad});
    const double period = target.periodSec();
    // The determinant's size depends on the orbit's shape, so "zero" is judged against its value
    // at half a period, away from the whole-orbit zeros.
    const double scale = std::fabs(yaRendezvousDeterminant(target, 0.5 * period));
    SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " nu0 " << sh.nu0Rad);
    EXPECT_LT(std::fabs(yaRendezvousDeterminant(target, period)), 1e-9 * scale);
    EXPECT_LT(std::fabs(yaRendezvousDeterminant(target, 2.0 * period)), 1e-9 * scale);
    // Entry [0][1] is the cross-track position gained per unit of starting velocity. Its value
    // after a quarter period is the yardstick for the zeros below.
    const double crossScale = std::fabs(yaTransition(target, 0.0, 0.25 * period).crossTrack[0][1]);
    for (int k = 1; k <= 3; ++k) {
      const double tk = yaCrossTrackSingularTimeSec(target, k);
      EXPECT_LT(std::fabs(yaTransition(target, 0.0, tk).crossTrack[0][1]), 1e-9 * crossScale) << k;
      // One hundredth of a period earlier the entry must be clear of zero, which shows that tk is
      // an isolated root. The bound is loose because near apogee the anomaly turns slowly and that
      // time sweeps little of it.
      EXPECT_GT(std::fabs(yaTransition(target, 0.0, tk - 0.01 * period).crossTrack[0][1]), 1e-4 * crossScale) << k;
    }
    Scenario s;
    // The scenario must describe the same orbit as the target, which was built straight from a
    // radius.
    s.orbitRadiusKm = target.perigeeRadiusKm();
    s.x0Km = 1.0;
    // A non-zero z0 is essential: with none to cancel, the solved cross-track velocity would be no
    // sign of the singularity.
    s.z0Km = 1.0;
    const RendezvousSolution r = solveYaRendezvous(s, target, yaCrossTrackSingularTimeSec(target, 1));
    // Cancelling 1 km normally takes a speed of the order of n times 1 km. At the singular time
    // the divisor is almost zero, so over a thousand times that is expected: above 1.1 km/s for
    // the nearly circular shape.
    EXPECT_GT(std::fabs(r.tpiVzKmS), 1e3 * target.meanMotionRadS());
  }
}

// Phi(t0 -> t2) = Phi(t1 -> t2) Phi(t0 -> t1), and Phi(t -> t) = I: the start anywhere on the orbit.
TEST(YaMotionTest, TransitionsCompose) {
  for (const Shape& sh : kShapes) {
    const EccentricTarget target(6778.14, {sh.eccentricity, sh.nu0Rad});
    const double p = target.periodSec();
    // The legs last 0.8 and 1.35 periods and the whole 2.15, so the composition also has to keep
    // count of completed turns.
    const double t0 = 0.3 * p, t1 = 1.1 * p, t2 = 2.45 * p;
    const YaTransition a = yaTransition(target, t0, t1);
    const YaTransition b = yaTransition(target, t1, t2);
    const YaTransition whole = yaTransition(target, t0, t2);
    const YaTransition same = yaTransition(target, t1, t1);
    SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " nu0 " << sh.nu0Rad);
    // Velocities are compared scaled by the mean motion, to km.
    const double n = target.meanMotionRadS();
    // Rows and columns run x, y, vx, vy. Entry [0][2] is in seconds and gets multiplied by n;
    // entry [2][0] is per second and gets divided by n. All become pure numbers that one tolerance
    // can judge.
    const double scale[4] = {1.0, 1.0, n, n};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double product = 0.0;
        // The later leg stands on the left, as it acts on the state the earlier leg delivers.
        for (int k = 0; k < 4; ++k) product += b.inPlane[i][k] * a.inPlane[k][j];
        const double unit = scale[j] / scale[i];
        // Relative for entries above 1, which the secular drift makes large, and absolute for the
        // small ones, where a relative bound would ask too much.
        EXPECT_NEAR(product * unit, whole.inPlane[i][j] * unit,
                    1e-11 * std::max(1.0, std::fabs(whole.inPlane[i][j] * unit)))
            << i << j;
        EXPECT_NEAR(same.inPlane[i][j] * unit, i == j ? 1.0 : 0.0, 1e-13) << i << j;
      }
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const double product = b.crossTrack[i][0] * a.crossTrack[0][j] + b.crossTrack[i][1] * a.crossTrack[1][j];
        // The same scaling as in the plane, for a state of z and vz: [0][1] times n, [1][0] over
        // n.
        const double unit = (j == 0 ? 1.0 : n) / (i == 0 ? 1.0 : n);
        EXPECT_NEAR(product * unit, whole.crossTrack[i][j] * unit, 1e-12) << i << j;
        EXPECT_NEAR(same.crossTrack[i][j] * unit, i == j ? 1.0 : 0.0, 1e-14) << i << j;
      }
  }
}

// The largest distance and the largest difference of the velocities between YA and the truth over
// one orbit of the target, for a start (x, y, z, vx, vy, vz) scaled by share.
struct Errors {
  double distanceKm;
  double speedKmS;
};

// The length of the difference vector, so velocities of equal speed but different direction still
// count as apart.
double speedKmS(const RelativeState& a, const RelativeState& b) {
  return std::hypot(a.vxKmS - b.vxKmS, a.vyKmS - b.vyKmS, a.vzKmS - b.vzKmS);
}

Errors largestErrors(double eccentricity, double share) {
  // Every offset and speed carries the same factor, so the start shrinks without changing
  // direction: a share of 0.5 gives 4, 2 and 1.2 km with 4 and 2 m/s. Scaling only some of them
  // would spoil the fourfold ratio.
  Scenario s = startAt(500.0, {8.0 * share, 4.0 * share, 2.4 * share, 0.0, 8.0 * share, 4.0 * share});
  const EccentricOrbit orbit{eccentricity, 0.5};
  const YaMotion ya(s, orbit);
  const EccentricTruthMotion truth(s, orbit);
  Errors largest{0.0, 0.0};
  for (int i = 0; i <= 400; ++i) {
    const double tSec = ya.target().periodSec() * i / 400.0;
    const RelativeState a = ya.state(tSec);
    const RelativeState b = truth.at(tSec);
    // The two maxima are kept separately and may fall at different times.
    largest.distanceKm = std::max(largest.distanceKm, distanceKm(a, b));
    largest.speedKmS = std::max(largest.speedKmS, speedKmS(a, b));
  }
  return largest;
}

// A linearisation's error is of second order in the separation: a quarter for half of it.
TEST(YaMotionTest, ErrorAgainstTheTruthFallsFourfoldWhenTheSeparationHalves) {
  for (double e : {0.1, 0.7}) {
    Errors previous = largestErrors(e, 1.0);
    for (double share : {0.5, 0.25, 0.125}) {
      const Errors errors = largestErrors(e, share);
      EXPECT_NEAR(previous.distanceKm / errors.distanceKm, 4.0, 0.1) << e << " " << share;
      EXPECT_NEAR(previous.speedKmS / errors.speedKmS, 4.0, 0.1) << e << " " << share;
      // Each share is compared with the one twice as large, so over the three halvings the error
      // falls about 64-fold.
      previous = errors;
    }
  }
}

// A target of semi-major axis 35 800 km + the Earth's radius, e = 0.3, at perigee; the secondary
// 330 m off on each axis with the target's own (inertial) velocity, so that in the turning frame
// it moves at -nu' (normal x offset) = nu' (-y, x, 0): vx = -0.33 nu', vy = 0.33 nu'.
TEST(YaMotionTest, CloseToATargetOfModerateEccentricityStaysWithTheTruth) {
  const double e = 0.3;
  const double aKm = 35800.0 + kEarthRadiusKm;
  Scenario s;
  // The scenario takes the perigee radius, here about 29 525 km, and the check on the semi-major
  // axis below confirms that reading.
  s.orbitRadiusKm = aKm * (1.0 - e);
  const EccentricOrbit orbit{e, 0.0};
  const EccentricTarget target(s, orbit);
  EXPECT_NEAR(target.semiMajorAxisKm(), aKm, 1e-9);
  // The turning rate varies along an eccentric orbit, so the start needs its value at this very
  // point; the mean motion would give a different velocity in space.
  const double rate = target.at(0.0).nuDotRadS;
  s.x0Km = s.y0Km = s.z0Km = 0.33;
  s.vx0KmS = -0.33 * rate;
  s.vy0KmS = 0.33 * rate;
  // The start is the target's velocity in space.
  const SpatialInertialState secondary =
      inertialOf(target.at(0.0), {s.x0Km, s.y0Km, s.z0Km, s.vx0KmS, s.vy0KmS, s.vz0KmS});
  const InertialState own = target.at(0.0).state;
  // The target moves at about 4.2 km/s here, where neighbouring doubles lie further apart than
  // 1e-16, so the larger component has to agree to the last bit.
  EXPECT_NEAR(secondary.vxKmS, own.vxKmS, 1e-16);
  EXPECT_NEAR(secondary.vyKmS, own.vyKmS, 1e-16);
  EXPECT_EQ(secondary.vzKmS, 0.0);
  const YaMotion ya(s, orbit);
  const EccentricTruthMotion truth(s, orbit);
  for (int tSec = 0; tSec <= 100; ++tSec) {
    // 1e-7 km is a tenth of a millimetre, over a time that is short beside the period; the error
    // of the linearisation is still tiny at this separation.
    EXPECT_LT(distanceKm(ya.state(tSec), truth.at(tSec)), 1e-7) << tSec;
    EXPECT_LT(speedKmS(ya.state(tSec), truth.at(tSec)), 1e-10) << tSec;
  }
}

}  // namespace
}  // namespace cw
