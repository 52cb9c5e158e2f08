// Tests of the rendezvous aimed at a hold point: it arrives there, and aimed at the target it keeps its bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "base/checked_arithmetic.h"
#include "mechanics/closest_approach.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"
#include "support/scenarios.h"

namespace cw {
namespace {

// The rendezvous's arithmetic as it stood before a transfer could be aimed anywhere but the target,
// kept here as it was: the solution aimed at the target must keep these bits (signed zeros too), since
// every screen, transcript and data file shows them.
RendezvousSolution targetOnlyRendezvous(const Scenario& s, double transferSec) {
  using C = Checked;
  const C n = s.meanMotionRadS;
  const C x0 = s.x0Km;
  const C y0 = s.y0Km;
  const C bigT = transferSec;
  const C tau = bigT * n;
  const C c = checkedCos(tau);
  const C sn = checkedSin(tau);
  const C oneMinusC = C(1.0) - c;
  const C n1 = C(14.0) * y0 * oneMinusC - sn * (C(6.0) * y0 * tau - x0);
  const C d = rendezvousDeterminant(n.v, bigT.v);
  const C vx = n1 / d;
  const C n2 = -y0 * (C(3.0) * tau * c - C(4.0) * sn) - C(2.0) * x0 * oneMinusC;
  const C vy = n2 / d;
  RendezvousSolution out;
  out.tpiVxKmS = vx.v;
  out.tpiVyKmS = vy.v;
  out.arrivalVxKmS = (C(-3.0) * vx - C(6.0) * n * y0 - C(2.0) * vy * sn + c * (C(4.0) * vx + C(6.0) * n * y0)).v;
  out.arrivalVyKmS = (sn * (C(2.0) * vx + C(3.0) * y0 * n) + c * vy).v;
  if (s.z0Km != 0.0) {
    const C z0 = s.z0Km;
    const C vz = -(n * z0 * c) / sn;
    out.tpiVzKmS = vz.v;
    out.arrivalVzKmS = (-(n * z0 * sn) + vz * c).v;
  }
  return out;
}

void expectSameBits(const RendezvousSolution& a, const RendezvousSolution& b, int i) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  EXPECT_EQ(bits(a.tpiVxKmS), bits(b.tpiVxKmS)) << i;
  EXPECT_EQ(bits(a.tpiVyKmS), bits(b.tpiVyKmS)) << i;
  EXPECT_EQ(bits(a.tpiVzKmS), bits(b.tpiVzKmS)) << i;
  EXPECT_EQ(bits(a.arrivalVxKmS), bits(b.arrivalVxKmS)) << i;
  EXPECT_EQ(bits(a.arrivalVyKmS), bits(b.arrivalVyKmS)) << i;
  EXPECT_EQ(bits(a.arrivalVzKmS), bits(b.arrivalVzKmS)) << i;
}

// Starts with zero and negative-zero coordinates (results that are zeros keep their signs), and
// random ones across altitudes, transfer times and the cross-track axis.
TEST(AimPointTest, AimedAtTargetKeepsEveryBit) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> altitude(150.0, 40000.0);
  std::uniform_real_distribution<double> position(-50.0, 50.0);
  std::uniform_real_distribution<double> periods(0.02, 2.5);
  for (int i = 0; i < 400; ++i) {
    Scenario s = test::orbitAt(altitude(rng), position(rng), position(rng));
    if (i % 5 == 0) s.x0Km = i % 2 == 0 ? 0.0 : -0.0;
    if (i % 7 == 0) s.y0Km = i % 3 == 0 ? 0.0 : -0.0;
    if (i % 3 == 0) s = test::withCrossTrack(s, i % 2 == 0 ? position(rng) : 0.0, 0.0);
    const double transferSec = periods(rng) * s.periodSec;
    const RendezvousSolution before = targetOnlyRendezvous(s, transferSec);
    expectSameBits(solveRendezvous(s, transferSec), before, i);
    expectSameBits(solveRendezvous(s, transferSec, AimPoint{}), before, i);
  }
}

// An along-track offset is a resting point of the motion: aimed at (xa, 0) the transfer is the
// target's from the start shifted back by xa, to the bit.
TEST(AimPointTest, AlongTrackAimIsTheShiftedStart) {
  for (double xaKm : {1.0, -2.5, 40.0}) {
    const Scenario s = test::orbitAt(400.0, -20.0, 5.0);
    Scenario shifted = s;
    shifted.x0Km = s.x0Km - xaKm;
    expectSameBits(solveRendezvous(s, 2700.0, AimPoint{xaKm, 0.0, 0.0}), solveRendezvous(shifted, 2700.0),
                   static_cast<int>(xaKm));
  }
}

// With the TPI velocity the path reaches the hold point at T, to 1e-9 km, and its velocity there is
// the arrival velocity: in the plane and across it, a hold point ahead, behind, above, below and beside.
TEST(AimPointTest, TransferArrivesAtTheHoldPoint) {
  struct Case {
    double altitudeKm, x0Km, y0Km, z0Km, transferMin;
    AimPoint aim;
  };
  const Case cases[] = {
      {400.0, 10.0, 0.0, 0.0, 30.0, {1.0, 0.0, 0.0}},  // the README's rendezvous, held 1 km ahead
      {400.0, 10.0, 0.0, 0.0, 30.0, {0.0, 0.5, 0.0}},
      {400.0, -20.0, 5.0, 0.0, 45.0, {-1.0, -0.3, 0.0}},
      {400.0, -20.0, 5.0, 2.0, 45.0, {-1.0, -0.3, 0.2}},
      {400.0, 0.0, 0.0, 0.0, 60.0, {0.0, 0.0, -1.5}},  // from the target to a point beside it
      {35786.0, 100.0, -30.0, 10.0, 600.0, {2.0, 1.0, -1.0}},
  };
  for (const Case& c : cases) {
    Scenario s = test::orbitAt(c.altitudeKm, c.x0Km, c.y0Km);
    if (c.z0Km != 0.0 || c.aim.zKm != 0.0) s = test::withCrossTrack(s, c.z0Km, 0.0);
    const double transferSec = c.transferMin * kSecondsPerMinute;
    const RendezvousSolution r = solveRendezvous(s, transferSec, c.aim);
    s.vx0KmS = r.tpiVxKmS;
    s.vy0KmS = r.tpiVyKmS;
    s.vz0KmS = r.tpiVzKmS;
    const RelativeState at = stateAt(s, transferSec);
    EXPECT_NEAR(at.xKm, c.aim.xKm, 1e-9) << c.aim.xKm << " " << c.aim.yKm;
    EXPECT_NEAR(at.yKm, c.aim.yKm, 1e-9) << c.aim.xKm << " " << c.aim.yKm;
    EXPECT_NEAR(at.zKm, c.aim.zKm, 1e-9) << c.aim.xKm << " " << c.aim.yKm;
    EXPECT_NEAR(at.vxKmS, r.arrivalVxKmS, 1e-12);
    EXPECT_NEAR(at.vyKmS, r.arrivalVyKmS, 1e-12);
    EXPECT_NEAR(at.vzKmS, r.arrivalVzKmS, 1e-12);
  }
}

}  // namespace
}  // namespace cw
