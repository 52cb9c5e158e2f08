// Chunks claimed from a shared counter by the run's threads, each helper woken as work is left for it;
// a stop flag ends them all at Ctrl+Break, the abandon key or a helper's exception.
#include "work/long_work.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <mutex>

#include "base/faults.h"

namespace cw {
namespace {

constexpr int kWokenByEach = 2;  // helpers a thread wakes as it takes its first chunk of a pass
// A helper's looks within its chunks between two wakings of the calling thread that waits for the
// last chunks (about a millisecond of the helper's work): it looks for Ctrl+Break then too.
constexpr int kLooksPerWaking = 8;

// Thrown within a chunk at a look once the pass has stopped: the thread leaves the chunk there.
struct PassStopped {};

}  // namespace

struct LongWork::PassState {
  std::int64_t items = 0;
  Pass pass;
  std::int64_t chunks = 0;
  std::atomic<std::int64_t> nextChunk{0};
  std::atomic<std::int64_t> chunksDone{0};
  std::atomic<bool> stop{false};
  std::atomic<int> faults{0};
  // Moves on at every chunk finished, a helper's failure, and now and then at a helper's look
  // within its chunk: what the calling thread waits on once it has no chunk left to take.
  std::atomic<unsigned> activity{0};
  std::atomic<bool> callerWaits{false};
  std::int64_t seen = 0;  // chunks finished that the calling thread has looked in for
  std::mutex errorLock;
  std::exception_ptr error;  // the first a helper's chunk threw

