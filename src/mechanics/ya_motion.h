// The Yamanaka-Ankersen motion of the secondary relative to a target in an eccentric orbit: the
// state transition, the motion from the scenario's start, the periodic start and the two-impulse rendezvous.
#pragma once

#include <array>
#include <cstdint>

#include "mechanics/eccentric_target.h"
#include "mechanics/orbit.h"
#include "mechanics/scenario.h"

namespace cw {

// The linearised relative motion about the eccentric target from its state at fromSec to its state
// at toSec, both in the target's rotating frame (x along-track, y radial, z cross-track; km, km/s):
// in the plane (x, y, vx, vy) at toSec = inPlane times the same at fromSec, across it (z, vz)
// likewise. For e = 0 it is the Clohessy-Wiltshire motion.
struct YaTransition {
  std::array<std::array<double, 4>, 4> inPlane;
  std::array<std::array<double, 2>, 2> crossTrack;
};
YaTransition yaTransition(const EccentricTarget& target, double fromSec, double toSec);

// The Yamanaka-Ankersen motion from the scenario's start (x0Km ... vz0KmS at t = 0), its target
// in the orbit EccentricTarget(s, orbit) (the perigee at the scenario's orbitRadiusKm). As
// RelativeMotion, the cross-track view gives z in y's place.
class YaMotion {
 public:
  YaMotion(const Scenario& s, EccentricOrbit orbit, PlotView view = PlotView::InPlane);
  // Along-track x and radial y (or cross-track z in the cross-track view), km, at tSec.
  Position position(double tSec) const;
  // The same with the velocities there, km/s.
  PositionAndVelocity positionAndVelocity(double tSec) const;
  // Every coordinate at tSec, whatever the view.
  RelativeState state(double tSec) const;
  const EccentricTarget& target() const { return target_; }

 private:
  EccentricTarget target_;
  PlotView view_;
  std::array<double, 4> inPlane_;  // the four constants of the in-plane solution
  double zCos_, zSin_;             // rho z = zCos cos nu + zSin sin nu
};

// The along-track velocity (km/s) at the start that makes the motion periodic (it repeats every
// orbit of the target), from x0Km, y0Km and vy0KmS: the secular term of the solution cancelled.
// For e = 0 it is synchronousVx0's -2 n y0, to the bit.
double yaPeriodicVx0KmS(const Scenario& s, const EccentricTarget& target);

// The two-impulse rendezvous by the Yamanaka-Ankersen motion: the TPI velocity that brings the
// secondary from (x0Km, y0Km, z0Km) to the target in transferSec, and the arrival velocity. Where
// the transition's position-from-velocity block is singular (yaRendezvousDeterminant zero, or for
// a start off the plane the anomaly advanced by whole half turns) the division comes as it is,
// noted as a fault, as solveRendezvous does.
RendezvousSolution solveYaRendezvous(const Scenario& s, const EccentricTarget& target, double transferSec);

// The determinant of the in-plane position-from-velocity block of yaTransition(target, 0,
// transferSec), s^2: zero where the in-plane rendezvous has no solution (and at 0).
double yaRendezvousDeterminant(const EccentricTarget& target, double transferSec);

// The k-th transfer time (k >= 1) at which a start off the plane cannot be brought into it: the
// target's true anomaly advanced by k pi from the start, s.
double yaCrossTrackSingularTimeSec(const EccentricTarget& target, std::int64_t k);

}  // namespace cw
