// The Yamanaka-Ankersen solution of the Tschauner-Hempel equations, in this program's axes.
//
// Yamanaka and Ankersen (J. Guidance, Control and Dynamics 25 (1), 2002) take the true anomaly nu as
// the independent variable and the positions scaled by rho = 1 + e cos nu: r~ = rho r, and
// r~' = d r~ / d nu = -e sin nu r + v / (k^2 rho), where k^2 = h / p^2 (the anomaly's rate is
// k^2 rho^2). Their frame has x along-track, y against the orbit normal and z to the Earth's centre;
// this program's y is radial up and its z along the normal, so y = -z(paper) and z = -y(paper).
// In those axes the in-plane equations are x~'' = -2 y~', y~'' = 3 y~ / rho + 2 x~', and the
// cross-track one z~'' = -z~. With s = rho sin nu, c = rho cos nu, s' = cos nu + e cos 2nu,
// c' = -(sin nu + e sin 2nu) and the pseudo-time J = k^2 (t - t0), the in-plane solution is
//   x~  = d1 - c (1 + 1/rho) d2 + s (1 + 1/rho) d3 + 3 rho^2 J d4
//   y~  = -s d2 - c d3 - (2 - 3 e s J) d4
//   x~' = 2 s d2 + (2 c - e) d3 + 3 (1 - 2 e s J) d4
//   y~' = -s' d2 - c' d3 + 3 e (s' J + s / rho^2) d4
// (the paper's columns, the rows of y~ and y~' negated), and its constants at t0 (J = 0) the
// paper's inverse matrix with the columns of y~ and y~' negated.
#include "mechanics/ya_motion.h"

#include <cmath>

#include "base/checked_arithmetic.h"

