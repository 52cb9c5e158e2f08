// Runs the real program in a pseudo-terminal behind libvterm and checks what a user would see.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "plot/path_times.h"
#include "support/pty_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/unwritable_folder.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

using cw::test::PtyStart;

class Terminal {
 public:
  // env: extra NAME=VALUE settings for the program.
  explicit Terminal(const std::vector<std::string>& args, int rows = kRows, int cols = kCols,
                    const std::vector<std::string>& env = {}, PtyStart start = {}) {
    start.env.insert(start.env.end(), env.begin(), env.end());
    const cw::test::PtyProcess p = cw::test::startInPty(CW_BINARY, args, rows, cols, start);
    pid_ = p.pid;
    master_ = p.master;
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_, [](const char* s, size_t len, void* user) {
          [[maybe_unused]] auto n = ::write(static_cast<Terminal*>(user)->master_, s, len);
        },
        this);
    screen_ = vterm_obtain_screen(vt_);
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      auto* self = static_cast<Terminal*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean != 0;
      if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = val->boolean != 0;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    rows_ = rows;
    cols_ = cols;
  }
  ~Terminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    vterm_free(vt_);
    close(master_);
  }

  void send(std::string_view bytes) { [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size()); }

  // Sends many bytes as a paste does, taking the program's output meanwhile.
  void paste(std::string_view bytes) {
    cw::test::pasteInto(master_, bytes, [this] { pump(0); });
  }

  // The terminal stops reading: what the program writes from now on finds no room.
  void stopReading() { ASSERT_TRUE(cw::test::fillOutput(master_)); }

  // Feeds the terminal's output to the emulator for up to ms milliseconds or until pred holds.
  bool waitFor(const std::function<bool()>& pred, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pump(static_cast<int>(std::min<long>(left, 50)));
    }
    return true;
  }
  bool waitForText(int row, std::string_view text, int ms = 5000) {
    return waitFor([&] { return this->row(row).find(text) != std::string::npos; }, ms);
  }
  void pump(int ms) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
      char buf[65536];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        bytesSeen_ += static_cast<std::size_t>(n);
        output_.append(buf, static_cast<std::size_t>(n));
        vterm_input_write(vt_, buf, static_cast<size_t>(n));
      }
    }
  }

  // A row (1-based) of the emulated screen as UTF-8, trailing blanks removed.
  std::string row(int r) const {
    std::string out;
    for (int c = 0; c < cols_; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
      const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      cw::appendUtf8(out, ch);
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
  std::pair<int, int> cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }

  // The terminal's line settings as the program left them.
  tcflag_t localFlags() const {
    struct termios t {};
    tcgetattr(master_, &t);
    return t.c_lflag;
  }

  // Waits for the program to end; its exit status, or -1. Unread: the terminal still reads nothing.
  enum class Output { Read, Unread };
  int waitExit(int ms = 5000, Output output = Output::Read) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (output == Output::Read) {
        pump(20);
      } else {
        usleep(1000);
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        for (int i = 0; i < 10; ++i) pump(10);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  pid_t pid() const { return pid_; }
  std::size_t bytesSeen() const { return bytesSeen_; }
  // Everything the program wrote.
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = kRows;
  int cols_ = kCols;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool exited_ = false;
  std::size_t bytesSeen_ = 0;
  std::string output_;
};

std::string at(int col, std::string_view text) { return std::string(static_cast<std::size_t>(col - 1), ' ') + std::string(text); }

void expectRestored(const Terminal& t) {
  EXPECT_FALSE(t.altScreen());
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_NE(t.localFlags() & ICANON, 0u);
  EXPECT_NE(t.localFlags() & ECHO, 0u);
}

TEST(TerminalEndToEnd, TitleMenuEntryAndRestoreAfterN) {
  Terminal t({"--graphics", "symbols"});
  // Output may come in pieces: wait for what is drawn last before looking at the rest.
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  EXPECT_EQ(t.row(5), at(32, "Program CWTRACER"));
  EXPECT_EQ(t.row(7), at(21, "< Graphics display of relative motion >"));
  EXPECT_EQ(t.row(25), at(25, "< Press any key to continue >"));
  EXPECT_TRUE(t.altScreen());
  EXPECT_FALSE(t.cursorVisible());
  EXPECT_EQ(t.localFlags() & (ICANON | ECHO), 0u);

  t.send(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.row(16) == "?" && t.cursorVisible(); }));
  EXPECT_EQ(t.row(5), at(18, "Relative Motion Menu"));
  EXPECT_EQ(t.row(15), "Selection (1, 2 or 3)");
  t.send("1");
  EXPECT_TRUE(t.waitFor([&] { return t.row(16) == "? 1" && t.cursorVisible() && t.cursor() == std::make_pair(16, 4); }))
      << t.row(16) << " cursor " << t.cursor().first << "," << t.cursor().second;
  t.send("\r");
  EXPECT_TRUE(t.waitFor([&] { return t.row(6) == "?" && t.cursor() == std::make_pair(6, 3); }));
  EXPECT_EQ(t.row(5), "Please input the altitude of the target satellite (kilometers)");
  t.send("400\r10\r0\r0\r0\r2\r10\r");
  // The plot comes as text and braille symbols: the horizontal axis is a long run of them.
  ASSERT_TRUE(t.waitFor([&] {
    for (int r = 1; r <= kRows; ++r)
      if (t.row(r).size() > 150 && t.row(r).find("Please") == std::string::npos) return true;
    return false;
  }));
  t.send("k");
  ASSERT_TRUE(t.waitFor([&] { return t.row(5) == "Another selection ( y = yes, n = no )" && t.row(6) == "?"; }));
  t.send("n\r");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
}

