// Each helper waits on its own state (idle, called, running, stopping); a count of those called and
// not yet back lets the pass's end wait for them, and a helper called off before it starts counts out.
#include "work/work_threads.h"

#include <algorithm>
#include <cassert>
#include <system_error>

namespace cw {

WorkThreads::WorkThreads(int threads) : helperCount_(threads - 1), helpers_(std::make_unique<Helper[]>(threads - 1)) {
  assert(threads >= 1);
}

WorkThreads::~WorkThreads() {
  for (int i = 0; i < helperCount_; ++i) {
    Helper& h = helpers_[i];
    if (!h.started.load(std::memory_order_acquire)) continue;
    h.state.store(kStopping, std::memory_order_release);
    h.state.notify_one();
    h.thread.join();
  }
}

void WorkThreads::begin(const std::function<void(int)>& body) {
  assert(busy_.load() == 0 && nextHelper_.load() == 0);
  body_ = &body;
}

void WorkThreads::leave() {
  if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) busy_.notify_all();
}

bool WorkThreads::callOne() {
  if (nextHelper_.load(std::memory_order_relaxed) >= helperCount_) return false;
  busy_.fetch_add(1, std::memory_order_relaxed);  // before it is called: end() waits for it from here
  const int index = nextHelper_.fetch_add(1, std::memory_order_relaxed);
  if (index >= helperCount_) {
    leave();
    return false;
  }
  Helper& h = helpers_[index];
  if (!h.started.load(std::memory_order_acquire)) {
    std::lock_guard lock(startMutex_);
    if (!h.started.load(std::memory_order_relaxed) && !cannotStart_) {
      try {
        h.thread = std::thread([this, index] { serve(index); });
        h.started.store(true, std::memory_order_release);
      } catch (const std::system_error&) {
        cannotStart_ = true;  // the system gives no more threads: those started do the work
      }
    }
    if (!h.started.load(std::memory_order_relaxed)) {
      leave();
      return false;
    }
  }
  h.state.store(kCalled, std::memory_order_release);
  h.state.notify_one();
  return true;
}

void WorkThreads::serve(int index) {
  Helper& h = helpers_[index];
  for (;;) {
    h.state.wait(kIdle, std::memory_order_acquire);
    int state = h.state.load(std::memory_order_acquire);
    if (state == kStopping) return;
    // Called, unless end() has just called it off.
    if (state != kCalled || !h.state.compare_exchange_strong(state, kRunning, std::memory_order_acq_rel)) continue;
    (*body_)(index + 1);
    h.state.store(kIdle, std::memory_order_release);
    leave();
  }
}

void WorkThreads::end() {
  const int called = std::min(nextHelper_.load(std::memory_order_acquire), helperCount_);
  for (int i = 0; i < called; ++i) {
    int expected = kCalled;
    if (helpers_[i].state.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel)) leave();
  }
  for (int b = busy_.load(std::memory_order_acquire); b != 0; b = busy_.load(std::memory_order_acquire))
    busy_.wait(b, std::memory_order_acquire);
  nextHelper_.store(0, std::memory_order_relaxed);
  body_ = nullptr;
}

}  // namespace cw
