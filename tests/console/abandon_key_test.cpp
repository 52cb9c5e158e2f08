// The abandon key among the keys typed during work: two Esc keys in a row, typed since the work
// began, are taken out; every other key stays where it stands.
#include "console/abandon_key.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace cw {
namespace {

constexpr Key kEsc = Key::ch(code::kEsc);

std::deque<Key> keysOf(std::string_view typed) {  // 'e' stands for Esc
  std::deque<Key> keys;
  for (const char c : typed) keys.push_back(c == 'e' ? kEsc : Key::ch(static_cast<std::uint8_t>(c)));
  return keys;
}

TEST(AbandonKey, TwoEscKeysInARowTypedDuringTheWork) {
  struct Case {
    const char* queued;  // the queue, 'e' an Esc
    std::size_t from;    // the first key typed during the work
    bool abandons;
    const char* left;  // the queue after the look
  };
  const Case cases[] = {
      {"", 0, false, ""},       {"e", 0, false, "e"},
      {"ee", 0, true, ""},      {"kee", 0, true, "k"},
      {"keen", 0, true, "kn"},  {"eke", 0, false, "eke"},
      {"eeee", 0, true, "ee"},  {"ee", 1, false, "ee"},  // the first Esc was typed before the work
      {"eek", 2, false, "eek"}, {"eekee", 2, true, "eek"},
      {"ee", 5, true, ""},  // the queue was cleared meanwhile: what it holds now counts
  };
  for (const Case& c : cases) {
    std::deque<Key> queue = keysOf(c.queued);
    std::size_t from = c.from;
    EXPECT_EQ(takeAbandonKeys(queue, from), c.abandons) << c.queued << " from " << c.from;
    EXPECT_EQ(queue, keysOf(c.left)) << c.queued << " from " << c.from;
  }
}

// Asked again and again as keys come in, it finds the pair across two looks, and a key with a
// scan code only or a Break between the presses is no pair.
TEST(AbandonKey, ThePairIsFoundAsTheKeysComeIn) {
  std::deque<Key> keys;
  std::size_t from = 0;
  keys.push_back(Key::ch('k'));
  EXPECT_FALSE(takeAbandonKeys(keys, from));
  keys.push_back(kEsc);
  EXPECT_FALSE(takeAbandonKeys(keys, from));
  keys.push_back(kEsc);
  EXPECT_TRUE(takeAbandonKeys(keys, from));
  EXPECT_EQ(keys, keysOf("k"));

  std::deque<KeyEvent> events = {KeyEvent::of(kEsc), KeyEvent::of(Key::extended(scan::kF1)), KeyEvent::of(kEsc),
                                 KeyEvent::brk(), KeyEvent::of(kEsc)};
  std::size_t eventsFrom = 0;
  EXPECT_FALSE(takeAbandonKeys(events, eventsFrom));
  EXPECT_EQ(events.size(), 5u);
  events.push_back(KeyEvent::of(kEsc));
  EXPECT_TRUE(takeAbandonKeys(events, eventsFrom));
  EXPECT_EQ(events.size(), 4u);
}

}  // namespace
}  // namespace cw
