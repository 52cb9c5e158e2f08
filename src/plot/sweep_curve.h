// The sweep's curves as the chart draws them: per pixel column of the chart's window, the run of
// rows joined there, gathered from rows in order or from pieces of consecutive rows alike.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"

namespace cw {

// Where a time lies in the sweep's range, as the chart's x: 0 at fromMin, 1 at toMin.
double sweepTimeFraction(const RendezvousSweep& sweep, double tMin);

// The branch of the solution a row lies on, which changes at every singular time: the sign of the
// determinant and, for a start off the plane, that of sin nT (the cross-track singular times).
int sweepRowBranch(const SweepRow& row);

// One value of the rows (the total delta-V, or the miss) as the chart draws it: rows with the value
// on the same branch of the solution (sweepRowBranch) are joined by lines, a lone row is a point. Kept as what
// reaches the pixels: per pixel column the run of joined rows there (its first and last rows and
// its least and largest values), so that any number of rows takes little room. Built from rows in
// order, or from pieces of consecutive rows appended in order: the same either way.
class SweepCurve {
 public:
  // chart: a screen with the chart's window. value: nullopt where the row has none. branch: rows
  // join only within one (for the rows of a sweep, sweepRowBranch).
  void add(const GraphicsScreen& chart, double timeFraction, std::optional<double> value, int branch);
  void append(const SweepCurve& later);

  bool any() const { return !runs_.empty(); }
  // The least and the largest value of its rows; any() must hold.
  double least() const;
  double most() const;

  struct Run {
    int column = 0;
    double firstX = 0.0, firstValue = 0.0, lastX = 0.0, lastValue = 0.0, leastValue = 0.0, mostValue = 0.0;
    std::int64_t rows = 0;
    bool joined = false;  // to the last row of the run before
  };
  const std::vector<Run>& runs() const { return runs_; }

 private:
  std::vector<Run> runs_;
  bool started_ = false;
  bool firstValued_ = false;  // the first row added had a value
  int firstBranch_ = 0;
  bool lastValued_ = false;  // the last row added had a value: the next may join it
  int lastBranch_ = 0;
};

// The curves of a sweep: the total delta-V and, with the truth, the miss.
struct SweepCurves {
  SweepCurve total;
  SweepCurve miss;
  bool withMiss = false;
  void add(const GraphicsScreen& chart, const RendezvousSweep& sweep, const SweepRow& row);
  void append(const SweepCurves& later);
};

}  // namespace cw
