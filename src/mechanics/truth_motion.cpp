// The rotating frame of the target and its two readings, and the relative motion by two-body orbits.
#include "mechanics/truth_motion.h"

#include <cmath>

#include "base/portable_math.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// The motion's bound is taken within these: a secondary within the orbit's radius of the target,
// slower than 3 km/s relative to it.
constexpr double kFarFromTargetShare = 1.0;
constexpr double kMaxBoundSpeedKmS = 3.0;
constexpr double kBoundSlackKm = 1.0;
// The second derivative of the gravity mu r / |r|^3 is at most 6 mu / |r|^4 as a bilinear map (along
// the radius); half of a generous 9 bounds the remainder of its linearisation: 4.5 mu |d|^2 / rho^4.
constexpr double kGravityRemainderFactor = 4.5;
constexpr double kBoundWiden = 1.0 + 0x1p-30;  // covers the rounding of the bound's own arithmetic
// at() is off by a few units of 2^-53 of the orbit's radius times 1 + n t (a difference of two
// inertial states, whose anomalies' rounding grows with the turns): at most 7.2 of them measured,
// truthPrecisionKm's share 16 of them; the bound of the blocks takes 8 times that, far more.
constexpr double kTruthPrecisionShare = 0x1p-49;
constexpr double kTruthRoundingShare = 8.0 * kTruthPrecisionShare;
constexpr double kTinyKm = 1e-300;

// The target's radial and along-track directions at tSec: u = (cos, sin), e = (-sin, cos).
struct FrameAxes {
  double c;
  double s;
};

FrameAxes axesAt(const Scenario& sc, double tSec) {
  const double angle = sc.meanMotionRadS * tSec;
  const libm::SinCos t = libm::sincos(angle);
  return {t.cos, t.sin};
}

// The frame of a target of radius r0 (km) and mean motion n (rad/s) at tSec, whose axes are a.
// polarAngleRad, when given, is the secondary's unwrapped polar angle (good to within half a turn):
// the curvilinear x then counts the turns it has gained on the target.
PositionAndVelocity relativeOf(double r0, double n, FrameAxes a, TruthFrame frame, const InertialState& p, double tSec,
                               const double* polarAngleRad) {
  const double pu = p.xKm * a.c + p.yKm * a.s;  // radial
  const double pe = p.yKm * a.c - p.xKm * a.s;  // along-track
  const double qu = p.vxKmS * a.c + p.vyKmS * a.s;
  const double qe = p.vyKmS * a.c - p.vxKmS * a.s;
  PositionAndVelocity rel;
  if (frame == TruthFrame::Cartesian) {
    rel.xKm = pe;
    rel.yKm = pu - r0;
    rel.vxKmS = qe - n * pu;
    rel.vyKmS = qu + n * pe;
    return rel;
  }
  const double radius = libm::hypot(pu, pe);
  double angle = libm::atan2(pe, pu);  // from the target's direction to the secondary's
  if (polarAngleRad != nullptr) angle += kTwoPi * std::nearbyint((*polarAngleRad - n * tSec - angle) / kTwoPi);
  rel.xKm = r0 * angle;
  rel.yKm = radius - r0;
  rel.vyKmS = (pu * qu + pe * qe) / radius;
  const double angleRate = (pu * qe - pe * qu) / (radius * radius);
  rel.vxKmS = r0 * (angleRate - n);
  return rel;
}

}  // namespace

std::string_view truthFrameName(TruthFrame frame) {
  return frame == TruthFrame::Cartesian ? "cartesian" : "curvilinear";
}

std::optional<TruthFrame> truthFrameNamed(std::string_view name) {
  for (TruthFrame f : {TruthFrame::Cartesian, TruthFrame::Curvilinear})
    if (name == truthFrameName(f)) return f;
  return std::nullopt;
}

double truthPrecisionKm(const Scenario& s, double tSec) {
  return kTruthPrecisionShare * s.orbitRadiusKm * (1.0 + s.meanMotionRadS * std::fabs(tSec));
}

InertialState targetStateAt(const Scenario& s, double tSec) {
  const FrameAxes a = axesAt(s, tSec);
  const double speed = s.meanMotionRadS * s.orbitRadiusKm;
  return {s.orbitRadiusKm * a.c, s.orbitRadiusKm * a.s, -speed * a.s, speed * a.c};
}

InertialState toInertial(const Scenario& s, TruthFrame frame, const PositionAndVelocity& rel, double tSec) {
  const double r0 = s.orbitRadiusKm;
  const double n = s.meanMotionRadS;
  FrameAxes a = axesAt(s, tSec);
  double pu = 0.0, pe = 0.0, qu = 0.0, qe = 0.0;  // radial and along-track components
  if (frame == TruthFrame::Cartesian) {
    pu = r0 + rel.yKm;
    pe = rel.xKm;
    qu = rel.vyKmS - n * rel.xKm;
    qe = n * (r0 + rel.yKm) + rel.vxKmS;
  } else {
    // The secondary's own radial and along-track directions, x / r0 on from the target's.
    const double radius = r0 + rel.yKm;
    const double angle = rel.xKm / r0;
    const libm::SinCos t = libm::sincos(angle);
    const double c = t.cos;
    const double sn = t.sin;
    const double radialRate = rel.vyKmS;
    const double tangential = radius * (n + rel.vxKmS / r0);
    pu = radius * c;
    pe = radius * sn;
    qu = radialRate * c - tangential * sn;
    qe = radialRate * sn + tangential * c;
  }
  return {pu * a.c - pe * a.s, pu * a.s + pe * a.c, qu * a.c - qe * a.s, qu * a.s + qe * a.c};
}

