// The real program in its window on a private X server: keys sent with xdotool, the window's pixels
// compared with what the headless run of the same keys shows and saves.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/font_file.h"
#include "support/font_cells.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "support/x_display.h"

namespace {

namespace fs = std::filesystem;
using cw::test::eventually;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One snapshot of a transcript: its heading and its rows.
struct Snapshot {
  std::string heading;
  std::vector<std::string> rows;
};

std::vector<Snapshot> snapshots(const std::string& transcript) {
  std::vector<Snapshot> out;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== ", 0) == 0) {
      out.push_back(Snapshot{line, {}});
    } else if (!out.empty()) {
      out.back().rows.push_back(line);
    }
  }
  return out;
}

// cwtracer --window on a display, its output kept in files of dir.
class WindowProgram {
 public:
  WindowProgram(const std::string& display, const std::vector<std::string>& args, const fs::path& dir) : dir_(dir) {
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed
      if (display.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", display.c_str(), 1);
      }
      unsetenv("WAYLAND_DISPLAY");
      const int in = open("/dev/null", O_RDONLY);
      const int out = open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<std::string> all = {CW_BINARY, "--window"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(CW_BINARY, argv.data());
      _exit(127);
    }
  }
  ~WindowProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status once the program has ended, waiting up to timeoutMs.
  std::optional<int> exitStatus(int timeoutMs = 10000) {
    eventually(
        [this] {
          int raw = 0;
          if (!status_ && waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
          return status_.has_value();
        },
        timeoutMs);
    return status_;
  }
  std::string err() const { return slurp(dir_ / "stderr"); }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

const std::string kMode3 = " 3\n400\n10\n0\n30\n0.5\n";  // up to the rendezvous table's pause

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << cw::test::kXvfbMissing;
    std::string error;
    font_ = cw::loadFont("", &error);
    ASSERT_TRUE(font_) << error;
  }

