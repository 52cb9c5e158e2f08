// The sweep command's arguments: each option read into its place, every rule between them
// checked, and the sweep they ask for planned.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mechanics/rendezvous.h"
#include "mechanics/rendezvous_sweep.h"
#include "mechanics/scenario.h"

namespace cw {

// What the arguments ask for, every rule between them checked.
struct SweepPlan {
  bool help = false;  // --help: nothing else is looked at
  Scenario scenario;  // the orbit (computed) and the start x0Km, y0Km; with --z0, z0Km and the cross-track axis
  SweepRange range;   // valid for a RendezvousSweep of that scenario
  std::optional<std::string> csvPath, pngPath, fontPath;
  std::optional<double> pngScale;         // --png-scale
  std::optional<TruthFrame> truth;        // --truth[=FRAME]
  int threads = 0;                        // --threads N; 0: one per core
  std::optional<double> keepOutRadiusKm;  // --safety[=KM]: each row's safety, with that keep-out sphere
  std::optional<AimPoint> aim;            // --aim X,Y[,Z]: every transfer ends at that hold point
};
struct SweepPlanResult {
  std::optional<SweepPlan> plan;
  std::string error;  // when there is no plan: the usage error, one line without its end
};
// The plan of the arguments that follow "sweep", or the usage error of the first bad one.
SweepPlanResult planSweep(const std::vector<std::string>& args);

}  // namespace cw
