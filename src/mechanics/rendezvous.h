// Two-impulse rendezvous in the target-centred frame: the TPI velocity and the arrival velocity, km/s, to the target
// or to a hold point beside it.
#pragma once

#include <cstdint>

#include "mechanics/scenario.h"

namespace cw {

// Where a transfer ends, km, target-centred frame: the target itself unless a hold point is asked
// for (along-track xKm, radial yKm, cross-track zKm, which only a run with the cross-track axis sets).
struct AimPoint {
  double xKm = 0.0;
  double yKm = 0.0;
  double zKm = 0.0;
};

// Solves for a transfer of transferSec seconds from (x0Km, y0Km, z0Km) to aim (the target unless
// given), using meanMotionRadS only; the arrival velocity is the one the braking impulse cancels at
// aim. A component of aim that is zero adds nothing to the arithmetic: aimed at the target, the
// solution has the same bits as ever. The cross-track part has no solution where sin nT is zero
// (nT a whole multiple of pi): crossTrackSingularTimeSec.
RendezvousSolution solveRendezvous(const Scenario& s, double transferSec, const AimPoint& aim = {});

// The solver's denominator D = (3 sin tau - (1 - cos tau) * 8 / tau) * T, s, with tau = T * n
// (meanMotionRadS): zero at every whole period and once more within each later one, where the
// two-impulse solution does not exist. Not finite at T = 0.
double rendezvousDeterminant(double meanMotionRadS, double transferSec);

// The k-th transfer time (k >= 1) at which a start off the plane cannot be brought into it:
// k pi / n, s. Every second one is also a whole period, singular in the plane too.
double crossTrackSingularTimeSec(double meanMotionRadS, std::int64_t k);

// The impulses of a solution in metres per second, as the rendezvous table shows them.
struct RendezvousDeltaV {
  double tpiVxMps = 0.0;
  double tpiVyMps = 0.0;
  double tpiVzMps = 0.0;
  double tpiMps = 0.0;        // magnitude of the TPI velocity
  double arrivalVxMps = 0.0;  // the braking impulse cancels the arrival velocity
  double arrivalVyMps = 0.0;
  double arrivalVzMps = 0.0;
  double brakingMps = 0.0;  // magnitude of the arrival velocity
  double totalMps = 0.0;    // tpiMps + brakingMps
};

RendezvousDeltaV rendezvousDeltaV(const RendezvousSolution& solution);

}  // namespace cw
