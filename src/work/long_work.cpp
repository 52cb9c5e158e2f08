// Chunks claimed from a shared counter by the run's threads, each helper woken as work is left for it;
// a stop flag ends them all at Ctrl+Break or the abandon key.
#include "work/long_work.h"

#include <atomic>
#include <cassert>

#include "base/faults.h"

namespace cw {
namespace {

constexpr int kWokenByEach = 2;  // helpers a thread wakes as it takes its first chunk of a pass

// Ends the pass on every way out, an exception included: the helpers stop taking chunks, and
// those in one finish it, before the pass's state goes.
class PassEnd {
 public:
  PassEnd(WorkThreads& threads, std::atomic<bool>& stop) : threads_(threads), stop_(stop) {}
  ~PassEnd() {
    stop_.store(true, std::memory_order_relaxed);
    threads_.end();
  }
  PassEnd(const PassEnd&) = delete;
  PassEnd& operator=(const PassEnd&) = delete;

 private:
  WorkThreads& threads_;
  std::atomic<bool>& stop_;
};

}  // namespace

LongWork::LongWork(Console* console, WorkThreads& threads, std::int64_t totalItems)
    : console_(console),
      threads_(&threads),
      totalItems_(totalItems),
      spent_(std::make_unique<Spent[]>(static_cast<std::size_t>(threads.threads()))) {
  if (console_ != nullptr) note_ = std::make_unique<ProgressNote>(*console_);
}

LongWork::LongWork(Console* console, int threads, std::int64_t totalItems)
    : console_(console),
      ownThreads_(std::make_unique<WorkThreads>(threads)),
      threads_(ownThreads_.get()),
      totalItems_(totalItems),
      spent_(std::make_unique<Spent[]>(static_cast<std::size_t>(threads))) {
  assert(threads >= 1 && threads <= kMaxThreads);
  if (console_ != nullptr) note_ = std::make_unique<ProgressNote>(*console_);
}

void LongWork::between(std::int64_t doneInRun) {
  console_->checkBreak();
  console_->checkAbandon();
  if (totalItems_ > 0) note_->update(static_cast<double>(doneBefore_ + doneInRun) / static_cast<double>(totalItems_));
}

std::int64_t LongWork::spentInPass() const {
  std::int64_t units = 0;
  for (int w = 0; w < threads(); ++w) units += spent_[static_cast<std::size_t>(w)].units;
  return units;
}

bool LongWork::worthSharing(std::int64_t itemsLeft) const {
  return unitsPerItem_ < 0.0 || static_cast<double>(itemsLeft) * unitsPerItem_ >= kWorthSharing;
}

void LongWork::run(std::int64_t items, const Chunk& chunk, std::int64_t chunkItems, Cost cost) {
  assert(chunkItems > 0);
  const std::int64_t chunks = (items + chunkItems - 1) / chunkItems;
  std::atomic<std::int64_t> nextChunk{0};
  std::atomic<std::int64_t> chunksDone{0};
  std::atomic<bool> stop{false};
  std::atomic<int> faults{0};
  // Takes a chunk and runs it, unless none is left (or the work stops); true when it ran one. With
  // its first chunk a thread wakes up to two more helpers before the chunk runs, one for each chunk
  // left after it but the last (a helper started, or woken after a while, for one chunk gains less
  // than it costs): the threads join as a tree does, and no thread wakes (or starts) more than two.
  for (int w = 0; w < threads(); ++w) spent_[static_cast<std::size_t>(w)].units = 0;
  // Up to two helpers for the chunks left after chunk c but the last, if they are worth it.
  const auto share = [&](std::int64_t c) {
    const std::int64_t left = chunks - c - 1;
    if (left < 2 || !worthSharing(left * chunkItems)) return;
    for (int k = 0; k < kWokenByEach && k < left - 1 && threads_->callOne(); ++k) {
    }
  };
  // Until a pass has told its cost, the calling thread learns it from its first chunk before it
  // wakes anyone.
  const bool learnFirst = cost == Cost::Told && unitsPerItem_ < 0.0 && chunks > 2;
  const auto takeOne = [&](int worker, bool& firstTaken) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const std::int64_t c = nextChunk.fetch_add(1, std::memory_order_relaxed);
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
    chunksDone.fetch_add(1, std::memory_order_release);
    chunksDone.notify_one();
    return true;
  };
  // The calling thread looks in once for every chunk finished, whichever thread ran it, so that
  // the note, Ctrl+Break and the abandon key see the same steps however the threads are scheduled.
  std::int64_t seen = 0;
  const auto lookIn = [&] {
    if (console_ == nullptr) return;
    for (const std::int64_t finished = chunksDone.load(std::memory_order_acquire); seen < finished;)
      between(std::min(items, ++seen * chunkItems));
  };
  const std::function<void(int)> helper = [&](int worker) {
    discardFloatingPointFaults();
    bool firstTaken = true;
    while (takeOne(worker, firstTaken)) {
    }
    faults.fetch_or(raisedProgramFaults(), std::memory_order_relaxed);
  };
  {
    threads_->begin(helper);
    const PassEnd passEnd(*threads_, stop);
    bool firstTaken = true;
    while (takeOne(0, firstTaken)) lookIn();
    // The helpers finish the last chunks: each one finished is seen here as it ends.
    for (std::int64_t finished = chunksDone.load(std::memory_order_acquire); finished < chunks;
         finished = chunksDone.load(std::memory_order_acquire)) {
      lookIn();
      chunksDone.wait(finished, std::memory_order_acquire);
    }
    lookIn();
  }
  raiseProgramFaults(faults.load());
  if (const std::int64_t units = spentInPass(); units > 0 && items > 0)
    unitsPerItem_ = static_cast<double>(units) / static_cast<double>(items);
  doneBefore_ += items;
  if (note_ && doneBefore_ >= totalItems_) note_->clear();
}

}  // namespace cw
