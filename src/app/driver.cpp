// The driver's own screens (title, main menu, closing question) and the road of one selection.
#include "app/driver.h"

#include <array>

#include "app/entry_rules.h"
#include "app/rendezvous_json.h"
#include "app/rendezvous_report.h"
#include "app/safety_json.h"
#include "app/scenario_entry.h"
#include "app/screen_line.h"
#include "console/cp437.h"
#include "mechanics/motion_model.h"
#include "mechanics/rendezvous.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"

namespace cw {
namespace {

// Runs the session from title to closed console: each round reads a selection and its scenario,
// solves the transfer for a rendezvous, plans the path's steps and plots them. Members carry
// results between the steps, so their order matters: solution_ is set before the report, the
// safety search and the JSON use it, and plotSafety_ before the plots and the data writer read it.
// A ProgramEnd exception ends the whole session, while WorkAbandoned ends only the current
// selection's plots.
constexpr std::array<ScreenLine, 5> kMainMenu = {{
    {5, 18, "Relative Motion Menu"},
    {8, 8, "< 1 > user input of initial conditions"},
    {10, 8, "< 2 > calculate and display synchronous orbit"},
    {12, 8, "< 3 > calculate and display rendezvous orbit"},
    {15, 1, "Selection (1, 2 or 3)"},
}};

}  // namespace

EndReason Program::run() {
  EndReason end = EndReason::Normal;
  try {
    showTitle();
    do {
      runSelection();
    } while (askAnotherSelection());
  } catch (const ProgramEnd& e) {
    end = e.reason;
  }
  // Reached both after a final "n" and after a ProgramEnd, even one thrown at the title, so the
  // console is closed with the reason in either case.
  console_.closeConsole(end);
  return end;
}

void Program::showTitle() {
  console_.clearScreen();
  writeLine(console_, {5, 32, "Program CWTRACER"});
  console_.endLine();
  writeLine(console_, {7, 21, "< Graphics display of relative motion >"});
  waitForKey(console_);
}

SelectionMode Program::chooseMode() {
  for (;;) {
    console_.clearScreen();
    for (const ScreenLine& line : kMainMenu) writeLine(console_, line);
    const auto mode = mainMenuChoice(console_.inputNumber(), console_.faults());
    if (mode) {
      // Removes the reason an earlier refused choice left, so that it doesn't stay beside the
      // scenario's questions.
      console_.setHint({});
      return *mode;
    }
    console_.setHint(kMainMenuReason);
  }
}

void Program::runSelection() {
  selection_.mode = chooseMode();
  enterScenario(console_, selection_, scenario_);
  const bool rendezvous = selection_.mode == SelectionMode::RendezvousOrbit;
  if (rendezvous) {
    solution_ = solveModelRendezvous(scenario_, scenario_.runTimeSec, safety_.aimPoint());
    // The solved velocity replaces the scenario's own before planPathSteps, so the steps, safety
    // search, plots and CSV all follow the transfer.
    scenario_.vx0KmS = solution_.tpiVxKmS;
    scenario_.vy0KmS = solution_.tpiVyKmS;
    scenario_.vz0KmS = solution_.tpiVzKmS;
    showRendezvousReport(console_, scenario_, solution_);
  }
  console_.collectFaults();
  const PathSteps steps = planPathSteps(scenario_, console_.faults());
  const std::int64_t dots = steps.dots.dotCount();
  const RangeColumn range = safety_.checks() ? RangeColumn::With : RangeColumn::Without;
  // An upper bound, asked of the sink before anything is computed. The rendezvous JSON is counted
  // in every mode, so a plain path is merely overestimated.
  const std::uint64_t dataBytes = pathCsvBytesAtMost(dots, truth_.has_value(), scenario_.axes, range) +
                                  kRendezvousJsonBytesAtMost + (safety_.checks() ? kSafetyJsonBytesAtMost : 0);
  const PlotData data = data_ != nullptr && data_->wants(dots, dataBytes) ? PlotData::Kept : PlotData::None;
  console_.clearScreen();
  writeLine(console_, {5, 5, "Working ...."});
  console_.show();
  // The truth beside both plots: the in-plane one finds its summary, the cross-track one shows it too.
  std::optional<PlotTruth> truth;
  if (truth_) truth = PlotTruth{*truth_, rendezvous, std::nullopt, rendezvous ? safety_.aimPoint() : AimPoint{}};
  PlotTruth* shown = truth ? &*truth : nullptr;
  // A filled plotSafety_ makes the later steps draw and write safety, and findSafety runs only
  // when checks are on, so the previous selection's result must go first.
  plotSafety_.reset();
  try {
    if (safety_.checks()) findSafety(steps.dots);
    computeAndShowPlot(steps, data, PlotView::InPlane, shown);
    if (scenario_.axes == Axes::WithCrossTrack) {
      writeLine(console_, {5, 5, "Working ...."});
      console_.show();
      // The data goes out with the in-plane plot only; Kept here would begin and write the same
      // path a second time.
      computeAndShowPlot(steps, PlotData::None, PlotView::CrossTrack, shown);
    }
  } catch (const WorkAbandoned&) {
    // As if the plot had been shown and left, but nothing of it kept: the faults its work noted
    // so far are dropped, and so is its data.
    discardFloatingPointFaults();
    // This can come before any beginPlot (abandoned in findSafety), or after endPlot (abandoned in
    // the cross-track plot).
    if (data_ != nullptr) data_->dropPlot();
  }
}

void Program::computeAndShowPlot(const PathSteps& steps, PlotData data, PlotView view, PlotTruth* truth) {
  const PlotSafety* safety = plotSafety_ ? &*plotSafety_ : nullptr;
  // One LongWork spans both the scale pass and the drawing, so its total must count the units of
  // both.
  LongWork work(&console_, threads_, plotWorkUnits(scenario_, steps, view, truth, safety));
  const PlotScale scale = computePlotScale(scenario_, steps, work, view);
  console_.collectFaults();
  drawPlot(
      console_, scenario_, scale, font_, steps.dots, work,
      [&] {
        if (data == PlotData::Kept) writePlotData(steps.dots, truth);
      },
      truth, view, safety);
}

void Program::findSafety(const PathTimes& dots) {
  const bool rendezvous = selection_.mode == SelectionMode::RendezvousOrbit;
  LongWork work(&console_, threads_, plotSafetyUnits(scenario_, rendezvous, dots, truth_));
  // Outside a rendezvous solution_ may still hold an earlier selection's result; the flag passed
  // with it tells the two cases apart.
  plotSafety_ = findPlotSafety(scenario_, rendezvous, solution_, safety_, dots, truth_, work);
}

// The plot's path (and a rendezvous's solution) to the data sink, with a progress note of its own.
void Program::writePlotData(const PathTimes& dots, const PlotTruth* truth) {
  FloatingPointFlagsGuard aside;  // records no fault of the program's
  data_->beginPlot();
  const bool rendezvous = selection_.mode == SelectionMode::RendezvousOrbit;
  std::string json = rendezvous ? rendezvousJson(scenario_, solution_, truth) : std::string();
  const std::optional<AimPoint> aim = rendezvous ? safety_.aim : std::nullopt;
  if (aim || plotSafety_)
    json = withSafetyJson(std::move(json), scenario_.axes, aim, plotSafety_ ? &*plotSafety_ : nullptr);
  // Empty for a plain path without a safety result, which then gets a CSV and no JSON.
  if (!json.empty()) data_->writeJson(json);
  LongWork work(&console_, threads_, dots.dotCount());
  writePathCsv(*data_, scenario_, dots, work, truth ? std::optional(truth->frame) : std::nullopt,
               plotSafety_ ? RangeColumn::With : RangeColumn::Without);
  // Work abandoned during the CSV skips this call, and runSelection drops the plot instead.
  data_->endPlot();
}

bool Program::askAnotherSelection() {
  console_.setCaution({});  // the selection's caution, if any, is over
  for (;;) {
    console_.clearScreen();
    writeLine(console_, {5, 1, "Another selection ( y = yes, n = no )"});
    const std::string answer = toUpper(console_.inputString());
    // The whole answer must match: "y" becomes "Y" and passes, while "yes" or an empty line sets
    // the hint and asks again.
    console_.setHint(answer == "N" || answer == "Y" ? "" : "the answer must be y or n");
    if (answer == "N") return false;
    if (answer == "Y") return true;
  }
}

}  // namespace cw
