// The real (two-body) motion of the secondary beside the Clohessy-Wiltshire one: its relative start
// turned into an inertial orbit, propagated exactly, and read back in the target's rotating frame.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "base/portable_math.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous.h"
#include "mechanics/scenario.h"
#include "mechanics/two_body.h"

namespace cw {

// How the frame's x, y and z are read. Cartesian: straight-line offsets from the target in its
// rotating frame (x along-track, y radial, z along the orbit normal), velocities seen in that
// rotating frame. Curvilinear: on the sphere of the target's orbit radius r0 about the Earth's
// centre, x the arc of longitude r0 lambda (lambda from the target's direction to the secondary's,
// in the target's orbit plane, counting the turns gained), z the arc of latitude r0 phi (phi the
// secondary's angle above that plane), y the difference of the radii |r| - r0, velocities their
// rates. In the target's plane the two arcs are the arc along its circle and 0.
enum class TruthFrame { Cartesian, Curvilinear };

std::string_view truthFrameName(TruthFrame frame);  // "cartesian", "curvilinear"
std::optional<TruthFrame> truthFrameNamed(std::string_view name);

// How closely TruthMotion::at gives the exact two-body motion at tSec, km, in either reading: the
// rounding of a difference of two inertial states of the orbit's size, which grows with the turns,
// 16 units of 2^-53 of the orbit's radius times 1 + n |t|. Below it a distance of the truth is its
// rounding, and a distance above it has its digits down to it right. (Against a propagation in more
// precision, separations up to 1000 km, 400 km to 150 000 km up and up to a hundred orbits, the
// error came to at most 7.2 units in the target's plane, 9 out of it.)
double truthPrecisionKm(const Scenario& s, double tSec);

// The target's circular orbit of a scenario (orbitRadiusKm, meanMotionRadS): at t = 0 on the inertial x
// axis, moving counterclockwise, at angle meanMotionRadS * t.
InertialState targetStateAt(const Scenario& s, double tSec);

// A relative state at tSec (km, km/s) as the secondary's inertial state, and back: in the target's
// plane, and in space.
InertialState toInertial(const Scenario& s, TruthFrame frame, const PositionAndVelocity& relative, double tSec);
PositionAndVelocity toRelative(const Scenario& s, TruthFrame frame, const InertialState& secondary, double tSec);
SpatialInertialState toInertialInSpace(const Scenario& s, TruthFrame frame, const SpatialState& relative, double tSec);
SpatialState toRelativeInSpace(const Scenario& s, TruthFrame frame, const SpatialInertialState& secondary, double tSec);

// The secondary's real motion from the scenario's initial relative state (x0Km, y0Km, vx0KmS,
// vy0KmS, and z0Km, vz0KmS, at t = 0) under the Earth's gravity (kEarthMuKm3PerS2) alone, in the
// frame's reading. A start with a cross-track part (z0Km or vz0KmS not zero) puts the secondary in
// an orbit inclined to the target's: it is propagated in its own plane (its axes from r and r x v
// at the start) and read back in space; any other start keeps the target's plane, and gives what it
// always gave, to the bit.
class TruthMotion {
 public:
  TruthMotion(const Scenario& s, TruthFrame frame);
  // The in-plane part of the state at tSec.
  PositionAndVelocity at(double tSec) const;
  // The same with cos and sin of meanMotionRadS * tSec given, as the CW motion forms them.
  PositionAndVelocity at(double tSec, double cosNt, double sinNt) const;
  // The whole state at tSec: at()'s, with z and its rate (0 for a start in the target's plane).
  SpatialState spatialAt(double tSec) const;
  SpatialState spatialAt(double tSec, double cosNt, double sinNt) const;
  // The secondary's inertial state at tSec.
  SpatialInertialState inertialAt(double tSec) const;
  // The orbit in its own plane: the target's, or for an inclined one the secondary's, its x axis
  // toward the start.
  const KeplerOrbit& orbit() const { return orbit_; }
  TruthFrame frame() const { return frame_; }
  // The distance from the Earth's centre of a relative state in this reading, km, and whether it is
  // below the Earth's radius (without the square root, for every dot).
  double earthCentreDistanceKm(const SpatialState& p) const;
  bool belowEarthSurface(const SpatialState& p) const;

