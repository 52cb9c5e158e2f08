// Each row's safety from the closed-form searches on its transfer and its drift, and the rows'
// summary gathered so that chunks joined in order give what one pass in order gives.
#include "app/sweep_safety.h"

#include <algorithm>

#include "base/faults.h"
#include "base/printf_text.h"
#include "base/shortest_number.h"
#include "mechanics/closest_approach.h"
#include "mechanics/safety.h"
#include "mechanics/units.h"
#include "plot/sweep_curve.h"

namespace cw {

// The sweep row carries no start velocity for the searches, so the transfer is solved again and
// its velocities and run time are put into a copy of the sweep's scenario. The drift is then built
// from that completed copy, so the order of these steps matters.
std::optional<SweepRowSafety> sweepRowSafety(const RendezvousSweep& sweep, const SweepRow& row, double radiusKm) {
  // A row without a solution counts as neither safe nor unsafe further on, and its CSV fields stay
  // empty.
  if (!row.deltaV) return std::nullopt;
  FloatingPointFlagsGuard aside;
  const double transferSec = row.tMin * kSecondsPerMinute;
  Scenario transfer = sweep.scenario();
  const RendezvousSolution solution = solveRendezvous(transfer, transferSec, sweep.aim());
  transfer.vx0KmS = solution.tpiVxKmS;
  transfer.vy0KmS = solution.tpiVyKmS;
  transfer.vz0KmS = solution.tpiVzKmS;
  transfer.runTimeSec = transferSec;
  const TimeSpan toArrival{0.0, transferSec};
  const Scenario drift = missedBrakeDrift(transfer, solution, sweep.aim(), transfer.periodSec);
  SweepRowSafety out;
  out.closestKm = closestApproach(transfer, toArrival).distanceKm;
  out.driftClosestKm = closestApproach(drift, TimeSpan{0.0, drift.runTimeSec}).distanceKm;
  out.keepOutEntered = keepOutSphere(transfer, toArrival, radiusKm).entrySec.has_value();
  // A drift that just touches the sphere is safe: with a radius of 0.2 km, 0.2 passes and 0.19
  // fails. A NaN range fails the comparison too, so it counts as unsafe.
  out.safe = !out.keepOutEntered && out.driftClosestKm >= radiusKm;
  return out;
}

void appendSweepSafetyColumns(std::string& text, const std::optional<SweepRowSafety>& safety) {
  // Takes off the row's line end, which text must still have here; both branches below put one
  // back.
  text.pop_back();
  if (safety) {
    text += ',';
    appendShortest(text, safety->closestKm);
    text += ',';
    appendShortest(text, safety->driftClosestKm);
    text += safety->keepOutEntered ? ",1\n" : ",0\n";
  } else {
    // Three empty fields keep the row as wide as the header.
    text += ",,,\n";
  }
}

void SweepSafetyGather::add(const GraphicsScreen* chart, const RendezvousSweep& sweep, const SweepRow& row,
                            const std::optional<SweepRowSafety>& safety) {
  if (!safety) return;
  if (safety->safe) {
    ++safeRows;
    // Strictly less, so of equal rows the first one added stays.
    if (!safeLeast || row.deltaV->totalMps < safeLeast->totalMps)
      safeLeast = SweepLeast{row.tMin, row.deltaV->totalMps, row.missKm};
    return;
  }
  ++unsafeRows;
  if (chart == nullptr) return;
  // Sized at the first unsafe row, so an empty vector means nothing is marked; append relies on
  // this.
  if (unsafeColumns.empty()) unsafeColumns.assign(kPixelWidth, false);
  const double halfStep = 0.5 * sweep.range().stepMin;
  const double x = sweepTimeFraction(sweep, row.tMin);
  // With a step of 2 minutes a row at 10 spans 9 to 11; the clamps cut the half step that sticks
  // out at either end of the range.
  const double lo = std::max(0.0, sweepTimeFraction(sweep, row.tMin - halfStep));
  const double hi = std::min(1.0, sweepTimeFraction(sweep, row.tMin + halfStep));
  const auto column = [&](double fraction) {
    const auto p = chart->pointPixel(fraction, 0.0);
    return p ? std::optional<int>(p->col) : std::nullopt;
  };
  // Taking x into both ends keeps the row's own column in the span, even where clamping or
  // rounding puts an end past it.
  const auto a = column(std::min(lo, x)), b = column(std::max(hi, x));
  if (!a || !b) return;
  for (int c = *a; c <= *b; ++c) unsafeColumns[static_cast<std::size_t>(c)] = true;
}

void SweepSafetyGather::append(const SweepSafetyGather& later) {
  safeRows += later.safeRows;
  unsafeRows += later.unsafeRows;
  // On a tie the earlier chunk's row stays, so chunks must be appended in time order.
  if (later.safeLeast && (!safeLeast || later.safeLeast->totalMps < safeLeast->totalMps)) safeLeast = later.safeLeast;
  if (later.unsafeColumns.empty()) return;
  if (unsafeColumns.empty()) unsafeColumns.assign(kPixelWidth, false);
  for (std::size_t c = 0; c < unsafeColumns.size(); ++c)
    if (later.unsafeColumns[c]) unsafeColumns[c] = true;
}

std::string sweepSafetySummaryText(const SweepSafetyGather& gathered, double radiusKm) {
  // Rows without a solution are left out: 7 safe and 3 unsafe read "7 of 10".
  const std::int64_t solved = gathered.safeRows + gathered.unsafeRows;
  std::string text =
      "Keep-out sphere of " + shortestText(radiusKm) + " km: " + std::to_string(gathered.safeRows) + " of " +
      std::to_string(solved) + (solved == 1 ? " solved row is safe" : " solved rows are safe") +
      ": neither its transfer\nup to arrival nor its drift after a missed brake (an orbit) comes inside it.\n";
  if (gathered.safeLeast)
    text += printfText("Least total delta-V among the safe rows: %.7g m/s at %.6f minutes.\n",
                       gathered.safeLeast->totalMps, gathered.safeLeast->tMin);
  else
    text += "Least total delta-V among the safe rows: none, no row is safe.\n";
  return text;
}

}  // namespace cw
