// The sweep's safety (--safety): each row's closest approach, the drift after its missed brake and
// whether it enters the keep-out sphere, as CSV columns; the least delta-V among the safe rows and the
// chart's unsafe columns, gathered in chunks of rows and joined in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"

namespace cw {

// After every other column of the sweep's CSV.
inline constexpr std::string_view kSweepSafetyColumns = ",closest_km,drift_closest_km,keep_out";

// One transfer's safety: the least range of the transfer up to arrival, that of the drift after a
// missed brake over an orbit from arrival, and whether the transfer enters the sphere before arrival.
// Safe: neither the transfer nor that drift comes inside the sphere.
struct SweepRowSafety {
  double closestKm = 0.0;
  double driftClosestKm = 0.0;
  bool keepOutEntered = false;
  bool safe = false;
};

// The row's safety with a sphere of radiusKm, where it has a solution (solved again, to the sweep's
// aim); records no fault.
std::optional<SweepRowSafety> sweepRowSafety(const RendezvousSweep& sweep, const SweepRow& row, double radiusKm);

// The columns added to the row just formed at the end of text (its line end moved after them):
// closest_km and drift_closest_km in the shortest form, keep_out 1 or 0; empty without a solution.
void appendSweepSafetyColumns(std::string& text, const std::optional<SweepRowSafety>& safety);

// What the summary and the chart take of the rows' safety.
struct SweepSafetyGather {
  std::int64_t safeRows = 0;
  std::int64_t unsafeRows = 0;
  std::optional<SweepLeast> safeLeast;  // the least total delta-V among the safe rows, the earliest of equals
  std::vector<bool> unsafeColumns;      // with a chart: per pixel column, whether an unsafe row's span reaches it

  // A row in time order; chart, if set, has the chart's window: the row's span (half the step either
  // side, within the range) marks its columns when the row is unsafe.
  void add(const GraphicsScreen* chart, const RendezvousSweep& sweep, const SweepRow& row,
           const std::optional<SweepRowSafety>& safety);
  // The rows after these: the same as adding them here one by one.
  void append(const SweepSafetyGather& later);
};

// The summary's lines: how many rows are safe with the sphere, and the least total delta-V among them.
std::string sweepSafetySummaryText(const SweepSafetyGather& gathered, double radiusKm);

}  // namespace cw
