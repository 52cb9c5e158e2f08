// The progress note: its wording, and when it is shown, renewed and taken away.
#include "console/progress_note.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"

namespace cw {
namespace {

using test::FakeHost;

TEST(ProgressNote, Wording) {
  struct Case {
    double fraction, secondsLeft;
    const char* text;
  };
  for (const Case& c :
       {Case{0.42, 12.4, "42 % done, about 12 s left"}, Case{0.999, 0.2, "99 % done, about 1 s left"},
        Case{0.1, 100, "10 % done, about 2 min left"}, Case{0.5, 5399, "50 % done, about 90 min left"},
        Case{0.01, 3 * 3600, "1 % done, about 3 h left"}, Case{0.001, 104 * 86400.0, "0 % done, about 104 days left"},
        Case{0, -1, "0 % done"}, Case{1, 0, "100 % done, about 1 s left"}}) {
    EXPECT_EQ(progressText(c.fraction, c.secondsLeft), c.text) << c.fraction;
  }
}

// Readings of a clock that moves 1/8 s a reading: nothing before half a second, then a note at
// most every quarter of a second, the time left from the pace so far, and the note taken away.
TEST(ProgressNote, ShownAfterHalfASecondRenewedAndTakenAway) {
  FakeHost host;
  host.clockTickSec = 0.125;
  Console console(host);
  {
    ProgressNote note(console);
    for (int i = 1; i <= 3; ++i) note.update(0.05 * i);
    EXPECT_TRUE(host.progress.empty());
    note.update(0.25);  // half a second in
    ASSERT_EQ(host.progress.size(), 1u);
    EXPECT_EQ(host.progress[0], "25 % done, about 2 s left");
    note.update(0.3);
    EXPECT_EQ(host.progress.size(), 1u);
    note.update(0.375);  // a quarter second after the last note
    ASSERT_EQ(host.progress.size(), 2u);
    EXPECT_EQ(host.progress[1], "37 % done, about 1 s left");
  }
  EXPECT_EQ(host.progress.back(), "");
}

TEST(ProgressNote, ShortWorkShowsNothing) {
  FakeHost host;
  host.clockTickSec = 0.1;
  Console console(host);
  {
    ProgressNote note(console);
    note.update(0.5);
    note.update(1.0);
  }
  EXPECT_TRUE(host.progress.empty());
}

}  // namespace
}  // namespace cw
