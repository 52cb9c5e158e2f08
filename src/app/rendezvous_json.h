// The rendezvous solution of a mode-3 plot as a JSON document, for the plot's data files.
#pragma once

#include <string>

#include "mechanics/scenario.h"

namespace cw {

// The transfer time (minutes), the TPI and braking impulses with their magnitudes, the total and
// the arrival velocity (m/s), the numbers the report shows before rounding, each in the shortest
// form; a value that is not finite (no two-impulse solution) is null.
std::string rendezvousJson(const Scenario& scenario, const RendezvousSolution& solution);

}  // namespace cw
