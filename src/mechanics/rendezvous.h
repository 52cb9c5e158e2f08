// Two-impulse rendezvous in the target-centred frame: the TPI velocity and the arrival velocity, km/s.
#pragma once

#include "mechanics/scenario.h"

namespace cw {

// Solves for a transfer of transferSec seconds from (x0Km, y0Km) to the target, using meanMotion only.
void solveRendezvous(const Scenario& s, double transferSec, RendezvousSolution& out);

}  // namespace cw