  // How far the motion can carry the secondary, in space, from where spatialAt() puts it at a time
  // tRefSec, within halfSpanSec seconds either way (up to tHiSec): the reach of the velocity there
  // and of the largest acceleration on the way (km/s^2), and a generous bound on the rounding of
  // spatialAt() (km). For the cartesian reading only, whose acceleration is the gravity gradient and
  // the frame's rotation: |a| <= (2 mu / rho^3 + n^2) |d| + 2 n |v| over distances |d| from the
  // target and speeds |v| that the bound itself keeps (the gradient's norm is 2 mu / rho^3 in every
  // direction, the rotation's terms lie in the plane), or, often far tighter, the acceleration at
  // tRefSec and how fast its size can change, at most (2 mu / rho^3 + n^2) |v| (the Coriolis term
  // only turns it). Distances and speeds are over all three axes. nullopt for the
  // curvilinear reading, a span too long for the bound (a good part of an orbit) or a secondary far from the target:
  // such dots are each taken. nonlinearKmS2 bounds what the acceleration has beyond the CW (linear) equations' at the
  // same state: the gravity's second-order remainder, 4.5 mu |d|^2 / rho^4 (half a generous bound on its second
  // derivative, 9 mu / rho^4, times |d|^2). gradientPerS2 bounds how fast that acceleration changes with the position:
  // 2 mu / rho^3 + n^2.
  struct Reach {
    double moveKm;
    double accelKmS2;
    double nonlinearKmS2;
    double gradientPerS2;
    double roundingKm;
  };
  std::optional<Reach> reachAround(const SpatialState& ref, double halfSpanSec, double tHiSec) const;
  // The acceleration in the rotating frame (cartesian reading) at a state there: gravity, the
  // frame's centrifugal and Coriolis terms (these two in the plane alone).
  struct Acceleration {
    double axKmS2;
    double ayKmS2;
    double azKmS2;
  };
  Acceleration accelerationAt(const SpatialState& p) const;

 private:
  // An inclined orbit's plane: its axes p (toward the start) and q (a quarter turn on in the sense
  // of motion) in inertial coordinates, and how its polar angle gives the longitude in the target's
  // plane (the start's longitude, and +1 or -1 as the orbit goes round the target's way or not).
  struct OrbitPlane {
    double px, py, pz, qx, qy, qz;
    double startLongitudeRad;
    double longitudeSense;
  };
  struct Start {
    InertialState inPlane;  // the start in the orbit's own plane
    std::optional<OrbitPlane> plane;
  };
  static Start startOf(const Scenario& s, TruthFrame frame);
  TruthMotion(const Scenario& s, TruthFrame frame, const Start& start);
  SpatialInertialState inertialOf(const InertialState& inPlane) const;
  double cartesianRadiusSquared(const SpatialState& p) const;

  double r0Km_;
  double n_;
  TruthFrame frame_;
  std::optional<OrbitPlane> plane_;  // none: the target's plane
  KeplerOrbit orbit_;
  // In the target's plane, read as curvilinear: the whole turns of the start's longitude x0 / r0
  // that the orbit's polar angle, from the inertial start, cannot tell.
  double startTurnsRad_ = 0.0;
};

// Distance between two positions, km (as the square root of the sum of squares: what the plot's
// panel, its data and the tests all compare).
inline double distanceKm(const PositionAndVelocity& a, const PositionAndVelocity& b) {
  const double dx = a.xKm - b.xKm;
  const double dy = a.yKm - b.yKm;
  return std::sqrt(dx * dx + dy * dy);
}

// The same over all three axes: where both z are 0, distanceKm's of the planes to the bit.
inline double distanceKm(const SpatialState& a, const SpatialState& b) {
  const double dx = a.plane.xKm - b.plane.xKm;
  const double dy = a.plane.yKm - b.plane.yKm;
  const double dz = a.zKm - b.zKm;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The length of a vector of three components, as hypot of hypot: where c is 0, hypot(a, b) to the bit.
inline double spatialNorm(double a, double b, double c) { return libm::hypot(libm::hypot(a, b), c); }

// A relative position's distance from the target, km (the miss of a rendezvous at its arrival).
inline double distanceFromTargetKm(const SpatialState& p) { return spatialNorm(p.plane.xKm, p.plane.yKm, p.zKm); }

// Its distance from a transfer's hold point (--aim), km: aimed at the target, distanceFromTargetKm's
// (no term of the aim enters).
inline double distanceFromAimKm(const SpatialState& p, const AimPoint& aim) {
  if (aim.xKm == 0.0 && aim.yKm == 0.0 && aim.zKm == 0.0) return distanceFromTargetKm(p);
  return spatialNorm(p.plane.xKm - aim.xKm, p.plane.yKm - aim.yKm, p.zKm - aim.zKm);
}

}  // namespace cw
