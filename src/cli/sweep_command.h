// `cwtracer sweep`: the rendezvous delta-V across a range of transfer times, as CSV, a summary and a chart.
#pragma once

#include <string>
#include <vector>

#include "cli/sweep_args.h"  // the plan of its arguments

namespace cw {

// Runs the command with the arguments that follow "sweep"; returns the exit status: 0 done, 1 when
// the chart has no font, 2 for a bad argument, 3 when a file could not be written.
int runSweepCommand(const std::vector<std::string>& args);

std::string sweepUsageText();

}  // namespace cw
