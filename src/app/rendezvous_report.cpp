// Writes the rendezvous table at rows 3 to 21: labels from column 15, values in "######.##".
#include "app/rendezvous_report.h"

#include <array>
#include <cmath>
#include <string_view>

#include "app/screen_line.h"
#include "mechanics/units.h"

namespace cw {
namespace {

constexpr int kLabelColumn = 15;

struct ReportRow {
  int row;
  std::string_view label;
  double value;  // already in the unit shown
};

}  // namespace

void showRendezvousReport(Console& console, const Scenario& scenario, const RendezvousSolution& solution) {
  const double tpiDeltaVKmS = std::sqrt(solution.tpiVxKmS * solution.tpiVxKmS + solution.tpiVyKmS * solution.tpiVyKmS);
  const double brakingDeltaVKmS =
      std::sqrt(solution.arrivalVxKmS * solution.arrivalVxKmS + solution.arrivalVyKmS * solution.arrivalVyKmS);
  const std::array<ReportRow, 8> rows = {{
      {6, "Time to rendezvous (minutes)     = ", scenario.runTimeSec / kSecondsPerMinute},
      {9, "TPI Delta-Vx     (meters/second) = ", solution.tpiVxKmS * kMetresPerKm},
      {10, "TPI Delta-Vy     (meters/second) = ", solution.tpiVyKmS * kMetresPerKm},
      {12, "TPI Delta-V      (meters/second) = ", tpiDeltaVKmS * kMetresPerKm},
      {15, "Braking Delta-Vx (meters/second) = ", solution.arrivalVxKmS * kMetresPerKm},
      {16, "Braking Delta-Vy (meters/second) = ", solution.arrivalVyKmS * kMetresPerKm},
      {18, "Braking Delta-V  (meters/second) = ", brakingDeltaVKmS * kMetresPerKm},
      {21, "Total Delta-V    (meters/second) = ", tpiDeltaVKmS * kMetresPerKm + brakingDeltaVKmS * kMetresPerKm},
  }};

  console.clearScreen();
  writeLine(console, {3, 32, "Rendezvous Orbit"});
  for (const ReportRow& r : rows) {
    writeLine(console, {r.row, kLabelColumn, r.label}, LineEnd::No);
    console.printNumberField(NumberField::Six, r.value);
    console.endLine();
  }
  waitForKey(console);
}

}  // namespace cw
