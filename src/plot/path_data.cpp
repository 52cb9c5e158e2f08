// Forms the CSV rows of a path in parallel chunks and hands them on in order: a chunk's text waits
// in a slot of a small ring until those before it are handed on, by whichever thread finishes the
// next one due; a thread that would run too far ahead of the handing waits for a slot.
#include "plot/path_data.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "base/faults.h"
#include "base/shortest_number.h"
#include "mechanics/units.h"

namespace cw {
namespace {

constexpr int kSlotsPerThread = 4;  // chunks done ahead of the one due, so that a slow thread stalls no other

class OrderedHandOff {
 public:
  OrderedHandOff(PlotDataSink& sink, int threads) : sink_(sink), slots_(static_cast<std::size_t>(threads * kSlotsPerThread)) {}

  // The text of chunk c, to be filled once its slot is free (the chunk of c - slots is handed on).
  std::string& slotFor(std::int64_t c) {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return c < next_ + ringSize(); });
    std::string& text = slot(c).text;
    text.clear();
    return text;
  }

  // Chunk c's text is complete: hands on every text that is due, unless another thread is at it.
  void done(std::int64_t c) {
    std::unique_lock lock(mutex_);
    slot(c).ready = true;
    if (handing_) return;
    handing_ = true;
    while (slot(next_).ready) {
      Slot& due = slot(next_);
      lock.unlock();
      sink_.writeCsv(due.text);
      lock.lock();
      due.ready = false;
      ++next_;
      freed_.notify_all();
    }
    handing_ = false;
  }

 private:
  struct Slot {
    std::string text;
    bool ready = false;
  };
  std::int64_t ringSize() const { return static_cast<std::int64_t>(slots_.size()); }
  Slot& slot(std::int64_t c) { return slots_[static_cast<std::size_t>(c % ringSize())]; }

  PlotDataSink& sink_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::int64_t next_ = 0;  // the chunk due
  bool handing_ = false;
};

}  // namespace

void appendPathCsvRow(std::string& out, double tSec, const PositionAndVelocity& p) {
  appendShortest(out, tSec / kSecondsPerMinute);
  for (double v : {p.xKm, p.yKm, p.vxKmS * kMetresPerKm, p.vyKmS * kMetresPerKm}) {
    out += ',';
    appendShortest(out, v);
  }
  out += '\n';
}

// The chunks are taken in order and each runs to its end on the thread that took it, so the one
// due is always being formed: waiting for it ends, at Ctrl+Break too.
void writePathCsv(PlotDataSink& sink, const Scenario& s, const PathTimes& dots, PathWork& work) {
  FloatingPointFlagsGuard aside;  // the rows' arithmetic records no fault of the program's
  const RelativeMotion motion(s);
  sink.writeCsv(kPathCsvHeader);
  OrderedHandOff handOff(sink, work.threads());
  work.run(
      dots.dotCount(),
      [&](std::int64_t first, std::int64_t end, int) {
        const std::int64_t chunk = first / kCsvChunkRows;
        std::string& text = handOff.slotFor(chunk);
        forEachDotTime(dots, first, end, [&](std::int64_t, double tSec) {
          appendPathCsvRow(text, tSec, motion.positionAndVelocity(tSec));
        });
        handOff.done(chunk);
      },
      kCsvChunkRows);
}

}  // namespace cw
