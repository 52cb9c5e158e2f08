// Forms the CSV rows of a path in parallel chunks and hands them on in order.
#include "plot/path_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/faults.h"
#include "base/shortest_number.h"
#include "mechanics/motion_model.h"
#include "mechanics/units.h"
#include "work/ordered_hand_off.h"

namespace cw {

namespace {

void appendState(std::string& out, const PositionAndVelocity& p) {
  for (double v : {p.xKm, p.yKm, p.vxKmS * kMetresPerKm, p.vyKmS * kMetresPerKm}) {
    out += ',';
    appendShortest(out, v);
  }
}

// z and its rate, from the y and vy of the cross-track view's state.
void appendCrossTrack(std::string& out, const PositionAndVelocity& z) {
  for (double v : {z.yKm, z.vyKmS * kMetresPerKm}) {
    out += ',';
    appendShortest(out, v);
  }
}

// Added before a header's line end, and a row's.
constexpr std::string_view kRangeColumn = ",range_km";

// The row just formed at the end of text (its position p, and z) with the range after its columns.
void appendRange(std::string& text, const PositionAndVelocity& p, double zKm) {
  text.pop_back();
  text += ',';
  appendShortest(text, std::sqrt(p.xKm * p.xKm + (p.yKm * p.yKm + zKm * zKm)));
  text += '\n';
}

std::string_view csvHeader(bool truth, Axes axes) {
  if (axes == Axes::WithCrossTrack) return truth ? kPathTruthCsvHeader3d : kPathCsvHeader3d;
  return truth ? kPathTruthCsvHeader : kPathCsvHeader;
}

}  // namespace

void appendPathCsvRow(std::string& out, double tSec, const PositionAndVelocity& p) {
  appendShortest(out, tSec / kSecondsPerMinute);
  appendState(out, p);
  out += '\n';
}

void appendPathCsvRow(std::string& out, double tSec, const PositionAndVelocity& p, const PositionAndVelocity& truth) {
  appendShortest(out, tSec / kSecondsPerMinute);
  appendState(out, p);
  appendState(out, truth);
  out += ',';
  appendShortest(out, distanceKm(p, truth));
  out += '\n';
}

void appendPathCsvRow3d(std::string& out, double tSec, const PositionAndVelocity& p, const PositionAndVelocity& z) {
  appendShortest(out, tSec / kSecondsPerMinute);
  appendState(out, p);
  appendCrossTrack(out, z);
  out += '\n';
}

void appendPathCsvRow3d(std::string& out, double tSec, const PositionAndVelocity& p, const PositionAndVelocity& z,
                        const SpatialState& truth) {
  appendShortest(out, tSec / kSecondsPerMinute);
  appendState(out, p);
  appendCrossTrack(out, z);
  appendState(out, truth.plane);
  appendCrossTrack(out, viewedState(truth, PlotView::CrossTrack));
  out += ',';
  appendShortest(out, distanceKm(SpatialState{p, z.yKm, z.vyKmS}, truth));
  out += '\n';
}

std::uint64_t pathCsvBytesAtMost(std::int64_t dots, bool truth, Axes axes, RangeColumn range) {
  const std::uint64_t columns =
      (truth ? 10 : 5) + (axes == Axes::WithCrossTrack ? (truth ? 4 : 2) : 0) + (range == RangeColumn::With ? 1 : 0);
  const std::uint64_t rowBytes = columns * (kShortestMaxChars + 1);  // each number and a comma (the last: a line end)
  const std::uint64_t header = csvHeader(truth, axes).size() + (range == RangeColumn::With ? kRangeColumn.size() : 0);
  const auto rows = static_cast<std::uint64_t>(std::max<std::int64_t>(dots, 0));
  if (rows > (UINT64_MAX - header) / rowBytes) return UINT64_MAX;
  return header + rows * rowBytes;
}

// The chunks are taken in order and each runs to its end on the thread that took it, so the one
// due is always being formed: waiting for it ends, at Ctrl+Break too.
void writePathCsv(PlotDataSink& sink, const Scenario& s, const PathTimes& dots, LongWork& work,
                  std::optional<TruthFrame> truthFrame, RangeColumn range) {
  FloatingPointFlagsGuard aside;  // the rows' arithmetic records no fault of the program's
  const SpatialMotion motion(s);
  const bool spatial = s.axes == Axes::WithCrossTrack;
  std::optional<PathTruth> truth;
  if (truthFrame) truth.emplace(s, *truthFrame);
  const bool withRange = range == RangeColumn::With;
  std::string header(csvHeader(truth.has_value(), s.axes));
  if (withRange) header.insert(header.size() - 1, kRangeColumn);
  sink.writeCsv(header);
  const auto chunkBytes = static_cast<std::size_t>(pathCsvBytesAtMost(kCsvChunkRows, truth.has_value(), s.axes, range));
  OrderedHandOff handOff([&](std::string_view text) { sink.writeCsv(text); }, work.threads(), chunkBytes);
  work.run(dots.dotCount(),
           [&](std::int64_t first, std::int64_t end, int worker) {
             handOff.formAndHandOn(first / kCsvChunkRows, worker, [&](std::string& text) {
               forEachDotTime(dots, first, end, [&](std::int64_t, double tSec) {
                 const SpatialState p = motion.at(tSec);
                 if (spatial) {
                   const PositionAndVelocity z = viewedState(p, PlotView::CrossTrack);
                   if (truth)
                     appendPathCsvRow3d(text, tSec, p.plane, z, truth->at(tSec));
                   else
                     appendPathCsvRow3d(text, tSec, p.plane, z);
                   if (withRange) appendRange(text, p.plane, z.yKm);
                 } else {
                   if (truth)
                     appendPathCsvRow(text, tSec, p.plane, truth->at(tSec).plane);
                   else
                     appendPathCsvRow(text, tSec, p.plane);
                   if (withRange) appendRange(text, p.plane, 0.0);
                 }
               });
             });
           },
           {.chunkItems = kCsvChunkRows});
}

}  // namespace cw
