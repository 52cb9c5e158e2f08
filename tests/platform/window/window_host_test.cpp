// The window front-end on a private X server: real key presses through SDL become PC keys once
// each, and a fatal error report stays in the window until a key comes.
#include "platform/window/window_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "console/console.h"
#include "platform/files/font_file.h"
#include "support/fake_host.h"
#include "support/font_cells.h"
#include "support/x_display.h"

namespace {

using cw::Key;
using cw::KeyEvent;

// Runs a WindowHost on an X server of its own and sends it key presses through that server, as a
// user's keyboard would. SetUp points the environment at the server, creates the host, finds its
// window and gives it the focus, in that order, since each step needs the one before. The key
// tests then read the events back with collect. The last test lets closeConsole wait in the main
// thread while a second thread reads the window and presses the key that ends the wait.
class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << cw::test::kXvfbMissing;
    // Must be set before the host exists, since SDL takes the display from the environment when it
    // opens its video.
    setenv("DISPLAY", xvfb_.display().c_str(), 1);
    // With this variable set SDL could pick the Wayland desktop of the user instead of the private
    // server.
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    font_ = cw::loadFont("", &error);
    ASSERT_TRUE(font_) << error;
    host_.emplace(*font_, record_);
    window_ = keyboard_.findWindow("cwtracer");
    ASSERT_NE(window_, 0u);
    keyboard_.focus(window_);
  }

  // The keys (or Breaks) the host yields: until `count` have come (or a few seconds passed), and
  // whatever else comes in a short while after.
  std::vector<KeyEvent> collect(std::size_t count) {
    cw::TextGrid grid(cw::kTextRows);
    cw::Frame frame;
    frame.text = &grid;
    std::vector<KeyEvent> got;
    // Takes what is waiting, but keeps at most one event more than asked for: with a count of 2 it
    // stops at 3. That is enough to show a surplus key, and a key that repeats without end cannot
    // hold the loop.
    const auto take = [&] {
      for (KeyEvent ev = host_->pollKey(frame); ev.kind != KeyEvent::Kind::None && got.size() <= count;
           ev = host_->pollKey(frame))
        got.push_back(ev);
    };
    cw::test::eventually([&] {
      take();
      return got.size() >= count;
    });
    // Gives a doubled or late key time to arrive, so that it makes the result too long and the
    // test fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    take();
    return got;
  }

  // The order of these members matters: keyboard_ needs the server's display, plots_ takes report_
  // and record_ takes plots_. They are destroyed in reverse, so the host goes before its font, its
  // record and the server.
  cw::test::Xvfb xvfb_;
  cw::test::Keyboard keyboard_{xvfb_.display()};
  std::optional<cw::Font> font_;
  cw::RunReport report_;
  cw::PlotSaver plots_{"", report_};
  cw::RunRecord record_{plots_, nullptr};
  // Empty until SetUp, because the host may be built only after DISPLAY is set.
  std::optional<cw::WindowHost> host_;
  unsigned long window_ = 0;
};

// A Break becomes a key that no expected list holds, so an unexpected Break shows up as a
// difference.
std::vector<Key> keysOf(const std::vector<KeyEvent>& events) {
  std::vector<Key> keys;
  for (const KeyEvent& ev : events) keys.push_back(ev.kind == KeyEvent::Kind::Key ? ev.key : Key{0xFF, 0xFF});
  return keys;
}

TEST_F(WindowHostTest, EveryKeyPressGivesOnePcKeyInOrder) {
  ASSERT_TRUE(cw::test::addKeysym(xvfb_.display(), "eacute"));  // a key that types é, as on a French keyboard
  // The last two bytes are é in UTF-8, which must arrive as its code page 437 code, 130.
  keyboard_.type("aA1 \xC3\xA9");
  keyboard_.key(
      "Return BackSpace Escape Tab shift+Tab F1 shift+F1 ctrl+F1 alt+F1 F12 Home End Prior Next Insert Delete Up");
  // Shift, Ctrl and Alt pressed alone give no key, so z follows directly on the 1 of ctrl+a in the
  // list below.
  keyboard_.key("ctrl+Left alt+x ctrl+a shift ctrl alt z");
  const std::vector<Key> want = {Key::ch('a'),      Key::ch('A'),       Key::ch('1'),       Key::ch(' '),
                                 Key::ch(130),      Key::ch(13),        Key::ch(8),         Key::ch(27),
                                 Key::ch(9),        Key::extended(15),  Key::extended(59),  Key::extended(84),
                                 Key::extended(94), Key::extended(104), Key::extended(134), Key::extended(71),
                                 Key::extended(79), Key::extended(73),  Key::extended(81),  Key::extended(82),
                                 Key::extended(83), Key::extended(72),  Key::extended(115), Key::extended(45),
                                 Key::ch(1),        Key::ch('z')};
  EXPECT_EQ(keysOf(collect(want.size())), want);
}

TEST_F(WindowHostTest, CtrlCIsABreakThatDropsTheKeysBeforeAndAfterIt) {
  keyboard_.type("12");
  keyboard_.key("ctrl+c");
  keyboard_.type("3");
  // Asks for one event more than the Break, so that a 3 that was not dropped would be collected
  // too.
  const std::vector<KeyEvent> got = collect(2);
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0].kind, KeyEvent::Kind::Break);
  // A second event is allowed only if it is a Break as well; with a single event the comparison
  // holds by itself.
  EXPECT_EQ(got.size() > 1 ? got[1].kind : KeyEvent::Kind::Break, KeyEvent::Kind::Break);
}

TEST_F(WindowHostTest, FatalErrorReportStaysUntilANewKey) {
  cw::Console console(*host_);
  keyboard_.type("x");  // typed before the error: not an answer to the report
  try {
    console.locate(26, 1, cw::ReportPlace::kLine);
    FAIL() << "row 26 of the text screen is no error";
  } catch (const cw::ProgramEnd& end) {
    EXPECT_EQ(end.reason, cw::EndReason::Fatal);
  }
  // Worked out before the second thread starts, so that thread need not touch the console.
  const std::vector<std::uint8_t> report = cw::test::fontCells(cw::test::rowsOf(console.frame()), *font_);
  // Stays like this, and fails the check below, if the window cannot be read.
  std::string shown = "never checked";
  std::thread user([&] {
    const auto ended = keyboard_.findWindow("cwtracer - ended: press a key or close the window");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (const auto px = cw::test::readWindow(xvfb_.display(), ended))
      shown = cw::test::differences(*px, report, 640, 400);
    // Stands outside the if: closeConsole waits for this key even when the window could not be
    // read.
    keyboard_.type("q");
  });
  console.closeConsole(cw::EndReason::Fatal);  // returns once the key has come
  // The thread writes shown without a lock, so it must have ended before the value is compared.
  user.join();
  EXPECT_EQ(shown, "");
  EXPECT_NE(cw::test::rowsOf(console.frame())[1].find("Error 5 at pgm-ctr: "), std::string::npos);
}

}  // namespace
