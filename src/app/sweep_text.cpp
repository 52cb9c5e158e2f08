// Formats the sweep's CSV rows in the shortest round-trip form and its summary for people.
#include "app/sweep_text.h"

#include <cstdio>

#include "base/shortest_number.h"

namespace cw {
namespace {

// Keeps the summary readable when a long range holds very many singular times.
constexpr std::size_t kMaxListedSingularTimes = 100;  // the summary lists the first ones, then counts the rest

// The result is cut at 159 characters, the buffer less its terminator. Arguments go through C
// varargs, so a std::string must be passed as c_str().
template <typename... Args>
std::string formatted(const char* format, Args... args) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

}  // namespace

// Must agree with the withMiss given to appendSweepCsvRow; runSweepPass takes both from
// sweep.truth().
std::string_view sweepCsvHeader(const RendezvousSweep& sweep) {
  return sweep.truth() ? kSweepTruthCsvHeader : kSweepCsvHeader;
}

void appendSweepCsvRow(std::string& out, const SweepRow& row, bool withMiss) {
  appendShortest(out, row.tMin);
  // A time without a solution still fills its columns: seven commas after the time make the eight
  // of the plain header, eight make the nine with miss_km.
  if (!row.deltaV) {
    out += withMiss ? ",,,,,,,,\n" : ",,,,,,,\n";
    return;
  }
  const RendezvousDeltaV& dv = *row.deltaV;
  for (double v : {dv.tpiVxMps, dv.tpiVyMps, dv.tpiMps, dv.arrivalVxMps, dv.arrivalVyMps, dv.brakingMps, dv.totalMps}) {
    out += ',';
    appendShortest(out, v);
  }
  // The comma is written even when the miss is absent, so the line keeps its ninth column.
  if (withMiss) {
    out += ',';
    if (row.missKm) appendShortest(out, *row.missKm);
  }
  out += '\n';
}

// Builds the text in three parts: the range, the least delta-V and the singular times. The last
// two each have a wording of their own for when there is nothing to report.
std::string sweepSummaryText(const RendezvousSweep& sweep, const SweepSummary& summary) {
  const SweepRange& r = sweep.range();
  std::string text = "Swept " + std::to_string(sweep.rowCount()) +
                     (sweep.rowCount() == 1 ? " transfer time" : " transfer times") + " from " +
                     shortestText(r.fromMin) + " to " + shortestText(r.toMin) + " minutes in steps of " +
                     shortestText(r.stepMin) + formatted(" (orbital period %.6f minutes).\n", sweep.periodMin());
  // The miss line needs both a miss distance and the sweep's truth, since the truth supplies the
  // frame name it prints.
  if (summary.least) {
    text += formatted("Least total delta-V: %.7g m/s at %.6f minutes.\n", summary.least->totalMps, summary.least->tMin);
    if (summary.least->missKm && sweep.truth())
      text += formatted("Flown in two-body motion (%s), that transfer misses the target by %.7g km.\n",
                        std::string(truthFrameName(*sweep.truth())).c_str(), *summary.least->missKm);
  } else
    text += "Least total delta-V: none, no time in the range has a two-impulse solution.\n";
  const auto& singular = summary.singularTimesMin;
  if (singular.empty()) {
    text += "Singular times (no two-impulse solution): none in the range.\n";
    return text;
  }
  text += "Singular times (no two-impulse solution), minutes:\n";
  // With 130 singular times the first 100 are listed and the closing line says 30 more, 130 in
  // all. With exactly 100 there is no closing line.
  for (std::size_t i = 0; i < singular.size() && i < kMaxListedSingularTimes; ++i)
    text += formatted("  %.9f\n", singular[i]);
  if (singular.size() > kMaxListedSingularTimes)
    text += "  ... and " + std::to_string(singular.size() - kMaxListedSingularTimes) + " more, " +
            std::to_string(singular.size()) + " in all.\n";
  return text;
}

}  // namespace cw
