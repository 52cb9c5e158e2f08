// The program driver: the title once, then selections (menu, entries, report, plot) until "N".
#pragma once

#include "console/console.h"
#include "mechanics/scenario.h"
#include "plot/font.h"
#include "plot/plot_screen.h"

namespace cw {

class Program {
 public:
  // font may be null: the plot then ends the program with fatal error 5. maxPathSteps bounds the
  // steps of a path that are sampled and drawn.
  Program(Console& console, const Font* font, std::int64_t maxPathSteps = kMaxPathSteps)
      : console_(console), font_(font), maxPathSteps_(maxPathSteps) {}

  // Runs the whole program and closes the console; tells how it ended.
  EndReason run();

  const Scenario& scenario() const { return scenario_; }

 private:
  void showTitle();
  int chooseMode();
  void runSelection();
  bool askAnotherSelection();

  Console& console_;
  const Font* font_;
  std::int64_t maxPathSteps_;
  Scenario scenario_;
  RendezvousSolution solution_;
};

}  // namespace cw