  // The headless run of keys: its transcript and plots (and with Data::Kept their data) in dir/headless*.
  enum class Data { None, Kept };
  void runHeadless(const std::string& keys, Data data = Data::None) {
    std::ofstream(dir_ / "keys") << keys;
    const std::string cmd = std::string(CW_BINARY) + " --keys " + (dir_ / "keys").string() + " --transcript " +
                            (dir_ / "headless.txt").string() + " --plots " + (dir_ / "headless-plots").string() +
                            (data == Data::Kept ? " --data " + (dir_ / "headless-data").string() : "");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // Starts the window with a transcript and plots (and their data) in dir, and gives it the keyboard.
  void start(Data data = Data::None) {
    std::vector<std::string> args{"--transcript", transcript().string(), "--plots", (dir_ / "plots").string()};
    if (data == Data::Kept) args.insert(args.end(), {"--data", (dir_ / "data").string()});
    program_.emplace(xvfb_.display(), args, dir_);
    window_ = keyboard_.findWindow("cwtracer");
    ASSERT_NE(window_, 0u) << "no window appeared; stderr: " << program_->err();
    keyboard_.focus(window_);
  }

  fs::path transcript() const { return dir_ / "window.txt"; }
  std::vector<Snapshot> windowSnapshots() const { return snapshots(slurp(transcript())); }
  // Waits until the window's transcript holds `count` snapshots.
  bool waitsReached(std::size_t count) const {
    return eventually([&] { return windowSnapshots().size() >= count; });
  }

  // Waits until the window shows screen (screenHeight rows of 640 pixels) exactly; the differences if it never does.
  std::string showsEventually(const std::vector<std::uint8_t>& screen, int screenHeight) {
    std::string last = "the window could not be read";
    eventually([&] {
      const auto shown = cw::test::readWindow(xvfb_.display(), window_);
      if (shown) last = cw::test::differences(*shown, screen, 640, screenHeight);
      return shown && last.empty();
    });
    return last;
  }
  std::string showsText(const Snapshot& snap) { return showsEventually(cw::test::fontCells(snap.rows, *font_), 400); }

  cw::test::Xvfb xvfb_;
  cw::test::Keyboard keyboard_{xvfb_.display()};
  cw::test::TempDir temp_;
  const fs::path& dir_ = temp_.path();
  std::optional<cw::Font> font_;
  std::optional<WindowProgram> program_;
  unsigned long window_ = 0;
};

TEST_F(WindowSession, TextScreensAreTheFontCellsOfTheHeadlessSnapshots) {
  runHeadless(kMode3);
  const std::vector<Snapshot> headless = snapshots(slurp(dir_ / "headless.txt"));
  ASSERT_GE(headless.size(), 8u);
  start();
  ASSERT_TRUE(waitsReached(1));
  EXPECT_EQ(showsText(headless[0]), "") << headless[0].heading;  // the title's pause, no cursor
  keyboard_.type(kMode3);
  ASSERT_TRUE(waitsReached(8));
  ASSERT_EQ(headless[7].heading, "=== text cursor 25,54 wait pause");
  EXPECT_EQ(showsText(headless[7]), "");  // the rendezvous table
}

TEST_F(WindowSession, PlotIsTheHeadlessPngPixelForPixelAtAnyWindowSize) {
  const std::string keys = kMode3 + " ";
  runHeadless(keys + "kn\n", Data::Kept);
  int w = 0, h = 0;
  const auto png = cw::readPngIndices((dir_ / "headless-plots" / "plot-001.png").string(), &w, &h);
  ASSERT_TRUE(png);
  start(Data::Kept);
  keyboard_.type(keys);
  ASSERT_TRUE(waitsReached(9));
  EXPECT_NE(windowSnapshots()[8].heading.find("wait key png plot-001.png csv plot-001.csv json plot-001.json"),
            std::string::npos);
  EXPECT_EQ(slurp(dir_ / "data" / "plot-001.csv"), slurp(dir_ / "headless-data" / "plot-001.csv"));
  EXPECT_EQ(slurp(dir_ / "data" / "plot-001.json"), slurp(dir_ / "headless-data" / "plot-001.json"));
  EXPECT_NE(slurp(dir_ / "data" / "plot-001.csv").find("\n30,0,0,"), std::string::npos);  // the last dot, on the target
  EXPECT_EQ(showsEventually(*png, 480), "");
  const auto saved = cw::readPngIndices((dir_ / "plots" / "plot-001.png").string(), &w, &h);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, *png);

  keyboard_.xdotool("windowmove --sync " + std::to_string(window_) + " 0 0");  // room to grow on the screen
  for (const auto& [width, height] : {std::pair{1300, 1000}, std::pair{700, 1199}, std::pair{1599, 490}}) {
    keyboard_.xdotool("windowsize --sync " + std::to_string(window_) + " " + std::to_string(width) + " " +
                      std::to_string(height));
    EXPECT_EQ(showsEventually(*png, 480), "") << width << "x" << height;
  }
  keyboard_.xdotool("windowunmap --sync " + std::to_string(window_));
  keyboard_.xdotool("windowmap --sync " + std::to_string(window_));
  EXPECT_EQ(showsEventually(*png, 480), "") << "after being unmapped and mapped again";

  keyboard_.focus(window_);
  keyboard_.type("kn\n");
  EXPECT_EQ(program_->exitStatus(), 0) << program_->err();
  EXPECT_EQ(slurp(transcript()), slurp(dir_ / "headless.txt"));
}

TEST_F(WindowSession, KeysTypedWhileComputingAreKeptInOrder) {
  // 20 million plot steps (the most drawn): the keys for the plot and the closing question come meanwhile.
  const std::string keys = " 3\n400\n10\n0\n30\n0.000001\n kn\n";
  start();
  keyboard_.type(keys);
  EXPECT_EQ(program_->exitStatus(60000), 0) << program_->err();
  runHeadless(keys);
  EXPECT_EQ(slurp(transcript()), slurp(dir_ / "headless.txt"));
}

