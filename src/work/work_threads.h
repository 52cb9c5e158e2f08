// The helper threads of a run's long work: each started the first time work is left for it, then
// kept waiting between the passes, and woken alone when a pass has work left for one more thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace cw {

class WorkThreads {
 public:
  // threads: 1 to kMaxThreads, the thread that runs the work included; none is started yet.
  explicit WorkThreads(int threads);
  // Stops and joins the helpers started; no pass may be under way.
  ~WorkThreads();
  WorkThreads(const WorkThreads&) = delete;
  WorkThreads& operator=(const WorkThreads&) = delete;

  int threads() const { return helperCount_ + 1; }

  // One pass at a time, from the owner's thread: begin(body), then callOne() from any thread of the
  // pass, then end(). Each helper called runs body(worker) once, worker 1 .. threads() - 1.
  void begin(const std::function<void(int worker)>& body);
  // Calls the next helper into the pass, starting its thread the first time; false when every
  // helper is called already or the system gives no more threads (the pass goes on with those it has).
  bool callOne();
  // Once the pass has no work left: waits until every helper called into it has returned from its
  // body. One called but not started yet is called off instead, so that a helper the system keeps
  // waiting for a processor holds up nothing.
  void end();

 private:
  enum State : int { kIdle, kCalled, kRunning, kStopping };
  // One helper, on a cache line of its own: its state is what it waits on.
  struct alignas(64) Helper {
    std::atomic<int> state{kIdle};
    std::atomic<bool> started{false};  // set once, under startMutex_
    std::thread thread;
  };
  void serve(int index);
  void leave();

  const int helperCount_;
  std::unique_ptr<Helper[]> helpers_;
  const std::function<void(int)>* body_ = nullptr;
  alignas(64) std::atomic<int> nextHelper_{0};  // the next helper a callOne wakes
  alignas(64) std::atomic<int> busy_{0};        // helpers called and not yet back from the body
  std::mutex startMutex_;
  bool cannotStart_ = false;  // guarded by startMutex_: the system refused a thread
};

}  // namespace cw
