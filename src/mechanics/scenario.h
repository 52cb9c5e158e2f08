// The working values of one run: the scenario being simulated, its plot scale and the rendezvous solution.
#pragma once

#include <cstdint>

#include "mechanics/units.h"

namespace cw {

// Sampled extent of the path and the plot half-range, km.
struct PlotScale {
  double xMinKm = 0.0;
  double xMaxKm = 0.0;
  double yMinKm = 0.0;
  double yMaxKm = 0.0;
  double halfRangeKm = 0.0;
};

// Everything a selection enters or derives, in km, s, km/s and rad/s; zero at the start of a run.
struct Scenario {
  double altitudeKm = 0.0;
  double orbitRadiusKm = 0.0;
  double meanMotionRadS = 0.0;
  double periodSec = 0.0;
  double x0Km = 0.0;
  double y0Km = 0.0;
  double vx0KmS = 0.0;
  double vy0KmS = 0.0;
  double runTimeSec = 0.0;  // simulation or transfer time
  double stepSec = 0.0;     // plot step
  std::int16_t mode = 0;
  std::int16_t timeChoice = 0;
  PlotScale plotScale;
};

// TPI velocity and arrival velocity of a two-impulse rendezvous, km/s, target-centred frame.
struct RendezvousSolution {
  double tpiVxKmS = 0.0;
  double tpiVyKmS = 0.0;
  double arrivalVxKmS = 0.0;
  double arrivalVyKmS = 0.0;
};

}  // namespace cw
