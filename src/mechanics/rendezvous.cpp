// Two-impulse rendezvous: the TPI velocity that reaches the target after a given time, and the arrival velocity.
#include "mechanics/rendezvous.h"

#include "mechanics/units.h"

#include <cmath>

namespace cw {

// Target-centred frame, km/s: TPI and arrival velocities for a transfer of transferSec (s) from
// (x0Km, y0Km) to the origin. Solves the 2 x 2 linear system x(T) = y(T) = 0 for the initial
// velocity, each component a numerator over the common determinant D. A D that is exactly zero
// divides as it comes (a fault the console records), it is not guarded here.
void solveRendezvous(const Scenario& s, double transferSec, RendezvousSolution& out) {
  const double n = s.meanMotion;
  const double x0 = s.x0Km;
  const double y0 = s.y0Km;
  const double bigT = transferSec;

  const double tau = bigT * n;
  const double c = std::cos(tau);
  const double sn = std::sin(tau);
  const double oneMinusC = 1.0 - c;

  const double n1 = 14.0 * y0 * oneMinusC - sn * (6.0 * y0 * tau - x0);
  const double d = rendezvousDeterminant(n, bigT);
  const double vx = n1 / d;
  const double n2 = -y0 * (3.0 * tau * c - 4.0 * sn) - 2.0 * x0 * oneMinusC;
  const double vy = n2 / d;

  out.tpiVxKmS = vx;
  out.tpiVyKmS = vy;
  out.arrivalVxKmS = -3.0 * vx - 6.0 * n * y0 - 2.0 * vy * sn + c * (4.0 * vx + 6.0 * n * y0);
  out.arrivalVyKmS = sn * (2.0 * vx + 3.0 * y0 * n) + c * vy;
}

double rendezvousDeterminant(double meanMotion, double transferSec) {
  const double tau = transferSec * meanMotion;
  return (3.0 * std::sin(tau) - (1.0 - std::cos(tau)) * (8.0 / tau)) * transferSec;
}

RendezvousDeltaV rendezvousDeltaV(const RendezvousSolution& solution) {
  RendezvousDeltaV dv;
  dv.tpiVxMps = solution.tpiVxKmS * kMetresPerKm;
  dv.tpiVyMps = solution.tpiVyKmS * kMetresPerKm;
  dv.tpiMps = std::sqrt(solution.tpiVxKmS * solution.tpiVxKmS + solution.tpiVyKmS * solution.tpiVyKmS) * kMetresPerKm;
  dv.arrivalVxMps = solution.arrivalVxKmS * kMetresPerKm;
  dv.arrivalVyMps = solution.arrivalVyKmS * kMetresPerKm;
  dv.brakingMps =
      std::sqrt(solution.arrivalVxKmS * solution.arrivalVxKmS + solution.arrivalVyKmS * solution.arrivalVyKmS) * kMetresPerKm;
  // Each magnitude is scaled before the sum, so the total is the one the table shows.
  dv.totalMps = dv.tpiMps + dv.brakingMps;
  return dv;
}

}  // namespace cw
