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
// The rounding of an acceleration formed from a state, km/s^2: a few units of 2^-53 of the gravity
// at the surface, 1e-2 km/s^2, which its terms are below.
constexpr double kAccelRoundingKmS2 = 1e-16;
constexpr double kBoundWiden = 1.0 + 0x1p-30;  // covers the rounding of the bound's own arithmetic
// at() is off by a few units of 2^-53 of the orbit's radius times 1 + n t (a difference of two
// inertial states, whose anomalies' rounding grows with the turns): at most 7.2 of them measured (9
// out of the target's plane), truthPrecisionKm's share 16 of them; the bound of the blocks takes 8
// times that, far more.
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

// The same in space: z along the target's orbit normal, or (curvilinear) the arc of latitude.
// longitudeRad, when given, is the secondary's unwrapped longitude in the target's plane (good to
// within half a turn).
SpatialState relativeOf(double r0, double n, FrameAxes a, TruthFrame frame, const SpatialInertialState& p, double tSec,
                        const double* longitudeRad) {
  const double pu = p.xKm * a.c + p.yKm * a.s;  // radial
  const double pe = p.yKm * a.c - p.xKm * a.s;  // along-track
  const double pw = p.zKm;                      // along the orbit normal
  const double qu = p.vxKmS * a.c + p.vyKmS * a.s;
  const double qe = p.vyKmS * a.c - p.vxKmS * a.s;
  const double qw = p.vzKmS;
  SpatialState rel;
  if (frame == TruthFrame::Cartesian) {
    rel.plane = {pe, pu - r0, qe - n * pu, qu + n * pe};
    rel.zKm = pw;
    rel.vzKmS = qw;
    return rel;
  }
  const double across2 = pu * pu + pe * pe;  // the square of the distance from the normal's axis
  const double across = libm::hypot(pu, pe);
  const double radius = libm::hypot(across, pw);
  double longitude = libm::atan2(pe, pu);  // from the target's direction to the secondary's
  if (longitudeRad != nullptr) longitude += kTwoPi * std::nearbyint((*longitudeRad - n * tSec - longitude) / kTwoPi);
  const double latitude = libm::atan2(pw, across);
  const double acrossRateTimesAcross = pu * qu + pe * qe;
  rel.plane.xKm = r0 * longitude;
  rel.plane.yKm = radius - r0;
  rel.plane.vyKmS = (acrossRateTimesAcross + pw * qw) / radius;
  rel.plane.vxKmS = r0 * ((pu * qe - pe * qu) / across2 - n);
  rel.zKm = r0 * latitude;
  rel.vzKmS = r0 * (across2 * qw - pw * acrossRateTimesAcross) / (across * radius * radius);
  return rel;
}

// The secondary's state in the target's rotating axes (radial u, along-track e, normal w), position
// and inertial velocity, from a relative state in the frame's reading.
struct AxesState {
  double pu, pe, pw, qu, qe, qw;
};

AxesState axesStateOf(double r0, double n, TruthFrame frame, const SpatialState& rel) {
  const PositionAndVelocity& p = rel.plane;
  if (frame == TruthFrame::Cartesian)
    return {r0 + p.yKm, p.xKm, rel.zKm, p.vyKmS - n * p.xKm, n * (r0 + p.yKm) + p.vxKmS, rel.vzKmS};
  // On the sphere: the radius, the longitude x / r0 on from the target's direction and the latitude
  // z / r0, with their rates (the longitude's inertial one n + vx / r0).
  const double radius = r0 + p.yKm;
  const libm::SinCos lon = libm::sincos(p.xKm / r0);
  const libm::SinCos lat = libm::sincos(rel.zKm / r0);
  const double radialRate = p.vyKmS;
  const double eastward = radius * lat.cos * (n + p.vxKmS / r0);      // along the circle of latitude
  const double northward = radius * (rel.vzKmS / r0);                 // along the meridian
  const double outward = radialRate * lat.cos - northward * lat.sin;  // in the plane of the equator, outward
  return {radius * lat.cos * lon.cos,
          radius * lat.cos * lon.sin,
          radius * lat.sin,
          outward * lon.cos - eastward * lon.sin,
          outward * lon.sin + eastward * lon.cos,
          radialRate * lat.sin + northward * lat.cos};
}

