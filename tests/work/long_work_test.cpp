// Tests the chunked work: every chunk runs once, the calling thread renews the progress note once for
// every chunk finished, whichever thread ran it, and weighs the passes by what they cost; Ctrl+Break
// and a helper's exception end a pass within chunks that tell their cost as they go.
#include "work/long_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "support/fake_host.h"

namespace cw {
namespace {

// The calling thread (worker 0) holds the one chunk it takes until all the others have finished
// on the helpers: the note must still be renewed for each of them, in order, and then taken away.
TEST(LongWork, TheNoteIsRenewedForEveryChunkWhicheverThreadRanIt) {
  constexpr std::int64_t kChunks = 8;
  constexpr std::int64_t kItemsPerChunk = 100;
  test::FakeHost host;
  host.clockTickSec = 1.0;  // each reading a second later: every renewal shows
  Console console(host);
  std::vector<std::atomic<int>> runs(kChunks);
  std::atomic<std::int64_t> finished{0};
  {
    LongWork work(&console, 4, kChunks * kItemsPerChunk);
    work.run(kChunks * kItemsPerChunk,
             [&](std::int64_t first, std::int64_t end, int worker) {
               EXPECT_EQ(end - first, kItemsPerChunk);
               if (worker == 0) {
                 while (finished.load() < kChunks - 1) std::this_thread::yield();
               }
               ++runs[static_cast<std::size_t>(first / kItemsPerChunk)];
               ++finished;
             },
             {.chunkItems = kItemsPerChunk});
  }
  for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);
  ASSERT_EQ(host.progress.size(), static_cast<std::size_t>(kChunks + 1));
  const std::vector<std::string> shares = {"12", "25", "37", "50", "62", "75", "87", "100"};
  for (std::size_t k = 0; k < shares.size(); ++k)
    EXPECT_EQ(host.progress[k].substr(0, shares[k].size() + 7), shares[k] + " % done") << host.progress[k];
  EXPECT_EQ(host.progress.back(), "");
}

// The abandon key stops the work at the calling thread's first look: no chunk after it starts.
TEST(LongWork, TheAbandonKeyStopsTheWorkAtItsFirstLook) {
  test::FakeHost host;
  host.abandonsDuringWork = 1;
  Console console(host);
  int runs = 0;
  EXPECT_THROW(
      {
        LongWork work(&console, 1, 100);
        work.run(100, [&](std::int64_t, std::int64_t, int) { ++runs; }, {.chunkItems = 1});
      },
      WorkAbandoned);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(host.abandonsDuringWork, 0);
}

// A chunk that tells its cost as it goes is left at the look where Ctrl+Break is seen, however long
// it would run on: on the calling thread, at its own look; on a helper, once the calling thread,
// waiting for the last chunks, is woken by the helpers' looks and sees it. Each chunk would run
// for ever.
TEST(LongWork, CtrlBreakEndsChunksThatTellTheirCostWithinThem) {
  for (const int threads : {1, 4}) {
    test::FakeHost host;
    host.clockTickSec = 1.0;
    host.breakAfterSec = 20.0;  // at about the twentieth look
    Console console(host);
    std::atomic<std::int64_t> told{0};
    LongWork work(&console, threads, 4);
    try {
      work.run(4,
               [&](std::int64_t, std::int64_t, int worker) {
                 for (;;) {
                   ++told;
                   work.spent(worker, kLookEveryUnits / 4);
                 }
               },
               {.chunkItems = 1, .cost = LongWork::Cost::Told});
      ADD_FAILURE() << "the pass ended without Ctrl+Break";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason, EndReason::Break);
    }
    if (threads == 1) {
      EXPECT_LE(told.load(), 4 * 40) << "the looks come every kLookEveryUnits";
    }
  }
}

// A helper's chunk that throws (memory that runs out) stops the pass, and the calling thread throws
// the same once every helper is back, even while it is itself in a chunk that tells its cost.
TEST(LongWork, AHelpersExceptionIsThrownOnTheCallingThread) {
  LongWork work(nullptr, 4, 0);
  std::atomic<bool> thrown{false};
  EXPECT_THROW(work.run(8,
                        [&](std::int64_t, std::int64_t, int worker) {
                          if (worker != 0) {
                            thrown = true;
                            throw std::bad_alloc();
                          }
                          for (std::int64_t spins = 0; spins < (std::int64_t{1} << 40); ++spins)
                            work.spent(worker, kLookEveryUnits);
                          ADD_FAILURE() << "no helper ran a chunk";
                        },
                        {.chunkItems = 1}),
               std::bad_alloc);
  EXPECT_TRUE(thrown.load());
}

// The note's share is of the work's cost, not its items: a cheap pass of as many items as a dear one
// is a sliver of the work, and the dear one's told cost replaces its guess once a chunk has told it.
TEST(LongWork, TheNoteWeighsEachPassByItsCost) {
  struct Case {
    std::int64_t guessedDearUnits;  // what the plan guessed an item of the dear pass costs
    std::vector<std::string> shares;
  };
  // 100 items at 1 unit, then 100 at 99: the first pass ends at 1 % of the work, and the second
  // moves on 9.9 % a chunk, guessed right or not (guessed wrong, the first pass seemed half of it).
  const Case cases[] = {
      {99, {"0", "0", "0", "0", "1", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
      {1, {"10", "20", "30", "40", "50", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}}};
  for (const Case& c : cases) {
    test::FakeHost host;
    host.clockTickSec = 1.0;
    Console console(host);
    {
      LongWork work(&console, 1, 100 * 1 + 100 * c.guessedDearUnits);
      const auto pass = [&](std::int64_t unitsPerItem, std::int64_t chunkItems, std::int64_t guess) {
        work.run(
            100,
            [&](std::int64_t first, std::int64_t end, int worker) { work.spent(worker, (end - first) * unitsPerItem); },
            {.chunkItems = chunkItems, .cost = LongWork::Cost::Told, .unitsPerItem = guess});
      };
      pass(1, 20, 1);
      pass(99, 10, c.guessedDearUnits);
    }
    ASSERT_EQ(host.progress.size(), c.shares.size() + 1) << c.guessedDearUnits;
    for (std::size_t k = 0; k < c.shares.size(); ++k)
      EXPECT_EQ(host.progress[k].substr(0, c.shares[k].size() + 7), c.shares[k] + " % done")
          << c.guessedDearUnits << ": " << host.progress[k];
    EXPECT_EQ(host.progress.back(), "");
  }
}

}  // namespace
}  // namespace cw