// The text of one row of the 80 x 25 screen the window shows, each cell read back as the printable
// ASCII glyph it is drawn with ('?' for none), trailing blanks removed.
std::string windowRow(const cw::test::WindowPixels& window, const cw::Font& font, int row) {
  const cw::test::Placement p = cw::test::placementIn(window, 640, 400);
  std::string text;
  for (int c = 1; c <= 80; ++c) {
    char found = '?';
    for (char ch = ' '; ch <= '~' && found == '?'; ++ch) {
      const std::vector<std::uint8_t> glyph = cw::test::fontCells({std::string(1, ch)}, font);
      bool same = true;
      for (int y = 0; y < 16 && same; ++y)
        for (int x = 0; x < 8 && same; ++x)
          same = window.at(p.left + ((c - 1) * 8 + x) * p.scale, p.top + ((row - 1) * 16 + y) * p.scale) ==
                 glyph[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
      if (same) found = ch;
    }
    text += found;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A long path shows its progress on the screen under "Working ....", as the terminal does.
TEST_F(WindowSession, ProgressShowsUnderWorking) {
  start();
  keyboard_.type(" 2\n400\n3\n1\n1\n2.3e9\n0.2314\n");
  std::string row5, row7;
  EXPECT_TRUE(eventually([&] {
    const auto shown = cw::test::readWindow(xvfb_.display(), window_);
    if (!shown) return false;
    row5 = windowRow(*shown, *font_, 5);
    row7 = windowRow(*shown, *font_, 7);
    return row5 == "    Working ...." && row7.find(" % done, about ") != std::string::npos &&
           row7.rfind("    ", 0) == 0;
  })) << row5
      << "\n"
      << row7;
  keyboard_.key("ctrl+c");
  EXPECT_EQ(program_->exitStatus(), 0) << program_->err();
}

// Esc twice while a long path is computed abandons it (the key named after the progress note): the
// closing question comes next with the key typed meanwhile in its entry, no plot is saved for it,
// and the session goes on to a plot that is the headless one.
TEST_F(WindowSession, EscTwiceAbandonsALongPathAndTheSessionGoesOn) {
  runHeadless(kMode3 + " kn\n");
  start();
  keyboard_.type(" 2\n400\n3\n1\n1\n2.3e9\n0.2314\n");  // 10^10 dots: far longer than the test
  std::string row7;
  ASSERT_TRUE(eventually(
      [&] {
        const auto shown = cw::test::readWindow(xvfb_.display(), window_);
        if (shown) row7 = windowRow(*shown, *font_, 7);
        return row7.find(" % done, about ") != std::string::npos &&
               row7.find("; Esc twice abandons the plot") != std::string::npos;
      },
      20000))
      << row7;
  keyboard_.type("k");
  keyboard_.key("Escape Escape");
  std::string row5, row6;
  ASSERT_TRUE(eventually([&] {
    const auto shown = cw::test::readWindow(xvfb_.display(), window_);
    if (!shown) return false;
    row5 = windowRow(*shown, *font_, 5);
    row6 = windowRow(*shown, *font_, 6);
    return row5 == "Another selection ( y = yes, n = no )" && row6.rfind("? k", 0) == 0;
  })) << row5
      << "\n"
      << row6;
  keyboard_.key("BackSpace");
  keyboard_.type("y\n" + kMode3 + " kn\n");
  EXPECT_EQ(program_->exitStatus(), 0) << program_->err();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "plots")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"plot-001.png"});
  EXPECT_EQ(slurp(dir_ / "plots" / "plot-001.png"), slurp(dir_ / "headless-plots" / "plot-001.png"));
  const std::vector<Snapshot> shots = windowSnapshots();
  const auto closing = std::find_if(shots.begin(), shots.end(), [](const Snapshot& s) {
    return s.rows.size() >= 5 && s.rows[4] == "Another selection ( y = yes, n = no )";
  });
  ASSERT_NE(closing, shots.end());
  for (auto s = shots.begin(); s != closing; ++s)
    EXPECT_EQ(s->heading.find("wait key"), std::string::npos) << s->heading;
}

