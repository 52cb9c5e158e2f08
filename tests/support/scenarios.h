// Scenarios for the tests: the target's orbit at an altitude and the secondary's start position.
#pragma once

#include "mechanics/orbit.h"

namespace cw::test {

inline Scenario orbitAt(double altitudeKm, double x0Km = 0.0, double y0Km = 0.0) {
  Scenario s;
  s.altitudeKm = altitudeKm;
  computeOrbit(s);
  s.x0Km = x0Km;
  s.y0Km = y0Km;
  return s;
}

}  // namespace cw::test
