// The physics of one run: the scenario being simulated and its rendezvous solution.
#pragma once

namespace cw {

// Everything a selection enters or derives for the motion, in km, s, km/s and rad/s; zero at the
// start of a run.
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
};

// TPI velocity and arrival velocity of a two-impulse rendezvous, km/s, target-centred frame.
struct RendezvousSolution {
  double tpiVxKmS = 0.0;
  double tpiVyKmS = 0.0;
  double arrivalVxKmS = 0.0;
  double arrivalVyKmS = 0.0;
};

}  // namespace cw
