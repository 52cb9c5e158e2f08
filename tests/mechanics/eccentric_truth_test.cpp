// Tests of the two-body truth beside an eccentric target: on a circle the circular truth, the frame
// there and back, and secondaries whose real motion is known exactly (the target's own orbit, later
// or tilted about its line of apsides).
#include "mechanics/eccentric_truth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mechanics/orbit.h"
#include "mechanics/truth_motion.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// A run about a target of that perigee whose secondary starts at l (its z 0 in the plane).
Scenario startingAt(double perigeeRadiusKm, const RelativeState& l) {
  Scenario s;
  s.orbitRadiusKm = perigeeRadiusKm;
  s.x0Km = l.xKm;
  s.y0Km = l.yKm;
  s.z0Km = l.zKm;
  s.vx0KmS = l.vxKmS;
  s.vy0KmS = l.vyKmS;
  s.vz0KmS = l.vzKmS;
  return s;
}

TEST(EccentricTruthTest, OnACircleEqualsTheCircularTruth) {
  for (double altitudeKm : {400.0, 35786.0}) {
    Scenario s = circularOrbitAt(altitudeKm);
    s.x0Km = 3.0;
    s.y0Km = 1.0;
    s.vx0KmS = 0.001;
    s.vy0KmS = -0.002;
    const TruthMotion circular(s, TruthFrame::Cartesian);
    const EccentricTruthMotion eccentric(s, {0.0, 0.0});
    for (int i = 0; i <= 500; ++i) {
      const double tSec = 10.0 * s.periodSec * i / 500.0;
      const PositionAndVelocity a = circular.at(tSec);
      const RelativeState b = eccentric.at(tSec);
      const double toleranceKm = truthPrecisionKm(s, tSec);
      SCOPED_TRACE(testing::Message() << altitudeKm << " km, t " << tSec);
      ASSERT_NEAR(b.xKm, a.xKm, toleranceKm);
      ASSERT_NEAR(b.yKm, a.yKm, toleranceKm);
      ASSERT_EQ(b.zKm, 0.0);
      ASSERT_NEAR(b.vxKmS, a.vxKmS, toleranceKm * s.meanMotionRadS * 4.0);
      ASSERT_NEAR(b.vyKmS, a.vyKmS, toleranceKm * s.meanMotionRadS * 4.0);
      ASSERT_EQ(b.vzKmS, 0.0);
    }
  }
}

struct Shape {
  double eccentricity;
  double nu0Rad;
};
constexpr Shape kShapes[] = {{0.0, 0.0}, {0.1, 1.0}, {0.7, -2.0}, {0.95, 3.0}};

TEST(EccentricTruthTest, FrameThereAndBack) {
  const RelativeState l{1.5, -2.0, 0.7, 0.003, -0.001, 0.002};
  for (const Shape& sh : kShapes) {
    const EccentricTarget target(6778.14, {sh.eccentricity, sh.nu0Rad});
    for (double share : {0.0, 0.3, 1.7}) {
      const TargetPoint p = target.at(share * target.periodSec());
      const RelativeState again = localOf(p, inertialOf(p, l));
      SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " at " << share);
      EXPECT_NEAR(again.xKm, l.xKm, 1e-11);
      EXPECT_NEAR(again.yKm, l.yKm, 1e-11);
      EXPECT_EQ(again.zKm, l.zKm);
      EXPECT_NEAR(again.vxKmS, l.vxKmS, 1e-14);
      EXPECT_NEAR(again.vyKmS, l.vyKmS, 1e-14);
      EXPECT_EQ(again.vzKmS, l.vzKmS);
    }
    const RelativeState start = EccentricTruthMotion(startingAt(6778.14, l), {sh.eccentricity, sh.nu0Rad}).at(0.0);
    EXPECT_NEAR(start.xKm, l.xKm, 1e-11);
    EXPECT_NEAR(start.zKm, l.zKm, 1e-11);
    EXPECT_NEAR(start.vzKmS, l.vzKmS, 1e-14);
  }
}

