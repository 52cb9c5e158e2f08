// Tests of the circular orbit constants and the closed-form relative motion.
#include "mechanics/orbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mechanics/units.h"

namespace cw {
namespace {

// Checks the circular-orbit constants against worked figures, then the closed-form motion against
// known paths, and last the box that bounds a stretch of that motion. A scenario starts in
// circularOrbitAt, takes its position and velocity from the test, and may pass through
// synchronousVx0, which works from the values already set and so has to come after them. Random
// tests draw from randomScenario and scale their tolerances by positionScale, since an absolute
// tolerance would not suit both small and large motions. RelativeMotion is built once the scenario
// is complete.
struct OrbitCase {
  double altitudeKm;
  double radiusKm;
  double periodSec;
  double periodTolSec;
};

TEST(OrbitTest, WorkedAltitudesGiveRadiusAndPeriod) {
  const OrbitCase cases[] = {
      {400.0, 6778.14, 5553.63, 0.005},
      {300.0, 6678.14, 90.52 * kSecondsPerMinute, 0.005 * kSecondsPerMinute},
      {35786.0, 42164.14, 86164.0, 0.05},
  };
  for (const OrbitCase& c : cases) {
    const Scenario s = circularOrbitAt(c.altitudeKm);
    EXPECT_NEAR(s.orbitRadiusKm, c.radiusKm, 1e-9) << c.altitudeKm;
    EXPECT_NEAR(s.periodSec, c.periodSec, c.periodTolSec) << c.altitudeKm;
    EXPECT_DOUBLE_EQ(s.periodSec * s.meanMotionRadS, kTwoPi) << c.altitudeKm;
  }
  EXPECT_NEAR(circularOrbitAt(400.0).meanMotionRadS, 0.00113137, 5e-9);
}

TEST(OrbitTest, SecondaryBelowTargetDriftsAhead) {
  Scenario s = circularOrbitAt(400.0);
  s.y0Km = -1.0;
  struct Expected {
    double periods, xKm, yKm;
  };
  for (const Expected& e : {Expected{0.5, 6.0 * kPi, -7.0}, Expected{1.0, 12.0 * kPi, -1.0}}) {
    const auto [x, y] = relativePosition(s, e.periods * s.periodSec);
    EXPECT_NEAR(x, e.xKm, 1e-9) << e.periods;
    EXPECT_NEAR(y, e.yKm, 1e-9) << e.periods;
  }
}

TEST(OrbitTest, SynchronousEllipseFromOneKilometreAbove) {
  for (double altitudeKm : {200.0, 400.0, 35786.0}) {
    Scenario s = circularOrbitAt(altitudeKm);
    s.y0Km = 1.0;
    synchronousVx0(s);
    EXPECT_EQ(s.vx0KmS, -2.0 * s.meanMotionRadS);
    struct Expected {
      double periods, xKm, yKm;
    };
    for (const Expected& e : {Expected{0.25, -2.0, 0.0}, Expected{0.5, 0.0, -1.0}, Expected{1.0, 0.0, 1.0}}) {
      const auto [x, y] = relativePosition(s, e.periods * s.periodSec);
      EXPECT_NEAR(x, e.xKm, 1e-9) << altitudeKm << " " << e.periods;
      EXPECT_NEAR(y, e.yKm, 1e-9) << altitudeKm << " " << e.periods;
    }
  }
}

// A random orbit and initial state, km and km/s.
Scenario randomScenario(std::mt19937& rng) {
  std::uniform_real_distribution<double> altitude(100.0, 40000.0);
  std::uniform_real_distribution<double> position(-100.0, 100.0);
  std::uniform_real_distribution<double> velocity(-0.1, 0.1);
  // One draw per statement fixes the order in which the generator is used; draws made as arguments
  // of a single call could be evaluated in any order and change the cases.
  Scenario s = circularOrbitAt(altitude(rng));
  s.x0Km = position(rng);
  s.y0Km = position(rng);
  s.vx0KmS = velocity(rng);
  s.vy0KmS = velocity(rng);
  return s;
}

// randomScenario's, its start scaled by 10^-6 to 10^6; with Drift::None made synchronous.
enum class Drift { Any, None };
Scenario randomScaledScenario(std::mt19937& rng, Drift drift) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Scenario s = randomScenario(rng);
  const double scale = std::pow(10.0, 12.0 * unit(rng) - 6.0);
  s.x0Km *= scale;
  s.y0Km *= scale;
  s.vx0KmS *= scale;
  s.vy0KmS *= scale;
  if (drift == Drift::None) synchronousVx0(s);
  return s;
}

// The size of the terms that are summed, km: the rounding scale of a position.
double positionScale(const Scenario& s) {
  return std::fabs(s.x0Km) + std::fabs(s.y0Km) + (std::fabs(s.vx0KmS) + std::fabs(s.vy0KmS)) / s.meanMotionRadS;
}

TEST(OrbitTest, StartsAtInitialPositionForAnyVelocity) {
  std::mt19937 rng(20240501);
  for (int i = 0; i < 200; ++i) {
    const Scenario s = randomScenario(rng);
    const auto [x, y] = relativePosition(s, 0.0);
    const double tol = 1e-14 * positionScale(s);
    EXPECT_NEAR(x, s.x0Km, tol);
    EXPECT_NEAR(y, s.y0Km, tol);
  }
}

TEST(OrbitTest, AllZeroStateStaysOnTarget) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> time(0.0, 1e6);
  const Scenario s = circularOrbitAt(400.0);
  for (int i = 0; i < 50; ++i) {
    const auto [x, y] = relativePosition(s, time(rng));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
  }
}

