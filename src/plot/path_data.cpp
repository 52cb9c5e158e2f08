// Forms the CSV rows of a path in parallel chunks and hands them on in order.
#include "plot/path_data.h"

#include <algorithm>
#include <cstdint>

#include "base/faults.h"
#include "base/shortest_number.h"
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

std::uint64_t pathCsvBytesAtMost(std::int64_t dots, bool truth) {
  const std::uint64_t columns = truth ? 10 : 5;
  const std::uint64_t rowBytes = columns * (kShortestMaxChars + 1);  // each number and a comma (the last: a line end)
  const std::uint64_t header = (truth ? kPathTruthCsvHeader : kPathCsvHeader).size();
  const auto rows = static_cast<std::uint64_t>(std::max<std::int64_t>(dots, 0));
  if (rows > (UINT64_MAX - header) / rowBytes) return UINT64_MAX;
  return header + rows * rowBytes;
}

// The chunks are taken in order and each runs to its end on the thread that took it, so the one
// due is always being formed: waiting for it ends, at Ctrl+Break too.
void writePathCsv(PlotDataSink& sink, const Scenario& s, const PathTimes& dots, LongWork& work,
                  std::optional<TruthFrame> truthFrame) {
  FloatingPointFlagsGuard aside;  // the rows' arithmetic records no fault of the program's
  const RelativeMotion motion(s);
  std::optional<TruthMotion> truth;
  if (truthFrame) truth.emplace(s, *truthFrame);
  sink.writeCsv(truth ? kPathTruthCsvHeader : kPathCsvHeader);
  const auto chunkBytes = static_cast<std::size_t>(pathCsvBytesAtMost(kCsvChunkRows, truth.has_value()));
  OrderedHandOff handOff([&](std::string_view text) { sink.writeCsv(text); }, work.threads(), chunkBytes);
  work.run(
      dots.dotCount(),
      [&](std::int64_t first, std::int64_t end, int worker) {
        std::string& text = handOff.ownText(worker);
        forEachDotTime(dots, first, end, [&](std::int64_t, double tSec) {
          if (truth)
            appendPathCsvRow(text, tSec, motion.positionAndVelocity(tSec), truth->at(tSec));
          else
            appendPathCsvRow(text, tSec, motion.positionAndVelocity(tSec));
        });
        handOff.handOn(first / kCsvChunkRows, worker);
      },
      kCsvChunkRows);
}

}  // namespace cw
