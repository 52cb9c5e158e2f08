// The eccentric target's elements from its perigee, and its motion by Kepler's equation in the
// eccentric anomaly (Halley's steps), the mean anomaly reduced to one turn first.
#include "mechanics/eccentric_target.h"

#include <cassert>
#include <cmath>

#include "base/checked_arithmetic.h"
#include "base/portable_math.h"
#include "mechanics/orbit.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// 2 pi as the sum of a double of 33 significant bits and the rest (Cody and Waite's reduction): the
// products of the first with a whole number of turns are exact.
constexpr double kTwoPiHigh = 0x1.921fb544p+2;
constexpr double kTwoPiLow = 0x1.0b4611a626331p-32;
constexpr int kMaxHalleySteps = 100;
// Halley's steps cube the error: after a step this small the error left is below the last bit
// even where 1 - e cos E is as small as 10^-4.
constexpr double kLastStepRad = 0x1p-40;

struct Anomaly {
  double rad;
  libm::SinCos sinCos;
};

// E - e sin E = m for |m| <= pi, 0 <= e < 1: Halley's steps from Danby's start. For e = 0 the
// answer is m itself, with the sine and cosine of m.
Anomaly solveKepler(double m, double e) {
  Anomaly a{e < 0.1 ? m : m + 0.85 * e * (m >= 0.0 ? 1.0 : -1.0), {}};
  a.sinCos = libm::sincos(a.rad);
  for (int k = 0; k < kMaxHalleySteps; ++k) {
    const double f = a.rad - e * a.sinCos.sin - m;
    const double f1 = 1.0 - e * a.sinCos.cos;
    const double d = -2.0 * f * f1 / (2.0 * f1 * f1 - f * e * a.sinCos.sin);
    if (d == 0.0) break;
    a.rad += d;
    a.sinCos = libm::sincos(a.rad);
    if (!(std::fabs(d) > kLastStepRad)) break;
  }
  return a;
}

// m less its whole turns, in [-pi, pi] or a rounding beyond.
double reducedTurn(double m, double* turns) {
  *turns = std::nearbyint(m * (1.0 / kTwoPi));
  return (m - *turns * kTwoPiHigh) - *turns * kTwoPiLow;
}

// The mean anomaly m0 + n t less its whole turns (counted in *turns). n t is reduced before m0 is
// added: the anomaly keeps the digits of the product n t itself however many turns it holds, as
// the circle's sin n t and cos n t do.
double meanAnomalyTurn(double m0Rad, double nRadS, double tSec, double* turns) {
  double timeTurns = 0.0;
  const double swept = reducedTurn(nRadS * tSec, &timeTurns);
  const double m = reducedTurn(m0Rad + swept, turns);
  *turns += timeTurns;
  return m;
}

}  // namespace

EccentricTarget::EccentricTarget(double perigeeRadiusKm, EccentricOrbit orbit)
    : rpKm_(perigeeRadiusKm), e_(orbit.eccentricity), nu0Rad_(orbit.nu0Rad) {
  assert(e_ >= 0.0 && e_ < 1.0);
  using C = Checked;
  const C rp = rpKm_;
  const C mu = kEarthMuKm3PerS2;
  // As computeOrbit forms a circle's: for e = 0 the same operations on the same values.
  const C a = rp / (C(1.0) - e_);
  const C p = rp * (C(1.0) + e_);
  aKm_ = a.v;
  pKm_ = p.v;
  nRadS_ = checkedSqrt(mu / checkedPow(a, 3.0)).v;
  periodSec_ = (C(kTwoPi) / nRadS_).v;
  k2RadS_ = checkedSqrt(mu / checkedPow(p, 3.0)).v;
  hKm2S_ = checkedSqrt(mu * p).v;
  sqrtOneMinusE2_ = std::sqrt((1.0 - e_) * (1.0 + e_));
  bKm_ = aKm_ * sqrtOneMinusE2_;
  m0Rad_ = meanAnomalyOf(nu0Rad_);

  const libm::SinCos nu0 = libm::sincos(nu0Rad_);
  start_.cosNu = nu0.cos;
  start_.sinNu = nu0.sin;
  start_.rho = 1.0 + e_ * nu0.cos;
  const double r = pKm_ / start_.rho;
  const double speed = std::sqrt(kEarthMuKm3PerS2 / pKm_);  // sqrt(mu / p): the velocity's scale
  start_.state = {r * nu0.cos, r * nu0.sin, -speed * nu0.sin, speed * (e_ + nu0.cos)};
  start_.nuDotRadS = k2RadS_ * start_.rho * start_.rho;
}

EccentricTarget::EccentricTarget(const Scenario& s, EccentricOrbit orbit) : EccentricTarget(s.orbitRadiusKm, orbit) {}

double EccentricTarget::meanAnomalyOf(double nuRad) const {
  const libm::SinCos nu = libm::sincos(nuRad);
  const double bigE = libm::atan2(sqrtOneMinusE2_ * nu.sin, e_ + nu.cos);
  return bigE - e_ * libm::sin(bigE);
}

TargetPoint EccentricTarget::pointAt(double sinE, double cosE) const {
  const double den = 1.0 - e_ * cosE;  // r / a
  TargetPoint p;
  p.cosNu = (cosE - e_) / den;
  p.sinNu = sqrtOneMinusE2_ * sinE / den;
  p.rho = 1.0 + e_ * p.cosNu;
  const double rate = nRadS_ / den;  // dE/dt
  p.state = {aKm_ * (cosE - e_), bKm_ * sinE, -aKm_ * sinE * rate, bKm_ * cosE * rate};
  p.nuDotRadS = k2RadS_ * p.rho * p.rho;
  return p;
}

TargetPoint EccentricTarget::at(double tSec) const {
  if (tSec == 0.0) return start_;
  double turns = 0.0;
  const double m = meanAnomalyTurn(m0Rad_, nRadS_, tSec, &turns);
  const Anomaly a = solveKepler(m, e_);
  return pointAt(a.sinCos.sin, a.sinCos.cos);
}

double EccentricTarget::trueAnomalyRad(double tSec) const {
  if (tSec == 0.0) return nu0Rad_;
  const double beta = e_ / (1.0 + sqrtOneMinusE2_);
  double turns = 0.0;
  const double m = meanAnomalyTurn(m0Rad_, nRadS_, tSec, &turns);
  const Anomaly a = solveKepler(m, e_);
  const Anomaly a0 = solveKepler(m0Rad_, e_);
  return nu0Rad_ + (ellipseTrueAnomaly(a.rad + turns * kTwoPi, beta) - ellipseTrueAnomaly(a0.rad, beta));
}

double EccentricTarget::timeOfHalfTurnsSec(std::int64_t k) const {
  assert(k >= 0);
  double meanSwept = static_cast<double>(k / 2) * kTwoPi;
  if (k % 2 == 1) {
    double half = meanAnomalyOf(nu0Rad_ + kPi) - m0Rad_;
    if (half < 0.0) half += kTwoPi;
    meanSwept += half;
  }
  return meanSwept / nRadS_;
}

}  // namespace cw
