// The plot scale: the path sampled for its extent, and the rounded plot half-range chosen from it, km.
#pragma once

#include <cstdint>
#include <optional>

#include "mechanics/orbit.h"
#include "mechanics/scenario.h"
#include "plot/path_times.h"
#include "work/long_work.h"

namespace cw {

class FaultRecorder;

// The sampled extent of the path and the plot half-range R, km: the right panel shows them, and
// the plot's world window is set from R.
struct PlotScale {
  double xMinKm = 0.0;
  double xMaxKm = 0.0;
  double yMinKm = 0.0;
  double yMaxKm = 0.0;
  double halfRangeKm = 0.0;
};

// trunc(runTimeSec / stepSec) stored as a 16-bit integer; a quotient outside the 16-bit range is
// recorded as an integer-store fault and gives nullopt.
std::optional<std::int16_t> computeSampleCount(const Scenario& s, FaultRecorder& faults);

// The steps of one plot, the one home of the path's bound for both passes: the dots of the path,
// every step that runTimeSec asks for (their times in closed form; the path ends only where adding
// the step no longer moves t), and the samples of its extent. When the 16-bit sample count leaves
// its 16-bit index room to step past it, the extent is sampled at i * stepSec for i = 0 ..
// sampleCount + 1; otherwise (a count that did not fit, or 32766 and 32767) the extent is that of
// the very dots drawn.
struct PathSteps {
  std::optional<std::int16_t> sampleCount;  // set when the extent is sampled at i * stepSec
  PathTimes dots;
};

// The sample count (computeSampleCount) and the dots' times of the scenario's runTimeSec and stepSec.
PathSteps planPathSteps(const Scenario& s, FaultRecorder& faults);

// What computePlotScale is guessed to cost, in LongWork::spent's units: a pass over the dots where
// the extent is theirs, none where it is sampled.
std::int64_t plotScaleUnits(const PathSteps& steps);

// The extent of the path's samples and the half-range chosen from it; in the cross-track view the
// extent's y is z's, and the half-range holds it too.
PlotScale computePlotScale(const Scenario& s, const PathSteps& steps, LongWork& work,
                           PlotView view = PlotView::InPlane);
// The same, one sample after the other on one thread, adding up the step for the dots' times: the
// reference the split passes are held to.
PlotScale computePlotScaleOneThread(const Scenario& s, const PathSteps& steps, PlotView view = PlotView::InPlane);

// The rounded bounds of an along-track extent, km.
struct PlotRange {
  double lowerKm = 0.0;
  double upperKm = 0.0;
};

// Bounds from a tabulated mantissa times a power of ten that hold [minKm, maxKm] (either order).
PlotRange choosePlotRange(double minKm, double maxKm);

}  // namespace cw
