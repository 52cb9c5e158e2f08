// The target's circular orbit and the closed-form (Clohessy-Wiltshire) motion of the secondary relative to it.
#pragma once

#include "mechanics/scenario.h"

namespace cw {

constexpr double EARTH_RADIUS_KM = 6378.14;
constexpr double MU_KM3_PER_S2 = 398600.485;
constexpr double TWO_PI = 2.0 * 3.141592653589793;

// Circular orbit of the target from altitudeKm: sets orbitRadiusKm (km), meanMotion (rad/s), periodSec (s).
void computeOrbit(Scenario& s);

// Along-track velocity (km/s) that gives a closed relative orbit from y0Km (km) and meanMotion; sets vx0KmS.
void synchronousVx0(Scenario& s);

// Target-centred in-plane position (along-track xKm, radial yKm, km) at tSec seconds after the start.
void relativePosition(const Scenario& s, double tSec, double& xKm, double& yKm);

}  // namespace cw
