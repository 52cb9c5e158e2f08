// Tests of the two-impulse rendezvous solution against worked values and the motion model.
#include "mechanics/rendezvous.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>

#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "support/scenarios.h"

namespace cw {
namespace {

using test::orbitAt;

double magnitude(double a, double b) { return std::sqrt(a * a + b * b); }

// Positions are in km, the transfer time in minutes. The brake fields hold the arrival velocity
// with its own sign, not the opposite burn that would cancel it.
struct WorkedCase {
  double x0Km, y0Km, transferMin;
  double tpiX, tpiY, tpiMag, brakeX, brakeY, brakeMag, total;  // m/s
};

TEST(RendezvousTest, WorkedValuesAt400Km) {
  const WorkedCase cases[] = {
      {10, 0, 30, -1.6482, 5.3458, 5.5942, -1.6482, -5.3458, 5.5942, 11.1883},
      {-20, 5, 45, -9.6959, -9.4861, 13.5645, 1.6178, 9.2402, 9.3807, 22.9453},
      {0, 1, 20, -1.4960, -1.4819, 2.1057, 0.7667, 0.0795, 0.7708, 2.8766},
  };
  // Rounding to four decimals shifts a value by up to 0.00005, so this leaves 0.00001 for
  // everything else.
  constexpr double kTolMS = 0.00006;  // the values are given to four decimals
  for (const WorkedCase& c : cases) {
    const Scenario s = orbitAt(400.0, c.x0Km, c.y0Km);
    const RendezvousSolution r = solveRendezvous(s, c.transferMin * kSecondsPerMinute);
    const double tpiMag = magnitude(r.tpiVxKmS, r.tpiVyKmS) * kMetresPerKm;
    const double brakeMag = magnitude(r.arrivalVxKmS, r.arrivalVyKmS) * kMetresPerKm;
    EXPECT_NEAR(r.tpiVxKmS * kMetresPerKm, c.tpiX, kTolMS) << c.x0Km;
    EXPECT_NEAR(r.tpiVyKmS * kMetresPerKm, c.tpiY, kTolMS) << c.x0Km;
    EXPECT_NEAR(tpiMag, c.tpiMag, kTolMS) << c.x0Km;
    EXPECT_NEAR(r.arrivalVxKmS * kMetresPerKm, c.brakeX, kTolMS) << c.x0Km;
    EXPECT_NEAR(r.arrivalVyKmS * kMetresPerKm, c.brakeY, kTolMS) << c.x0Km;
    EXPECT_NEAR(brakeMag, c.brakeMag, kTolMS) << c.x0Km;
    // The sum uses unrounded magnitudes: in the first case the rounded ones add to 11.1884, while
    // the table has 11.1883.
    EXPECT_NEAR(tpiMag + brakeMag, c.total, kTolMS) << c.x0Km;
  }
}

TEST(RendezvousTest, StartOnTargetNeedsNoImpulse) {
  const Scenario s = orbitAt(400.0, 0.0, 0.0);
  // 2.0 is two whole orbits, where a denominator comes close to zero and would blow up any stray
  // nonzero numerator.
  for (double fraction : {0.1, 0.5, 0.9, 1.2, 2.0}) {
    const RendezvousSolution r = solveRendezvous(s, fraction * s.periodSec);
    // Exact comparison accepts zero of either sign, but a NaN would fail.
    EXPECT_EQ(r.tpiVxKmS, 0.0) << fraction;
    EXPECT_EQ(r.tpiVyKmS, 0.0) << fraction;
    EXPECT_EQ(r.arrivalVxKmS, 0.0) << fraction;
    EXPECT_EQ(r.arrivalVyKmS, 0.0) << fraction;
  }
}

TEST(RendezvousTest, IgnoresEarlierVelocity) {
  Scenario s = orbitAt(400.0, -20.0, 5.0);
  const RendezvousSolution fresh = solveRendezvous(s, 2700.0);
  // Arbitrary nonzero velocities stand for those left by an earlier solution; if they entered the
  // arithmetic, the exact comparisons below would break.
  s.vx0KmS = 0.37;
  s.vy0KmS = -1.5;
  const RendezvousSolution afterUse = solveRendezvous(s, 2700.0);
  EXPECT_EQ(afterUse.tpiVxKmS, fresh.tpiVxKmS);
  EXPECT_EQ(afterUse.tpiVyKmS, fresh.tpiVyKmS);
  EXPECT_EQ(afterUse.arrivalVxKmS, fresh.arrivalVxKmS);
  EXPECT_EQ(afterUse.arrivalVyKmS, fresh.arrivalVyKmS);
}

// With the TPI velocity as initial velocity the path reaches the target at T, and the arrival
// velocity is the time derivative of that path there.
TEST(RendezvousTest, TransferReachesTargetWithArrivalVelocity) {
  std::mt19937 rng(31337);
  std::uniform_real_distribution<double> altitude(150.0, 40000.0);
  std::uniform_real_distribution<double> position(-50.0, 50.0);
  // Stays clear of zero time and of one whole period, where the solution grows without bound.
  std::uniform_real_distribution<double> periods(0.05, 0.95);
  for (int i = 0; i < 200; ++i) {
    Scenario s = orbitAt(altitude(rng), position(rng), position(rng));
    const double transferSec = periods(rng) * s.periodSec;
    const RendezvousSolution r = solveRendezvous(s, transferSec);
    s.vx0KmS = r.tpiVxKmS;
    s.vy0KmS = r.tpiVyKmS;

    const double speedKmS = magnitude(r.tpiVxKmS, r.tpiVyKmS);
    // Adds up the sizes of the terms that cancel at the target: the start offset, the distance
    // covered at TPI speed, and the speed over the mean motion, which is the size of the periodic
    // terms. Rounding error grows with these, not with the near-zero result.
    const double scaleKm = std::fabs(s.x0Km) + std::fabs(s.y0Km) + speedKmS * transferSec + speedKmS / s.meanMotionRadS;
    const auto [x, y] = relativePosition(s, transferSec);
    EXPECT_NEAR(x, 0.0, 1e-12 * scaleKm);
    EXPECT_NEAR(y, 0.0, 1e-12 * scaleKm);

    // The central difference has a relative error of about (n h)^2 / 6. Here n h = 2 pi * 1e-4,
    // giving 6.6e-8, just under the 1e-7 used below; a larger step would exceed it.
    const double hSec = 1e-4 * s.periodSec;
    const auto [xBefore, yBefore] = relativePosition(s, transferSec - hSec);
    const auto [xAfter, yAfter] = relativePosition(s, transferSec + hSec);
    const double velTol = 1e-7 * (magnitude(r.arrivalVxKmS, r.arrivalVyKmS) + s.meanMotionRadS * scaleKm);
    EXPECT_NEAR((xAfter - xBefore) / (2.0 * hSec), r.arrivalVxKmS, velTol);
    EXPECT_NEAR((yAfter - yBefore) / (2.0 * hSec), r.arrivalVyKmS, velTol);
  }
}

TEST(RendezvousTest, TransferOfOnePeriodGivesHugeValuesWithoutFailing) {
  const Scenario s = orbitAt(400.0, 10.0, 1.0);
  const RendezvousSolution r = solveRendezvous(s, s.periodSec);
  // The angle is rounded, so the denominator may be tiny rather than zero; infinity, NaN and a
  // huge finite value all pass.
  EXPECT_TRUE(!std::isfinite(r.tpiVyKmS) || std::fabs(r.tpiVyKmS) > 1e6);
  EXPECT_TRUE(!std::isfinite(r.arrivalVyKmS) || std::fabs(r.arrivalVyKmS) > 1e6);
}

// A denominator that comes out exactly zero (here it underflows) is divided by as it is, raising
// the division-by-zero flag for the console to record, not replaced by some other value.
TEST(RendezvousTest, ExactlyZeroDenominatorRaisesDivisionByZero) {
  Scenario s;
  // With the 1e-20 s transfer the angle is 1e-307, still a normal double, but its square is far
  // below the smallest subnormal and becomes zero.
  s.meanMotionRadS = 1e-287;
  // The offset must be nonzero: 0/0 would give NaN and raise the invalid flag instead.
  s.x0Km = 10.0;
  // Floating-point flags stay set until cleared, so earlier arithmetic could otherwise satisfy the
  // check; the clear at the end keeps this one from leaking out.
  std::feclearexcept(FE_ALL_EXCEPT);
  const RendezvousSolution r = solveRendezvous(s, 1e-20);
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
  EXPECT_TRUE(std::isinf(r.tpiVxKmS));
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace cw