TEST_F(WindowSession, CursorIsABlinkingUnderlineWhileAnEntryIsTyped) {
  start();
  keyboard_.type(" 12");
  ASSERT_TRUE(eventually([&] { return slurp(transcript()).find("wait entry") != std::string::npos; }));
  // Row 16 holds "? 12", the cursor stands at column 5: lit, its scan lines 13 and 14 are light grey.
  std::vector<std::string> rows = windowSnapshots()[1].rows;
  rows[15] = "? 12";
  std::vector<std::uint8_t> dark = cw::test::fontCells(rows, *font_);
  std::vector<std::uint8_t> lit = dark;
  for (int line : {13, 14})
    for (int x = 32; x < 40; ++x) lit[static_cast<std::size_t>(15 * 16 + line) * 640 + static_cast<std::size_t>(x)] = 7;
  // Sampled at ever other moments of the blink (a fixed pace could keep meeting the same half of it,
  // as a loaded machine's could), for as long as it takes to see each half.
  const auto showsAtSomeMoment = [&](const std::vector<std::uint8_t>& screen) {
    std::string last = "the window could not be read";
    for (int k = 0; k < 600; ++k) {
      const auto shown = cw::test::readWindow(xvfb_.display(), window_);
      if (shown) last = cw::test::differences(*shown, screen, 640, 400);
      if (shown && last.empty()) return last;
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + (k * 37) % 113));
    }
    return last;
  };
  EXPECT_EQ(showsAtSomeMoment(lit), "");
  EXPECT_EQ(showsAtSomeMoment(dark), "");
  EXPECT_EQ(showsAtSomeMoment(lit), "");
}

TEST_F(WindowSession, ClosingTheWindowEndsAsCtrlBreak) {
  start();
  keyboard_.type(" 1\n");
  ASSERT_TRUE(waitsReached(3));
  cw::test::requestClose(xvfb_.display(), window_);
  EXPECT_EQ(program_->exitStatus(), 0) << program_->err();
  EXPECT_EQ(windowSnapshots().back().heading.rfind("=== end ", 0), 0u);
  EXPECT_NE(windowSnapshots().back().heading.find(" break"), std::string::npos);
}

TEST_F(WindowSession, CtrlCEndsAsCtrlBreak) {
  start();
  keyboard_.type(" ");
  ASSERT_TRUE(waitsReached(2));
  keyboard_.key("ctrl+c");
  EXPECT_EQ(program_->exitStatus(), 0) << program_->err();
  EXPECT_NE(windowSnapshots().back().heading.find(" break"), std::string::npos);
}

// The display going away ends the program at once (status 1), but first the temporary files go and
// what is lost is told.
TEST_F(WindowSession, ALostDisplayLeavesNoTemporaryFileAndTellsWhatIsLost) {
  start(Data::Kept);
  keyboard_.type(" 2\n400\n0\n1\n2\n1e-6\n");  // some 10^8 dots: long enough to be caught writing their data
  const fs::path data = dir_ / "data";
  ASSERT_TRUE(eventually(
      [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data, ec))
          if (e.path().filename().string().rfind(".cw-", 0) == 0) return true;
        return false;
      },
      60000));
  xvfb_.stop();
  EXPECT_EQ(program_->exitStatus(), 1);
  EXPECT_TRUE(fs::is_empty(data));
  const std::string err = program_->err();
  EXPECT_NE(err.find("cwtracer: the connection to the window's display was lost"), std::string::npos) << err;
  EXPECT_NE(err.find("cwtracer: output lost: the data of a plot was not saved (the connection"), std::string::npos)
      << err;
  EXPECT_NE(err.find("cwtracer: output lost: the transcript is incomplete"), std::string::npos) << err;
}

TEST(WindowWithoutDisplay, SaysWhyAndHowToRunInTheTerminal) {
  const cw::test::TempDir temp;
  WindowProgram none("", {}, temp.path());
  EXPECT_EQ(none.exitStatus(), 1);
  EXPECT_NE(none.err().find("neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos) << none.err();
  EXPECT_NE(none.err().find("without --window"), std::string::npos) << none.err();

  WindowProgram unreachable(":9999", {}, temp.path());
  EXPECT_EQ(unreachable.exitStatus(), 1);
  EXPECT_NE(unreachable.err().find("DISPLAY=:9999"), std::string::npos) << unreachable.err();
  EXPECT_NE(unreachable.err().find("without --window"), std::string::npos) << unreachable.err();
}

}  // namespace