TEST(TerminalEndToEnd, CtrlCEndsAndRestores) {
  Terminal t({});
  ASSERT_TRUE(t.waitForText(5, "Program CWTRACER"));
  t.send(" ");
  ASSERT_TRUE(t.waitForText(5, "Relative Motion Menu"));
  t.send("12\x03");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
}

TEST(TerminalEndToEnd, CtrlCAtAPauseEndsTooAndTheTranscriptIsKept) {
  const std::string transcript = "/tmp/cwtracer-e2e-transcript-" + std::to_string(getpid());
  Terminal t({"--transcript", transcript});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
  const std::string text = cw::test::slurp(transcript);
  EXPECT_EQ(text.rfind("=== text cursor 25,54 wait pause\n", 0), 0u) << text;
  EXPECT_NE(text.find("=== end cursor "), std::string::npos);
  std::remove(transcript.c_str());
}

// A path of 10^10 steps (mode 2, each dot on a pixel of its own): it shows its progress under
// "Working ....", and Ctrl+C while it computes ends the program at once.
TEST(TerminalEndToEnd, CtrlCDuringALongPathEndsAtOnce) {
  Terminal t({});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" 2\r400\r3\r1\r1\r2.3e9\r0.2314\r");
  ASSERT_TRUE(t.waitForText(5, "Working ...."));
  ASSERT_TRUE(t.waitFor([&] { return t.row(7).find(" % done, about ") != std::string::npos; })) << t.row(7);
  EXPECT_EQ(t.row(7).rfind("    ", 0), 0u) << t.row(7);
  const auto pressed = std::chrono::steady_clock::now();
  t.send("\x03");
  EXPECT_EQ(t.waitExit(3000), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count();
  EXPECT_LT(ms, 2000) << "the bound is generous: bench_path measures the reaction itself";
  expectRestored(t);
}

// Every signal whose default action ends the process gives the terminal back first, then ends it.
TEST(TerminalEndToEnd, SignalsAndCrashesRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGUSR1,
                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7,
                  SIGRTMAX}) {
    Terminal t({});
    ASSERT_TRUE(t.waitForText(25, "Press any key"));
    kill(t.pid(), sig);
    EXPECT_EQ(t.waitExit(), 128 + sig) << strsignal(sig);
    expectRestored(t);
  }
}

// Signals the program does not end on: SIGPIPE and SIGXFSZ (a write that fails instead is told as
// lost output), and one ignored when it started, as nohup leaves SIGHUP.
TEST(TerminalEndToEnd, SignalsThatDoNotEndItLeaveItRunning) {
  Terminal t({}, kRows, kCols, {}, PtyStart{.env = {}, .stdoutPath = {}, .ignored = {SIGHUP}});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  for (int sig : {SIGPIPE, SIGXFSZ, SIGHUP}) kill(t.pid(), sig);
  t.send(" ");
  ASSERT_TRUE(t.waitForText(5, "Relative Motion Menu"));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
}

