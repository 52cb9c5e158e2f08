// Tests the hand-off of texts formed in chunks: every text once and in the chunks' order, however
// the threads run, while a slow sink keeps the ring full and its threads waiting for their slots;
// and a chunk that throws holds no thread up.
#include "work/ordered_hand_off.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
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
    work.run(c.chunks,
             [&](std::int64_t first, std::int64_t, int worker) {
               std::string& text = handOff.ownText(worker);
               EXPECT_TRUE(text.empty());
               EXPECT_GE(text.capacity(), 32u);
               text = std::to_string(first);
               handOff.handOn(first, worker);
             },
             {.chunkItems = 1});
    EXPECT_FALSE(overlapped) << c.threads;
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(c.chunks)) << c.threads;
    for (std::int64_t k = 0; k < c.chunks; ++k) ASSERT_EQ(arrived[static_cast<std::size_t>(k)], k) << c.threads;
  }
}

// A chunk that throws while the chunks a ring after it wait for its slot: those are let go, nothing
// after the chunks before it is handed on, and the pass throws on the calling thread.
TEST(OrderedHandOff, AChunkThatThrowsLetsGoTheThreadsWaitingForItsSlot) {
  constexpr int kThreads = 8;
  constexpr std::int64_t kFailing = 5;
  std::vector<std::int64_t> arrived;
  OrderedHandOff handOff([&](std::string_view text) { arrived.push_back(std::stoll(std::string(text))); }, kThreads,
                         32);
  constexpr std::int64_t kRing = kThreads * kSlotsPerThread;  // a text of 32 bytes leaves the most slots
  std::atomic<std::int64_t> furthest{0};
  LongWork work(nullptr, kThreads, 0);
  EXPECT_THROW(work.run(1000,
                        [&](std::int64_t c, std::int64_t, int worker) {
                          std::int64_t seen = furthest.load();
                          while (seen < c && !furthest.compare_exchange_weak(seen, c)) {
                          }
                          handOff.formAndHandOn(c, worker, [&](std::string& text) {
                            text = std::to_string(c);
                            if (c != kFailing) return;
                            // Until the chunk a ring on has come (and waits for this one's slot), if it comes.
                            for (int spins = 0; furthest.load() <= kFailing + kRing && spins < 10000000; ++spins)
                              std::this_thread::yield();
                            throw std::bad_alloc();
                          });
                        },
                        {.chunkItems = 1}),
               std::bad_alloc);
  ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kFailing));
  for (std::int64_t k = 0; k < kFailing; ++k) EXPECT_EQ(arrived[static_cast<std::size_t>(k)], k);
}

}  // namespace
}  // namespace cw
