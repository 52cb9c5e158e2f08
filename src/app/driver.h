// The program driver: the title once, then selections (menu, entries, report, plot) until "N".
#pragma once

#include <optional>
#include "app/selection.h"
#include "console/console.h"
#include "mechanics/scenario.h"
#include "plot/font.h"

#include "mechanics/truth_motion.h"
#include "plot/path_data.h"
#include "plot/plot_scale.h"
#include "plot/truth_path.h"
#include "work/work_threads.h"

namespace cw {

class Program {
 public:
  // font may be null: the plot then ends the program with fatal error 5. The path of a plot is
  // computed on `threads` threads (1 to kMaxThreads), started once for the run, when a path first
  // has work for more than one. data, if set, takes every plot's data.
  // truth, if set, shows the real (two-body) motion beside every plot, read in that frame.
  Program(Console& console, const Font* font, int threads = 1, PlotDataSink* data = nullptr,
          std::optional<TruthFrame> truth = std::nullopt)
      : console_(console), font_(font), threads_(threads), data_(data), truth_(truth) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the whole program and closes the console; tells how it ended.
  EndReason run();

  const Selection& selection() const { return selection_; }
  const Scenario& scenario() const { return scenario_; }

 private:
  void showTitle();
  SelectionMode chooseMode();
  void runSelection();
  bool askAnotherSelection();
  // Whether a plot's data goes to the sink (which wants it) or nowhere.
  enum class PlotData { Kept, None };
  // The path's pass, the plot and its key wait (the abandon key throws WorkAbandoned out of it).
  void computeAndShowPlot(const PathSteps& steps, PlotData data);
  // The data of the plot being shown, once its drawing is done; only when the sink wants it.
  void writePlotData(const PathTimes& dots, const PlotTruth* truth);

  Console& console_;
  const Font* font_;
  WorkThreads threads_;  // every pass of the run, its data's included
  PlotDataSink* data_;
  std::optional<TruthFrame> truth_;
  Selection selection_;
  Scenario scenario_;
  RendezvousSolution solution_;
};

}  // namespace cw
