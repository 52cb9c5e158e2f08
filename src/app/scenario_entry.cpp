// Screens A (altitude and initial state), the cross-track state (--3d), B (simulation time) and C (rendezvous time).
#include "app/scenario_entry.h"

#include <array>
#include <string_view>

#include "app/entry_rules.h"
#include "app/screen_line.h"
#include "base/checked_arithmetic.h"
#include "mechanics/motion_model.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous_sweep.h"
#include "mechanics/units.h"

namespace cw {
namespace {

constexpr std::string_view kNearSingularCaution = "near a singular transfer time: the delta-V grows without bound";

// A number read after its prompt line; refused values are the caller's business.
double ask(Console& console, const ScreenLine& prompt) {
  writeLine(console, prompt);
  return console.inputNumber();
}

// Asks on the same rows until the value keeps the rule; the old entry stays visible under the new
// one. The rule's reason is the hint shown beside the screen while it is asked again.
double askPositiveInPlace(Console& console, const ScreenLine& prompt, const PositiveRule& rule) {
  for (;;) {
    const double v = ask(console, prompt);
    const std::string_view problem = rule.problem(v);
    if (problem.empty()) {
      console.setHint({});
      return v;
    }
    console.setHint(problem);
  }
}

// An eccentric target's altitude is its perigee's.
std::string_view altitudePrompt(const Scenario& s) {
  if (hasEccentricTarget(s)) return "Please input the perigee altitude of the target satellite (kilometers)";
  return "Please input the altitude of the target satellite (kilometers)";
}

void enterAltitudeAndState(Console& console, Scenario& s, SelectionMode mode) {
  for (;;) {
    console.clearScreen();
    s.altitudeKm = ask(console, {5, 1, altitudePrompt(s)});
    const std::string_view problem = kAltitudeRule.problem(s.altitudeKm);
    if (problem.empty()) break;
    console.setHint(problem);
  }
  console.setHint({});
  computeTargetOrbit(s);
  s.x0Km = ask(console, {9, 1, "Please input the initial X-position of the secondary satellite (km)"});
  s.y0Km = ask(console, {13, 1, "Please input the initial Y-position of the secondary satellite (km)"});
  if (mode == SelectionMode::InitialConditions) {
    s.vx0KmS = (Checked(ask(console, {17, 1, "Please input the initial X-velocity of the secondary satellite (mps)"})) *
                kKmPerMetre)
                   .v;
    s.vy0KmS = (Checked(ask(console, {21, 1, "Please input the initial Y-velocity of the secondary satellite (mps)"})) *
                kKmPerMetre)
                   .v;
  } else if (mode == SelectionMode::SynchronousOrbit) {
    periodicVx0(s);
  }
}

// The cross-track screen after the in-plane entries: the Z-position, and the Z-velocity where the
// mode takes the velocity as entered (a rendezvous solves for it).
void enterCrossTrackState(Console& console, Scenario& s, SelectionMode mode) {
  console.clearScreen();
  s.z0Km = ask(console, {5, 1, "Please input the initial Z-position of the secondary satellite (km)"});
  if (mode == SelectionMode::RendezvousOrbit) return;
  s.vz0KmS = (Checked(ask(console, {9, 1, "Please input the initial Z-velocity of the secondary satellite (mps)"})) *
              kKmPerMetre)
                 .v;
}

constexpr std::array<ScreenLine, 3> kTimeMenu = {{
    {5, 18, " Simulation Time Menu"},
    {8, 8, "< 1 > user input of simulation time"},
    {10, 8, "< 2 > simulate for one orbital period"},
}};

// The text on row 25 is written first and without a line end; each menu line then sets its own
// row, so the order does not disturb the layout.
void drawTimeMenu(Console& console, const Scenario& s) {
  console.clearScreen();
  writeLine(console, {25, 5, "< The orbital period is "}, LineEnd::No);
  console.printNumberField(NumberField::Four, (Checked(s.periodSec) / kSecondsPerMinute).v);
  console.printText(" minutes >");
  for (const ScreenLine& line : kTimeMenu) writeLine(console, line);
}

void enterSimulationTime(Console& console, Selection& selection, Scenario& s) {
  for (;;) {
    drawTimeMenu(console, s);
    const auto choice = timeMenuChoice(ask(console, {13, 1, "Selection (1 or 2)"}), console.faults());
    if (choice) {
      selection.timeChoice = *choice;
      break;
    }
    console.setHint(kTimeMenuReason);
  }
  console.setHint({});
  if (selection.timeChoice == TimeChoice::Typed)
    s.runTimeSec = (Checked(askPositiveInPlace(console, {16, 1, "Please input the total simulation time (minutes)"},
                                               kSimulationTimeRule)) *
                    kSecondsPerMinute)
                       .v;
  else
    s.runTimeSec = s.periodSec;
  s.stepSec =
      (Checked(askPositiveInPlace(console, {19, 1, "Please input the plot step size (minutes)"}, kPlotStepRule)) *
       kSecondsPerMinute)
          .v;
}

void enterRendezvousTime(Console& console, Selection& selection, Scenario& s) {
  selection.timeChoice = TimeChoice::Rendezvous;
  double transferMin = 0;
  for (;;) {
    console.clearScreen();
    transferMin = ask(console, {5, 1, "Please input the rendezvous time (minutes)"});
    if (kRendezvousTimeRule.holds(transferMin)) break;
    console.setHint(kRendezvousTimeRule.reason);
  }
  console.setHint({});
  // Told until the selection is over (the driver takes it away).
  console.setCaution(nearSingularTime(s, transferMin) ? kNearSingularCaution : std::string_view{});
  const double stepMin =
      askPositiveInPlace(console, {9, 1, "Please input the plot step size (minutes)"}, kPlotStepRule);
  s.runTimeSec = (Checked(transferMin) * kSecondsPerMinute).v;
  s.stepSec = (Checked(stepMin) * kSecondsPerMinute).v;
}

}  // namespace

void enterScenario(Console& console, Selection& selection, Scenario& scenario) {
  enterAltitudeAndState(console, scenario, selection.mode);
  if (scenario.axes == Axes::WithCrossTrack) enterCrossTrackState(console, scenario, selection.mode);
  if (selection.mode == SelectionMode::RendezvousOrbit)
    enterRendezvousTime(console, selection, scenario);
  else
    enterSimulationTime(console, selection, scenario);
}

}  // namespace cw
