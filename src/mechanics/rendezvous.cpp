// Two-impulse rendezvous: the TPI velocity that reaches the target after a given time, and the arrival velocity.
#include "mechanics/rendezvous.h"

#include <cmath>

#include "base/checked_arithmetic.h"
#include "mechanics/units.h"

namespace cw {

// Target-centred frame, km/s: TPI and arrival velocities for a transfer of transferSec (s) from
// (x0Km, y0Km, z0Km) to aim. Solves the 2 x 2 linear system x(T) = xa, y(T) = ya for the initial
// velocity, each component a numerator over the common determinant D. A D that is exactly zero
// divides as it comes (a fault the console records), it is not guarded here. An along-track offset
// is a resting point of the motion, so xa enters as the start shifted by it (x0 - xa); ya adds
// -2 ya (1 - cos) to the first numerator and (3 tau - 4 sin) ya to the second. Each aim term is
// formed only where its component is not zero, so that aimed at the target not even the sign of a
// zero result changes.
RendezvousSolution solveRendezvous(const Scenario& s, double transferSec, const AimPoint& aim) {
  using C = Checked;
  const C n = s.meanMotionRadS;
  const C x0 = aim.xKm != 0.0 ? C(s.x0Km) - aim.xKm : C(s.x0Km);
  const C y0 = s.y0Km;
  const C bigT = transferSec;

  const C tau = bigT * n;
  const C c = checkedCos(tau);
  const C sn = checkedSin(tau);
  const C oneMinusC = C(1.0) - c;

  C n1 = C(14.0) * y0 * oneMinusC - sn * (C(6.0) * y0 * tau - x0);
  C n2 = -y0 * (C(3.0) * tau * c - C(4.0) * sn) - C(2.0) * x0 * oneMinusC;
  if (aim.yKm != 0.0) {
    const C ya = aim.yKm;
    n1 = n1 - C(2.0) * ya * oneMinusC;
    n2 = n2 + (C(3.0) * tau - C(4.0) * sn) * ya;
  }
  const C d = rendezvousDeterminant(n.v, bigT.v);
  const C vx = n1 / d;
  const C vy = n2 / d;

  RendezvousSolution out;
  out.tpiVxKmS = vx.v;
  out.tpiVyKmS = vy.v;
  out.arrivalVxKmS = (C(-3.0) * vx - C(6.0) * n * y0 - C(2.0) * vy * sn + c * (C(4.0) * vx + C(6.0) * n * y0)).v;
  out.arrivalVyKmS = (sn * (C(2.0) * vx + C(3.0) * y0 * n) + c * vy).v;
  // Cross-track: z(T) = z0 cos nT + (z'0 / n) sin nT = za gives z'0 = n (za - z0 cos nT) / sin nT,
  // and then z'(T) = -n z0 sin nT + z'0 cos nT. A start in the plane aimed in it stays there (and
  // divides nothing).
  if (s.z0Km != 0.0 || aim.zKm != 0.0) {
    const C z0 = s.z0Km;
    C vzNumerator = -(n * z0 * c);
    if (aim.zKm != 0.0) vzNumerator = vzNumerator + n * aim.zKm;
    const C vz = vzNumerator / sn;
    out.tpiVzKmS = vz.v;
    out.arrivalVzKmS = (-(n * z0 * sn) + vz * c).v;
  }
  return out;
}

double rendezvousDeterminant(double meanMotionRadS, double transferSec) {
  using C = Checked;
  const C tau = C(transferSec) * meanMotionRadS;
  return ((C(3.0) * checkedSin(tau) - (C(1.0) - checkedCos(tau)) * (C(8.0) / tau)) * transferSec).v;
}

double crossTrackSingularTimeSec(double meanMotionRadS, std::int64_t k) {
  return static_cast<double>(k) * kPi / meanMotionRadS;
}

// The square root of a sum of three squares, scaled to metres (the third zero in the plane adds
// nothing: the same bits as the two alone).
static Checked magnitudeMps(Checked a, Checked b, Checked c) {
  return checkedSqrt(a * a + b * b + c * c) * kMetresPerKm;
}

RendezvousDeltaV rendezvousDeltaV(const RendezvousSolution& solution) {
  using C = Checked;
  RendezvousDeltaV dv;
  dv.tpiVxMps = (C(solution.tpiVxKmS) * kMetresPerKm).v;
  dv.tpiVyMps = (C(solution.tpiVyKmS) * kMetresPerKm).v;
  dv.tpiVzMps = (C(solution.tpiVzKmS) * kMetresPerKm).v;
  dv.tpiMps = magnitudeMps(solution.tpiVxKmS, solution.tpiVyKmS, solution.tpiVzKmS).v;
  dv.arrivalVxMps = (C(solution.arrivalVxKmS) * kMetresPerKm).v;
  dv.arrivalVyMps = (C(solution.arrivalVyKmS) * kMetresPerKm).v;
  dv.arrivalVzMps = (C(solution.arrivalVzKmS) * kMetresPerKm).v;
  dv.brakingMps = magnitudeMps(solution.arrivalVxKmS, solution.arrivalVyKmS, solution.arrivalVzKmS).v;
  // Each magnitude is scaled before the sum, so the total is the one the table shows.
  dv.totalMps = (C(dv.tpiMps) + dv.brakingMps).v;
  return dv;
}

}  // namespace cw
