// Tests the chunked work: every chunk runs once, and the calling thread renews the progress note
// once for every chunk finished, whichever thread ran it.
#include "work/long_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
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
    work.run(
        kChunks * kItemsPerChunk,
        [&](std::int64_t first, std::int64_t end, int worker) {
          EXPECT_EQ(end - first, kItemsPerChunk);
          if (worker == 0) {
            while (finished.load() < kChunks - 1) std::this_thread::yield();
          }
          ++runs[static_cast<std::size_t>(first / kItemsPerChunk)];
          ++finished;
        },
        kItemsPerChunk);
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
        work.run(
            100, [&](std::int64_t, std::int64_t, int) { ++runs; }, 1);
      },
      WorkAbandoned);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(host.abandonsDuringWork, 0);
}

}  // namespace
}  // namespace cw
