// The model's motions built from the scenario: RelativeMotion or YaMotion, TruthMotion or
// EccentricTruthMotion, and the rendezvous of either model.
#include "mechanics/motion_model.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>

#include "base/checked_arithmetic.h"
#include "base/portable_math.h"
#include "base/sign.h"
#include "mechanics/eccentric_target.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// Both directions of the name lookup use these two constants, so a name given by motionModelName
// is read back by motionModelNamed as the same model.
constexpr std::string_view kCwName = "cw";
constexpr std::string_view kYaName = "ya";
// The least spacing of the determinant's zeros, as a share of the period, over one less the eccentricity.
constexpr double kZeroSpacingShare = 0.4;
// 1 - e at the least, where the precision is divided by its cube.
constexpr double kLeastApsidalShare = 1e-12;

// Looks at the model alone: a YA run with eccentricity 0 still takes the YA motion and rendezvous,
// while its orbit and its truth, chosen by hasEccentricTarget, are those of the circle.
bool followsYa(const Scenario& s) { return s.model == MotionModel::YamanakaAnkersen; }

// Takes s.orbitRadiusKm as the perigee radius, so computeOrbit must have filled it in first.
EccentricTarget targetOf(const Scenario& s) { return EccentricTarget(s, eccentricOrbitOf(s)); }

// Notes the fault a non-finite YA result stands for: a NaN is an invalid operation, an infinity an overflow.
void noteYaFaults(const PositionAndVelocity& p) {
  const std::array<double, 4> values = {p.xKm, p.yKm, p.vxKmS, p.vyKmS};
  if (std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) [[likely]]
    return;
  // One NaN among the four decides the fault: a result holding both a NaN and an infinity is noted
  // as invalid, not as an overflow.
  const bool nan = std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
  noteCheckedFaults(nan ? kCheckedInvalid : kCheckedOverflow);
}

}  // namespace

EccentricOrbit eccentricOrbitOf(const Scenario& s) {
  return {s.targetOrbit.eccentricity, s.targetOrbit.nu0Deg * kRadPerDegree};
}

std::string_view motionModelName(MotionModel model) {
  return model == MotionModel::YamanakaAnkersen ? kYaName : kCwName;
}

std::string_view motionModelLabel(MotionModel model) { return model == MotionModel::YamanakaAnkersen ? "YA" : "CW"; }

std::string_view motionModelLongName(MotionModel model) {
  return model == MotionModel::YamanakaAnkersen ? "Yamanaka-Ankersen" : "Clohessy-Wiltshire";
}

// The match is exact and case-sensitive: "ya" is found, the plot label "YA" gives nullopt.
std::optional<MotionModel> motionModelNamed(std::string_view name) {
  if (name == kCwName) return MotionModel::ClohessyWiltshire;
  if (name == kYaName) return MotionModel::YamanakaAnkersen;
  return std::nullopt;
}

MotionModel defaultMotionModel(double eccentricity) {
  return eccentricity != 0.0 ? MotionModel::YamanakaAnkersen : MotionModel::ClohessyWiltshire;
}

void computeTargetOrbit(Scenario& s) {
  // Must come first even for an eccentric target, since targetOf reads the radius it sets. The
  // mean motion and period are then replaced and the radius stays. At e = 0.5 the semi-major axis
  // is twice the perigee radius, so the period is 2^1.5, about 2.83, times the circle's.
  computeOrbit(s);
  if (!hasEccentricTarget(s)) return;
  const EccentricTarget target = targetOf(s);
  s.meanMotionRadS = target.meanMotionRadS();
  s.periodSec = target.periodSec();
}

void periodicVx0(Scenario& s) {
  if (followsYa(s))
    s.vx0KmS = yaPeriodicVx0KmS(s, targetOf(s));
  else
    synchronousVx0(s);
}

// The presence of ya_ is what every method tests to choose the model. The target is fixed here, so
// a scenario later given to solve must have the same orbit and model; its start may differ.
ModelRendezvous::ModelRendezvous(const Scenario& s) : n_(s.meanMotionRadS) {
  if (followsYa(s)) ya_.emplace(targetOf(s));
}

RendezvousSolution ModelRendezvous::solve(const Scenario& s, double transferSec, const AimPoint& aim) const {
  if (ya_) {
    assert(aim.xKm == 0.0 && aim.yKm == 0.0 && aim.zKm == 0.0);
    return solveYaRendezvous(s, *ya_, transferSec);
  }
  return solveRendezvous(s, transferSec, aim);
}

