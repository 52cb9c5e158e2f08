// Tests the run's threads: started once and kept for every pass after, and woken only where a
// pass has work left for them.
#include "work/work_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "work/long_work.h"

namespace cw {
namespace {

// Many passes on one pool: the chunks run on the calling thread and on at most threads() - 1
// others, the same ones every pass, each helper always with the same worker number.
TEST(WorkThreads, ThePassesOfARunShareTheThreadsStartedOnce) {
  constexpr int kThreads = 6;
  WorkThreads threads(kThreads);
  std::mutex mutex;
  std::set<std::thread::id> helpers;
  std::vector<std::set<std::thread::id>> idsOfWorker(kThreads);
  for (int pass = 0; pass < 50; ++pass) {
    LongWork work(nullptr, threads, 64);
    std::vector<std::atomic<int>> runs(64);
    work.run(64,
             [&](std::int64_t first, std::int64_t, int worker) {
               ++runs[static_cast<std::size_t>(first)];
               std::lock_guard lock(mutex);
               idsOfWorker[static_cast<std::size_t>(worker)].insert(std::this_thread::get_id());
               if (worker != 0) helpers.insert(std::this_thread::get_id());
             },
             {.chunkItems = 1});
    for (const std::atomic<int>& r : runs) ASSERT_EQ(r.load(), 1);
  }
  EXPECT_LE(helpers.size(), static_cast<std::size_t>(kThreads - 1));
  EXPECT_EQ(idsOfWorker[0], std::set<std::thread::id>{std::this_thread::get_id()});
  for (const std::set<std::thread::id>& ids : idsOfWorker) EXPECT_LE(ids.size(), 1u);
}

// A pass of one chunk, or work on one thread, wakes no helper: everything runs on the caller.
TEST(WorkThreads, WorkOfOneChunkStaysOnTheCallingThread) {
  WorkThreads threads(8);
  for (const std::int64_t items : {1, 100, 1000}) {
    LongWork work(nullptr, threads, items);
    work.run(items, [&](std::int64_t, std::int64_t, int worker) { EXPECT_EQ(worker, 0); }, {.chunkItems = 1000});
  }
  LongWork alone(nullptr, 1, 100);
  alone.run(100, [&](std::int64_t, std::int64_t, int worker) { EXPECT_EQ(worker, 0); }, {.chunkItems = 1});
}

// Chunks that tell a cost too small to share (the whole pass less than kWorthSharing) run on the
// calling thread alone, the first pass (which learns the cost from its first chunk) and the next.
TEST(WorkThreads, CheapWorkStaysOnTheCallingThread) {
  WorkThreads threads(8);
  LongWork work(nullptr, threads, 2 * 64 * 100);
  for (int pass = 0; pass < 2; ++pass)
    work.run(64 * 100,
             [&](std::int64_t first, std::int64_t end, int worker) {
               EXPECT_EQ(worker, 0) << pass;
               work.spent(worker, end - first);  // a unit an item: 6400 in all
             },
             {.chunkItems = 100, .cost = LongWork::Cost::Told});
}

}  // namespace
}  // namespace cw