// Keys typed at a terminal make the run interactive even when stdout is a file: the screen goes to
// the terminal, the transcript to stdout.
TEST(TerminalEndToEnd, WithStdoutAFileTheRunIsInteractiveAndStdoutTakesTheTranscript) {
  const std::string out = "/tmp/cwtracer-e2e-stdout-" + std::to_string(getpid());
  Terminal t({}, kRows, kCols, {}, PtyStart{.env = {}, .stdoutPath = out, .ignored = {}});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  EXPECT_TRUE(t.altScreen());
  EXPECT_EQ(t.localFlags() & (ICANON | ECHO), 0u);
  t.send(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.row(16) == "?" && t.cursorVisible(); }));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
  const std::string text = cw::test::slurp(out);
  EXPECT_EQ(text.rfind("=== text cursor 25,54 wait pause\n", 0), 0u) << text;
  EXPECT_NE(text.find("=== text cursor 16,3 wait entry\n"), std::string::npos) << text;
  EXPECT_NE(text.find("=== end cursor 16,3 break\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no terminal bytes in the transcript";
  std::remove(out.c_str());
}

// Ctrl+C is Ctrl+Break wherever it comes, even in the same read as an unfinished reply string.
TEST(TerminalEndToEnd, CtrlCEndsAnUnfinishedStringAndTheProgram) {
  for (const char* intro : {"\x1b]11;rgb:0000", "\x1bP1$r", "\x1b_Gi=31"}) {
    Terminal t({"--graphics", "symbols"});
    ASSERT_TRUE(t.waitForText(25, "Press any key"));
    t.send(std::string(intro) + "\x03");
    EXPECT_EQ(t.waitExit(2000), 0) << intro + 1;
    expectRestored(t);
  }
}

// A terminal that stops reading (a stalled connection) while the program draws: an ending signal
// or Ctrl+C still ends it at once, and its settings are given back.
TEST(TerminalEndToEnd, AStalledTerminalDelaysNoEnd) {
  struct Ending {
    int signal;  // 0: Ctrl+C typed instead
    int status;
  };
  for (const Ending e : {Ending{SIGTERM, 128 + SIGTERM}, Ending{SIGINT, 128 + SIGINT}, Ending{SIGHUP, 128 + SIGHUP},
                         Ending{0, 0}}) {
    Terminal t({"--graphics", "symbols"});
    ASSERT_TRUE(t.waitForText(25, "Press any key"));
    t.stopReading();
    t.send(" ");  // the menu finds no room
    usleep(200 * 1000);
    const auto start = std::chrono::steady_clock::now();
    if (e.signal != 0) {
      kill(t.pid(), e.signal);
    } else {
      t.send("\x03");
    }
    const int status = t.waitExit(3000, Terminal::Output::Unread);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, e.status) << (e.signal != 0 ? strsignal(e.signal) : "Ctrl+C");
    EXPECT_LT(ms, 1000) << "a generous bound: giving back waits at most 100 ms for the terminal";
    EXPECT_NE(t.localFlags() & ICANON, 0u);
    EXPECT_NE(t.localFlags() & ECHO, 0u);
  }
}

