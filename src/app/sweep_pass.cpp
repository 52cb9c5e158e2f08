// Each chunk of samples keeps its rows' text and curves, its best sample and singular times; joined
// in chunk order they are what one pass from the first sample to the last gathers.
#include "app/sweep_pass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/sweep_text.h"
#include "base/shortest_number.h"
#include "work/ordered_hand_off.h"

namespace cw {
namespace {

// A chunk's results, on cache lines of their own: the curves grow with every row, on the thread of
// the chunk alone.
struct alignas(64) ChunkResult {
  SweepSpan span;
  SweepCurves curves;
  SweepSafetyGather safety;
};

// A worker's rows of its chunk, kept from one chunk to the next.
struct alignas(64) WorkerRows {
  std::vector<SweepRow> rows;
};

// The most bytes a chunk's CSV text can take: each of its rows with every column (as the header
// names them, and the safety's three) in its longest shortest form and a separator.
std::size_t chunkCsvBytesAtMost(const RendezvousSweep& sweep, bool safety) {
  const std::string header = sweepCsvHeader(sweep);
  const auto columns = static_cast<std::size_t>(std::count(header.begin(), header.end(), ',') + 1) + (safety ? 3 : 0);
  return static_cast<std::size_t>(kSweepChunkSamples) * columns * (kShortestMaxChars + 1);
}

}  // namespace

SweepPassResult runSweepPass(const RendezvousSweep& sweep, LongWork& work,
                             const std::function<void(std::string_view)>& csv, const GraphicsScreen* chart,
                             std::optional<double> keepOutRadiusKm) {
  const std::int64_t samples = sweep.sampleCount();
  const std::int64_t chunks = (samples + kSweepChunkSamples - 1) / kSweepChunkSamples;
  std::vector<ChunkResult> results(static_cast<std::size_t>(chunks));
  const bool withMiss = sweep.truth().has_value();
  const SweepZColumns zColumns = sweepZColumns(sweep);
  const std::string modelColumns = sweepModelColumns(sweep);
  const bool withText = static_cast<bool>(csv);
  if (withText) {
    std::string header(sweepCsvHeader(sweep));
    if (keepOutRadiusKm) header.insert(header.size() - 1, kSweepSafetyColumns);
    csv(header);
  }
  OrderedHandOff handOff(
      withText ? csv : [](std::string_view) {}, work.threads(),
      withText ? chunkCsvBytesAtMost(sweep, keepOutRadiusKm.has_value()) : 0);
  std::vector<WorkerRows> rowsOf(static_cast<std::size_t>(work.threads()));
  work.run(samples,
           [&](std::int64_t first, std::int64_t end, int worker) {
             const std::int64_t c = first / kSweepChunkSamples;
             const auto form = [&](std::string* text) {
               ChunkResult& result = results[static_cast<std::size_t>(c)];
               result.curves.withMiss = withMiss;
               const RendezvousSweep::RowRange own = sweep.rowsAmongSamples(first, end);
               std::vector<SweepRow>& rows = rowsOf[static_cast<std::size_t>(worker)].rows;
               rows.clear();
               rows.reserve(static_cast<std::size_t>(own.endRow - own.firstRow));
               for (std::int64_t i = own.firstRow; i < own.endRow; ++i) {
                 rows.push_back(sweep.row(i));
                 const std::optional<SweepRowSafety> safety =
                     keepOutRadiusKm ? sweepRowSafety(sweep, rows.back(), *keepOutRadiusKm) : std::nullopt;
                 if (text != nullptr) {
                   appendSweepCsvRow(*text, rows.back(), withMiss, zColumns, modelColumns);
                   if (keepOutRadiusKm) appendSweepSafetyColumns(*text, safety);
                 }
                 if (chart != nullptr) result.curves.add(*chart, sweep, rows.back());
                 if (keepOutRadiusKm) result.safety.add(chart, sweep, rows.back(), safety);
               }
               result.span = scanSweepSpan(sweep, first, end, rows);
             };
             if (withText)
               handOff.formAndHandOn(c, worker, [&](std::string& text) { form(&text); });
             else
               form(nullptr);
           },
           {.chunkItems = kSweepChunkSamples});
  SweepPassResult out;
  out.curves.withMiss = withMiss;
  std::vector<SweepSpan> spans;
  spans.reserve(results.size());
  for (ChunkResult& r : results) {
    spans.push_back(std::move(r.span));
    if (chart != nullptr) out.curves.append(r.curves);
    out.safety.append(r.safety);
  }
  out.summary = joinSweepSpans(sweep, spans);
  return out;
}

}  // namespace cw
