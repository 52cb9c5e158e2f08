// Tests of the eccentric target: its elements from the perigee, its motion against the two-body
// propagator, and its true anomaly.
#include "mechanics/eccentric_target.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mechanics/orbit.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// Equality is exact, with no tolerance: at e = 0 the semi-major axis is the perigee radius itself,
// so even a rounding difference from the circular orbit fails here.
TEST(EccentricTargetTest, CircleHasTheCircularOrbitsMeanMotionAndPeriod) {
  for (double altitudeKm : {200.0, 400.0, 35786.0, 1e6}) {
    const Scenario s = circularOrbitAt(altitudeKm);
    const EccentricTarget t(s, {0.0, 0.0});
    EXPECT_EQ(t.meanMotionRadS(), s.meanMotionRadS) << altitudeKm;
    EXPECT_EQ(t.periodSec(), s.periodSec) << altitudeKm;
    EXPECT_EQ(t.anomalyRateFactorRadS(), s.meanMotionRadS) << altitudeKm;
    EXPECT_EQ(t.semiMajorAxisKm(), s.orbitRadiusKm) << altitudeKm;
  }
}

// Perigee 7000 km, e = 0.5: a = 14000 km, p = 10500 km, the apogee 21000 km out on -x half a period on.
TEST(EccentricTargetTest, ElementsFromThePerigee) {
  // The first argument is the perigee radius rp, so a = rp / (1 - e) = 7000 / 0.5 and p = rp (1 +
  // e) = 7000 * 1.5.
  const EccentricTarget t(7000.0, {0.5, 0.0});
  EXPECT_DOUBLE_EQ(t.semiMajorAxisKm(), 14000.0);
  EXPECT_DOUBLE_EQ(t.semiLatusRectumKm(), 10500.0);
  EXPECT_DOUBLE_EQ(t.periodSec(), kTwoPi * std::sqrt(14000.0 * 14000.0 * 14000.0 / kEarthMuKm3PerS2));
  EXPECT_DOUBLE_EQ(t.angularMomentumKm2S(), std::sqrt(kEarthMuKm3PerS2 * 10500.0));
  const TargetPoint perigee = t.at(0.0);
  EXPECT_EQ(perigee.state.xKm, 7000.0);
  EXPECT_EQ(perigee.state.yKm, 0.0);
  // At the perigee the velocity is square to the radius, so the speed is simply h / r.
  EXPECT_DOUBLE_EQ(perigee.state.vyKmS, t.angularMomentumKm2S() / 7000.0);
  // rho = 1 + e cos nu = p / r: 10500 / 7000 here, and 10500 / 21000 = 0.5 at the apogee.
  EXPECT_DOUBLE_EQ(perigee.rho, 1.5);
  const TargetPoint apogee = t.at(0.5 * t.periodSec());
  EXPECT_NEAR(apogee.state.xKm, -21000.0, 1e-9);
  EXPECT_NEAR(apogee.state.yKm, 0.0, 1e-9);
  EXPECT_NEAR(apogee.cosNu, -1.0, 1e-15);
  EXPECT_NEAR(apogee.rho, 0.5, 1e-15);
  EXPECT_NEAR(apogee.nuDotRadS, t.angularMomentumKm2S() / (21000.0 * 21000.0), 1e-18);
}

// The start anomaly must lie within (-pi, pi], since the propagator test reads it back through
// atan2.
struct Shape {
  double eccentricity;
  double nu0Rad;
};
constexpr Shape kShapes[] = {{0.0, 0.0}, {0.0, 1.0}, {0.001, 2.5}, {0.3, 0.0}, {0.7, -1.0}, {0.95, 3.0}};

