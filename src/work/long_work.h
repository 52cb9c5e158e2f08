// Long work (the passes over a path, the sweep's samples) split into chunks on several threads; the calling thread
// takes chunks too, and once for every chunk finished (on any thread), and within a chunk as its cost mounts, it
// looks for Ctrl+Break and the abandon key and renews the progress note.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/console.h"
#include "console/progress_note.h"
#include "work/work_threads.h"

namespace cw {

constexpr std::int64_t kChunkItems = 1 << 16;  // a few milliseconds of cheap work: a chunk's share of the pass
constexpr int kMaxThreads = 1024;
// Work left that gains from more threads, in spent's units (about a millisecond of one thread's):
// below it, waking and starting helpers costs about what they would save.
constexpr double kWorthSharing = 200000.0;
// A thread's work between two looks within a chunk that tells its cost as it goes, in spent's
// units (about a tenth of a millisecond; a dot that costs a hundred times its units still keeps the
// looks within a few milliseconds): the calling thread looks for Ctrl+Break and the abandon key, a
// helper whether the pass has ended.
constexpr std::int64_t kLookEveryUnits = 20000;

class LongWork {
 public:
  // The passes run on the run's threads (kept by its owner, started as the passes need them).
  // console may be null (no Ctrl+Break, no abandon key, no note); plannedUnits is what all the
  // passes of this work are guessed to cost, each pass's items times its Pass::unitsPerItem, for
  // the note's share done: the note is taken away once passes that much guessed have run.
  LongWork(Console* console, WorkThreads& threads, std::int64_t plannedUnits);
  // The same on threads of its own (1 to kMaxThreads), kept as long as it lives.
  LongWork(Console* console, int threads, std::int64_t plannedUnits);

  int threads() const { return threads_->threads(); }

  // Whether the chunks tell their cost (spent), so that the calling thread may learn it from its
  // first chunk before it wakes anyone, and the note weighs the pass by it.
  enum class Cost { Untold, Told };
  struct Pass {
    std::int64_t chunkItems = kChunkItems;
    Cost cost = Cost::Untold;
    // What an item is guessed to cost, in spent's units: for the note, until the pass tells it.
    std::int64_t unitsPerItem = 1;
  };

  // Calls chunk(first, end, worker) on the ranges [c * chunkItems, (c + 1) * chunkItems) that
  // cover [0, items) (the last one shorter), once each, on up to threads() threads at once; worker
  // (0 .. threads() - 1) tells which thread runs it, so that each can keep its own partial result.
  // A helper is woken only while more than one chunk is left, and where passes tell their cost
  // (spent), only while the work left is worth kWorthSharing: short work stays on the calling
  // thread. Each thread wakes at most two helpers, as it takes its first chunk (or, in a pass that
  // tells its cost when none has yet, the calling thread once its first chunk has told it).
  // The chunks start in the order of c, each on the thread that took it, which runs it to its end
  // before it takes another: a chunk may wait for the ones before it to finish. The floating-point
  // faults raised on the other threads are raised on the calling thread when all have finished,
  // and so is the first exception a helper's chunk threw (the pass stops at it).
  using Chunk = std::function<void(std::int64_t first, std::int64_t end, int worker)>;
  void run(std::int64_t items, const Chunk& chunk, Pass pass);
  void run(std::int64_t items, const Chunk& chunk);  // a pass of kChunkItems, cost untold, an item one unit

  // What a chunk's work cost, from the thread that ran it (worker), in units of a few nanoseconds
  // (a turned dot's time; a sine and cosine's is four): the passes after it learn from it whether
  // what is left gains from more threads, and the note how far the work has got. Nothing in the
  // results depends on it. Told within a chunk as it goes, it also bounds the time between looks:
  // every kLookEveryUnits the calling thread looks (Ctrl+Break or the abandon key may end the
  // chunk there, by WorkAbandoned or ProgramEnd) and a helper ends its chunk there if the pass has
  // stopped. A chunk that tells its cost within must let itself be ended there; one whose end others
  // wait for (an ordered hand-off) tells it at its end only.
  void spent(int worker, std::int64_t units) {
    Spent& s = spent_[static_cast<std::size_t>(worker)];
    s.units.store(s.units.load(std::memory_order_relaxed) + units, std::memory_order_relaxed);
    s.sinceLook += units;
    if (s.sinceLook >= kLookEveryUnits) lookWithin(worker);
  }

 private:
  struct PassState;
  void between();
  // Once for every chunk finished since the last look; with EvenIfNone, once if none has.
  enum class Look { ForChunksFinished, EvenIfNone };
  void lookIn(Look look);
  void lookWithin(int worker);
  std::int64_t spentInPass() const;
  bool worthSharing(std::int64_t itemsLeft) const;
  double shareDone() const;

  Console* console_;
  std::unique_ptr<WorkThreads> ownThreads_;
  WorkThreads* threads_;
  std::int64_t plannedUnits_;
  std::int64_t startedGuess_ = 0;  // the guessed units of the passes started, the one under way included
  double finishedUnits_ = 0.0;     // what the passes finished cost (told, or else guessed)
  std::unique_ptr<ProgressNote> note_;
  struct alignas(64) Spent {
    std::atomic<std::int64_t> units{0};  // written by its worker alone, read by the calling thread
    std::int64_t sinceLook = 0;
    int looks = 0;  // a helper's looks within its chunks in the pass
  };
  std::unique_ptr<Spent[]> spent_;  // a worker's units in the pass under way
  double unitsPerItem_ = -1.0;      // what the last pass that told its cost spent an item; -1: none did
  PassState* pass_ = nullptr;       // the pass under way
};

}  // namespace cw
