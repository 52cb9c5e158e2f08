// The helper threads of a run's long work: each started the first time work is left for it, then
// kept waiting between the passes, and woken alone when a pass has work left for one more thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace cw {

class WorkThreads {
 public:
  // threads: 1 to kMaxThreads, the thread that runs the work included; none is started yet.
  explicit WorkThreads(int threads);
  // Tells the helpers started to stop, without waiting for them to end: no pass may be under way.
  ~WorkThreads();
  WorkThreads(const WorkThreads&) = delete;
  WorkThreads& operator=(const WorkThreads&) = delete;

  int threads() const;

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
  struct Shared;  // what the helpers work with: kept by each of them until it ends
  // Starts helper index's thread (detached, on a small stack); false when the system gives none.
  bool startHelper(int index);
  static void serve(const std::shared_ptr<Shared>& shared, int index);
  std::shared_ptr<Shared> shared_;
};

}  // namespace cw
