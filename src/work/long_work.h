// Long work (the passes over a path, the sweep's samples) split into chunks on several threads; the calling thread
// takes chunks too, and once for every chunk finished (on any thread) it looks for Ctrl+Break and the abandon key and
// renews the progress note.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/console.h"
#include "console/progress_note.h"
#include "work/work_threads.h"

namespace cw {

constexpr std::int64_t kChunkItems = 1 << 16;  // a few milliseconds of work: Ctrl+Break is seen soon
constexpr int kMaxThreads = 1024;
// Work left that gains from more threads, in spent's units (about a millisecond of one thread's):
// below it, waking and starting helpers costs about what they would save.
constexpr double kWorthSharing = 200000.0;

class LongWork {
 public:
  // The passes run on the run's threads (kept by its owner, started as the passes need them).
  // console may be null (no Ctrl+Break, no abandon key, no note); totalItems is all that the passes
  // of this work will do, for the note's share done.
  LongWork(Console* console, WorkThreads& threads, std::int64_t totalItems);
  // The same on threads of its own (1 to kMaxThreads), kept as long as it lives.
  LongWork(Console* console, int threads, std::int64_t totalItems);

  int threads() const { return threads_->threads(); }

  // Calls chunk(first, end, worker) on the ranges [c * chunkItems, (c + 1) * chunkItems) that
  // cover [0, items) (the last one shorter), once each, on up to threads() threads at once; worker
  // (0 .. threads() - 1) tells which thread runs it, so that each can keep its own partial result.
  // A helper is woken only while more than one chunk is left, and where passes tell their cost
  // (spent), only while the work left is worth kWorthSharing: short work stays on the calling
  // thread. Each thread wakes at most two helpers, as it takes its first chunk (or, in a pass that
  // tells its cost when none has yet, the calling thread once its first chunk has told it).
  // The chunks start in the order of c, each on the thread that took it, which runs it to its end
  // before it takes another: a chunk may wait for the ones before it to finish. The floating-point
  // faults raised on the other threads are raised on the calling thread when all have finished.
  using Chunk = std::function<void(std::int64_t first, std::int64_t end, int worker)>;
  // Whether the chunks tell their cost (spent), so that the calling thread may learn it from its
  // first chunk before it wakes anyone.
  enum class Cost { Untold, Told };
  void run(std::int64_t items, const Chunk& chunk, std::int64_t chunkItems = kChunkItems, Cost cost = Cost::Untold);

  // What a chunk's work cost, from the thread that ran it (worker), in units of a few nanoseconds
  // (a turned dot's time; a sine and cosine's is four): the passes after it learn from it whether
  // what is left gains from more threads. Nothing in the results depends on it.
  void spent(int worker, std::int64_t units) { spent_[static_cast<std::size_t>(worker)].units += units; }

 private:
  void between(std::int64_t doneInRun);
  std::int64_t spentInPass() const;
  bool worthSharing(std::int64_t itemsLeft) const;

  Console* console_;
  std::unique_ptr<WorkThreads> ownThreads_;
  WorkThreads* threads_;
  std::int64_t totalItems_;
  std::int64_t doneBefore_ = 0;  // items of the runs already finished
  std::unique_ptr<ProgressNote> note_;
  struct alignas(64) Spent {
    std::int64_t units = 0;
  };
  std::unique_ptr<Spent[]> spent_;  // a worker's units in the pass under way
  double unitsPerItem_ = -1.0;      // what the last pass that told its cost spent an item; -1: none did
};

}  // namespace cw
