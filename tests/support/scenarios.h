// Scenarios for tests: the orbit at an altitude and the secondary's start.
#pragma once

#include "mechanics/orbit.h"

namespace cw::test {

// The orbit at altitudeKm (computeOrbit done) with the secondary starting at (x0Km, y0Km), at rest.
inline Scenario startingAt(double altitudeKm, double x0Km, double y0Km) {
  Scenario s;
  s.altitudeKm = altitudeKm;
  computeOrbit(s);
  s.x0Km = x0Km;
  s.y0Km = y0Km;
  return s;
}

}  // namespace cw::test