// The frame's x is the direction of travel: a secondary a little further along the target's own
// orbit is ahead (x > 0), by about the target's speed across its radius times the lead.
TEST(EccentricTruthTest, LaterOnTheTargetsOwnOrbitIsAheadAndInItsPlane) {
  for (const Shape& sh : kShapes) {
    const EccentricTarget target(6778.14, {sh.eccentricity, sh.nu0Rad});
    const double leadSec = 20.0;
    const TargetPoint start = target.at(0.0);
    const InertialState ahead = target.at(leadSec).state;
    const RelativeState l = localOf(start, {ahead.xKm, ahead.yKm, 0.0, ahead.vxKmS, ahead.vyKmS, 0.0});
    EXPECT_GT(l.xKm, 0.0);
    EXPECT_NEAR(l.xKm, leadSec * start.nuDotRadS * (target.semiLatusRectumKm() / start.rho), 0.01 * l.xKm);
    const EccentricTruthMotion truth(startingAt(target.perigeeRadiusKm(), l), {sh.eccentricity, sh.nu0Rad});
    for (int i = 0; i <= 100; ++i) {
      const double tSec = 3.0 * target.periodSec() * i / 100.0;
      const InertialState q = target.at(tSec + leadSec).state;
      const RelativeState expected = localOf(target.at(tSec), {q.xKm, q.yKm, 0.0, q.vxKmS, q.vyKmS, 0.0});
      const RelativeState got = truth.at(tSec);
      const double toleranceKm = 1e-11 * target.semiMajorAxisKm();
      SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " t " << tSec);
      ASSERT_NEAR(got.xKm, expected.xKm, toleranceKm);
      ASSERT_NEAR(got.yKm, expected.yKm, toleranceKm);
      ASSERT_NEAR(got.vxKmS, expected.vxKmS, toleranceKm * 10.0 * target.meanMotionRadS());
      ASSERT_NEAR(got.vyKmS, expected.vyKmS, toleranceKm * 10.0 * target.meanMotionRadS());
      ASSERT_EQ(got.zKm, 0.0);
    }
  }
}

// The target's orbit turned about its line of apsides (the x axis) by a small angle: each point
// of it lifted along +z where y > 0, the secondary always at the target's anomaly. Its offset is
// (0, 0, y sin i) less (0, y (1 - cos i), 0) in space, and z = r sin nu sin i in the frame.
TEST(EccentricTruthTest, OrbitTiltedAboutTheApsidesRisesAcrossTheTrack) {
  const double tilt = 1e-4;
  for (const Shape& sh : kShapes) {
    const EccentricTarget target(6778.14, {sh.eccentricity, sh.nu0Rad});
    const auto tilted = [&](const InertialState& o) {
      return SpatialInertialState{o.xKm,   o.yKm * std::cos(tilt),   o.yKm * std::sin(tilt),
                                  o.vxKmS, o.vyKmS * std::cos(tilt), o.vyKmS * std::sin(tilt)};
    };
    const RelativeState l = localOf(target.at(0.0), tilted(target.at(0.0).state));
    const EccentricTruthMotion truth(startingAt(target.perigeeRadiusKm(), l), {sh.eccentricity, sh.nu0Rad});
    for (int i = 0; i <= 100; ++i) {
      const double tSec = 3.0 * target.periodSec() * i / 100.0;
      const TargetPoint p = target.at(tSec);
      const RelativeState expected = localOf(p, tilted(p.state));
      const RelativeState got = truth.at(tSec);
      const double toleranceKm = 1e-11 * target.semiMajorAxisKm();
      SCOPED_TRACE(testing::Message() << "e " << sh.eccentricity << " t " << tSec);
      ASSERT_NEAR(got.zKm, std::hypot(p.state.xKm, p.state.yKm) * p.sinNu * std::sin(tilt), toleranceKm);
      ASSERT_NEAR(got.xKm, expected.xKm, toleranceKm);
      ASSERT_NEAR(got.yKm, expected.yKm, toleranceKm);
      ASSERT_NEAR(got.zKm, expected.zKm, toleranceKm);
      ASSERT_NEAR(got.vxKmS, expected.vxKmS, toleranceKm * 10.0 * target.meanMotionRadS());
      ASSERT_NEAR(got.vyKmS, expected.vyKmS, toleranceKm * 10.0 * target.meanMotionRadS());
      ASSERT_NEAR(got.vzKmS, expected.vzKmS, toleranceKm * 10.0 * target.meanMotionRadS());
    }
  }
}

}  // namespace
}  // namespace cw
