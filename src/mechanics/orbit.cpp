// The target's circular orbit and the closed-form (Clohessy-Wiltshire) relative motion of the secondary.
#include "mechanics/orbit.h"

#include <cmath>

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
