// The real (two-body) motion of the secondary beside the Clohessy-Wiltshire one: its relative start
// turned into an inertial orbit, propagated exactly, and read back in the target's rotating frame.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "mechanics/orbit.h"
#include "mechanics/scenario.h"
#include "mechanics/two_body.h"

namespace cw {

// How the frame's x and y are read. Cartesian: straight-line offsets from the target in its rotating
// frame (x along-track, y radial), velocities seen in that rotating frame. Curvilinear: x the arc
// length along the target's circle (from the target to the secondary's direction), y the difference
// of the radii, velocities their rates.
enum class TruthFrame { Cartesian, Curvilinear };

std::string_view truthFrameName(TruthFrame frame);  // "cartesian", "curvilinear"
std::optional<TruthFrame> truthFrameNamed(std::string_view name);

// How closely TruthMotion::at gives the exact two-body motion at tSec, km, in either reading: the
// rounding of a difference of two inertial states of the orbit's size, which grows with the turns,
// 16 units of 2^-53 of the orbit's radius times 1 + n |t|. Below it a distance of the truth is its
// rounding, and a distance above it has its digits down to it right. (Against a propagation in more
// precision, separations up to 1000 km, 400 km to 150 000 km up and up to a hundred orbits, the
// error came to at most 7.2 units.)
double truthPrecisionKm(const Scenario& s, double tSec);

// The target's circular orbit of a scenario (orbitRadiusKm, meanMotionRadS): at t = 0 on the inertial x
// axis, moving counterclockwise, at angle meanMotionRadS * t.
InertialState targetStateAt(const Scenario& s, double tSec);

// A relative state at tSec (km, km/s) as the secondary's inertial state, and back.
InertialState toInertial(const Scenario& s, TruthFrame frame, const PositionAndVelocity& relative, double tSec);
PositionAndVelocity toRelative(const Scenario& s, TruthFrame frame, const InertialState& secondary, double tSec);

// The secondary's real motion from the scenario's initial relative state (x0Km, y0Km, vx0KmS,
// vy0KmS at t = 0) under the Earth's gravity (kEarthMuKm3PerS2) alone, in the frame's reading.
class TruthMotion {
 public:
  TruthMotion(const Scenario& s, TruthFrame frame);
  PositionAndVelocity at(double tSec) const;
  // The same with cos and sin of meanMotionRadS * tSec given, as the CW motion forms them.
  PositionAndVelocity at(double tSec, double cosNt, double sinNt) const;
  const KeplerOrbit& orbit() const { return orbit_; }
  TruthFrame frame() const { return frame_; }

  // How far the motion can carry the secondary from where at() puts it at a time tRefSec, within
  // halfSpanSec seconds either way (up to tHiSec): the reach of the velocity there and of the largest
  // acceleration on the way (km/s^2), and a generous bound on the rounding of at() (km). For the
  // cartesian reading only, whose acceleration is the gravity gradient and the frame's rotation:
  // |a| <= (2 mu / rho^3 + n^2) |d| + 2 n |v| over distances |d| from the target and speeds |v| that
  // the bound itself keeps. nullopt for the curvilinear reading, a span too long for the bound (a
  // good part of an orbit) or a secondary far from the target: such dots are each taken.
  // nonlinearKmS2 bounds what the acceleration has beyond the CW (linear) equations' at the same
  // state: the gravity's second-order remainder, 4.5 mu |d|^2 / rho^4 (half a generous bound on its
  // second derivative, 9 mu / rho^4, times |d|^2).
  // gradientPerS2 bounds how fast that acceleration changes with the position: 2 mu / rho^3 + n^2.
  struct Reach {
    double moveKm;
    double accelKmS2;
    double nonlinearKmS2;
    double gradientPerS2;
    double roundingKm;
  };
  std::optional<Reach> reachAround(const PositionAndVelocity& ref, double halfSpanSec, double tHiSec) const;
  // The acceleration in the rotating frame (cartesian reading) at a state there: gravity, the
  // frame's centrifugal and Coriolis terms.
  struct Acceleration {
    double axKmS2;
    double ayKmS2;
  };
  Acceleration accelerationAt(const PositionAndVelocity& p) const;

 private:
  double r0Km_;
  double n_;
  TruthFrame frame_;
  KeplerOrbit orbit_;
};

// Distance between two positions, km (as the square root of the sum of squares: what the plot's
// panel, its data and the tests all compare).
inline double distanceKm(const PositionAndVelocity& a, const PositionAndVelocity& b) {
  const double dx = a.xKm - b.xKm;
  const double dy = a.yKm - b.yKm;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace cw
