// Writes the rendezvous table at rows 3 to 21: labels from column 15, values in "######.##".
#include "app/rendezvous_report.h"

#include <array>
#include <string>
#include <string_view>

#include "app/screen_line.h"
#include "base/checked_arithmetic.h"
#include "base/shortest_number.h"
#include "mechanics/motion_model.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"

namespace cw {
namespace {

constexpr int kLabelColumn = 15;

// One printed line of the table. The row is given rather than counted, which lets the table leave
// blank rows between its groups.
struct ReportRow {
  int row;
  std::string_view label;
  double value;  // already in the unit shown
};

// Which motion solved the transfer, about which orbit, for a run that is not the classic CW one.
std::string modelLine(const Scenario& s) {
  return std::string(motionModelLongName(s.model)) + " motion, target e = " + shortestText(s.targetOrbit.eccentricity) +
         ", nu0 = " + shortestText(s.targetOrbit.nu0Deg) + " deg";
}

}  // namespace

void showRendezvousReport(Console& console, const Scenario& scenario, const RendezvousSolution& solution) {
  const RendezvousDeltaV dv = rendezvousDeltaV(solution);
  // With the cross-track axis, each impulse's Z row comes under its Y row (the magnitudes are of all three).
  const bool crossTrack = scenario.axes == Axes::WithCrossTrack;
  const std::array<ReportRow, 10> rows = {{
      {6, "Time to rendezvous (minutes)     = ", (Checked(scenario.runTimeSec) / kSecondsPerMinute).v},
      {9, "TPI Delta-Vx     (meters/second) = ", dv.tpiVxMps},
      {10, "TPI Delta-Vy     (meters/second) = ", dv.tpiVyMps},
      {11, "TPI Delta-Vz     (meters/second) = ", dv.tpiVzMps},
      {12, "TPI Delta-V      (meters/second) = ", dv.tpiMps},
      {15, "Braking Delta-Vx (meters/second) = ", dv.arrivalVxMps},
      {16, "Braking Delta-Vy (meters/second) = ", dv.arrivalVyMps},
      {17, "Braking Delta-Vz (meters/second) = ", dv.arrivalVzMps},
      {18, "Braking Delta-V  (meters/second) = ", dv.brakingMps},
      {21, "Total Delta-V    (meters/second) = ", dv.totalMps},
  }};

  console.clearScreen();
  writeLine(console, {3, 32, "Rendezvous Orbit"});
  for (const ReportRow& r : rows) {
    if (!crossTrack && (r.row == 11 || r.row == 17)) continue;
    writeLine(console, {r.row, kLabelColumn, r.label}, LineEnd::No);
    console.printNumberField(NumberField::Six, r.value);
    console.endLine();
  }
  if (!isClassicRun(scenario)) writeLine(console, {23, kLabelColumn, modelLine(scenario)});
  waitForKey(console);
}

}  // namespace cw