// Whatever vy0 is, the synchronous velocity gives an ellipse centred at (x0 - 2 vy0 / n, 0) whose
// along-track semi-axis is twice the radial one, and no drift from period to period.
TEST(OrbitTest, SynchronousVelocityClosesThePath) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> phase(0.0, 5.0);
  for (int i = 0; i < 200; ++i) {
    Scenario s = randomScenario(rng);
    const double vy0 = s.vy0KmS;
    synchronousVx0(s);
    EXPECT_EQ(s.vy0KmS, vy0);
    const double n = s.meanMotionRadS;
    const double tol = 1e-12 * positionScale(s) * (1.0 + 5.0 * kTwoPi);

    const auto [x, y] = relativePosition(s, s.periodSec);
    EXPECT_NEAR(x, s.x0Km, tol);
    EXPECT_NEAR(y, s.y0Km, tol);

    const double centreKm = s.x0Km - 2.0 * vy0 / n;
    const double radialSemiAxisSq = s.y0Km * s.y0Km + (vy0 / n) * (vy0 / n);
    const Position onEllipse = relativePosition(s, phase(rng) * s.periodSec);
    const double halfAlong = (onEllipse.xKm - centreKm) / 2.0;
    EXPECT_NEAR(halfAlong * halfAlong + onEllipse.yKm * onEllipse.yKm, radialSemiAxisSq, tol * positionScale(s));
  }
}

// The velocity comes from the same sine and cosine; the position is position()'s to the bit.
TEST(OrbitTest, PositionAndVelocityAgreeWithPosition) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> time(0.0, 1e6);
  for (int i = 0; i < 200; ++i) {
    const Scenario s = randomScenario(rng);
    const RelativeMotion motion(s);
    const double t = time(rng);
    const auto [x, y] = motion.position(t);
    const PositionAndVelocity p = motion.positionAndVelocity(t);
    EXPECT_EQ(p.xKm, x);
    EXPECT_EQ(p.yKm, y);
    const double h = 1e-3;
    const auto [x1, y1] = motion.position(t - h);
    const auto [x2, y2] = motion.position(t + h);
    const double tol =
        1e-6 * (positionScale(s) * s.meanMotionRadS + std::fabs(s.vx0KmS) + 6 * s.meanMotionRadS * std::fabs(s.y0Km));
    EXPECT_NEAR(p.vxKmS, (x2 - x1) / (2 * h), tol);
    EXPECT_NEAR(p.vyKmS, (y2 - y1) / (2 * h), tol);
  }
}

