// Fuzzes the sweep command's arguments: any words give a checked plan or one line of usage error,
// never an assertion; a plan small enough is swept, summarised and written as CSV rows in memory,
// and its pass in chunks on two threads gives the same summary and rows (with --z0, its Z columns
// and cross-track singular times too).
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/sweep_pass.h"
#include "app/sweep_text.h"
#include "cli/sweep_command.h"
#include "mechanics/rendezvous_sweep.h"
#include "mechanics/units.h"

namespace {

// Sweeps beyond these are planned but not run: every input stays quick.
constexpr std::int64_t kMaxRowsRun = 4000;
constexpr double kMaxPeriodsRun = 200;
constexpr std::int64_t kMaxSamplesRun = 20000;  // an eccentric target's YA sweep samples more a period

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "sweep arguments: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The words of the input, split at NUL bytes ("--alt\0400\0...").
std::vector<std::string> wordsOf(std::string_view bytes) {
  std::vector<std::string> words;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    words.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const cw::SweepPlanResult planned =
      cw::planSweep(wordsOf(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (!planned.plan) {
    if (planned.error.empty()) fail("a usage error without a message", "");
    for (const char c : planned.error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fail("a control byte in the usage error", planned.error);
    return 0;
  }
  const cw::SweepPlan& plan = *planned.plan;
  if (plan.help) return 0;
  const cw::RendezvousSweep sweep(plan.scenario, plan.range);  // asserts what the checks promise
  const double periods = (plan.range.toMin - plan.range.fromMin) / sweep.periodMin();
  if (sweep.rowCount() > kMaxRowsRun || !(periods <= kMaxPeriodsRun) || sweep.sampleCount() > kMaxSamplesRun) return 0;
  const cw::SweepSummary summary = cw::summarizeSweep(sweep);
  const std::string text = cw::sweepSummaryText(sweep, summary);
  std::string csv;
  for (std::int64_t i = 0; i < sweep.rowCount(); ++i)
    cw::appendSweepCsvRow(csv, sweep.row(i), false, cw::sweepZColumns(sweep), cw::sweepModelColumns(sweep));
  if (text.empty() || csv.empty()) fail("an empty summary or CSV", text);
  cw::LongWork work(nullptr, 2, sweep.sampleCount());
  std::string passCsv;
  const cw::SweepPassResult pass = cw::runSweepPass(
      sweep, work, [&](std::string_view t) { passCsv += t; }, nullptr);
  if (passCsv != std::string(cw::sweepCsvHeader(sweep)) + csv) fail("the pass's CSV differs", text);
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  const bool leastSame = pass.summary.least.has_value() == summary.least.has_value() &&
                         (!summary.least || (same(pass.summary.least->tMin, summary.least->tMin) &&
                                             same(pass.summary.least->totalMps, summary.least->totalMps)));
  if (!leastSame || pass.summary.singularTimesMin != summary.singularTimesMin ||
      !(pass.summary.crossTrack == summary.crossTrack))
    fail("the pass's summary differs", text);
  // Off the plane: every cross-track singular time counted lies in the range, in order.
  const cw::CrossTrackSingularTimes& cross = summary.crossTrack;
  for (std::int64_t i = 0; i < cross.count; ++i)
    if (!(cross.timeMin(i) >= plan.range.fromMin && cross.timeMin(i) <= plan.range.toMin) ||
        (i > 0 && cross.timeMin(i) < cross.timeMin(i - 1)))
      fail("a cross-track singular time out of the range or of order", text);
  return 0;
}
