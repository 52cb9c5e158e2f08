// Forms the CSV rows of a path in parallel chunks and hands each on once those before it are.
#include "plot/path_data.h"

#include <atomic>
#include <vector>

#include "console/faults.h"
#include "console/shortest_number.h"
#include "mechanics/units.h"

namespace cw {

void appendPathCsvRow(std::string& out, double tSec, const PositionAndVelocity& p) {
  appendShortest(out, tSec / kSecondsPerMinute);
  for (double v : {p.xKm, p.yKm, p.vxKmS * kMetresPerKm, p.vyKmS * kMetresPerKm}) {
    out += ',';
    appendShortest(out, v);
  }
  out += '\n';
}

void writePathCsv(PlotDataSink& sink, const Scenario& s, const PathTimes& dots, PathWork& work) {
  FloatingPointFlagsGuard aside;  // the rows' arithmetic records no fault of the program's
  const RelativeMotion motion(s);
  sink.writeCsv(kPathCsvHeader);
  std::vector<std::string> texts(static_cast<std::size_t>(work.threads()));
  std::atomic<std::int64_t> nextToHand{0};  // the chunk whose text goes to the sink next
  work.run(
      dots.dotCount(),
      [&](std::int64_t first, std::int64_t end, int worker) {
        std::string& text = texts[static_cast<std::size_t>(worker)];
        text.clear();
        forEachDotTime(dots, first, end, [&](std::int64_t, double tSec) {
          appendPathCsvRow(text, tSec, motion.positionAndVelocity(tSec));
        });
        // The chunks before this one were all taken before it and are running: waiting for them ends.
        const std::int64_t chunk = first / kCsvChunkRows;
        for (std::int64_t at = nextToHand.load(); at != chunk; at = nextToHand.load()) nextToHand.wait(at);
        sink.writeCsv(text);
        nextToHand.store(chunk + 1);
        nextToHand.notify_all();
      },
      kCsvChunkRows);
}

}  // namespace cw
