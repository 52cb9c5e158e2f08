// The sweep's curves per pixel column: a row joins the run of its column when it follows a row with
// a value on the same branch of the solution; a later piece of rows joins at its first row alike.
#include "plot/sweep_curve.h"

#include <algorithm>

#include "base/sign.h"

namespace cw {

double sweepTimeFraction(const RendezvousSweep& sweep, double tMin) {
  const SweepRange& r = sweep.range();
  return (tMin - r.fromMin) / (r.toMin - r.fromMin);
}

void SweepCurve::add(const GraphicsScreen& chart, double timeFraction, std::optional<double> value, int branch) {
  if (!started_) {
    started_ = true;
    firstValued_ = value.has_value();
    firstBranch_ = branch;
  }
  if (!value) {
    lastValued_ = false;
    return;
  }
  const bool joined = lastValued_ && branch == lastBranch_;
  const auto pixel = chart.pointPixel(timeFraction, 0.0);
  const int column = pixel ? pixel->col : -1;
  const double v = *value;
  if (joined && !runs_.empty() && column >= 0 && runs_.back().column == column) {
    Run& run = runs_.back();
    run.lastX = timeFraction;
    run.lastValue = v;
    run.leastValue = std::min(run.leastValue, v);
    run.mostValue = std::max(run.mostValue, v);
    ++run.rows;
  } else {
    runs_.push_back(Run{column, timeFraction, v, timeFraction, v, v, v, 1, joined});
  }
  lastValued_ = true;
  lastBranch_ = branch;
}

void SweepCurve::append(const SweepCurve& later) {
  if (!later.started_) return;
  if (!started_) {
    *this = later;
    return;
  }
  auto next = later.runs_.begin();
  if (later.firstValued_ && lastValued_ && later.firstBranch_ == lastBranch_) {
    // Its first row joins the last row here: its first run is joined, in this run's column or not.
    Run first = *next++;
    first.joined = true;
    if (!runs_.empty() && first.column >= 0 && runs_.back().column == first.column) {
      Run& run = runs_.back();
      run.lastX = first.lastX;
      run.lastValue = first.lastValue;
      run.leastValue = std::min(run.leastValue, first.leastValue);
      run.mostValue = std::max(run.mostValue, first.mostValue);
      run.rows += first.rows;
    } else {
      runs_.push_back(first);
    }
  }
  runs_.insert(runs_.end(), next, later.runs_.end());
  lastValued_ = later.lastValued_;
  lastBranch_ = later.lastBranch_;
}

double SweepCurve::least() const {
  double v = runs_.front().leastValue;
  for (const Run& r : runs_) v = std::min(v, r.leastValue);
  return v;
}

double SweepCurve::most() const {
  double v = runs_.front().mostValue;
  for (const Run& r : runs_) v = std::max(v, r.mostValue);
  return v;
}

// Each pair of signs a number of its own; in the plane (crossTrackSign 0) the determinant's sign alone decides.
int sweepRowBranch(const SweepRow& row) { return 3 * signOf(row.determinantSec) + row.crossTrackSign; }

void SweepCurves::add(const GraphicsScreen& chart, const RendezvousSweep& sweep, const SweepRow& row) {
  const double x = sweepTimeFraction(sweep, row.tMin);
  const int branch = sweepRowBranch(row);
  total.add(chart, x, row.deltaV ? std::optional(row.deltaV->totalMps) : std::nullopt, branch);
  if (withMiss) miss.add(chart, x, row.missKm, branch);
}

void SweepCurves::append(const SweepCurves& later) {
  total.append(later.total);
  miss.append(later.miss);
}

}  // namespace cw
