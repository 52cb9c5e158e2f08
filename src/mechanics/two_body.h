// The exact two-body motion of a satellite about the Earth in its orbit plane, by Kepler's
// equation (bound orbits) or universal variables (the others), for any time from the start.
#pragma once

namespace cw {

// A state in the orbit plane, inertial, the origin at the Earth's centre: km and km/s.
struct InertialState {
  double xKm = 0.0;
  double yKm = 0.0;
  double vxKmS = 0.0;
  double vyKmS = 0.0;
};

// A state in space, inertial, the origin at the Earth's centre, the target's orbit plane its x-y
// plane and z along the target's angular momentum: km and km/s.
struct SpatialInertialState {
  double xKm = 0.0;
  double yKm = 0.0;
  double zKm = 0.0;
  double vxKmS = 0.0;
  double vyKmS = 0.0;
  double vzKmS = 0.0;
};

// The true anomaly of an ellipse from its eccentric anomaly bigE, unwrapped as bigE is: bigE + 2 atan(beta
// sin E / (1 - beta cos E)), beta = e / (1 + sqrt(1 - e^2)).
double ellipseTrueAnomaly(double bigE, double beta);

// Specific orbital energy v^2 / 2 - mu / r (km^2/s^2) and angular momentum r x v (km^2/s).
double orbitEnergyKm2S2(const InertialState& s, double muKm3S2);
double angularMomentumKm2S(const InertialState& s);

// Where the satellite is at a time: its state, and its polar angle counted on from the start's
// without wrapping (rad; counterclockwise positive), good to well within half a turn.
struct OrbitPoint {
  InertialState state;
  double polarAngleRad = 0.0;
};

// A Keplerian orbit from its state at t = 0. Bound orbits of eccentricity below kKeplerMaxEccentricity
// solve Kepler's equation for the eccentric anomaly, reduced to one turn, so that the position keeps
// its digits over any number of orbits; escaping ones from kHyperbolicMinEccentricity on its
// hyperbolic form; those between (nearly parabolic) the universal Kepler equation. The state comes
// from fixed elements, so energy and angular momentum stay as they started. Every value is computed afresh for each
// time: the same time gives the same bits whatever was asked before.
class KeplerOrbit {
 public:
  static constexpr double kKeplerMaxEccentricity = 0.9;
  static constexpr double kHyperbolicMinEccentricity = 1.1;

  // start: not at the centre; muKm3S2 > 0.
  KeplerOrbit(const InertialState& start, double muKm3S2);

  // polarAngle: also the unwrapped polar angle (else left 0), which costs a few library calls.
  enum class Angle { Skip, Give };
  OrbitPoint at(double tSec, Angle polarAngle = Angle::Give) const;
  bool bound() const { return alphaPerKm_ > 0.0; }
  double eccentricity() const { return e_; }
  // One revolution, s, for a bound orbit; infinite for the others.
  double periodSec() const;

 private:
  OrbitPoint atElliptic(double tSec, Angle polarAngle) const;
  OrbitPoint atHyperbolic(double tSec, Angle polarAngle) const;
  OrbitPoint atUniversal(double tSec) const;
  double hyperbolicStartChi(double tSec) const;

  InertialState start_;
  double mu_;
  double sqrtMu_;
  double r0Km_;
  double alphaPerKm_;  // 1 / a: positive for a bound orbit
  double sigma0_;      // r . v / sqrt(mu), km^(1/2)
  double angle0Rad_;   // polar angle of the start
  double hSign_;       // +1 counterclockwise, -1 clockwise
  double e_;
  bool kepler_ = false;
  // Kepler's equation: semi-major and semi-minor axes, mean motion, mean anomaly at t = 0, the
  // periapsis direction p and the direction q a quarter turn on in the sense of motion.
  double aKm_ = 0.0, bKm_ = 0.0, nRadS_ = 0.0, m0Rad_ = 0.0, e0Rad_ = 0.0;
  double nu0Rad_ = 0.0;    // the true anomaly at t = 0
  double nuFactor_ = 0.0;  // beta of the ellipse's true anomaly, sqrt((e + 1) / (e - 1)) of the hyperbola's
  double px_ = 1.0, py_ = 0.0, qx_ = 0.0, qy_ = 1.0;
};

}  // namespace cw
