// The motion a run follows, chosen from its scenario in this one place: the target's orbit (a circle,
// or eccentric), the linear motion about it (Clohessy-Wiltshire or Yamanaka-Ankersen) for the plot's
// passes, its data, mode 2's start and mode 3's rendezvous, and the two-body truth beside it.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "mechanics/eccentric_truth.h"
#include "mechanics/orbit.h"
#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"
#include "mechanics/ya_motion.h"

namespace cw {

// Whether the run is the program's classic one, the CW motion about a circle (no --ecc, or --ecc 0,
// and no --model ya): it shows and writes exactly what it always has, and names no model.
inline bool isClassicRun(const Scenario& s) {
  return s.model == MotionModel::ClohessyWiltshire && s.targetOrbit.eccentricity == 0.0;
}
inline bool hasEccentricTarget(const Scenario& s) { return s.targetOrbit.eccentricity != 0.0; }

// The target's orbit of the scenario as the mechanics take it (the anomaly in radians).
EccentricOrbit eccentricOrbitOf(const Scenario& s);

// The model's name as the options, the JSON and the sweep's CSV give it: "cw", "ya"; as the plots
// label it, "CW", "YA"; and its long name, "Clohessy-Wiltshire", "Yamanaka-Ankersen".
std::string_view motionModelName(MotionModel model);
std::string_view motionModelLabel(MotionModel model);
std::string_view motionModelLongName(MotionModel model);
std::optional<MotionModel> motionModelNamed(std::string_view name);
// The model a run follows when --model is not given: YA about an eccentric target, else CW.
MotionModel defaultMotionModel(double eccentricity);

// The target's orbit from altitudeKm: computeOrbit's circle (orbitRadiusKm is the perigee's radius
// either way), and for an eccentric targetOrbit that orbit's mean motion and period instead.
void computeTargetOrbit(Scenario& s);

// The start of mode 2: the along-track velocity that closes the relative orbit, by the model
// (synchronousVx0 with the orbit's mean motion, or yaPeriodicVx0KmS); sets vx0KmS.
void periodicVx0(Scenario& s);

// Mode 3 by the scenario's model, its target formed once (for the sweep's many transfer times).
class ModelRendezvous {
 public:
  explicit ModelRendezvous(const Scenario& s);
  // The solution from the scenario's start: solveRendezvous with the orbit's mean motion, or solveYaRendezvous.
  RendezvousSolution solve(const Scenario& s, double transferSec, const AimPoint& aim = {}) const;
  // Its in-plane determinant, s: zero (or not finite) where there is no solution; not finite at 0.
  double determinant(double transferSec) const;
  // The k-th cross-track singular time (k >= 1), s: k pi / n, or the anomaly's k-th half turn.
  double crossTrackSingularTimeSec(std::int64_t k) const;
  // The sign of what the cross-track solution divides by at a transfer time: sin nT, or the sine of
  // the anomaly swept (0 where it vanishes).
  int crossTrackSign(double transferSec) const;

 private:
  double n_;
  std::optional<EccentricTarget> ya_;
};
// aim: the hold point the transfer ends at (the target itself by default); the YA motion takes the
// target alone (the options refuse a hold point with it).
RendezvousSolution solveModelRendezvous(const Scenario& s, double transferSec, const AimPoint& aim = {});
// The least time between two zeros of modelRendezvousDeterminant, as a share of the period: 0.4
// for CW (0.4067 between its first two), 0.4 (1 - e) for YA (found over every start anomaly for
// e up to 0.999: the second zero of an orbit comes soonest after the whole period for a start near
// apogee, 0.015 of a period after it at e = 0.99).
double leastDeterminantZeroSpacing(const Scenario& s);

// The model's motion in the view's plane, as the plot's passes take it: RelativeMotion's for CW
// (its bits, its box, its faults), YaMotion's for YA. YA's noted faults: a result that is not finite
// notes an invalid operation (a NaN) or an overflow (an infinity); it gives no box (every dot of a
// path is computed).
class PathMotion {
 public:
  explicit PathMotion(const Scenario& s, PlotView view = PlotView::InPlane);
  Position position(double tSec) const {
    if (cw_) [[likely]]
      return cw_->position(tSec);
    const PositionAndVelocity p = yaState(tSec);
    return {p.xKm, p.yKm};
  }
  PositionAndVelocity positionAndVelocity(double tSec) const {
    if (cw_) [[likely]]
      return cw_->positionAndVelocity(tSec);
    return yaState(tSec);
  }
  // The CW motion itself, when that is the model (null for YA): its passes may turn dots.
  const RelativeMotion* cw() const { return cw_ ? &*cw_ : nullptr; }
  // RelativeMotion::boxAround for CW; nullopt for YA.
  std::optional<PositionBox> boxAround(double tRefSec, const PositionAndVelocity& ref, double tLoSec,
                                       double tHiSec) const {
    if (cw_) [[likely]]
      return cw_->boxAround(tRefSec, ref, tLoSec, tHiSec);
    return std::nullopt;
  }

 private:
  PositionAndVelocity yaState(double tSec) const;

  std::optional<RelativeMotion> cw_;
  std::optional<YaMotion> ya_;
};

// The model's motion in all three axes (z and its rate 0 for a start in the plane); notes no fault.
// For CW the state spatialStateFrom gives from the sine and cosine of n t, formed once.
class SpatialMotion {
 public:
  explicit SpatialMotion(const Scenario& s);
  SpatialState at(double tSec) const;

 private:
  double n_;
  std::optional<RelativeMotion> plane_, crossTrack_;
  std::optional<YaMotion> ya_;
};

// The real (two-body) motion beside the model's, in all three axes: TruthMotion about a circle (in
// the frame's reading), EccentricTruthMotion about an eccentric target (cartesian only: frame must
// be TruthFrame::Cartesian there).
class PathTruth {
 public:
  PathTruth(const Scenario& s, TruthFrame frame);
  SpatialState at(double tSec) const;

 private:
  std::optional<TruthMotion> circle_;
  std::optional<EccentricTruthMotion> eccentric_;
};

// How closely PathTruth gives the two-body motion at tSec, km: truthPrecisionKm about a circle;
// about an eccentric target the same at the apogee's radius, over (1 - e)^3: the rounding of the
// two orbits' states near perigee, where they turn fastest, grows as the eccentricity nears 1
// (against the two orbits propagated in long double, e from 0.01 to 0.999, separations of 1 to
// 1000 km, a hundred orbits, the error found came to 0.67 of it at most, at e = 0.01; 0.1 at e = 0.9).
double pathTruthPrecisionKm(const Scenario& s, double tSec);

// A state in the target's frame as the passes hold it.
inline SpatialState spatialOf(const RelativeState& l) { return {{l.xKm, l.yKm, l.vxKmS, l.vyKmS}, l.zKm, l.vzKmS}; }

}  // namespace cw