  void wakeCaller() {
    activity.fetch_add(1, std::memory_order_release);
    activity.notify_one();
  }
  void fail(std::exception_ptr e) {
    {
      const std::lock_guard<std::mutex> lock(errorLock);
      if (!error) error = std::move(e);
    }
    stop.store(true, std::memory_order_release);
    wakeCaller();
  }
};

LongWork::LongWork(Console* console, WorkThreads& threads, std::int64_t plannedUnits)
    : console_(console),
      threads_(&threads),
      plannedUnits_(plannedUnits),
      spent_(std::make_unique<Spent[]>(static_cast<std::size_t>(threads.threads()))) {
  if (console_ != nullptr) note_ = std::make_unique<ProgressNote>(*console_);
}

LongWork::LongWork(Console* console, int threads, std::int64_t plannedUnits)
    : console_(console),
      ownThreads_(std::make_unique<WorkThreads>(threads)),
      threads_(ownThreads_.get()),
      plannedUnits_(plannedUnits),
      spent_(std::make_unique<Spent[]>(static_cast<std::size_t>(threads))) {
  assert(threads >= 1 && threads <= kMaxThreads);
  if (console_ != nullptr) note_ = std::make_unique<ProgressNote>(*console_);
}

void LongWork::between() {
  console_->checkBreak();
  console_->checkAbandon();
  note_->update(shareDone());
}

void LongWork::lookIn(Look look) {
  if (console_ == nullptr) return;
  PassState& p = *pass_;
  const std::int64_t finished = p.chunksDone.load(std::memory_order_acquire);
  if (p.seen == finished && look == Look::EvenIfNone) between();
  while (p.seen < finished) {
    ++p.seen;
    between();
  }
}

void LongWork::lookWithin(int worker) {
  Spent& s = spent_[static_cast<std::size_t>(worker)];
  s.sinceLook = 0;
  PassState* p = pass_;
  if (p == nullptr) return;  // told outside a pass
  if (p->stop.load(std::memory_order_acquire)) throw PassStopped{};
  if (worker == 0) {
    lookIn(Look::EvenIfNone);
  } else if (++s.looks % kLooksPerWaking == 0 && p->callerWaits.load(std::memory_order_relaxed)) {
    p->wakeCaller();
  }
}

std::int64_t LongWork::spentInPass() const {
  std::int64_t units = 0;
  for (int w = 0; w < threads(); ++w)
    units += spent_[static_cast<std::size_t>(w)].units.load(std::memory_order_relaxed);
  return units;
}

bool LongWork::worthSharing(std::int64_t itemsLeft) const {
  return unitsPerItem_ < 0.0 || static_cast<double>(itemsLeft) * unitsPerItem_ >= kWorthSharing;
}

// The passes finished at what they cost, the one under way at what it has cost so far against what
// it will at that rate (a pass that tells its cost) or at its guess, and the passes to come at their
// guess.
double LongWork::shareDone() const {
  const PassState& p = *pass_;
  const auto items = static_cast<double>(p.items);
  const auto finishedItems = static_cast<double>(std::min(p.items, p.seen * p.pass.chunkItems));
  double doneNow = static_cast<double>(p.pass.unitsPerItem) * finishedItems;
  double pass = static_cast<double>(p.pass.unitsPerItem) * items;
  if (const auto told = static_cast<double>(p.pass.cost == Cost::Told ? spentInPass() : 0); told > 0.0) {
    // The units told come from the chunks finished and from those under way, about half done.
    const auto claimed = static_cast<double>(
        std::min(p.items, std::min(p.nextChunk.load(std::memory_order_relaxed), p.chunks) * p.pass.chunkItems));
    const double itemsTold = std::max(1.0, 0.5 * (finishedItems + claimed));
    doneNow = told;
    pass = std::max(told, told / itemsTold * items);
  }
  const auto toCome = static_cast<double>(std::max<std::int64_t>(0, plannedUnits_ - startedGuess_));
  const double total = finishedUnits_ + pass + toCome;
  return total > 0.0 ? (finishedUnits_ + doneNow) / total : 1.0;
}

void LongWork::run(std::int64_t items, const Chunk& chunk) { run(items, chunk, Pass{}); }

void LongWork::run(std::int64_t items, const Chunk& chunk, Pass pass) {
  assert(pass.chunkItems > 0 && pass.unitsPerItem >= 0 && pass_ == nullptr);
  PassState p;
  p.items = items;
  p.pass = pass;
  p.chunks = (items + pass.chunkItems - 1) / pass.chunkItems;
  const std::int64_t chunks = p.chunks;
  const std::int64_t chunkItems = pass.chunkItems;
  startedGuess_ += items * pass.unitsPerItem;
  for (int w = 0; w < threads(); ++w) {
    Spent& s = spent_[static_cast<std::size_t>(w)];
    s.units.store(0, std::memory_order_relaxed);
    s.sinceLook = 0;
    s.looks = 0;
  }
  // Up to two helpers for the chunks left after chunk c but the last, if they are worth it (a
  // helper started, or woken after a while, for one chunk gains less than it costs): the threads
  // join as a tree does, and no thread wakes (or starts) more than two.
  const auto share = [&](std::int64_t c) {
    const std::int64_t left = chunks - c - 1;
    if (left < 2 || !worthSharing(left * chunkItems)) return;
    for (int k = 0; k < kWokenByEach && k < left - 1 && threads_->callOne(); ++k) {
    }
  };
  // Until a pass has told its cost, the calling thread learns it from its first chunk before it
  // wakes anyone.
  const bool learnFirst = pass.cost == Cost::Told && unitsPerItem_ < 0.0 && chunks > 2;
  // Takes a chunk and runs it, unless none is left (or the work stops); true when it ran one. With
  // its first chunk a thread wakes up to two more helpers before the chunk runs.
  const auto takeOne = [&](int worker, bool& firstTaken) {
    if (p.stop.load(std::memory_order_relaxed)) return false;
    const std::int64_t c = p.nextChunk.fetch_add(1, std::memory_order_relaxed);
    if (c >= chunks) return false;
    const bool learning = firstTaken && worker == 0 && learnFirst;
    if (firstTaken && !learning) share(c);
    firstTaken = false;
    const std::int64_t first = c * chunkItems;
    const std::int64_t end = std::min(items, first + chunkItems);
    chunk(first, end, worker);
    if (learning) {
      if (const std::int64_t units = spentInPass(); units > 0)
        unitsPerItem_ = static_cast<double>(units) / static_cast<double>(end - first);
      share(c);
    }
    p.chunksDone.fetch_add(1, std::memory_order_release);
    p.wakeCaller();
    return true;
  };
  const std::function<void(int)> helper = [&](int worker) {
    discardFloatingPointFaults();
    bool firstTaken = true;
    try {
      while (takeOne(worker, firstTaken)) {
      }
    } catch (const PassStopped&) {
      // The pass has ended: this chunk's work is not wanted.
    } catch (...) {
      p.fail(std::current_exception());
    }
    p.faults.fetch_or(raisedProgramFaults(), std::memory_order_relaxed);
  };
  // Ends the pass on every way out, an exception included: the helpers stop taking chunks (those in
  // one that tells its cost as it goes leave it at their next look), and once all are back, the
  // pass's state goes.
  class PassEnd {
   public:
    PassEnd(WorkThreads& threads, PassState& pass, PassState*& current)
        : threads_(threads), pass_(pass), current_(current) {
      current_ = &pass_;
    }
    ~PassEnd() {
      pass_.stop.store(true, std::memory_order_release);
      threads_.end();
      current_ = nullptr;
    }
    PassEnd(const PassEnd&) = delete;
    PassEnd& operator=(const PassEnd&) = delete;

   private:
    WorkThreads& threads_;
    PassState& pass_;
    PassState*& current_;
  };
  {
    threads_->begin(helper);
    const PassEnd passEnd(*threads_, p, pass_);
    bool firstTaken = true;
    try {
      // The calling thread looks in once for every chunk finished, whichever thread ran it, so that
      // the note, Ctrl+Break and the abandon key see the same steps however the threads are scheduled.
      while (takeOne(0, firstTaken)) lookIn(Look::ForChunksFinished);
      // The helpers finish the last chunks: each one finished is seen here as it ends, and their
      // looks within long chunks wake this thread now and then, to look for Ctrl+Break.
      for (Look look = Look::ForChunksFinished;; look = Look::EvenIfNone) {
        const unsigned activity = p.activity.load(std::memory_order_acquire);
        if (p.stop.load(std::memory_order_acquire) || p.chunksDone.load(std::memory_order_acquire) >= chunks) break;
        lookIn(look);
        p.callerWaits.store(true, std::memory_order_relaxed);
        p.activity.wait(activity, std::memory_order_acquire);
        p.callerWaits.store(false, std::memory_order_relaxed);
      }
      if (!p.stop.load(std::memory_order_acquire)) lookIn(Look::ForChunksFinished);
    } catch (const PassStopped&) {
      // A helper failed: its exception is thrown below, once all are back.
    }
  }
  if (p.error) std::rethrow_exception(p.error);
  raiseProgramFaults(p.faults.load());
  const std::int64_t units = spentInPass();
  if (units > 0 && items > 0) unitsPerItem_ = static_cast<double>(units) / static_cast<double>(items);
  finishedUnits_ += pass.cost == Cost::Told && units > 0 ? static_cast<double>(units)
                                                         : static_cast<double>(items * pass.unitsPerItem);
  if (note_ && startedGuess_ >= plannedUnits_) note_->clear();
}

}  // namespace cw
