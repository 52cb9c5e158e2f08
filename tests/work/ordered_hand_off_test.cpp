// Tests the hand-off of texts formed in chunks: every text once and in the chunks' order, however
// the threads run, while a slow sink keeps the ring full and its threads waiting for their slots.
#include "work/ordered_hand_off.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "work/long_work.h"

namespace cw {
namespace {

struct HandOffCase {
  int threads;
  std::int64_t chunks;
  int sinkSpin;  // a sink this slow leaves the threads waiting for slots most of the time
};

TEST(OrderedHandOff, EveryTextArrivesOnceInTheChunksOrder) {
  const HandOffCase cases[] = {{1, 50, 0}, {4, 3000, 0}, {8, 3000, 2000}, {16, 2000, 500}};
  for (const HandOffCase& c : cases) {
    std::vector<std::int64_t> arrived;
    std::atomic<bool> inCall{false};
    bool overlapped = false;
    std::atomic<int> slowness{0};
    OrderedHandOff handOff(
        [&](std::string_view text) {
          if (inCall.exchange(true)) overlapped = true;
          arrived.push_back(std::stoll(std::string(text)));
          for (int i = 0; i < c.sinkSpin; ++i) slowness.fetch_add(1, std::memory_order_relaxed);
          inCall = false;
        },
        c.threads, 32);
    LongWork work(nullptr, c.threads, c.chunks);
    work.run(
        c.chunks,
        [&](std::int64_t first, std::int64_t, int worker) {
          std::string& text = handOff.ownText(worker);
          EXPECT_TRUE(text.empty());
          EXPECT_GE(text.capacity(), 32u);
          text = std::to_string(first);
          handOff.handOn(first, worker);
        },
        1);
    EXPECT_FALSE(overlapped) << c.threads;
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(c.chunks)) << c.threads;
    for (std::int64_t k = 0; k < c.chunks; ++k) ASSERT_EQ(arrived[static_cast<std::size_t>(k)], k) << c.threads;
  }
}

}  // namespace
}  // namespace cw
