// The target in an eccentric orbit: its perigee at the entered altitude, its eccentricity and true
// anomaly at the start, the elements that follow from them, and where it is at any time (Kepler's equation).
#pragma once

#include <cstdint>

#include "mechanics/scenario.h"
#include "mechanics/two_body.h"

namespace cw {

// The shape of the target's orbit and where on it the run starts: the eccentricity (0 <= e < 1)
// and the true anomaly at t = 0, rad (0: at perigee).
struct EccentricOrbit {
  double eccentricity = 0.0;
  double nu0Rad = 0.0;
};

// Where the target is at a time: its inertial state (the orbit in the x-y plane, perigee on +x,
// moving counterclockwise), its true anomaly by cosine and sine, rho = 1 + e cos nu = p / r, and
// the anomaly's rate (the frame's rate of turn), rad/s.
struct TargetPoint {
  InertialState state;
  double cosNu = 1.0;
  double sinNu = 0.0;
  double rho = 1.0;
  double nuDotRadS = 0.0;
};

// The target's orbit from its perigee radius and EccentricOrbit. Its semi-major axis is
// rp / (1 - e), its semi-latus rectum rp (1 + e); for e = 0 the mean motion and the period are
// those computeOrbit gives a circle of that radius, to the bit.
class EccentricTarget {
 public:
  // perigeeRadiusKm > 0, 0 <= eccentricity < 1.
  EccentricTarget(double perigeeRadiusKm, EccentricOrbit orbit);
  // The perigee at the scenario's orbitRadiusKm (the Earth's radius plus the entered altitude).
  EccentricTarget(const Scenario& s, EccentricOrbit orbit);

  double eccentricity() const { return e_; }
  double nu0Rad() const { return nu0Rad_; }
  double perigeeRadiusKm() const { return rpKm_; }
  double semiMajorAxisKm() const { return aKm_; }
  double semiLatusRectumKm() const { return pKm_; }
  double meanMotionRadS() const { return nRadS_; }
  double periodSec() const { return periodSec_; }
  double angularMomentumKm2S() const { return hKm2S_; }
  // k^2 = h / p^2 = sqrt(mu / p^3), rad/s: the anomaly's rate is k^2 rho^2 (equal to n for e = 0).
  double anomalyRateFactorRadS() const { return k2RadS_; }

  // The target at tSec seconds from the start (at t = 0 exactly the point of nu0Rad). Each time is
  // computed afresh from the mean anomaly, reduced to one turn.
  TargetPoint at(double tSec) const;
  // The true anomaly at tSec, counted on from nu0Rad without wrapping, rad.
  double trueAnomalyRad(double tSec) const;
  // The time (s, >= 0) at which the true anomaly has advanced by k half turns from nu0Rad (k >= 0).
  double timeOfHalfTurnsSec(std::int64_t k) const;

 private:
  TargetPoint pointAt(double sinE, double cosE) const;  // from the eccentric anomaly's sine and cosine
  double meanAnomalyOf(double nuRad) const;

  double rpKm_, e_, nu0Rad_;
  double aKm_, bKm_, pKm_, nRadS_, periodSec_, hKm2S_, k2RadS_;
  double sqrtOneMinusE2_;
  double m0Rad_;  // the mean anomaly at t = 0, in (-pi, pi]
  TargetPoint start_;
};

}  // namespace cw
