// Chunks claimed from a shared counter by a few threads; a stop flag ends them all at Ctrl+Break or the abandon key.
#include "work/long_work.h"

#include <atomic>
#include <cassert>
#include <system_error>
#include <thread>
#include <vector>

#include "base/faults.h"

namespace cw {
namespace {

// Stops and joins the helper threads on every way out, an exception included.
class Helpers {
 public:
  explicit Helpers(std::atomic<bool>& stop) : stop_(stop) {}
  ~Helpers() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;
  void start(std::function<void()> body) { threads_.emplace_back(std::move(body)); }
  void joinAll() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  std::atomic<bool>& stop_;
  std::vector<std::thread> threads_;
};

}  // namespace

LongWork::LongWork(Console* console, int threads, std::int64_t totalItems)
    : console_(console), threads_(threads), totalItems_(totalItems) {
  assert(threads >= 1 && threads <= kMaxThreads);
  if (console_ != nullptr) note_ = std::make_unique<ProgressNote>(*console_);
}

void LongWork::between(std::int64_t doneInRun) {
  console_->checkBreak();
  console_->checkAbandon();
  if (totalItems_ > 0) note_->update(static_cast<double>(doneBefore_ + doneInRun) / static_cast<double>(totalItems_));
}

void LongWork::run(std::int64_t items, const Chunk& chunk, std::int64_t chunkItems) {
  assert(chunkItems > 0);
  const std::int64_t chunks = (items + chunkItems - 1) / chunkItems;
  std::atomic<std::int64_t> nextChunk{0};
  std::atomic<std::int64_t> chunksDone{0};
  std::atomic<bool> stop{false};
  std::atomic<int> faults{0};
  // Takes chunks until none is left (or the work stops); true when it ran one.
  const auto takeOne = [&](int worker) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const std::int64_t c = nextChunk.fetch_add(1, std::memory_order_relaxed);
    if (c >= chunks) return false;
    const std::int64_t first = c * chunkItems;
    chunk(first, std::min(items, first + chunkItems), worker);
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
  {
    Helpers helpers(stop);
    const int helperCount = static_cast<int>(std::min<std::int64_t>(threads_, chunks)) - 1;
    for (int w = 1; w <= helperCount; ++w) {
      try {
        helpers.start([&, w] {
          discardFloatingPointFaults();
          while (takeOne(w)) {
          }
          faults.fetch_or(raisedProgramFaults(), std::memory_order_relaxed);
        });
      } catch (const std::system_error&) {
        break;  // the system gives no more threads: those started do the work
      }
    }
    while (takeOne(0)) lookIn();
    // The helpers finish the last chunks: each one finished is seen here as it ends.
    for (std::int64_t finished = chunksDone.load(std::memory_order_acquire); finished < chunks;
         finished = chunksDone.load(std::memory_order_acquire)) {
      lookIn();
      chunksDone.wait(finished, std::memory_order_acquire);
    }
    lookIn();
    helpers.joinAll();
  }
  raiseProgramFaults(faults.load());
  doneBefore_ += items;
  if (note_ && doneBefore_ >= totalItems_) note_->clear();
}

}  // namespace cw
