// Each helper waits on its own state (idle, called, running, stopping); a count of those called and
// not yet back lets the pass's end wait for them, and a helper called off before it starts counts out.
// At the end the helpers tell one another to stop, two each, as a tree, and end on their own.
#include "work/work_threads.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <new>

namespace cw {
namespace {

enum State : int { kIdle, kCalled, kRunning, kStopping };

// The helpers a stopping helper tells to stop in turn.
constexpr int kStopFanOut = 2;
// A helper's stack: its work is a chunk's arithmetic, a few calls deep. The system's default (the
// stack limit, 8 MB or more) would reserve that much address space for every thread.
constexpr std::size_t kHelperStackBytes = std::size_t{2} << 20;

}  // namespace

struct WorkThreads::Shared {
  // One helper, on a cache line of its own: its state is what it waits on.
  struct alignas(64) Helper {
    std::atomic<int> state{kIdle};
    bool started = false;  // set by the one thread that calls it in a pass, read once passes are over
  };

  explicit Shared(int helperCount) : helperCount(helperCount), helpers(std::make_unique<Helper[]>(helperCount)) {}

  void leave() {
    if (busy.fetch_sub(1, std::memory_order_acq_rel) == 1) busy.notify_all();
  }
  void wakeToStop(int index) {
    if (index < helperCount && helpers[index].started) helpers[index].state.notify_one();
  }

  const int helperCount;
  std::unique_ptr<Helper[]> helpers;
  const std::function<void(int)>* body = nullptr;
  alignas(64) std::atomic<int> nextHelper{0};  // the next helper a callOne wakes
  alignas(64) std::atomic<int> busy{0};        // helpers called and not yet back from the body
  std::atomic<bool> cannotStart{false};        // the system refused a thread
};

WorkThreads::WorkThreads(int threads) : shared_(std::make_shared<Shared>(threads - 1)) { assert(threads >= 1); }

int WorkThreads::threads() const { return shared_->helperCount + 1; }

// Every helper is marked first; then those whose parent in the tree never started are woken, and
// each wakes its children as it stops. No helper is waited for: each holds what it uses.
WorkThreads::~WorkThreads() {
  Shared& s = *shared_;
  for (int i = 0; i < s.helperCount; ++i)
    if (s.helpers[i].started) s.helpers[i].state.store(kStopping, std::memory_order_release);
  for (int i = 0; i < s.helperCount; ++i)
    if (i == 0 || !s.helpers[(i - 1) / kStopFanOut].started) s.wakeToStop(i);
}

void WorkThreads::begin(const std::function<void(int)>& body) {
  assert(shared_->busy.load() == 0 && shared_->nextHelper.load() == 0);
  shared_->body = &body;
}

bool WorkThreads::callOne() {
  Shared& s = *shared_;
  if (s.nextHelper.load(std::memory_order_relaxed) >= s.helperCount) return false;
  s.busy.fetch_add(1, std::memory_order_relaxed);  // before it is called: end() waits for it from here
  const int index = s.nextHelper.fetch_add(1, std::memory_order_relaxed);
  if (index >= s.helperCount) {
    s.leave();
    return false;
  }
  // A helper is called by one thread at a time (once a pass), so its thread is started by one too.
  Shared::Helper& h = s.helpers[index];
  if (!h.started) {
    if (!s.cannotStart.load(std::memory_order_relaxed)) {
      h.started = startHelper(index);
      // The system gives no more threads (or no memory for one more): those started do the work.
      if (!h.started) s.cannotStart.store(true, std::memory_order_relaxed);
    }
    if (!h.started) {
      s.leave();
      return false;
    }
  }
  h.state.store(kCalled, std::memory_order_release);
  h.state.notify_one();
  return true;
}

bool WorkThreads::startHelper(int index) {
  struct Start {
    std::shared_ptr<Shared> shared;
    int index;
  };
  std::unique_ptr<Start> start(new (std::nothrow) Start{shared_, index});
  if (!start) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, std::max<std::size_t>(kHelperStackBytes, PTHREAD_STACK_MIN));
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int failed = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        const std::unique_ptr<Start> own(static_cast<Start*>(arg));
        serve(own->shared, own->index);
        return nullptr;
      },
      start.get());
  pthread_attr_destroy(&attr);
  if (failed != 0) return false;
  start.release();  // the thread's own now
  return true;
}

void WorkThreads::serve(const std::shared_ptr<Shared>& shared, int index) {
  Shared& s = *shared;
  auto& h = s.helpers[index];
  for (;;) {
    h.state.wait(kIdle, std::memory_order_acquire);
    int state = h.state.load(std::memory_order_acquire);
    if (state == kStopping) break;
    // Called, unless end() has just called it off.
    if (state != kCalled || !h.state.compare_exchange_strong(state, kRunning, std::memory_order_acq_rel)) continue;
    (*s.body)(index + 1);
    h.state.store(kIdle, std::memory_order_release);
    s.leave();
  }
  for (int k = 1; k <= kStopFanOut; ++k) s.wakeToStop(index * kStopFanOut + k);
}

void WorkThreads::end() {
  Shared& s = *shared_;
  const int called = std::min(s.nextHelper.load(std::memory_order_acquire), s.helperCount);
  for (int i = 0; i < called; ++i) {
    int expected = kCalled;
    if (s.helpers[i].state.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel)) s.leave();
  }
  for (int b = s.busy.load(std::memory_order_acquire); b != 0; b = s.busy.load(std::memory_order_acquire))
    s.busy.wait(b, std::memory_order_acquire);
  s.nextHelper.store(0, std::memory_order_relaxed);
  s.body = nullptr;
}

}  // namespace cw