// KeplerOrbit, from the target's start alone, is the independent reference (universal variables for e = 0.95).
TEST(EccentricTargetTest, FollowsTheTwoBodyPropagator) {
  for (const Shape& sh : kShapes) {
    const EccentricTarget t(6778.14, {sh.eccentricity, sh.nu0Rad});
    const TargetPoint start = t.at(0.0);
    EXPECT_NEAR(std::atan2(start.sinNu, start.cosNu), sh.nu0Rad, 1e-15);
    const KeplerOrbit reference(start.state, kEarthMuKm3PerS2);
    // Scaled by the orbit's size: about 7e-8 km for the circles, 1.4e-6 km at e = 0.95, where a is
    // 20 perigee radii.
    const double toleranceKm = 1e-11 * t.semiMajorAxisKm();
    for (int i = 1; i <= 200; ++i) {
      // Forty samples a period over five periods, so errors that build up from one revolution to
      // the next show too.
      const double tSec = 5.0 * t.periodSec() * i / 200.0;
      const TargetPoint p = t.at(tSec);
      const InertialState q = reference.at(tSec).state;
      SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " nu0 " << sh.nu0Rad << " t " << tSec);
      EXPECT_NEAR(p.state.xKm, q.xKm, toleranceKm);
      EXPECT_NEAR(p.state.yKm, q.yKm, toleranceKm);
      // Multiplying by n turns a length into a speed; the factor 20 allows for the fast perigee
      // passage, about 6.2 n a at e = 0.95.
      EXPECT_NEAR(p.state.vxKmS, q.vxKmS, toleranceKm * t.meanMotionRadS() * 20.0);
      EXPECT_NEAR(p.state.vyKmS, q.vyKmS, toleranceKm * t.meanMotionRadS() * 20.0);
      // The anomaly's direction, rho = p / r and the rate h / r^2, from the state itself.
      const double r = std::hypot(q.xKm, q.yKm);
      EXPECT_NEAR(p.cosNu, q.xKm / r, 1e-11);
      EXPECT_NEAR(p.sinNu, q.yKm / r, 1e-11);
      EXPECT_NEAR(p.rho, t.semiLatusRectumKm() / r, 1e-11);
      // The tolerance is relative because at e = 0.95 the rate varies some 1500-fold, (1.95 /
      // 0.05)^2, between perigee and apogee.
      EXPECT_NEAR(p.nuDotRadS, angularMomentumKm2S(q) / (r * r), 1e-11 * p.nuDotRadS);
    }
  }
}

TEST(EccentricTargetTest, TrueAnomalyUnwrapsAndHalfTurnsComeAtTheirTimes) {
  for (const Shape& sh : kShapes) {
    const EccentricTarget t(6778.14, {sh.eccentricity, sh.nu0Rad});
    SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " nu0 " << sh.nu0Rad);
    EXPECT_EQ(t.timeOfHalfTurnsSec(0), 0.0);
    // Two half turns take one period from any starting anomaly, though a single one need not take
    // half of it.
    EXPECT_NEAR(t.timeOfHalfTurnsSec(2), t.periodSec(), 1e-9);
    double before = sh.nu0Rad;
    for (int k = 1; k <= 5; ++k) {
      const double tk = t.timeOfHalfTurnsSec(k);
      // The angle must keep growing past pi: from nu0 = 3.0 the fifth half turn is at 3 + 5 pi,
      // about 18.7.
      EXPECT_NEAR(t.trueAnomalyRad(tk), sh.nu0Rad + k * kPi, 1e-9) << k;
      // Stepping back 1% of a period stays within the current half turn only if that lasts longer.
      // A new shape can break this: at e = 0.95 from nu0 = -pi/2, the half turn through the
      // perigee takes only about 0.7%.
      const double mid = t.trueAnomalyRad(tk - 0.01 * t.periodSec());
      EXPECT_GT(mid, before) << k;
      EXPECT_LT(mid, sh.nu0Rad + k * kPi) << k;
      const TargetPoint p = t.at(tk);
      EXPECT_NEAR(p.cosNu, std::cos(sh.nu0Rad + k * kPi), 1e-9) << k;
      before = sh.nu0Rad + k * kPi;
    }
  }
}

}  // namespace
}  // namespace cw
