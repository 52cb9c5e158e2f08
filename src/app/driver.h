// The program driver: the title once, then selections (menu, entries, report, plot) until "N".
#pragma once

#include <optional>
#include "app/safety_pass.h"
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
  // truth, if set, shows the real (two-body) motion beside every plot, read in that frame. axes
  // WithCrossTrack (--3d) asks for the cross-track state too and shows its plot after each one.
  // targetOrbit (--ecc, --nu0) is the target's orbit, its perigee at the altitude entered, and model
  // (--model) the motion followed about it; an eccentric orbit's truth is read as cartesian. safety:
  // the safety checks of every selection (--safety) and a rendezvous's hold point (--aim).
  Program(Console& console, const Font* font, int threads = 1, PlotDataSink* data = nullptr,
          std::optional<TruthFrame> truth = std::nullopt, Axes axes = Axes::InPlane, TargetOrbit targetOrbit = {},
          MotionModel model = MotionModel::ClohessyWiltshire, const SafetyRequest& safety = {})
      : console_(console), font_(font), threads_(threads), data_(data), truth_(truth), safety_(safety) {
    scenario_.axes = axes;
    scenario_.targetOrbit = targetOrbit;
    scenario_.model = model;
  }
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
  // The path's pass, the plot and its key wait (the abandon key throws WorkAbandoned out of it);
  // the plot's data is written with the in-plane view's. truth, if set, is shown beside it (its
  // summary found by the first plot that shows it).
  void computeAndShowPlot(const PathSteps& steps, PlotData data, PlotView view, PlotTruth* truth);
  // The data of the plot being shown, once its drawing is done; only when the sink wants it.
  void writePlotData(const PathTimes& dots, const PlotTruth* truth);
  // The selection's safety checks, before its plots (a pass of its own, with its progress note).
  void findSafety(const PathTimes& dots);

  Console& console_;
  const Font* font_;
  WorkThreads threads_;  // every pass of the run, its data's included
  PlotDataSink* data_;
  std::optional<TruthFrame> truth_;
  Selection selection_;
  Scenario scenario_;
  RendezvousSolution solution_;
  SafetyRequest safety_;
  std::optional<PlotSafety> plotSafety_;  // the selection's, with --safety
};

}  // namespace cw
