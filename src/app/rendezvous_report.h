// The delta-V table of a rendezvous, in metres per second, ending with the pause.
#pragma once

#include "console/console.h"
#include "mechanics/scenario.h"

namespace cw {

void showRendezvousReport(Console& console, const Scenario& scenario, const RendezvousSolution& solution);

}  // namespace cw
