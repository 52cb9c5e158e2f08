// The sweep's chart on the graphics screen: total delta-V against transfer time, in the plot's font
// and colours, and with the truth the miss distance on an axis of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"

namespace cw {

// The chart's world window: its unit square is the data box, narrower when a miss axis stands to
// its right. Set it on a screen before building curves with it.
void setSweepChartWindow(GraphicsScreen& screen, bool withMissAxis);

// One value of the rows (the total delta-V, or the miss) as the chart draws it: rows with the value
// and the same sign of the determinant are joined by lines, a lone row is a point. Kept as what
// reaches the pixels: per pixel column the run of joined rows there (its first and last rows and
// its least and largest values), so that any number of rows takes little room. Built from rows in
// order, or from pieces of consecutive rows appended in order: the same either way.
class SweepCurve {
 public:
  // chart: a screen with the chart's window. value: nullopt where the row has none.
  void add(const GraphicsScreen& chart, double timeFraction, std::optional<double> value, int determinantSign);
  void append(const SweepCurve& later);

  bool any() const { return !runs_.empty(); }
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
  int firstSign_ = 0;
  bool lastValued_ = false;  // the last row added had a value: the next may join it
  int lastSign_ = 0;
};

// The curves of a sweep: the total delta-V and, with the truth, the miss.
struct SweepCurves {
  SweepCurve total;
  SweepCurve miss;
  bool withMiss = false;
  void add(const GraphicsScreen& chart, const RendezvousSweep& sweep, const SweepRow& row);
  void append(const SweepCurves& later);
};

// The curves from every row of the sweep, one after the other.
SweepCurves sweepCurvesOf(const RendezvousSweep& sweep);

// Clears the screen and draws the chart: title and inputs, numbered ticks on both axes (delta-V on
// a logarithmic axis when the values span more than two decades), the curve, the least total
// delta-V marked and labelled, the singular times as dotted lines and the orbital period's
// multiples on the time axis; with the miss curve, it in light red on an axis of its own at the
// right.
void drawSweepChart(GraphicsScreen& screen, const RendezvousSweep& sweep, const SweepSummary& summary,
                    const SweepCurves& curves);
// The same with the curves formed here from the rows.
void drawSweepChart(GraphicsScreen& screen, const RendezvousSweep& sweep, const SweepSummary& summary);

}  // namespace cw
