// The real (two-body) motion of the secondary beside a target in an eccentric orbit: its relative start
// turned into an inertial orbit (out of the target's plane too), propagated exactly, and read back in
// the target's rotating frame of its radius and velocity (cartesian reading).
#pragma once

#include "mechanics/eccentric_target.h"
#include "mechanics/scenario.h"
#include "mechanics/two_body.h"

namespace cw {

// A state in the frame of the target at a point of its orbit (x along-track, y radial, z along the
// orbit normal; the frame turning at the anomaly's rate) as the inertial state, and back: straight
// offsets from the target, velocities seen in the turning frame.
SpatialInertialState inertialOf(const TargetPoint& target, const RelativeState& local);
RelativeState localOf(const TargetPoint& target, const SpatialInertialState& secondary);

// The secondary's real motion from the scenario's start (x0Km ... vz0KmS at t = 0) under the
// Earth's gravity (kEarthMuKm3PerS2) alone, the target in EccentricTarget(s, orbit), in its frame.
class EccentricTruthMotion {
 public:
  EccentricTruthMotion(const Scenario& s, EccentricOrbit orbit);
  RelativeState at(double tSec) const;
  const EccentricTarget& target() const { return target_; }

  // The secondary's orbit plane in space: p along the start's radius (the plane's x), q a quarter
  // turn on in its sense of motion (its y); the target's own x and y for a start in its plane.
  struct Plane {
    double px, py, pz, qx, qy, qz;
  };

 private:
  EccentricTarget target_;
  Plane plane_;
  KeplerOrbit orbit_;  // in the plane's axes
};

}  // namespace cw
