// The eccentric target's rotating frame and the secondary's two-body orbit in space, read in that frame.
#include "mechanics/eccentric_truth.h"

#include <cmath>

#include "base/portable_math.h"
#include "mechanics/orbit.h"

namespace cw {
namespace {

using Plane = EccentricTruthMotion::Plane;

Plane planeOf(const SpatialInertialState& s) {
  // A start in the target's plane keeps the target's axes, so that it is propagated as it is.
  if (s.zKm == 0.0 && s.vzKmS == 0.0) return {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
  const double r = std::sqrt(s.xKm * s.xKm + s.yKm * s.yKm + s.zKm * s.zKm);
  const double px = s.xKm / r, py = s.yKm / r, pz = s.zKm / r;
  double wx = s.yKm * s.vzKmS - s.zKm * s.vyKmS;
  double wy = s.zKm * s.vxKmS - s.xKm * s.vzKmS;
  double wz = s.xKm * s.vyKmS - s.yKm * s.vxKmS;
  const double w = std::sqrt(wx * wx + wy * wy + wz * wz);
  wx /= w;
  wy /= w;
  wz /= w;
  return {px, py, pz, wy * pz - wz * py, wz * px - wx * pz, wx * py - wy * px};
}

InertialState inPlane(const Plane& a, const SpatialInertialState& s) {
  return {s.xKm * a.px + s.yKm * a.py + s.zKm * a.pz, s.xKm * a.qx + s.yKm * a.qy + s.zKm * a.qz,
          s.vxKmS * a.px + s.vyKmS * a.py + s.vzKmS * a.pz, s.vxKmS * a.qx + s.vyKmS * a.qy + s.vzKmS * a.qz};
}

}  // namespace

// The frame's axes in space: radial u = (cos nu, sin nu, 0), along-track e = (-sin nu, cos nu, 0),
// the normal (0, 0, 1); it turns at nu' about the normal, which adds nu' (normal x offset) =
// nu' (-x u + y e) to the rate of the offset seen in space.
SpatialInertialState inertialOf(const TargetPoint& t, const RelativeState& l) {
  const double c = t.cosNu;
  const double sn = t.sinNu;
  const double w = t.nuDotRadS;
  const double along = l.vxKmS + w * l.yKm;
  const double radial = l.vyKmS - w * l.xKm;
  const InertialState& o = t.state;
  return {o.xKm + (l.yKm * c - l.xKm * sn),    o.yKm + (l.yKm * sn + l.xKm * c),    l.zKm,
          o.vxKmS + (radial * c - along * sn), o.vyKmS + (radial * sn + along * c), l.vzKmS};
}

RelativeState localOf(const TargetPoint& t, const SpatialInertialState& s) {
  const double c = t.cosNu;
  const double sn = t.sinNu;
  const double w = t.nuDotRadS;
  const InertialState& o = t.state;
  const double dx = s.xKm - o.xKm;
  const double dy = s.yKm - o.yKm;
  const double dvx = s.vxKmS - o.vxKmS;
  const double dvy = s.vyKmS - o.vyKmS;
  RelativeState l;
  l.xKm = dy * c - dx * sn;
  l.yKm = dx * c + dy * sn;
  l.zKm = s.zKm;
  l.vxKmS = (dvy * c - dvx * sn) - w * l.yKm;
  l.vyKmS = (dvx * c + dvy * sn) + w * l.xKm;
  l.vzKmS = s.vzKmS;
  return l;
}

namespace {

SpatialInertialState startOf(const EccentricTarget& target, const Scenario& s) {
  return inertialOf(target.at(0.0), {s.x0Km, s.y0Km, s.z0Km, s.vx0KmS, s.vy0KmS, s.vz0KmS});
}

}  // namespace

EccentricTruthMotion::EccentricTruthMotion(const Scenario& s, EccentricOrbit orbit)
    : target_(s, orbit),
      plane_(planeOf(startOf(target_, s))),
      orbit_(inPlane(plane_, startOf(target_, s)), kEarthMuKm3PerS2) {}

RelativeState EccentricTruthMotion::at(double tSec) const {
  const InertialState p = orbit_.at(tSec, KeplerOrbit::Angle::Skip).state;
  const Plane& a = plane_;
  const SpatialInertialState s{p.xKm * a.px + p.yKm * a.qx,     p.xKm * a.py + p.yKm * a.qy,
                               p.xKm * a.pz + p.yKm * a.qz,     p.vxKmS * a.px + p.vyKmS * a.qx,
                               p.vxKmS * a.py + p.vyKmS * a.qy, p.vxKmS * a.pz + p.vyKmS * a.qz};
  return localOf(target_.at(tSec), s);
}

}  // namespace cw
