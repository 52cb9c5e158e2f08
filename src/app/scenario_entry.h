// The prompt screens of one selection, from the target's altitude to the plot step.
#pragma once

#include "console/console.h"
#include "mechanics/scenario.h"

namespace cw {

// Reads the entries of `mode` (1, 2 or 3) into the scenario in km, s and km/s, asking again for
// any entry that breaks its rule; on return runTimeSec > 0 and stepSec > 0.
void enterScenario(Console& console, Scenario& scenario, int mode);

}  // namespace cw
