// The target's circular orbit and the closed-form (Clohessy-Wiltshire) relative motion of the secondary.
#include "mechanics/orbit.h"

#include <algorithm>
#include <cmath>

#include "base/checked_arithmetic.h"
#include "base/faults.h"

namespace cw {

// Orbit radius (km), mean motion (rad/s) and period (s) of a circular orbit at altitudeKm (km).
Scenario circularOrbitAt(double altitudeKm) {
  Scenario s;
  s.altitudeKm = altitudeKm;
  computeOrbit(s);
  return s;
}

void computeOrbit(Scenario& s) {
  const Checked radius = Checked(s.altitudeKm) + kEarthRadiusKm;
  s.orbitRadiusKm = radius.v;
  // The cube is one correctly rounded power, not two rounded products.
  s.meanMotionRadS = checkedSqrt(Checked(kEarthMuKm3PerS2) / checkedPow(radius, 3.0)).v;
  s.periodSec = (Checked(kTwoPi) / s.meanMotionRadS).v;
}

// Target-centred frame: vx0KmS (km/s) that cancels the along-track drift for y0Km (km).
void synchronousVx0(Scenario& s) { s.vx0KmS = ((Checked(-2.0) * s.meanMotionRadS) * s.y0Km).v; }

// The terms that do not depend on the time, each formed as the closed form writes it.
RelativeMotion::RelativeMotion(const Scenario& s, PlotView view) : n_(s.meanMotionRadS) {
  using C = Checked;
  const C n = s.meanMotionRadS;
  const C x0 = s.x0Km;
  const C y0 = s.y0Km;
  const C vx0 = s.vx0KmS;
  const C vy0 = s.vy0KmS;
  const C twoVy0OverN = (C(2.0) * vy0) / n;
  const C fourVx0OverN = (C(4.0) * vx0) / n;
  const C twoVx0OverN = (C(2.0) * vx0) / n;
  xConstKm_ = (x0 - twoVy0OverN).v;
  xSecularKmS_ = (C(-3.0) * vx0 - C(6.0) * n * y0).v;
  xCosKm_ = twoVy0OverN.v;
  xSinKm_ = (fourVx0OverN + C(6.0) * y0).v;
  yConstKm_ = (C(4.0) * y0 + twoVx0OverN).v;
  yCosKm_ = (-twoVx0OverN - C(3.0) * y0).v;
  ySinKm_ = (vy0 / n).v;
  if (view == PlotView::CrossTrack) {
    yConstKm_ = 0.0;
    yCosKm_ = s.z0Km;
    ySinKm_ = (C(s.vz0KmS) / n).v;
  }
}

void RelativeMotion::noteFaultsAt(double tSec, Formed formed) const {
  using C = Checked;
  const C t = tSec;
  const C angle = C(n_) * t;
  const C c = checkedCos(angle);
  const C sn = checkedSin(angle);
  (void)(C(xConstKm_) + t * xSecularKmS_ + c * xCosKm_ + sn * xSinKm_);
  (void)(C(yConstKm_) + c * yCosKm_ + sn * ySinKm_);
  if (formed == Formed::Position) return;
  (void)(C(xSecularKmS_) + C(n_) * (c * xSinKm_ - sn * xCosKm_));
  (void)(C(n_) * (c * ySinKm_ - sn * yCosKm_));
}

Position relativePosition(const Scenario& s, double tSec) { return RelativeMotion(s).position(tSec); }

namespace {

constexpr double kSafeMagnitude = 1e300;    // below this no sum or product of the motion overflows
constexpr double kRoundingShare = 0x1p-48;  // over 30 times the rounding one position gathers
constexpr double kWiden = 1.0 + 0x1p-40;    // covers the rounding of the bound's own arithmetic
constexpr double kTinyKm = 1e-300;          // covers results that fall below the normal doubles

// One coordinate's sizes for its bound.
struct Terms {
  double refKm;     // the position at the middle, as computed
  double speedKmS;  // |velocity| there, as computed
  double termsKm;   // sum of the magnitudes of the position's terms
  double trigKm;    // |cos coefficient| + |sin coefficient|
};

// How far one coordinate can move over a span and be off by rounding: the speed at the middle
// (itself off by rounding) times the half-span, plus the largest acceleration times its square
// over two, plus the rounding of the two positions compared.
double reachKm(const Terms& c, double n, double secularKmS, double spanSec, double angleRad) {
  const double trigError = 1.0 + angleRad;  // sin, cos: an ulp of the library, and n * t's rounding
  const double roundingKm = kRoundingShare * (c.termsKm + c.trigKm * trigError) + kTinyKm;
  const double speedErrorKmS = kRoundingShare * (std::fabs(secularKmS) + n * c.trigKm * trigError) + kTinyKm;
  const double accelKmS2 = n * n * c.trigKm;
  const double moveKm = (c.speedKmS + speedErrorKmS) * spanSec + accelKmS2 * spanSec * spanSec * 0.5;
  return (moveKm + 2.0 * roundingKm) * kWiden + std::fabs(c.refKm) * 0x1p-50;
}

// One coordinate's reach for turned positions: its cos and sin coefficients times the error of
// the turned cos and sin, twice the rounding of a position (the turned one's and position()'s),
// and the rounding of the bounds formed from it.
double turnedReachKm(double trigKm, double termsKm, double trigErrorShare) {
  return (trigKm * trigErrorShare + 2.0 * kRoundingShare * termsKm + 0x1p-50 * termsKm) * kWiden + kTinyKm;
}

}  // namespace

// The turned cos and sin against the library's at the dot's own angle: that library's error (an
// ulp, taken as 2^-51) and that of the angle's rounding (2^-53 of it, taken as 2^-52), once for the
// first dot that the turns start from and once for the dot compared; and each turn's error, the
// rounding of its products and sums and the error of the turn's own cos and sin (of a radian at
// most, so below 2^-50 in all): 2^-48 a turn. Every position then gathers at most the rounding
// boxAround takes for it.
std::optional<TurnReach> RelativeMotion::turnReach(double incrementSec, std::int64_t count, double tHiSec) const {
  FloatingPointFlagsGuard aside;
  const double n = std::fabs(n_);
  const double angleRad = n * tHiSec;
  const double turnRad = n * std::fabs(incrementSec);
  const double xTrigKm = std::fabs(xCosKm_) + std::fabs(xSinKm_);
  const double yTrigKm = std::fabs(yCosKm_) + std::fabs(ySinKm_);
  const double xTermsKm = std::fabs(xConstKm_) + tHiSec * std::fabs(xSecularKmS_) + xTrigKm;
  const double yTermsKm = std::fabs(yConstKm_) + yTrigKm;
  for (double v : {angleRad, xTermsKm, yTermsKm, tHiSec, static_cast<double>(count)})
    if (!(std::fabs(v) < kSafeMagnitude)) return std::nullopt;
  if (!(turnRad < 1.0) || !(tHiSec >= 0.0)) return std::nullopt;
  const double trigErrorShare = 2.0 * (0x1p-51 + 0x1p-52 * angleRad) + static_cast<double>(count) * 0x1p-48;
  const TurnReach reach{turnedReachKm(xTrigKm, xTermsKm, trigErrorShare),
                        turnedReachKm(yTrigKm, yTermsKm, trigErrorShare)};
  if (!(reach.xKm < kSafeMagnitude) || !(reach.yKm < kSafeMagnitude)) return std::nullopt;
  return reach;
}

// The rounding of a position at t: each of the three products and three sums is off by at most
// 2^-53 of a value below the sum of its terms' magnitudes; cos and sin by an ulp of the library
// plus the rounding of n * t (2^-53 of the angle), times their coefficients; the velocity likewise.
// Over the span a coordinate moves by at most its velocity at the middle times the half-span plus
// the largest acceleration, n^2 (|cos coefficient| + |sin coefficient|), times its square over two.
std::optional<PositionBox> RelativeMotion::boxAround(double tRefSec, const PositionAndVelocity& ref, double tLoSec,
                                                     double tHiSec) const {
  FloatingPointFlagsGuard aside;
  const double n = std::fabs(n_);
  const double angleRad = n * tHiSec;
  const double xTrigKm = std::fabs(xCosKm_) + std::fabs(xSinKm_);
  const double yTrigKm = std::fabs(yCosKm_) + std::fabs(ySinKm_);
  const Terms x{ref.xKm, std::fabs(ref.vxKmS), std::fabs(xConstKm_) + tHiSec * std::fabs(xSecularKmS_) + xTrigKm,
                xTrigKm};
  const Terms y{ref.yKm, std::fabs(ref.vyKmS), std::fabs(yConstKm_) + yTrigKm, yTrigKm};
  for (double v : {angleRad, x.termsKm, y.termsKm, n * xTrigKm, n * yTrigKm, std::fabs(xSecularKmS_), x.refKm, y.refKm,
                   x.speedKmS, y.speedKmS, tLoSec, tHiSec})
    if (!(std::fabs(v) < kSafeMagnitude)) return std::nullopt;
  const double spanSec = std::max(tHiSec - tRefSec, tRefSec - tLoSec) * kWiden;
  const double dx = reachKm(x, n, xSecularKmS_, spanSec, angleRad);
  const double dy = reachKm(y, n, 0.0, spanSec, angleRad);
  if (!(dx < kSafeMagnitude) || !(dy < kSafeMagnitude)) return std::nullopt;
  return PositionBox{x.refKm - dx, x.refKm + dx, y.refKm - dy, y.refKm + dy};
}

}  // namespace cw
