// A scenario's path planned and its plot scale formed as the driver does before it draws, for the
// tests that draw a plot or look at its scale.
#pragma once

#include "base/faults.h"
#include "mechanics/scenario.h"
#include "plot/graphics_screen.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "work/long_work.h"

namespace cw::test {

// The plot's world window for the half-range r (km), as the plot sets it on its screen and layers.
inline void setPlotWindow(GraphicsScreen& g, double r) {
  g.setWorldWindow(static_cast<float>(-kPlotAspect * r), static_cast<float>(-r), static_cast<float>(kPlotAspect * r),
                   static_cast<float>(r));
}

// The steps of a path, the first fault their planning recorded (an integer-store fault of the
// sample count), and the plot scale of their extent.
struct ScaledPath {
  PathSteps steps;
  int planningFault = 0;
  PlotScale scale;
};

// The steps planned, the faults noted so far let go, then the extent taken on `threads` threads
// without a console (0: computePlotScaleOneThread, the one-thread reference), in the view's plane;
// the faults the extent notes are left for the caller.
inline ScaledPath scalePath(const Scenario& s, int threads = 1, PlotView view = PlotView::InPlane) {
  FaultRecorder planning;
  ScaledPath path{planPathSteps(s, planning), 0, {}};
  path.planningFault = planning.first();
  discardFloatingPointFaults();
  if (threads == 0) {
    path.scale = computePlotScaleOneThread(s, path.steps, view);
  } else {
    LongWork work(nullptr, threads, plotScaleUnits(path.steps));
    path.scale = computePlotScale(s, path.steps, work, view);
  }
  return path;
}

}  // namespace cw::test
