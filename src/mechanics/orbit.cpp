// The target's circular orbit and the closed-form (Clohessy-Wiltshire) relative motion of the secondary.
#include "mechanics/orbit.h"

#include <algorithm>
#include <cmath>

#include "console/faults.h"

namespace cw {

// Orbit radius (km), mean motion (rad/s) and period (s) of a circular orbit at altitudeKm (km).
void computeOrbit(Scenario& s) {
  s.orbitRadiusKm = s.altitudeKm + EARTH_RADIUS_KM;
  // The cube is one correctly rounded power, not two rounded products.
  s.meanMotion = std::sqrt(MU_KM3_PER_S2 / std::pow(s.orbitRadiusKm, 3.0));
  s.periodSec = TWO_PI / s.meanMotion;
}

// Target-centred frame: vx0KmS (km/s) that cancels the along-track drift for y0Km (km).
void synchronousVx0(Scenario& s) { s.vx0KmS = (-2.0 * s.meanMotion) * s.y0Km; }

// The terms that do not depend on the time, each formed as the closed form writes it.
RelativeMotion::RelativeMotion(const Scenario& s) : n_(s.meanMotion) {
  const double n = s.meanMotion;
  const double x0 = s.x0Km;
  const double y0 = s.y0Km;
  const double vx0 = s.vx0KmS;
  const double vy0 = s.vy0KmS;
  const double twoVy0OverN = (2.0 * vy0) / n;
  const double fourVx0OverN = (4.0 * vx0) / n;
  const double twoVx0OverN = (2.0 * vx0) / n;
  xConstKm_ = x0 - twoVy0OverN;
  xSecularKmS_ = -3.0 * vx0 - 6.0 * n * y0;
  xCosKm_ = twoVy0OverN;
  xSinKm_ = fourVx0OverN + 6.0 * y0;
  yConstKm_ = 4.0 * y0 + twoVx0OverN;
  yCosKm_ = -twoVx0OverN - 3.0 * y0;
  ySinKm_ = vy0 / n;
}

void relativePosition(const Scenario& s, double tSec, double& xKm, double& yKm) {
  RelativeMotion(s).position(tSec, xKm, yKm);
}

}  // namespace cw

namespace cw {
namespace {

constexpr double kSafeMagnitude = 1e300;  // below this no sum or product of the motion overflows
constexpr double kRoundingShare = 0x1p-48;  // over 30 times the rounding one position gathers
constexpr double kWiden = 1.0 + 0x1p-40;    // covers the rounding of the bound's own arithmetic
constexpr double kTinyKm = 1e-300;          // covers results that fall below the normal doubles

// How far one coordinate moves over a span and may be off by rounding, from its terms' sizes.
double reachKm(double refKm, double speedKmS, double spanSec, double termsKm, double trigKm, double angleRad) {
  const double roundingKm = kRoundingShare * (termsKm + trigKm * (1.0 + angleRad)) + kTinyKm;
  return (speedKmS * spanSec + 2.0 * roundingKm) * kWiden + std::fabs(refKm) * 0x1p-50;
}

}  // namespace

// The rounding of a position at t: each of the three products and three sums is off by at most
// 2^-53 of a value below termsKm; cos and sin by an ulp of the library plus the rounding of n * t
// (2^-53 of the angle) times their coefficients. The motion over the span is at most its largest
// speed, |secular| + n * (|cos coefficient| + |sin coefficient|), times the span.
std::optional<PositionBox> RelativeMotion::boxAround(double tRefSec, double xRefKm, double yRefKm, double tLoSec,
                                                     double tHiSec) const {
  FloatingPointFlagsGuard aside;
  const double n = std::fabs(n_);
  const double angleRad = n * tHiSec;
  const double xTrigKm = std::fabs(xCosKm_) + std::fabs(xSinKm_);
  const double yTrigKm = std::fabs(yCosKm_) + std::fabs(ySinKm_);
  const double xTermsKm = std::fabs(xConstKm_) + tHiSec * std::fabs(xSecularKmS_) + xTrigKm;
  const double yTermsKm = std::fabs(yConstKm_) + yTrigKm;
  const double xSpeedKmS = std::fabs(xSecularKmS_) + n * xTrigKm;
  const double ySpeedKmS = n * yTrigKm;
  for (double v : {angleRad, xTermsKm, yTermsKm, xSpeedKmS, ySpeedKmS, xRefKm, yRefKm, tLoSec, tHiSec})
    if (!(std::fabs(v) < kSafeMagnitude)) return std::nullopt;
  const double spanSec = std::max(tHiSec - tRefSec, tRefSec - tLoSec) * kWiden;
  const double dx = reachKm(xRefKm, xSpeedKmS, spanSec, xTermsKm, xTrigKm, angleRad);
  const double dy = reachKm(yRefKm, ySpeedKmS, spanSec, yTermsKm, yTrigKm, angleRad);
  if (!(dx < kSafeMagnitude) || !(dy < kSafeMagnitude)) return std::nullopt;
  return PositionBox{xRefKm - dx, xRefKm + dx, yRefKm - dy, yRefKm + dy};
}

}  // namespace cw
