// The rendezvous solution of a mode-3 plot as a JSON document, for the plot's data files.
#pragma once

#include <cstdint>
#include <string>

#include "mechanics/scenario.h"
#include "plot/truth_path.h"

namespace cw {

// The transfer time (minutes), the TPI and braking impulses with their magnitudes, the total and
// the arrival velocity (m/s), the numbers the report shows before rounding, each in the shortest
// form; a value that is not finite (no two-impulse solution) is null. With truth, an object "truth"
// follows: the frame's reading, the real state at the arrival time (km, m/s), its distance from the
// target and the largest distance between the CW path and the real one; with the cross-track axis
// the arrival's z and its rate after them (the distances are over all three axes). A run that is not
// the classic CW one names its model and the target's orbit after the impulses: "model" ("cw" or
// "ya"), "ecc" and "nu0_deg".
std::string rendezvousJson(const Scenario& scenario, const RendezvousSolution& solution,
                           const PlotTruth* truth = nullptr);
// The most bytes that document can take, whatever its numbers.
constexpr std::uint64_t kRendezvousJsonBytesAtMost = 4096;

}  // namespace cw
