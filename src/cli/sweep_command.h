// `cwtracer sweep`: the rendezvous delta-V across a range of transfer times, as CSV, a summary and a chart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mechanics/rendezvous_sweep.h"
#include "mechanics/scenario.h"

namespace cw {

// What the arguments ask for, every rule between them checked.
struct SweepPlan {
  bool help = false;  // --help: nothing else is looked at
  Scenario scenario;  // the orbit (computed) and the start x0Km, y0Km
  SweepRange range;   // valid for a RendezvousSweep of that scenario
  std::optional<std::string> csvPath, pngPath, fontPath;
  std::optional<double> pngScale;   // --png-scale
  std::optional<TruthFrame> truth;  // --truth[=FRAME]
  int threads = 0;                  // --threads N; 0: one per core
};
struct SweepPlanResult {
  std::optional<SweepPlan> plan;
  std::string error;  // when there is no plan: the usage error, one line without its end
};
SweepPlanResult planSweep(const std::vector<std::string>& args);

// Runs the command with the arguments that follow "sweep"; returns the exit status: 0 done, 1 when
// the chart has no font, 2 for a bad argument, 3 when a file could not be written.
int runSweepCommand(const std::vector<std::string>& args);

std::string sweepUsageText();

}  // namespace cw