PositionAndVelocity toRelative(const Scenario& s, TruthFrame frame, const InertialState& secondary, double tSec) {
  return relativeOf(s.orbitRadiusKm, s.meanMotionRadS, axesAt(s, tSec), frame, secondary, tSec, nullptr);
}

TruthMotion::TruthMotion(const Scenario& s, TruthFrame frame)
    : r0Km_(s.orbitRadiusKm),
      n_(s.meanMotionRadS),
      frame_(frame),
      orbit_(toInertial(s, frame, {s.x0Km, s.y0Km, s.vx0KmS, s.vy0KmS}, 0.0), kEarthMuKm3PerS2) {}

std::optional<TruthMotion::Reach> TruthMotion::reachAround(const PositionAndVelocity& ref, double halfSpanSec,
                                                           double tHiSec) const {
  if (frame_ != TruthFrame::Cartesian) return std::nullopt;
  const double h = halfSpanSec;
  const double d0 = libm::hypot(ref.xKm, ref.yKm);
  const double v0 = libm::hypot(ref.vxKmS, ref.vyKmS);
  if (!(d0 < kFarFromTargetShare * r0Km_) || !(v0 < kMaxBoundSpeedKmS) || !(h >= 0.0) || !(tHiSec >= 0.0))
    return std::nullopt;
  // The secondary stays within twice the first-order reach (checked below): rho, the least distance
  // from the Earth's centre of the segments from the target to where it can be, bounds the gravity
  // gradient on them. At the middle that segment from (0, r0) to (x, r0 + y) comes nearest at its
  // end or, when the foot of the perpendicular lies on it, at r0 |x| / |d|.
  const double moveGuess = 2.0 * v0 * h + kBoundSlackKm;
  const double dGuess = d0 + moveGuess;
  const double foot = d0 > 0.0 ? -r0Km_ * ref.yKm / (d0 * d0) : 0.0;
  const double nearest = foot > 0.0 && foot < 1.0 ? r0Km_ * std::fabs(ref.xKm) / d0
                                                  : std::min(r0Km_, libm::hypot(ref.xKm, r0Km_ + ref.yKm));
  const double rho = nearest - moveGuess;
  if (!(rho > 0.25 * r0Km_)) return std::nullopt;
  const double k1 = 2.0 * kEarthMuKm3PerS2 / (rho * rho * rho) + n_ * n_;
  const double k2 = 2.0 * n_;
  const double keep = 1.0 - 0.5 * k1 * h * h - k2 * h;  // A <= (k1 (d0 + v0 h) + k2 v0) / keep
  if (!(keep > 0.5)) return std::nullopt;
  Reach r;
  r.accelKmS2 = (k1 * (d0 + v0 * h) + k2 * v0) / keep * kBoundWiden;
  r.moveKm = (v0 * h + 0.5 * r.accelKmS2 * h * h) * kBoundWiden;
  if (!(d0 + r.moveKm <= dGuess)) return std::nullopt;
  const double dMax = d0 + r.moveKm;
  r.nonlinearKmS2 = kGravityRemainderFactor * kEarthMuKm3PerS2 * dMax * dMax / (rho * rho * rho * rho) * kBoundWiden;
  r.gradientPerS2 = k1;
  r.roundingKm = kTruthRoundingShare * (r0Km_ + d0) * (1.0 + n_ * tHiSec) + kTinyKm;
  return r;
}

// x along-track and y radial: the secondary stands at (x, r0 + y) from the Earth's centre; the
// frame turns at n, which adds n^2 times that position and the Coriolis terms (-2 n vy, 2 n vx).
TruthMotion::Acceleration TruthMotion::accelerationAt(const PositionAndVelocity& p) const {
  const double rx = p.xKm;
  const double ry = r0Km_ + p.yKm;
  const double r2 = rx * rx + ry * ry;
  const double g = kEarthMuKm3PerS2 / (r2 * std::sqrt(r2));
  return {(n_ * n_ - g) * rx - 2.0 * n_ * p.vyKmS, (n_ * n_ - g) * ry + 2.0 * n_ * p.vxKmS};
}

PositionAndVelocity TruthMotion::at(double tSec) const {
  const double angle = n_ * tSec;
  const libm::SinCos t = libm::sincos(angle);
  return at(tSec, t.cos, t.sin);
}

PositionAndVelocity TruthMotion::at(double tSec, double cosNt, double sinNt) const {
  const bool curvilinear = frame_ == TruthFrame::Curvilinear;
  const OrbitPoint p = orbit_.at(tSec, curvilinear ? KeplerOrbit::Angle::Give : KeplerOrbit::Angle::Skip);
  return relativeOf(r0Km_, n_, {cosNt, sinNt}, frame_, p.state, tSec, curvilinear ? &p.polarAngleRad : nullptr);
}

}  // namespace cw
