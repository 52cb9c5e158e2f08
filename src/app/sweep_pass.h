// The sweep's one pass over its samples on several threads: each row solved and written once, its
// CSV text handed on in row order, the summary and the chart's curves gathered on the way.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/sweep_safety.h"
#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"
#include "plot/sweep_curve.h"
#include "work/long_work.h"

namespace cw {

// Samples a chunk: as many rows when the step is fine; a coarse step's samples between its rows
// are spread over the threads too.
constexpr std::int64_t kSweepChunkSamples = 4096;

struct SweepPassResult {
  SweepSummary summary;
  SweepCurves curves;        // empty unless a chart was asked for
  SweepSafetyGather safety;  // with a keep-out sphere
};

// Solves every row and every sample between once, in chunks of samples on work's threads (work
// counts samples: sampleCount()). csv, if set, takes the header and then the rows' text in order,
// a chunk at a time, one call at a time. chart, if set, is a screen with the chart's window
// (setSweepChartWindow): the curves are gathered for it. The summary and the CSV
// are the same bytes on any number of threads, and the same as summarizeSweep and a row at a time.
// keepOutRadiusKm, if set, adds every row's safety with that sphere (sweepRowSafety): its CSV columns
// and what the summary and the chart take of it.
SweepPassResult runSweepPass(const RendezvousSweep& sweep, LongWork& work,
                             const std::function<void(std::string_view)>& csv, const GraphicsScreen* chart,
                             std::optional<double> keepOutRadiusKm = std::nullopt);

}  // namespace cw