namespace cw {
namespace {

using InPlaneConstants = std::array<double, 4>;

// The state scaled by rho and differentiated by the anomaly, one axis: r~ and r~'.
struct Scaled {
  double pos;
  double rate;
};

Scaled scaledOf(const TargetPoint& p, double e, double k2, double posKm, double velKmS) {
  return {p.rho * posKm, -e * p.sinNu * posKm + velKmS / (k2 * p.rho)};
}

// The physical position and velocity of one axis from r~ and r~': r = r~ / rho,
// v = k^2 (rho r~' + e sin nu r~).
struct Physical {
  double posKm;
  double velKmS;
};

Physical physicalOf(const TargetPoint& p, double e, double k2, Scaled sc) {
  return {sc.pos / p.rho, k2 * (p.rho * sc.rate + e * p.sinNu * sc.pos)};
}

// The constants d1..d4 of the in-plane solution from the state at p (J = 0 there).
InPlaneConstants inPlaneConstants(const TargetPoint& p, double e, double k2, double x, double y, double vx, double vy) {
  const Scaled sx = scaledOf(p, e, k2, x, vx);
  const Scaled sy = scaledOf(p, e, k2, y, vy);
  const double rho = p.rho;
  const double s = rho * p.sinNu;
  const double c = rho * p.cosNu;
  const double onePlus = 1.0 + 1.0 / rho;
  const double q = 1.0 / ((1.0 - e) * (1.0 + e));
  InPlaneConstants d;
  d[0] = sx.pos + q * (-3.0 * e * p.sinNu * onePlus * sy.pos - e * s * onePlus * sx.rate + (e * c - 2.0) * sy.rate);
  d[1] = q * (3.0 * p.sinNu * (1.0 + e * e / rho) * sy.pos + s * onePlus * sx.rate + (2.0 * e - c) * sy.rate);
  d[2] = q * (3.0 * (p.cosNu + e) * sy.pos + (c * onePlus + e) * sx.rate + s * sy.rate);
  d[3] = q * (-(3.0 * rho + e * e - 1.0) * sy.pos - rho * rho * sx.rate - e * s * sy.rate);
  return d;
}

// The in-plane state at p, J = k^2 (t - t0) on from the constants' time.
PositionAndVelocity inPlaneAt(const TargetPoint& p, double e, double k2, double bigJ, const InPlaneConstants& d) {
  const double rho = p.rho;
  const double s = rho * p.sinNu;
  const double c = rho * p.cosNu;
  const double sPrime = p.cosNu + e * (p.cosNu * p.cosNu - p.sinNu * p.sinNu);
  const double cPrime = -(p.sinNu + 2.0 * e * p.sinNu * p.cosNu);
  const double onePlus = 1.0 + 1.0 / rho;
  const double esJ = e * s * bigJ;
  const Scaled sx{d[0] - c * onePlus * d[1] + s * onePlus * d[2] + 3.0 * rho * rho * bigJ * d[3],
                  2.0 * s * d[1] + (2.0 * c - e) * d[2] + 3.0 * (1.0 - 2.0 * esJ) * d[3]};
  const Scaled sy{-s * d[1] - c * d[2] - (2.0 - 3.0 * esJ) * d[3],
                  -sPrime * d[1] - cPrime * d[2] + 3.0 * e * (sPrime * bigJ + s / (rho * rho)) * d[3]};
  const Physical x = physicalOf(p, e, k2, sx);
  const Physical y = physicalOf(p, e, k2, sy);
  return {x.posKm, y.posKm, x.velKmS, y.velKmS};
}

// The cross-track solution z~ = A cos nu + B sin nu, from the state at p.
struct CrossTrackConstants {
  double cosTerm;
  double sinTerm;
};

CrossTrackConstants crossTrackConstants(const TargetPoint& p, double e, double k2, double z, double vz) {
  const Scaled sz = scaledOf(p, e, k2, z, vz);
  return {sz.pos * p.cosNu - sz.rate * p.sinNu, sz.pos * p.sinNu + sz.rate * p.cosNu};
}

Physical crossTrackAt(const TargetPoint& p, double e, double k2, CrossTrackConstants z) {
  const Scaled sz{p.cosNu * z.cosTerm + p.sinNu * z.sinTerm, p.cosNu * z.sinTerm - p.sinNu * z.cosTerm};
  return physicalOf(p, e, k2, sz);
}

}  // namespace

YaTransition yaTransition(const EccentricTarget& target, double fromSec, double toSec) {
  const double e = target.eccentricity();
  const double k2 = target.anomalyRateFactorRadS();
  const TargetPoint from = target.at(fromSec);
  const TargetPoint to = target.at(toSec);
  const double bigJ = k2 * (toSec - fromSec);
  YaTransition m;
  // Each column is the motion from a unit state: the solution is linear in it.
  for (int col = 0; col < 4; ++col) {
    std::array<double, 4> unit{0.0, 0.0, 0.0, 0.0};
    unit[col] = 1.0;
    const PositionAndVelocity p =
        inPlaneAt(to, e, k2, bigJ, inPlaneConstants(from, e, k2, unit[0], unit[1], unit[2], unit[3]));
    m.inPlane[0][col] = p.xKm;
    m.inPlane[1][col] = p.yKm;
    m.inPlane[2][col] = p.vxKmS;
    m.inPlane[3][col] = p.vyKmS;
  }
  for (int col = 0; col < 2; ++col) {
    const double z0 = col == 0 ? 1.0 : 0.0;
    const Physical z = crossTrackAt(to, e, k2, crossTrackConstants(from, e, k2, z0, 1.0 - z0));
    m.crossTrack[0][col] = z.posKm;
    m.crossTrack[1][col] = z.velKmS;
  }
  return m;
}

YaMotion::YaMotion(const Scenario& s, EccentricOrbit orbit, PlotView view) : target_(s, orbit), view_(view) {
  const double e = target_.eccentricity();
  const double k2 = target_.anomalyRateFactorRadS();
  const TargetPoint start = target_.at(0.0);
  inPlane_ = inPlaneConstants(start, e, k2, s.x0Km, s.y0Km, s.vx0KmS, s.vy0KmS);
  const CrossTrackConstants z = crossTrackConstants(start, e, k2, s.z0Km, s.vz0KmS);
  zCos_ = z.cosTerm;
  zSin_ = z.sinTerm;
}

RelativeState YaMotion::state(double tSec) const {
  const double e = target_.eccentricity();
  const double k2 = target_.anomalyRateFactorRadS();
  const TargetPoint p = target_.at(tSec);
  const PositionAndVelocity plane = inPlaneAt(p, e, k2, k2 * tSec, inPlane_);
  const Physical z = crossTrackAt(p, e, k2, {zCos_, zSin_});
  return {plane.xKm, plane.yKm, z.posKm, plane.vxKmS, plane.vyKmS, z.velKmS};
}

PositionAndVelocity YaMotion::positionAndVelocity(double tSec) const {
  const double e = target_.eccentricity();
  const double k2 = target_.anomalyRateFactorRadS();
  const TargetPoint p = target_.at(tSec);
  PositionAndVelocity out = inPlaneAt(p, e, k2, k2 * tSec, inPlane_);
  if (view_ == PlotView::CrossTrack) {
    const Physical z = crossTrackAt(p, e, k2, {zCos_, zSin_});
    out.yKm = z.posKm;
    out.vyKmS = z.velKmS;
  }
  return out;
}

Position YaMotion::position(double tSec) const {
  const PositionAndVelocity p = positionAndVelocity(tSec);
  return {p.xKm, p.yKm};
}

double yaPeriodicVx0KmS(const Scenario& s, const EccentricTarget& target) {
  // d4 = 0: rho0^2 x~0' = -(3 rho0 + e^2 - 1) y~0 - e s0 y~0', which gives
  // vx0 = -k^2 (3 rho0 + e^2 - 1) y0 + k^2 e sin nu0 (rho0 x0 - y~0').
  const double e = target.eccentricity();
  const double k2 = target.anomalyRateFactorRadS();
  const TargetPoint p = target.at(0.0);
  using C = Checked;
  C vx = (-C(k2) * (C(3.0) * p.rho + C(e) * e - 1.0)) * s.y0Km;
  // On a circle the eccentric term is left out: what remains is (-2 n) y0 itself.
  if (e != 0.0) {
    const Scaled sy = scaledOf(p, e, k2, s.y0Km, s.vy0KmS);
    vx = vx + C(k2) * (C(e) * p.sinNu) * (C(p.rho) * s.x0Km - sy.rate);
  }
  return vx.v;
}

RendezvousSolution solveYaRendezvous(const Scenario& s, const EccentricTarget& target, double transferSec) {
  using C = Checked;
  const YaTransition t = yaTransition(target, 0.0, transferSec);
  const auto& m = t.inPlane;
  const C x0 = s.x0Km;
  const C y0 = s.y0Km;
  // Position at T = A r0 + B v0 = 0: v0 = -B^-1 A r0, B^-1 by its adjugate over the determinant.
  const C ax = C(m[0][0]) * x0 + C(m[0][1]) * y0;
  const C ay = C(m[1][0]) * x0 + C(m[1][1]) * y0;
  const C det = C(m[0][2]) * m[1][3] - C(m[0][3]) * m[1][2];
  const C vx = -(C(m[1][3]) * ax - C(m[0][3]) * ay) / det;
  const C vy = -(C(m[0][2]) * ay - C(m[1][2]) * ax) / det;
  RendezvousSolution out;
  out.tpiVxKmS = vx.v;
  out.tpiVyKmS = vy.v;
  out.arrivalVxKmS = (C(m[2][0]) * x0 + C(m[2][1]) * y0 + C(m[2][2]) * vx + C(m[2][3]) * vy).v;
  out.arrivalVyKmS = (C(m[3][0]) * x0 + C(m[3][1]) * y0 + C(m[3][2]) * vx + C(m[3][3]) * vy).v;
  // Cross-track: z(T) = Phi00 z0 + Phi01 z'0 = 0. A start in the plane stays there (and divides nothing).
  if (s.z0Km != 0.0) {
    const auto& z = t.crossTrack;
    const C z0 = s.z0Km;
    const C vz = -(C(z[0][0]) * z0) / z[0][1];
    out.tpiVzKmS = vz.v;
    out.arrivalVzKmS = (C(z[1][0]) * z0 + C(z[1][1]) * vz).v;
  }
  return out;
}

double yaRendezvousDeterminant(const EccentricTarget& target, double transferSec) {
  const auto& m = yaTransition(target, 0.0, transferSec).inPlane;
  return m[0][2] * m[1][3] - m[0][3] * m[1][2];
}

double yaCrossTrackSingularTimeSec(const EccentricTarget& target, std::int64_t k) {
  return target.timeOfHalfTurnsSec(k);
}

}  // namespace cw