// The whole turns between the curvilinear start's longitude, x0 / r0 (any number of turns), and
// angleRad, the same direction's angle from the inertial start (within half a turn of 0): what
// counting the turns gained from the start adds.
double startTurnsRad(const Scenario& s, double angleRad) {
  return kTwoPi * std::nearbyint((s.x0Km / s.orbitRadiusKm - angleRad) / kTwoPi);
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

SpatialInertialState toInertialInSpace(const Scenario& s, TruthFrame frame, const SpatialState& rel, double tSec) {
  const FrameAxes a = axesAt(s, tSec);
  const AxesState v = axesStateOf(s.orbitRadiusKm, s.meanMotionRadS, frame, rel);
  return {v.pu * a.c - v.pe * a.s, v.pu * a.s + v.pe * a.c, v.pw,
          v.qu * a.c - v.qe * a.s, v.qu * a.s + v.qe * a.c, v.qw};
}

SpatialState toRelativeInSpace(const Scenario& s, TruthFrame frame, const SpatialInertialState& secondary,
                               double tSec) {
  return relativeOf(s.orbitRadiusKm, s.meanMotionRadS, axesAt(s, tSec), frame, secondary, tSec, nullptr);
}

// In the target's plane, the start as it always was. Out of it, the orbit's own axes: p toward the
// start, w along r x v (or, for a start moving straight up or down, across r), q = w x p.
TruthMotion::Start TruthMotion::startOf(const Scenario& s, TruthFrame frame) {
  if (s.z0Km == 0.0 && s.vz0KmS == 0.0)
    return {toInertial(s, frame, PositionAndVelocity{s.x0Km, s.y0Km, s.vx0KmS, s.vy0KmS}, 0.0), std::nullopt};
  const SpatialInertialState r =
      toInertialInSpace(s, frame, SpatialState{{s.x0Km, s.y0Km, s.vx0KmS, s.vy0KmS}, s.z0Km, s.vz0KmS}, 0.0);
  const double radius = spatialNorm(r.xKm, r.yKm, r.zKm);
  const double px = r.xKm / radius, py = r.yKm / radius, pz = r.zKm / radius;
  double wx = r.yKm * r.vzKmS - r.zKm * r.vyKmS;
  double wy = r.zKm * r.vxKmS - r.xKm * r.vzKmS;
  double wz = r.xKm * r.vyKmS - r.yKm * r.vxKmS;
  const double longitudeSense = wz < 0.0 ? -1.0 : 1.0;
  if (!(spatialNorm(wx, wy, wz) > 0.0)) {  // across p, toward the axis p leans least along
    const double ax = std::fabs(px), ay = std::fabs(py), az = std::fabs(pz);
    const double ex = ax <= ay && ax <= az ? 1.0 : 0.0;
    const double ey = ex == 0.0 && ay <= az ? 1.0 : 0.0;
    const double ez = ex == 0.0 && ey == 0.0 ? 1.0 : 0.0;
    wx = py * ez - pz * ey;
    wy = pz * ex - px * ez;
    wz = px * ey - py * ex;
  }
  const double w = spatialNorm(wx, wy, wz);
  wx /= w;
  wy /= w;
  wz /= w;
  double startLongitude = libm::atan2(r.yKm, r.xKm);
  if (frame == TruthFrame::Curvilinear) startLongitude += startTurnsRad(s, startLongitude);
  OrbitPlane plane{px, py, pz, wy * pz - wz * py, wz * px - wx * pz, wx * py - wy * px, startLongitude, longitudeSense};
  const InertialState inPlane{radius, 0.0, r.vxKmS * plane.px + r.vyKmS * plane.py + r.vzKmS * plane.pz,
                              r.vxKmS * plane.qx + r.vyKmS * plane.qy + r.vzKmS * plane.qz};
  return {inPlane, plane};
}

TruthMotion::TruthMotion(const Scenario& s, TruthFrame frame) : TruthMotion(s, frame, startOf(s, frame)) {}

TruthMotion::TruthMotion(const Scenario& s, TruthFrame frame, const Start& start)
    : r0Km_(s.orbitRadiusKm),
      n_(s.meanMotionRadS),
      frame_(frame),
      plane_(start.plane),
      orbit_(start.inPlane, kEarthMuKm3PerS2) {
  if (frame == TruthFrame::Curvilinear && !plane_) startTurnsRad_ = startTurnsRad(s, orbit_.at(0.0).polarAngleRad);
}

SpatialInertialState TruthMotion::inertialOf(const InertialState& p) const {
  if (!plane_) return {p.xKm, p.yKm, 0.0, p.vxKmS, p.vyKmS, 0.0};
  const OrbitPlane& o = *plane_;
  return {p.xKm * o.px + p.yKm * o.qx,     p.xKm * o.py + p.yKm * o.qy,     p.xKm * o.pz + p.yKm * o.qz,
          p.vxKmS * o.px + p.vyKmS * o.qx, p.vxKmS * o.py + p.vyKmS * o.qy, p.vxKmS * o.pz + p.vyKmS * o.qz};
}

double TruthMotion::earthCentreDistanceKm(const SpatialState& p) const {
  if (frame_ == TruthFrame::Curvilinear) return r0Km_ + p.plane.yKm;
  return std::sqrt(cartesianRadiusSquared(p));
}

bool TruthMotion::belowEarthSurface(const SpatialState& p) const {
  if (frame_ == TruthFrame::Curvilinear) return r0Km_ + p.plane.yKm < kEarthRadiusKm;
  return cartesianRadiusSquared(p) < kEarthRadiusKm * kEarthRadiusKm;
}

double TruthMotion::cartesianRadiusSquared(const SpatialState& p) const {
  const double radial = r0Km_ + p.plane.yKm;
  return p.plane.xKm * p.plane.xKm + radial * radial + p.zKm * p.zKm;
}

SpatialInertialState TruthMotion::inertialAt(double tSec) const {
  return inertialOf(orbit_.at(tSec, KeplerOrbit::Angle::Skip).state);
}

std::optional<TruthMotion::Reach> TruthMotion::reachAround(const SpatialState& at, double halfSpanSec,
                                                           double tHiSec) const {
  if (frame_ != TruthFrame::Cartesian) return std::nullopt;
  const PositionAndVelocity& ref = at.plane;
  const double h = halfSpanSec;
  const double d0 = spatialNorm(ref.xKm, ref.yKm, at.zKm);
  const double v0 = spatialNorm(ref.vxKmS, ref.vyKmS, at.vzKmS);
  if (!(d0 < kFarFromTargetShare * r0Km_) || !(v0 < kMaxBoundSpeedKmS) || !(h >= 0.0) || !(tHiSec >= 0.0))
    return std::nullopt;
  // The secondary stays within the reach guessed (checked below): rho, the least distance from the
  // Earth's centre of the segments from the target to where it can be, bounds the gravity gradient
  // on them. At the middle that segment from (0, r0, 0) to (x, r0 + y, z) comes nearest at its end
  // or, when the foot of the perpendicular lies on it, at r0 |(x, z)| / |d|. The first guess is twice
  // the first-order reach; where the reach found exceeds it, once more at twice what was found.
  const double foot = d0 > 0.0 ? -r0Km_ * ref.yKm / (d0 * d0) : 0.0;
  const double nearest = foot > 0.0 && foot < 1.0 ? r0Km_ * libm::hypot(ref.xKm, at.zKm) / d0
                                                  : std::min(r0Km_, spatialNorm(ref.xKm, r0Km_ + ref.yKm, at.zKm));
  const auto [ax, ay, az] = accelerationAt(at);
  Reach r;
  r.roundingKm = kTruthRoundingShare * (r0Km_ + d0) * (1.0 + n_ * tHiSec) + kTinyKm;
  double moveGuess = 2.0 * v0 * h + kBoundSlackKm;
  for (int guess = 0; guess < 2; ++guess) {
    const double rho = nearest - moveGuess;
    if (!(rho > 0.25 * r0Km_)) return std::nullopt;
    const double k1 = 2.0 * kEarthMuKm3PerS2 / (rho * rho * rho) + n_ * n_;
    const double k2 = 2.0 * n_;
    // The acceleration, |a| <= k1 |d| + k2 |v|, grows with how far and how fast the secondary goes:
    // A <= (k1 (d0 + v0 h) + k2 v0) / keep. Or, far tighter where the gravity gradient and the
    // frame's forces nearly cancel (a secondary along the target's circle, far ahead or behind):
    // the frame's Coriolis term turns the acceleration without changing its size, so |a| changes
    // at most k1 |v| a second, and |a| <= (|a0| + k1 v0 h) / (1 - k1 h^2 / 2). The reference's own
    // rounding (its position's, and its velocity's, n times as large, taken eight times over) moves
    // a0 by at most k1 and k2 times it.
    const double keepMagnitude = 1.0 - 0.5 * k1 * h * h;
    if (!(keepMagnitude > 0.5)) return std::nullopt;
    const double a0 = spatialNorm(ax, ay, az) + kAccelRoundingKmS2 + (k1 + 8.0 * k2 * n_) * r.roundingKm;
    r.accelKmS2 = (a0 + k1 * v0 * h) / keepMagnitude;
    if (const double keep = 1.0 - 0.5 * k1 * h * h - k2 * h; keep > 0.5)
      r.accelKmS2 = std::min(r.accelKmS2, (k1 * (d0 + v0 * h) + k2 * v0) / keep);
    r.accelKmS2 *= kBoundWiden;
    r.moveKm = (v0 * h + 0.5 * r.accelKmS2 * h * h) * kBoundWiden;
    r.gradientPerS2 = k1;
    if (r.moveKm <= moveGuess) {
      const double dMax = d0 + r.moveKm;
      r.nonlinearKmS2 =
          kGravityRemainderFactor * kEarthMuKm3PerS2 * dMax * dMax / (rho * rho * rho * rho) * kBoundWiden;
      return r;
    }
    moveGuess = 2.0 * r.moveKm + kBoundSlackKm;
  }
  return std::nullopt;
}

// x along-track, y radial and z cross-track: the secondary stands at (x, r0 + y, z) from the Earth's
// centre; the frame turns at n about z, which adds n^2 times the position's part in the plane and
// the Coriolis terms (-2 n vy, 2 n vx, 0).
TruthMotion::Acceleration TruthMotion::accelerationAt(const SpatialState& at) const {
  const PositionAndVelocity& p = at.plane;
  const double rx = p.xKm;
  const double ry = r0Km_ + p.yKm;
  const double rz = at.zKm;
  const double r2 = rx * rx + ry * ry + rz * rz;
  const double g = kEarthMuKm3PerS2 / (r2 * std::sqrt(r2));
  return {(n_ * n_ - g) * rx - 2.0 * n_ * p.vyKmS, (n_ * n_ - g) * ry + 2.0 * n_ * p.vxKmS, -g * rz};
}

PositionAndVelocity TruthMotion::at(double tSec) const {
  const double angle = n_ * tSec;
  const libm::SinCos t = libm::sincos(angle);
  return at(tSec, t.cos, t.sin);
}

PositionAndVelocity TruthMotion::at(double tSec, double cosNt, double sinNt) const {
  if (plane_) return spatialAt(tSec, cosNt, sinNt).plane;
  const bool curvilinear = frame_ == TruthFrame::Curvilinear;
  const OrbitPoint p = orbit_.at(tSec, curvilinear ? KeplerOrbit::Angle::Give : KeplerOrbit::Angle::Skip);
  const double polarAngle = p.polarAngleRad + startTurnsRad_;
  return relativeOf(r0Km_, n_, {cosNt, sinNt}, frame_, p.state, tSec, curvilinear ? &polarAngle : nullptr);
}

SpatialState TruthMotion::spatialAt(double tSec) const {
  const libm::SinCos t = libm::sincos(n_ * tSec);
  return spatialAt(tSec, t.cos, t.sin);
}

// Out of the plane the longitude in the target's plane goes with the polar angle in the orbit's own
// (counted from the start, backwards for an orbit that goes round the other way): each is within a
// quarter turn of the other's counted from the node, so the two differ by less than half a turn at
// any inclination, and by far less at the small ones of relative motion. That tells the turns the
// secondary has gained.
SpatialState TruthMotion::spatialAt(double tSec, double cosNt, double sinNt) const {
  if (!plane_) return {at(tSec, cosNt, sinNt), 0.0, 0.0};
  const bool curvilinear = frame_ == TruthFrame::Curvilinear;
  const OrbitPoint p = orbit_.at(tSec, curvilinear ? KeplerOrbit::Angle::Give : KeplerOrbit::Angle::Skip);
  const double longitude = plane_->startLongitudeRad + plane_->longitudeSense * p.polarAngleRad;
  return relativeOf(r0Km_, n_, {cosNt, sinNt}, frame_, inertialOf(p.state), tSec, curvilinear ? &longitude : nullptr);
}

}  // namespace cw