// Keys already sent are taken without a frame each: a 1 MB paste costs a few frames, not one a key.
TEST(TerminalEndToEnd, APasteIsTakenWithoutAFrameForEachKey) {
  Terminal t({"--graphics", "symbols"});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.row(16) == "?" && t.cursorVisible(); }));
  std::string menuAnswers;  // a wrong selection, over and over: the menu each time
  for (int i = 0; i < (1 << 19); ++i) menuAnswers += "5\r";
  std::size_t before = t.bytesSeen();
  t.paste(menuAnswers + "1\r");
  ASSERT_TRUE(t.waitFor([&] { return t.row(6) == "?"; }, 30000)) << "a generous bound: bench_terminal measures it";
  EXPECT_EQ(t.row(5), "Please input the altitude of the target satellite (kilometers)");
  EXPECT_LT(t.bytesSeen() - before, std::size_t{1} << 16) << "a frame a key is some 30 bytes a menu, 2^19 menus";

  before = t.bytesSeen();
  t.paste(std::string(1 << 20, '7') + "\r");
  ASSERT_TRUE(t.waitFor([&] { return t.row(9) == "Please input the initial X-position of the secondary satellite (km)"; }, 30000))
      << "the keys an entry holds fill rows 6 to 8";
  EXPECT_LT(t.bytesSeen() - before, std::size_t{1} << 14);
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalEndToEnd, FatalErrorLeavesItsScreenOnTheNormalScreen) {
  Terminal t({"--font", "/nonexistent/font.psf"});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" 1\r400\r10\r0\r0\r0\r2\r10\r");
  EXPECT_EQ(t.waitExit(), 1);
  expectRestored(t);
  int report = 0;
  for (int r = 1; r <= kRows; ++r)
    if (t.row(r).rfind("Error 5 at pgm-ctr: ", 0) == 0) report = r;
  ASSERT_GT(report, 1) << "the report is not on the screen after the end";
  EXPECT_EQ(t.row(report - 1), at(5, "Working ....")) << "the screen that led to the error";
}

// The rows of the emulated screen that hold text.
std::vector<std::string> rowsWithText(const Terminal& t) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r)
    if (!t.row(r).empty()) rows.push_back(t.row(r));
  return rows;
}

TEST(TerminalEndToEnd, SymbolsPlotAt80x25ShowsThePanelsAsText) {
  Terminal t({});  // left to detection: this terminal speaks neither kitty nor sixel
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" 2\r400\r0\r1\r2\r0.5\r");
  ASSERT_TRUE(t.waitFor([&] { return t.row(1) == at(21, "Relative Motion Between Two Satellites"); }));
  ASSERT_TRUE(t.waitFor([&] { return t.row(23) == at(40, "-Y"); }));  // drawn last; text row 28 of 30
  const std::vector<std::pair<std::string, std::string>> panels = {
      {"Alt   =   400.00 km", "Xmin =    -2.00 km"}, {"X(0)  =     0.00 km", "Xmax =     2.00 km"},
      {"Y(0)  =     1.00 km", "Ymin =    -1.00 km"}, {"X'(0) =    -2.26 mps", "Ymax =     1.00 km"},
      {"Y'(0) =     0.00 mps", "DX   =     0.40 km"}};
  int previous = 1;
  for (const auto& [left, right] : panels) {
    int found = 0;
    for (int r = previous + 1; r <= kRows && found == 0; ++r)
      if (t.row(r).rfind(left, 0) == 0) found = r;
    ASSERT_GT(found, 0) << left;
    const std::string row = t.row(found);  // UTF-8: the braille before it takes three bytes a cell
    EXPECT_EQ(row.substr(row.size() - std::min(row.size(), right.size())), right) << row;
    previous = found;
  }
  bool labels = false;
  for (const std::string& row : rowsWithText(t)) labels = labels || (row.find("-X") == 5 && row.find("+X") != std::string::npos);
  EXPECT_TRUE(labels);
  EXPECT_FALSE(t.cursorVisible());
  EXPECT_EQ(t.cursor(), std::make_pair(1, 1)) << "the hidden cursor rests on row 1";
  t.send("k");
  ASSERT_TRUE(t.waitFor([&] { return t.row(5) == "Another selection ( y = yes, n = no )" && t.row(6) == "?"; }));
  t.send("n\r");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalEndToEnd, KeysWithoutACodeAreOneBlankEachAndClearNothing) {
  Terminal t({});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.row(16) == "?" && t.cursorVisible(); }));
  // Alt+x, Ctrl+Left, Shift+Tab, Alt+Left, Ctrl+F3, F1: six keys a PC gives as code 0 and a scan code.
  for (const char* key : {"1", "\x1bx", "\x1b[1;5D", "\x1b[Z", "2", "\x1b[1;3D", "\x1b[1;5R", "\x1bOP", "3"}) {
    t.send(key);
    t.pump(20);
  }
  EXPECT_TRUE(t.waitFor([&] { return t.cursor() == std::make_pair(16, 12); }))
      << t.row(16) << " cursor " << t.cursor().first << "," << t.cursor().second;
  EXPECT_EQ(t.row(16), "? 1   2   3");
  t.send("\x1b");  // a lone Esc still clears the entry
  EXPECT_TRUE(t.waitFor([&] { return t.cursor() == std::make_pair(16, 3); }));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalEndToEnd, InsideTmuxNothingIsAskedAndTheKittyQueryNeverSent) {
  Terminal t({}, kRows, kCols, {"TMUX=/tmp/tmux-0/default,1,0"});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" 2\r400\r0\r1\r2\r0.5\r");
  ASSERT_TRUE(t.waitFor([&] { return t.row(1) == at(21, "Relative Motion Between Two Satellites"); }));
  t.send("k");
  ASSERT_TRUE(t.waitFor([&] { return t.row(5) == "Another selection ( y = yes, n = no )"; }));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
  EXPECT_EQ(t.output().find("\x1b_G"), std::string::npos) << "a kitty sequence";
  EXPECT_EQ(t.output().find("\x1b[16t"), std::string::npos) << "a question";
  EXPECT_EQ(t.output().find("\x1b[c"), std::string::npos) << "a question";
}

