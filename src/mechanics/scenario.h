// The physics of one run: the scenario being simulated and its rendezvous solution.
#pragma once

namespace cw {

// Whether a run follows the in-plane motion alone or the cross-track axis too (--3d).
enum class Axes { InPlane, WithCrossTrack };

// The target's orbit as the run was asked for it (--ecc, --nu0): its eccentricity (0 <= e < 1) and
// its true anomaly at t = 0 in degrees (0: the start at perigee). A circle unless asked otherwise.
struct TargetOrbit {
  double eccentricity = 0.0;
  double nu0Deg = 0.0;
  friend bool operator==(const TargetOrbit&, const TargetOrbit&) = default;
};

// Which linear motion the run follows: the Clohessy-Wiltshire one (the target's orbit taken for a
// circle of its mean motion) or the Yamanaka-Ankersen one (the target's orbit as it is) (--model).
enum class MotionModel { ClohessyWiltshire, YamanakaAnkersen };

// A state in the target's rotating frame, km and km/s: x along-track, y radial (up), z cross-track
// (along the orbit normal, 0 in the plane); the velocities are the rates seen in the rotating frame.
struct RelativeState {
  double xKm = 0.0;
  double yKm = 0.0;
  double zKm = 0.0;
  double vxKmS = 0.0;
  double vyKmS = 0.0;
  double vzKmS = 0.0;
};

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
  // Cross-track: along the target's orbit normal (its angular momentum); zero unless axes asks for it.
  double z0Km = 0.0;
  double vz0KmS = 0.0;
  Axes axes = Axes::InPlane;
  double runTimeSec = 0.0;  // simulation or transfer time
  double stepSec = 0.0;     // plot step
  // The target's orbit (its perigee at altitudeKm) and the motion followed about it; with an
  // eccentric orbit meanMotionRadS and periodSec are that orbit's (computeTargetOrbit).
  TargetOrbit targetOrbit;
  MotionModel model = MotionModel::ClohessyWiltshire;
};

// TPI velocity and arrival velocity of a two-impulse rendezvous, km/s, target-centred frame.
struct RendezvousSolution {
  double tpiVxKmS = 0.0;
  double tpiVyKmS = 0.0;
  double arrivalVxKmS = 0.0;
  double arrivalVyKmS = 0.0;
  double tpiVzKmS = 0.0;  // cross-track: zero for a start in the target's plane
  double arrivalVzKmS = 0.0;
};

}  // namespace cw
