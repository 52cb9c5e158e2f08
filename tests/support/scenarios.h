// Scenarios for the tests: the target's orbit at an altitude, the secondary's start, and each mode's motion.
#pragma once

#include "mechanics/orbit.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"

namespace cw::test {

inline Scenario orbitAt(double altitudeKm, double x0Km = 0.0, double y0Km = 0.0) {
  Scenario s = circularOrbitAt(altitudeKm);
  s.x0Km = x0Km;
  s.y0Km = y0Km;
  return s;
}

// The same start with the cross-track axis and a cross-track offset z0Km, as `sweep --z0` forms it.
inline Scenario offPlane(Scenario s, double z0Km) {
  s.z0Km = z0Km;
  s.axes = Axes::WithCrossTrack;
  return s;
}

// The scenario of each mode as the program forms it from its entries (m/s, seconds).
inline Scenario mode1(double altitudeKm, double x0Km, double y0Km, double vxMps, double vyMps, double runSec,
                      double stepSec) {
  Scenario s = orbitAt(altitudeKm, x0Km, y0Km);
  s.vx0KmS = vxMps * kKmPerMetre;
  s.vy0KmS = vyMps * kKmPerMetre;
  s.runTimeSec = runSec;
  s.stepSec = stepSec;
  return s;
}

// runSec 0: one period.
inline Scenario mode2(double altitudeKm, double x0Km, double y0Km, double vyMps, double runSec, double stepSec) {
  Scenario s = orbitAt(altitudeKm, x0Km, y0Km);
  synchronousVx0(s);
  s.vy0KmS = vyMps * kKmPerMetre;
  s.runTimeSec = runSec == 0 ? s.periodSec : runSec;
  s.stepSec = stepSec;
  return s;
}

inline Scenario mode3(double altitudeKm, double x0Km, double y0Km, double transferSec, double stepSec) {
  Scenario s = orbitAt(altitudeKm, x0Km, y0Km);
  const RendezvousSolution r = solveRendezvous(s, transferSec);
  s.vx0KmS = r.tpiVxKmS;
  s.vy0KmS = r.tpiVyKmS;
  s.runTimeSec = transferSec;
  s.stepSec = stepSec;
  return s;
}

// The same scenario with the cross-track axis (--3d) and its start there (km, m/s).
inline Scenario withCrossTrack(Scenario s, double z0Km, double vz0Mps = 0.0) {
  s.axes = Axes::WithCrossTrack;
  s.z0Km = z0Km;
  s.vz0KmS = vz0Mps * kKmPerMetre;
  return s;
}

// Mode 3 from a start off the target's plane: the TPI aims at the target in all three axes.
inline Scenario mode3InSpace(double altitudeKm, double x0Km, double y0Km, double z0Km, double transferSec,
                             double stepSec) {
  Scenario s = withCrossTrack(orbitAt(altitudeKm, x0Km, y0Km), z0Km);
  const RendezvousSolution r = solveRendezvous(s, transferSec);
  s.vx0KmS = r.tpiVxKmS;
  s.vy0KmS = r.tpiVyKmS;
  s.vz0KmS = r.tpiVzKmS;
  s.runTimeSec = transferSec;
  s.stepSec = stepSec;
  return s;
}

// A mode-3 scenario given the cross-track axis and z0Km afterwards: its z'0 is its TPI's.
inline Scenario rendezvousWithCrossTrack(Scenario s, double z0Km) {
  s = withCrossTrack(s, z0Km);
  s.vz0KmS = solveRendezvous(s, s.runTimeSec).tpiVzKmS;
  return s;
}

}  // namespace cw::test