TEST(TerminalEndToEnd, SmallTerminalShowsANoticeAndBadBytesAreHarmless) {
  Terminal t({}, 20, 60);
  ASSERT_TRUE(t.waitForText(1, "80 x 25"));
  t.send("\x1b[999;999R\xff\xfe\x1b[\x1bO");
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
}

// Output lost while the terminal shows the program is told once, on the screen given back.
TEST(TerminalEndToEnd, LostOutputIsToldAfterTheTerminalIsGivenBack) {
  const std::string folder = cw::test::folderNobodyMayWrite();
  if (folder.empty()) GTEST_SKIP() << "no folder here refuses new files";
  Terminal t({"--graphics", "symbols", "--plots", folder, "--data", folder, "--transcript", "/dev/full"});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" 1\r400\r10\r0\r0\r0\r2\r10\rkn\r");  // keys typed ahead wait their turn
  EXPECT_EQ(t.waitExit(), 3);
  expectRestored(t);
  std::vector<std::string> told;
  for (int r = 1; r <= kRows; ++r)
    if (t.row(r).rfind("cwtracer: ", 0) == 0) told.push_back(t.row(r));
  ASSERT_EQ(told.size(), 3u) << "the messages are not on the screen after the end";
  EXPECT_EQ(told[0].rfind("cwtracer: output lost: a plot was not saved (cannot create a file beside " + folder + "/", 0), 0u) << told[0];
  EXPECT_EQ(told[1].rfind("cwtracer: output lost: the transcript is incomplete (cannot write '/dev/full': ", 0), 0u) << told[1];
  EXPECT_EQ(told[2].rfind("cwtracer: output lost: the data of a plot was not saved (cannot create a file be", 0), 0u) << told[2];
}

// The data of a plot made in the terminal is that of the same keys run headless.
TEST(TerminalEndToEnd, PlotDataIsThatOfTheHeadlessRun) {
  const cw::test::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  Terminal t({"--graphics", "symbols", "--data", (dir / "terminal").string()});
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" 3\r400\r10\r0\r30\r0.01\r kn\r");
  EXPECT_EQ(t.waitExit(), 0);
  ASSERT_EQ(cw::test::runInShell(dir, "$CW --data headless --transcript /dev/null", " 3\n400\n10\n0\n30\n0.01\n kn\n").status, 0);
  const std::string csv = cw::test::slurp(dir / "terminal" / "plot-001.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + cw::PathTimes(0.01 * 60, 30 * 60).dotCount());  // the header, a row a dot
  EXPECT_EQ(csv, cw::test::slurp(dir / "headless" / "plot-001.csv"));
  const std::string json = cw::test::slurp(dir / "terminal" / "plot-001.json");
  EXPECT_EQ(json, cw::test::slurp(dir / "headless" / "plot-001.json"));
  EXPECT_NE(json.find("\"total_dv_mps\": 11.18"), std::string::npos) << json;
}

}  // namespace
