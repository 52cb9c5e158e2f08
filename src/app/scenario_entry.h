// The prompt screens of one selection, from the target's altitude to the plot step.
#pragma once

#include "app/selection.h"
#include "console/console.h"
#include "mechanics/scenario.h"

namespace cw {

// Reads the entries of selection.mode into the scenario in km, s and km/s, and the way the run
// time is set into selection.timeChoice, asking again for any entry that breaks its rule; on
// return runTimeSec > 0 and stepSec > 0.
void enterScenario(Console& console, Selection& selection, Scenario& scenario);

}  // namespace cw