double ModelRendezvous::determinant(double transferSec) const {
  // No transfer at all: not finite, as CW's is there, so that no singular time is counted at 0.
  if (ya_ && transferSec == 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (ya_) return yaRendezvousDeterminant(*ya_, transferSec);
  return rendezvousDeterminant(n_, transferSec);
}

double ModelRendezvous::crossTrackSingularTimeSec(std::int64_t k) const {
  if (ya_) return yaCrossTrackSingularTimeSec(*ya_, k);
  // The cw:: is needed: unqualified, the name would find this member, which hides the free
  // function.
  return cw::crossTrackSingularTimeSec(n_, k);
}

int ModelRendezvous::crossTrackSign(double transferSec) const {
  if (!ya_) return signOf(libm::sin(transferSec * n_));
  // sin(nu - nu0), from the anomaly's sine and cosine at either end.
  const TargetPoint from = ya_->at(0.0);
  const TargetPoint to = ya_->at(transferSec);
  // The sine of a difference, which needs no angle and so no unwrapping. From nu0 = 90 degrees to
  // nu = 180 it is 0 * 0 - (-1) * 1 = 1, so the sign is positive.
  return signOf(to.sinNu * from.cosNu - to.cosNu * from.sinNu);
}

RendezvousSolution solveModelRendezvous(const Scenario& s, double transferSec, const AimPoint& aim) {
  return ModelRendezvous(s).solve(s, transferSec, aim);
}

double leastDeterminantZeroSpacing(const Scenario& s) {
  if (!followsYa(s)) return kZeroSpacingShare;
  // At e = 0.9 this is 0.4 * 0.1 = 0.04 of the period.
  return kZeroSpacingShare * (1.0 - s.targetOrbit.eccentricity);
}

PathMotion::PathMotion(const Scenario& s, PlotView view) {
  if (followsYa(s))
    ya_.emplace(s, eccentricOrbitOf(s), view);
  else
    cw_.emplace(s, view);
}

// Called only when cw_ is empty. All four values are checked, so position() too notes a fault that
// lies in the velocity alone.
PositionAndVelocity PathMotion::yaState(double tSec) const {
  const PositionAndVelocity p = ya_->positionAndVelocity(tSec);
  noteYaFaults(p);
  return p;
}

SpatialMotion::SpatialMotion(const Scenario& s) : n_(s.meanMotionRadS) {
  if (followsYa(s)) {
    ya_.emplace(s, eccentricOrbitOf(s));
  } else {
    // One RelativeMotion holds either y or z beside x, so CW needs one for each view; at() feeds
    // both the same sine and cosine.
    plane_.emplace(s);
    crossTrack_.emplace(s, PlotView::CrossTrack);
  }
}

SpatialState SpatialMotion::at(double tSec) const {
  if (ya_) return spatialOf(ya_->state(tSec));
  const libm::SinCos t = libm::sincos(n_ * tSec);
  return spatialStateFrom(*plane_, *crossTrack_, tSec, t.cos, t.sin);
}

PathTruth::PathTruth(const Scenario& s, TruthFrame frame) {
  // Chosen by the eccentricity, not the model, so a CW run about an eccentric target is still set
  // beside the eccentric truth.
  if (hasEccentricTarget(s)) {
    assert(frame == TruthFrame::Cartesian);
    eccentric_.emplace(s, eccentricOrbitOf(s));
  } else {
    circle_.emplace(s, frame);
  }
}

SpatialState PathTruth::at(double tSec) const {
  if (circle_) return circle_->spatialAt(tSec);
  return spatialOf(eccentric_->at(tSec));
}

double pathTruthPrecisionKm(const Scenario& s, double tSec) {
  if (!hasEccentricTarget(s)) return truthPrecisionKm(s, tSec);
  const double e = s.targetOrbit.eccentricity;
  Scenario apogee = s;
  // Only the copy's radius changes; its mean motion and period stay those of s. At e = 0.5 the
  // apogee is at 1.5 / 0.5 = 3 times the perigee radius, and the division by 0.5 cubed below makes
  // the result 8 times larger.
  apogee.orbitRadiusKm = s.orbitRadiusKm * (1.0 + e) / (1.0 - e);
  // The floor keeps the cubed divisor at about 1e-36 or more however near 1 the eccentricity
  // comes.
  const double share = std::max(1.0 - e, kLeastApsidalShare);
  return truthPrecisionKm(apogee, tSec) / (share * share * share);
}

}  // namespace cw
