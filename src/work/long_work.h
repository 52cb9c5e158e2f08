// Long work (the passes over a path, the sweep's samples) split into chunks on several threads; the calling thread
// takes chunks too, and once for every chunk finished (on any thread) it looks for Ctrl+Break and the abandon key and
// renews the progress note.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/console.h"
#include "console/progress_note.h"

namespace cw {

constexpr std::int64_t kChunkItems = 1 << 16;  // a few milliseconds of work: Ctrl+Break is seen soon
constexpr int kMaxThreads = 1024;

class LongWork {
 public:
  // threads from 1 to kMaxThreads. console may be null (no Ctrl+Break, no abandon key, no note); totalItems is all
  // that the passes of this work will do, for the note's share done.
  LongWork(Console* console, int threads, std::int64_t totalItems);

  int threads() const { return threads_; }

  // Calls chunk(first, end, worker) on the ranges [c * chunkItems, (c + 1) * chunkItems) that
  // cover [0, items) (the last one shorter), once each, on up to threads() threads at once; worker
  // (0 .. threads() - 1) tells which thread runs it, so that each can keep its own partial result.
  // The chunks start in the order of c, each on the thread that took it, which runs it to its end
  // before it takes another: a chunk may wait for the ones before it to finish. The floating-point
  // faults raised on the other threads are raised on the calling thread when all have finished.
  using Chunk = std::function<void(std::int64_t first, std::int64_t end, int worker)>;
  void run(std::int64_t items, const Chunk& chunk, std::int64_t chunkItems = kChunkItems);

 private:
  void between(std::int64_t doneInRun);

  Console* console_;
  int threads_;
  std::int64_t totalItems_;
  std::int64_t doneBefore_ = 0;  // items of the runs already finished
  std::unique_ptr<ProgressNote> note_;
};

}  // namespace cw