// Every position at a time of the span lies in the box made from its middle, for spans short and
// long, early and very late, of motions small and huge.
TEST(OrbitTest, BoxAroundHoldsEveryPositionOfItsSpan) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 3000; ++i) {
    const Scenario s = randomScaledScenario(rng, i % 4 == 0 ? Drift::None : Drift::Any);
    const RelativeMotion motion(s);
    const double tLo = std::pow(10.0, 14.0 * unit(rng) - 4.0) * (i % 7 == 0 ? 0.0 : 1.0);
    const double tHi = tLo + std::pow(10.0, 8.0 * unit(rng) - 3.0);
    const double tRef = tLo + (tHi - tLo) * unit(rng);
    const auto box = motion.boxAround(tRef, motion.positionAndVelocity(tRef), tLo, tHi);
    ASSERT_TRUE(box) << i;
    for (int j = 0; j < 40; ++j) {
      const double t = j == 0 ? tLo : j == 1 ? tHi : tLo + (tHi - tLo) * unit(rng);
      const auto [x, y] = motion.position(t);
      ASSERT_TRUE(x >= box->xLoKm && x <= box->xHiKm)
          << i << " t " << t << " x " << x << " [" << box->xLoKm << ", " << box->xHiKm << "]";
      ASSERT_TRUE(y >= box->yLoKm && y <= box->yHiKm)
          << i << " t " << t << " y " << y << " [" << box->yLoKm << ", " << box->yHiKm << "]";
    }
  }
}

// Near the top of a closed path the velocity is small: the box is far narrower than the motion's
// largest speed times the span.
TEST(OrbitTest, BoxAroundIsTightNearAnExtreme) {
  Scenario s = circularOrbitAt(400.0);
  s.x0Km = 3.0;
  s.y0Km = 1.0;
  synchronousVx0(s);
  const RelativeMotion motion(s);
  const double tRef = s.periodSec;  // back at the top, y = 1
  const auto box = motion.boxAround(tRef, motion.positionAndVelocity(tRef), tRef - 10.0, tRef + 10.0);
  ASSERT_TRUE(box);
  EXPECT_LT(box->yHiKm - box->yLoKm, 2.0 * 10.0 * 10.0 * s.meanMotionRadS * s.meanMotionRadS * 1.01);
  EXPECT_GT(box->yHiKm, 1.0);
}

TEST(OrbitTest, BoxAroundRefusesWhatMightOverflow) {
  Scenario s = circularOrbitAt(400.0);
  s.y0Km = 1.0;
  const RelativeMotion motion(s);
  const PositionAndVelocity ok = motion.positionAndVelocity(10.0);
  // The unaltered state is accepted first, so the refusals below come from the one value changed.
  EXPECT_TRUE(motion.boxAround(10.0, ok, 0.0, 20.0));
  // 1e301 is finite yet refused: the limit lies below the point where doubles overflow.
  for (const double bad : {double{INFINITY}, double{NAN}, 1e301}) {
    PositionAndVelocity p = ok;
    p.xKm = bad;
    EXPECT_FALSE(motion.boxAround(10.0, p, 0.0, 20.0)) << bad;
  }
  // Even a span of no length is refused when the time itself is this large.
  EXPECT_FALSE(motion.boxAround(1e300, motion.positionAndVelocity(1e300), 1e300, 1e300));
  Scenario huge = s;
  // Divided by the mean motion this is about 8.8e307 km, within a factor of about two of the
  // largest double.
  huge.vx0KmS = 1e305;
  const RelativeMotion hugeMotion(huge);
  EXPECT_FALSE(hugeMotion.boxAround(10.0, hugeMotion.positionAndVelocity(10.0), 0.0, 20.0));
}

}  // namespace
}  // namespace cw

namespace cw {
namespace {

// Every turned position lies within its reach of what position() gives, for runs of dots early and
// very late, of steps short and long (each run's times exact: multiples of one power of two, as a
// path's are within a run), of motions small and huge.
TEST(OrbitTest, TurnedPositionsLieWithinTheirReach) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int turned = 0;
  for (int i = 0; i < 3000; ++i) {
    const Scenario s = randomScaledScenario(rng, i % 4 == 0 ? Drift::None : Drift::Any);
    const RelativeMotion motion(s);
    const double spacingSec = std::ldexp(1.0, static_cast<int>(40.0 * unit(rng)) - 30);
    const double startSec = std::floor(std::ldexp(unit(rng), static_cast<int>(40.0 * unit(rng)))) * spacingSec;
    const double incrementSec =
        std::floor(1.0 + std::ldexp(unit(rng), static_cast<int>(16.0 * unit(rng)))) * spacingSec;
    const auto count = static_cast<std::int64_t>(1 + 300.0 * unit(rng));
    const auto reach = motion.turnReach(incrementSec, count, startSec + static_cast<double>(count - 1) * incrementSec);
    if (!reach) {
      EXPECT_GE(s.meanMotionRadS * incrementSec, 1.0) << i;
      continue;
    }
    ++turned;
    motion.forEachTurnedPosition(startSec, incrementSec, count, [&](std::int64_t j, double tSec, const Position& p) {
      ASSERT_EQ(tSec, startSec + static_cast<double>(j) * incrementSec);
      const auto [x, y] = motion.position(tSec);
      ASSERT_LE(std::fabs(p.xKm - x), reach->xKm) << i << " j " << j << " t " << tSec;
      ASSERT_LE(std::fabs(p.yKm - y), reach->yKm) << i << " j " << j << " t " << tSec;
    });
  }
  EXPECT_GT(turned, 2000);
}

// The reach of a block of dots on a sparse path stays far below a pixel, late in a long path too:
// the drawing and the extent need not compute those dots themselves.
TEST(OrbitTest, TheReachOfTurnedDotsIsFarBelowAPixel) {
  Scenario s = circularOrbitAt(400.0);
  s.x0Km = 3.0;
  s.y0Km = 1.0;
  synchronousVx0(s);
  const RelativeMotion motion(s);
  const double stepSec = s.periodSec / 400;
  for (const double tSec : {0.0, 1e6, 1.4e9}) {
    const auto reach = motion.turnReach(stepSec, 256, tSec + 255 * stepSec);
    ASSERT_TRUE(reach);
    EXPECT_LT(reach->xKm, 1e-4) << tSec;  // a pixel of the 10 km wide plot is 0.016 km
    EXPECT_LT(reach->yKm, 1e-4) << tSec;
  }
}

TEST(OrbitTest, TurnReachRefusesLargeTurnsAndWhatMightOverflow) {
  Scenario s = circularOrbitAt(400.0);
  s.y0Km = 1.0;
  const RelativeMotion motion(s);
  EXPECT_TRUE(motion.turnReach(10.0, 100, 1000.0));
  EXPECT_FALSE(motion.turnReach(1.0 / s.meanMotionRadS, 2, 1000.0));
  for (const double bad : {double{INFINITY}, double{NAN}, 1e301}) EXPECT_FALSE(motion.turnReach(10.0, 10, bad)) << bad;
  Scenario huge = s;
  huge.vx0KmS = 1e305;
  EXPECT_FALSE(RelativeMotion(huge).turnReach(10.0, 10, 100.0));
}

}  // namespace
}  // namespace cw
