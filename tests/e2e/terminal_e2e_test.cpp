// Runs the real program in a pseudo-terminal behind libvterm and checks what a user would see.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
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
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "plot/path_times.h"
#include "support/pty_process.h"
#include "support/run_program.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/unwritable_folder.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
// The title's last line at 80 x 25: its screen gives a blank row up for the status line below it.
constexpr int kTitleKeyRow = 24;
constexpr int kLeastRows = 20;  // the program's least, as the notice names it

using cw::test::PtyStart;

class Terminal {
 public:
  static constexpr int kStatusColour = 8;  // the status line's dark grey (SGR 90)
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
        vt_,
        [](const char* s, size_t len, void* user) {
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

  // The terminal takes a new size, as a window resized does: the emulator, the pty and SIGWINCH.
  void resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // The terminal tells its cells' size in pixels, as xterm does with its font's.
  void setCellPixels(int width, int height) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    ws.ws_xpixel = static_cast<unsigned short>(cols_ * width);
    ws.ws_ypixel = static_cast<unsigned short>(rows_ * height);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // The emulated screen wiped, as another program drawing over it would leave it.
  void clearScreen() { vterm_input_write(vt_, "\x1b[H\x1b[2J", 7); }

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
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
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
  int rows() const { return rows_; }
  // The rows of the emulated screen that hold text, in order.
  std::vector<std::string> textRows() const {
    std::vector<std::string> out;
    for (int r = 1; r <= rows_; ++r)
      if (!row(r).empty()) out.push_back(row(r));
    return out;
  }
  // Whether a row holds the dim words of the status line (dark grey, colour 8), not the screen's.
  bool rowIsStatus(int r) const {
    for (int c = 0; c < cols_; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
      if (cell.chars[0] != 0 && cell.chars[0] != ' ')
        return VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == kStatusColour;
    }
    return false;
  }
  // The rows that hold the screen's text, the status line's left out, in order.
  std::vector<std::string> screenRows() const {
    std::vector<std::string> out;
    for (int r = 1; r <= rows_; ++r)
      if (!row(r).empty() && !rowIsStatus(r)) out.push_back(row(r));
    return out;
  }
  // The status line's rows, in order.
  std::vector<std::string> statusRows() const {
    std::vector<std::string> out;
    for (int r = 1; r <= rows_; ++r)
      if (rowIsStatus(r)) out.push_back(row(r));
    return out;
  }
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

std::string at(int col, std::string_view text) {
  return std::string(static_cast<std::size_t>(col - 1), ' ') + std::string(text);
}

void expectRestored(const Terminal& t) {
  EXPECT_FALSE(t.altScreen());
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_NE(t.localFlags() & ICANON, 0u);
  EXPECT_NE(t.localFlags() & ECHO, 0u);
}

TEST(TerminalEndToEnd, TitleMenuEntryAndRestoreAfterN) {
  Terminal t({"--graphics", "symbols"});
  // Output may come in pieces: wait for what is drawn last before looking at the rest.
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  EXPECT_EQ(t.row(5), at(32, "Program CWTRACER"));
  EXPECT_EQ(t.row(7), at(21, "< Graphics display of relative motion >"));
  EXPECT_EQ(t.row(kTitleKeyRow), at(25, "< Press any key to continue >"));
  EXPECT_EQ(t.row(25), "Any key continues · Ctrl+C quits");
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
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  t.send(" 2\r400\r3\r1\r1\r2.3e9\r0.2314\r");
  ASSERT_TRUE(t.waitForText(5, "Working ...."));
  ASSERT_TRUE(t.waitFor([&] { return t.row(7).find(" % done, about ") != std::string::npos; })) << t.row(7);
  EXPECT_EQ(t.row(7).rfind("    ", 0), 0u) << t.row(7);
  const auto pressed = std::chrono::steady_clock::now();
  t.send("\x03");
  EXPECT_EQ(t.waitExit(3000), 0);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count();
  EXPECT_LT(ms, 2000) << "the bound is generous: bench_path measures the reaction itself";
  expectRestored(t);
}

// Every signal whose default action ends the process gives the terminal back first, then ends it.
TEST(TerminalEndToEnd, SignalsAndCrashesRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP,  SIGINT, SIGQUIT,   SIGSEGV,  SIGABRT,      SIGBUS,    SIGILL,
                  SIGFPE,  SIGTRAP, SIGSYS, SIGUSR1,   SIGUSR2,  SIGALRM,      SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGIO,   SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX}) {
    Terminal t({});
    ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
    kill(t.pid(), sig);
    EXPECT_EQ(t.waitExit(), 128 + sig) << strsignal(sig);
    expectRestored(t);
  }
}

// Signals the program does not end on: SIGPIPE and SIGXFSZ (a write that fails instead is told as
// lost output), and one ignored when it started, as nohup leaves SIGHUP.
TEST(TerminalEndToEnd, SignalsThatDoNotEndItLeaveItRunning) {
  Terminal t({}, kRows, kCols, {}, PtyStart{.env = {}, .stdoutPath = {}, .ignored = {SIGHUP}});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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
  const cw::test::TempDir temp;
  const std::string out = (temp.path() / "stdout").string();
  Terminal t({}, kRows, kCols, {}, PtyStart{.env = {}, .stdoutPath = out, .ignored = {}});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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
}

// With stdout closed the terminal's own descriptor must not take its place: the transcript is lost
// output, and nothing of it reaches the screen.
TEST(TerminalEndToEnd, WithStdoutClosedTheTranscriptIsLostNotDrawn) {
  Terminal t({"--graphics", "symbols"}, kRows, kCols, {},
             PtyStart{.env = {}, .stdoutPath = {}, .ignored = {}, .stdoutClosed = true});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  t.send(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.row(16) == "?" && t.cursorVisible(); }));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 3);
  expectRestored(t);
  EXPECT_EQ(t.output().find("=== "), std::string::npos) << "the transcript went to the terminal";
  EXPECT_NE(t.output().find("output lost: the transcript is incomplete (cannot write stdout: "), std::string::npos);
}

// A dumb terminal cannot place the cursor: it is told so, and gets no sequence at all.
TEST(TerminalEndToEnd, ADumbTerminalIsToldWhatItLacksAndAskedNothing) {
  Terminal t({}, kRows, kCols, {"TERM=dumb"});
  EXPECT_EQ(t.waitExit(), 2);
  EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << t.output();
  EXPECT_NE(t.output().find("this terminal (TERM=dumb) cannot place the cursor"), std::string::npos) << t.output();
}

// Ctrl+C is Ctrl+Break wherever it comes, even in the same read as an unfinished reply string.
TEST(TerminalEndToEnd, CtrlCEndsAnUnfinishedStringAndTheProgram) {
  for (const char* intro : {"\x1b]11;rgb:0000", "\x1bP1$r", "\x1b_Gi=31"}) {
    Terminal t({"--graphics", "symbols"});
    ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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
  for (const Ending e :
       {Ending{SIGTERM, 128 + SIGTERM}, Ending{SIGINT, 128 + SIGINT}, Ending{SIGHUP, 128 + SIGHUP}, Ending{0, 0}}) {
    Terminal t({"--graphics", "symbols"});
    ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, e.status) << (e.signal != 0 ? strsignal(e.signal) : "Ctrl+C");
    EXPECT_LT(ms, 1000) << "a generous bound: giving back waits at most 100 ms for the terminal";
    EXPECT_NE(t.localFlags() & ICANON, 0u);
    EXPECT_NE(t.localFlags() & ECHO, 0u);
  }
}

// Stalled, then suspended and resumed: the screen's sequences wait for the terminal where a Ctrl+C
// still ends the program, never in a signal handler that nothing can interrupt. (Started in a
// session of its own, the program is an orphaned process group, whose SIGTSTP stops nothing: the
// handler gives the terminal back and takes it again at once.)
TEST(TerminalEndToEnd, CtrlCEndsAStalledRunAfterASuspendAndResume) {
  Terminal t({"--graphics", "symbols"});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  t.stopReading();
  t.send(" ");  // the menu finds no room
  for (int i = 0; i < 60; ++i) kill(t.pid(), SIGWINCH);
  kill(t.pid(), SIGTSTP);
  kill(t.pid(), SIGCONT);
  for (int i = 0; i < 5000 && (t.localFlags() & ICANON) != 0; ++i) usleep(1000);  // raw again (or still), nothing read
  t.send("\x03");  // a key once raw again; SIGINT if it comes while the terminal is given back
  const int status = t.waitExit(3000, Terminal::Output::Unread);
  EXPECT_TRUE(status == 0 || status == 128 + SIGINT) << status;
  EXPECT_NE(t.localFlags() & ICANON, 0u);
  EXPECT_NE(t.localFlags() & ECHO, 0u);
}

// Every ending signal while a plot's data (or a sweep's CSV) streams into its temporary file removes
// that file first, in a terminal, headless and in the sweep (where the signals keep their default
// action otherwise).
TEST(TerminalEndToEnd, EveryEndingSignalRemovesTheTemporaryFiles) {
  const cw::test::TempDir temp;
  const std::filesystem::path data = temp.path() / "data";
  const std::string keys = " 2\r400\r0\r1\r2\r1e-6\r";  // some 10^8 dots: long enough to be caught writing
  const auto temporaryIsThere = [&] {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(data, ec))
      if (e.path().filename().string().rfind(".cw-", 0) == 0) return true;
    return false;
  };
  const auto nothingIsLeft = [&] { return std::filesystem::is_empty(data); };
  std::ofstream(temp.path() / "keys") << " 2\n400\n0\n1\n2\n1e-6\nkn\n";
  enum class Mode { Terminal, Headless, Sweep };
  struct Run {
    int signal;
    Mode mode;
  };
  for (const Run run : {Run{SIGTERM, Mode::Terminal}, Run{SIGHUP, Mode::Terminal}, Run{SIGTERM, Mode::Headless},
                        Run{SIGINT, Mode::Headless}, Run{SIGHUP, Mode::Headless}, Run{SIGQUIT, Mode::Headless},
                        Run{SIGUSR1, Mode::Headless}, Run{SIGPIPE, Mode::Headless}, Run{SIGALRM, Mode::Headless},
                        Run{SIGTERM, Mode::Sweep}, Run{SIGINT, Mode::Sweep}}) {
    static constexpr const char* kModeNames[] = {"in the terminal", "headless", "sweep"};
    SCOPED_TRACE(std::string(strsignal(run.signal)) + ", " + kModeNames[static_cast<int>(run.mode)]);
    std::filesystem::remove_all(data);
    std::vector<std::string> args{"--graphics", "symbols", "--data", data.string()};
    if (run.mode == Mode::Headless)
      args.insert(args.end(), {"--keys", (temp.path() / "keys").string(), "--transcript", "/dev/null"});
    if (run.mode == Mode::Sweep) {
      std::filesystem::create_directories(data);
      // 10^7 rows, some 1.5 GB of CSV: caught while they stream into the temporary file.
      args = {"sweep", "--alt",  "400",     "--x0",  "10",
              "--y0",  "0",      "--from",  "1",     "--to",
              "300",   "--step", "0.00003", "--csv", (data / "dv.csv").string()};
    }
    Terminal t(args);
    if (run.mode == Mode::Terminal) {
      ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
      t.send(keys);
    }
    ASSERT_TRUE(t.waitFor(temporaryIsThere, 60000));
    kill(t.pid(), run.signal);
    EXPECT_EQ(t.waitExit(), 128 + run.signal);
    EXPECT_TRUE(nothingIsLeft());
  }
}

// Keys already sent are taken without a frame each: a 1 MB paste costs a few frames, not one a key.
TEST(TerminalEndToEnd, APasteIsTakenWithoutAFrameForEachKey) {
  Terminal t({"--graphics", "symbols"});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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
  t.paste("0." + std::string((1 << 20) - 2, '7') + "\r");  // 255 characters kept: 0.777... km, taken
  ASSERT_TRUE(t.waitFor(
      [&] { return t.row(9) == "Please input the initial X-position of the secondary satellite (km)"; }, 30000))
      << "the keys an entry holds fill rows 6 to 8";
  EXPECT_LT(t.bytesSeen() - before, std::size_t{1} << 14);
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
}

// A missing font is told before the terminal is taken: one line, status 1, not a question asked.
TEST(TerminalEndToEnd, AMissingFontIsToldBeforeAnyScreen) {
  Terminal t({"--font", "/nonexistent/font.psf"});
  EXPECT_EQ(t.waitExit(), 1);
  EXPECT_EQ(t.output(),
            "cwtracer: no usable 8x16 font (tried /nonexistent/font.psf: No such file or directory; install "
            "console-data)\r\n");
  expectRestored(t);
}

// The rows of the emulated screen that hold text.
std::vector<std::string> rowsWithText(const Terminal& t) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r)
    if (!t.row(r).empty()) rows.push_back(t.row(r));
  return rows;
}

// At 80 x 25 the braille is shrunk to scale into 24 rows: the panels' runs stand where the picture
// puts them, each row of them on a row of its own, the status line on the last row.
TEST(TerminalEndToEnd, SymbolsPlotAt80x25ShowsThePanelsAsText) {
  Terminal t({});  // left to detection: this terminal speaks neither kitty nor sixel
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  t.send(" 2\r400\r0\r1\r2\r0.5\r");
  ASSERT_TRUE(t.waitForText(25, "Any key goes on · Ctrl+C quits"));  // drawn after the plot
  EXPECT_NE(t.row(1).find("Relative Motion Between Two Satellites"), std::string::npos) << t.row(1);
  const std::vector<std::pair<std::string, std::string>> panels = {{"Alt   =   400.00 km", "Xmin =    -2.00 km"},
                                                                   {"X(0)  =     0.00 km", "Xmax =     2.00 km"},
                                                                   {"Y(0)  =     1.00 km", "Ymin =    -1.00 km"},
                                                                   {"X'(0) =    -2.26 mps", "Ymax =     1.00 km"},
                                                                   {"Y'(0) =     0.00 mps", "DX   =     0.40 km"}};
  int previous = 1;
  for (const auto& [left, right] : panels) {
    int found = 0;
    for (int r = previous + 1; r <= kRows && found == 0; ++r)
      if (t.row(r).find(left) != std::string::npos) found = r;
    ASSERT_GT(found, 0) << left;
    const std::string row = t.row(found);  // UTF-8: the braille before it takes three bytes a cell
    EXPECT_EQ(row.substr(row.size() - std::min(row.size(), right.size())), right) << row;
    previous = found;
  }
  bool labels = false;
  for (const std::string& row : rowsWithText(t))
    labels = labels || (row.find("-X") != std::string::npos && row.find("+X") > row.find("-X"));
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
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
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

// On a terminal narrower than the notice, the notice wraps at its blanks instead of being cut.
TEST(TerminalEndToEnd, TheSizeNoticeWrapsToANarrowTerminal) {
  Terminal t({}, 5, 20);
  const std::string notice = "Enlarge the terminal to 80 × 20 (now 20 × 5), or run cwtracer --window. Ctrl+C quits.";
  std::string joined;
  ASSERT_TRUE(t.waitFor([&] {
    joined.clear();
    for (int r = 1; r <= 5; ++r)
      if (!t.row(r).empty()) joined += (joined.empty() ? "" : " ") + t.row(r);
    return joined == notice;
  })) << joined;
  for (int r = 1; r <= 5; ++r) {
    const std::string row = t.row(r);
    EXPECT_LE(
        std::count_if(row.begin(), row.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
        20)
        << row;
  }
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalEndToEnd, SmallTerminalShowsANoticeAndBadBytesAreHarmless) {
  Terminal t({}, 20, 60);
  ASSERT_TRUE(t.waitForText(1, "Enlarge the terminal to 80 × 20 (now 60 × 20), or run"));
  t.send("\x1b[999;999R\xff\xfe\x1b[\x1bO");
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
}

// One snapshot of a headless transcript: its heading and its rows.
struct Snapshot {
  std::string heading;
  std::vector<std::string> rows;
};

std::vector<Snapshot> snapshotsOf(const std::string& transcript) {
  std::vector<Snapshot> out;
  std::size_t at = 0;
  while (at < transcript.size()) {
    const std::size_t end = transcript.find('\n', at);
    const std::string line = transcript.substr(at, end - at);
    at = end == std::string::npos ? transcript.size() : end + 1;
    if (line.rfind("=== ", 0) == 0) {
      out.push_back({line, {}});
    } else if (!out.empty()) {
      out.back().rows.push_back(line);
    }
  }
  return out;
}

std::vector<std::string> nonEmpty(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const std::string& r : rows)
    if (!r.empty()) out.push_back(r);
  return out;
}

// The runs of a row of text: its characters with fewer than 8 blanks between them (as the plot's
// text is placed on a terminal that cannot hold it pixel for pixel).
std::vector<std::string> runsOf(const std::string& row) {
  std::vector<std::string> runs;
  std::size_t at = row.find_first_not_of(' ');
  while (at != std::string::npos) {
    std::size_t end = row.find("        ", at);
    if (end == std::string::npos) end = row.size();
    std::string run = row.substr(at, end - at);
    run.erase(run.find_last_not_of(' ') + 1);
    runs.push_back(run);
    at = row.find_first_not_of(' ', end);
  }
  return runs;
}

std::u32string toU32(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const cw::Utf8Char c = cw::decodeUtf8(text, i);
    out += c.ch;
    i += c.size > 0 ? c.size : 1;
  }
  return out;
}

// Where run stands in have from `from` on, its blanks standing for any character (braille shows
// through them); npos when nowhere.
std::size_t findRun(const std::u32string& have, const std::u32string& run, std::size_t from) {
  for (std::size_t at = from; at + run.size() <= have.size(); ++at) {
    bool match = true;
    for (std::size_t k = 0; match && k < run.size(); ++k) match = run[k] == U' ' || have[at + k] == run[k];
    if (match) return at;
  }
  return std::u32string::npos;
}

// Whether every run of the text rows stands on the screen, the runs of one row on one row in
// order, each row below the one before (braille may stand between and around them, and in the
// blanks inside a run).
bool showsRunsInOrder(const Terminal& t, const std::vector<std::string>& text) {
  int r = 0;
  for (const std::string& wanted : nonEmpty(text)) {
    const std::vector<std::string> runs = runsOf(wanted);
    bool found = false;
    while (!found && ++r <= t.rows()) {
      const std::u32string have = toU32(t.row(r));
      std::size_t at = 0;
      found = true;
      for (const std::string& run : runs) {
        const std::u32string want = toU32(run);
        at = findRun(have, want, at);
        if (at == std::u32string::npos) {
          found = false;
          break;
        }
        at += want.size();
      }
    }
    if (!found) return false;
  }
  return true;
}

// At 80 x 24 (xterm's default, a tmux pane under its status bar) and 80 x 20, every screen of the
// three modes shows all its text in order, as the headless run's snapshots have it, and a status
// line below it in a row its blank rows gave up; the plot its panels and labels among the braille,
// each run of them verbatim.
TEST(TerminalEndToEnd, EveryScreenOfTheThreeModesRunsOn24And20Rows) {
  const std::vector<std::vector<std::string>> sessions = {
      {" ", "1\r", "400\r", "0\r", "-1\r", "0\r", "0\r", "2\r", "0.5\r", "k", "n\r"},
      {" ", "2\r", "400\r", "0\r", "1\r", "1\r", "90\r", "0.5\r", "k", "n\r"},
      {" ", "3\r", "400\r", "10\r", "0\r", "30\r", "0.5\r", " ", "k", "n\r"},
  };
  const cw::test::TempDir temp;
  for (const auto& steps : sessions) {
    std::string keys;
    for (std::string k : steps) {
      if (k.back() == '\r') k.back() = '\n';
      keys += k;
    }
    const auto headless = cw::test::runInShell(temp.path(), "$CW --keys -", keys);
    ASSERT_EQ(headless.status, 0) << headless.err;
    const std::vector<Snapshot> snapshots = snapshotsOf(headless.out);
    ASSERT_EQ(snapshots.size(), steps.size() + 1) << headless.out;
    for (const int rows : {24, 20}) {
      Terminal t({"--graphics", "symbols"}, rows, kCols);
      for (std::size_t i = 0; i < steps.size(); ++i) {
        const Snapshot& snap = snapshots[i];
        if (snap.heading.find("graphics") != std::string::npos) {
          EXPECT_TRUE(t.waitFor([&] { return showsRunsInOrder(t, snap.rows); })) << rows << " rows, " << snap.heading;
        } else {
          EXPECT_TRUE(t.waitFor([&] { return t.screenRows() == nonEmpty(snap.rows) && !t.statusRows().empty(); }))
              << rows << " rows, " << snap.heading << "\n"
              << t.textRows().front();
        }
        t.send(steps[i]);
      }
      EXPECT_EQ(t.waitExit(), 0) << rows << " rows";
    }
  }
}

// A sixel plot that must be shrunk (xterm's default 6 x 13 font on 80 x 25): its text is the
// terminal's own, every run of it verbatim in the emulated cells, in order (the picture, which
// libvterm does not show, carries the drawing alone, to scale: 640 x 480 at 312 / 480); the status
// line below it.
TEST(TerminalEndToEnd, AShrunkSixelPlotHasItsTextInTheTerminalsCells) {
  const cw::test::TempDir temp;
  const std::string keys = " 3\n400\n10\n0\n30\n0.5\n ";
  const auto headless = cw::test::runInShell(temp.path(), "$CW --keys -", keys + "kn\n");
  const std::vector<Snapshot> snapshots = snapshotsOf(headless.out);
  ASSERT_GE(snapshots.size(), 9u);
  ASSERT_NE(snapshots[8].heading.find("graphics"), std::string::npos);
  Terminal t({"--graphics", "sixel"});
  t.setCellPixels(6, 13);
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  std::string typed = keys;
  for (char& c : typed)
    if (c == '\n') c = '\r';
  t.send(typed);
  EXPECT_TRUE(t.waitFor([&] {
    return t.row(25).find("Any key goes on · Ctrl+C quits") != std::string::npos &&
           showsRunsInOrder(t, snapshots[8].rows);
  })) << t.row(3);
  EXPECT_NE(t.output().find("\x1bP0;1;0q\"1;1;416;312"), std::string::npos) << "the drawing: 24 rows of 13 pixels";
  t.send("kn\r");
  EXPECT_EQ(t.waitExit(), 0);
}

// Below 80 x 20 (a small tmux pane) no screen is squashed: the notice names the size needed, and
// the program goes on once the terminal has it.
TEST(TerminalEndToEnd, Below80x20TheNoticeNamesTheSizeNeeded) {
  Terminal t({"--graphics", "symbols"}, 8, kCols);
  ASSERT_TRUE(t.waitForText(1, "Enlarge the terminal to 80 × 20 (now 80 × 8), or run cwtracer --window. Ctrl+C"));
  t.resize(kLeastRows, kCols);
  ASSERT_TRUE(t.waitFor([&] { return t.row(5).find("Program CWTRACER") != std::string::npos; }));
  t.send(" 2\r400\r0\r1\r2\r0.5\r");
  ASSERT_TRUE(t.waitForText(kLeastRows, "Any key goes on · Ctrl+C quits"));
  t.resize(kLeastRows - 1, kCols);  // the plot too
  ASSERT_TRUE(t.waitForText(1, "Enlarge the terminal to 80 × 20 (now 80 × 19)"));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
}

// xterm answers its largest sixel image from its window's size when asked: after a resize it is
// asked again before the next plot.
TEST(TerminalEndToEnd, TheLargestSixelImageIsAskedAgainAfterAResize) {
  const auto asked = [](const Terminal& t) {
    std::size_t n = 0;
    for (std::size_t at = t.output().find("\x1b[?2;1;0S"); at != std::string::npos;
         at = t.output().find("\x1b[?2;1;0S", at + 1))
      ++n;
    return n;
  };
  Terminal t({"--graphics", "sixel"});
  t.setCellPixels(6, 13);
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  EXPECT_EQ(asked(t), 1u) << "with the first questions";
  t.send(" 2\r400\r0\r1\r2\r0.5\r");
  ASSERT_TRUE(t.waitForText(25, "Any key goes on · Ctrl+C quits"));
  EXPECT_EQ(asked(t), 1u) << "the size has not changed";
  t.resize(40, 120);
  t.setCellPixels(6, 13);
  ASSERT_TRUE(t.waitFor([&] { return asked(t) == 2u; }));
  t.send("kn\r");
  EXPECT_EQ(t.waitExit(), 0);
}

// Narrower than 80: the program waits with a message saying what to do, drops the keys typed
// meanwhile (Ctrl+C aside) and goes on once the terminal is large enough.
TEST(TerminalEndToEnd, TooNarrowItSaysWhatToDoAndDropsTheKeysTyped) {
  Terminal t({"--graphics", "symbols"}, kRows, 79);
  ASSERT_TRUE(t.waitFor([&] {
    return t.textRows() ==
           std::vector<std::string>{"Enlarge the terminal to 80 × 20 (now 79 × 25), or run cwtracer --window. Ctrl+C",
                                    "quits."};
  })) << t.row(1);
  t.send(" 3\r");  // dropped: the title's pause and the altitude prompt never see them
  t.pump(200);
  t.resize(kRows, kCols);
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "< Press any key to continue >"));
  EXPECT_EQ(t.row(5), at(32, "Program CWTRACER"));
  t.send(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.row(16) == "?" && t.cursorVisible(); }));
  t.resize(kRows, 60);
  ASSERT_TRUE(t.waitForText(1, "(now 60 × 25)"));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), 0);
  expectRestored(t);
}

// A resize and a stop and continue while a long path is computed draw "Working ...." and its
// progress line again at once.
TEST(TerminalEndToEnd, WorkingIsRedrawnAfterAResizeAndAResume) {
  Terminal t({});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  t.send(" 2\r400\r3\r1\r1\r2.3e9\r0.2314\r");
  ASSERT_TRUE(t.waitFor([&] { return t.row(7).find(" % done, about ") != std::string::npos; })) << t.row(7);
  t.clearScreen();
  t.resize(kRows + 5, kCols + 10);  // the screen then centred: 5 columns to the right
  EXPECT_TRUE(t.waitFor(
      [&] {
        return t.row(5) == at(10, "Working ....") && t.row(7).find_first_not_of(' ') == 9 &&
               t.row(7).find(" % done") != std::string::npos;
      },
      3000))
      << t.row(5) << "\n"
      << t.row(7);
  kill(t.pid(), SIGSTOP);
  t.pump(100);
  t.clearScreen();
  kill(t.pid(), SIGCONT);
  EXPECT_TRUE(t.waitFor(
      [&] { return t.row(5) == at(10, "Working ....") && t.row(7).find(" % done") != std::string::npos; }, 3000));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(3000), 0);
}

// Esc twice while a long path is computed abandons it: no plot and no file, the closing question
// next with the key typed meanwhile in its entry; the session goes on to a plot as ever. The key
// is named on the status line and after the progress note.
TEST(TerminalEndToEnd, EscTwiceAbandonsALongPathAndTheSessionGoesOn) {
  const cw::test::TempDir temp;
  const std::filesystem::path plots = temp.path() / "plots";
  Terminal t({"--graphics", "symbols", "--plots", plots.string()}, 26, kCols);
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  t.send(" 2\r400\r3\r1\r1\r2.3e9\r0.2314\r");  // 10^10 dots: far longer than the test
  ASSERT_TRUE(t.waitFor([&] { return t.row(26) == "Esc twice abandons the plot · Ctrl+C quits"; })) << t.row(26);
  ASSERT_TRUE(t.waitFor([&] {
    return t.row(7).find(" % done, about ") != std::string::npos &&
           t.row(7).find("; Esc twice abandons the plot") != std::string::npos;
  })) << t.row(7);
  t.send("k\x1b");
  t.pump(100);  // the second press apart from the first, as a hand types them
  t.send("\x1b");
  ASSERT_TRUE(t.waitFor([&] { return t.row(5) == "Another selection ( y = yes, n = no )"; })) << t.row(5);
  ASSERT_TRUE(t.waitFor([&] { return t.row(6) == "? k"; })) << t.row(6);
  t.send("\x7fy\r3\r400\r10\r0\r30\r0.5\r ");
  ASSERT_TRUE(t.waitFor([&] { return t.row(1) == at(21, "Relative Motion Between Two Satellites"); }));
  t.send("kn\r");
  EXPECT_EQ(t.waitExit(), 0);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(plots)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"plot-001.png"});
}

// Data that would not fit on its disk is told on the status line from "Working ...." on, and once
// more at the end with the status of lost output.
TEST(TerminalEndToEnd, DataThatWouldNotFitIsToldOnTheStatusLine) {
  const cw::test::TempDir temp;
  const cw::test::SmallDisk disk(temp.path() / "data", "256k");
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  const std::string data = (temp.path() / "data").string();
  Terminal t({"--graphics", "symbols", "--data", data}, 26, kCols);
  ASSERT_TRUE(t.waitForText(25, "Press any key"));
  const std::string told = "Data not written: up to 1.2 MB would not fit in the 262 kB free in " + data + "/.";
  t.send(" 2\r400\r3\r1\r2\r0.01\r");  // 9257 dots: up to 1.2 MB
  ASSERT_TRUE(t.waitFor([&] { return t.row(1) == at(21, "Relative Motion Between Two Satellites"); }));
  t.send("k");
  ASSERT_TRUE(t.waitFor([&] { return t.row(5) == "Another selection ( y = yes, n = no )"; }));
  EXPECT_TRUE(t.waitFor([&] { return t.row(26) == told.substr(0, 80); })) << t.row(26);
  EXPECT_NE(t.output().find(told.substr(0, 80)), t.output().rfind(told.substr(0, 80))) << "told before the plot too";
  t.send("n\r");
  EXPECT_EQ(t.waitExit(), 3);
  EXPECT_TRUE(std::filesystem::is_empty(data));
}

// Where the terminal has a row below the 80 x 25 screen, a status line names the keys, why an
// input is asked again, and where the last plot went; the end names the files on the terminal.
TEST(TerminalEndToEnd, AStatusLineBelowTheScreenAndTheFilesNamedAtTheEnd) {
  const cw::test::TempDir temp;
  const std::string plots = (temp.path() / "plots").string();
  Terminal t({"--graphics", "symbols", "--plots", plots}, 30, kCols);
  ASSERT_TRUE(t.waitForText(26, "Any key continues · Ctrl+C quits"));
  t.send(" 0\r");
  ASSERT_TRUE(t.waitForText(27, "Asked again: the selection must be 1, 2 or 3."));
  EXPECT_EQ(t.row(26), "Esc clears · Enter accepts · Ctrl+C quits");
  t.send("2\r400\r0\r1\r2\r0.5\rk");
  ASSERT_TRUE(t.waitFor([&] { return t.row(5) == "Another selection ( y = yes, n = no )"; }));
  ASSERT_TRUE(t.waitFor([&] { return t.row(27).rfind("Saved: plot-001.png in " + plots.substr(0, 40), 0) == 0; }))
      << t.row(27);
  EXPECT_EQ(t.row(5 + 21), "Esc clears · Enter accepts · Ctrl+C quits");
  t.send("n\r");
  EXPECT_EQ(t.waitExit(), 0);
  std::string screen;  // the line may wrap
  for (int r = 1; r <= 30; ++r) screen += t.row(r).size() == 80 ? t.row(r) : t.row(r) + "\n";
  EXPECT_NE(screen.find("cwtracer: 1 plot in " + plots + "/ (plot-001.png)\n"), std::string::npos) << screen;
}

// At 80 x 24 and 80 x 20 the status line takes rows the screen's blank rows give up: the keys, why
// an input is asked again, and how an entry was read where it was read otherwise than typed (a
// comma, a cursor key) or a caution near a singular transfer time; the screen keeps all its text.
TEST(TerminalEndToEnd, TheStatusLineTellsWhyAndHowOn24And20Rows) {
  const std::string keys = "Esc clears · Enter accepts · Ctrl+C quits";
  using Rows = std::vector<std::string>;
  for (const int rows : {24, 20}) {
    Terminal t({"--graphics", "symbols"}, rows, kCols);
    EXPECT_TRUE(t.waitFor([&] { return t.statusRows() == Rows{"Any key continues · Ctrl+C quits"}; })) << rows;
    t.send(" 0\r");
    EXPECT_TRUE(t.waitFor([&] {
      return t.statusRows() == Rows{keys, "Asked again: the selection must be 1, 2 or 3."};
    })) << rows
        << ": " << t.row(rows);
    EXPECT_EQ(t.screenRows().back(), "?") << "the menu's entry line above it";
    t.send("1\r400\r1,5\r");
    EXPECT_TRUE(t.waitFor([&] { return t.statusRows() == Rows{keys, "“1,5” read as 1."}; })) << rows;
    t.send("0\r1\x1b[C5\r");  // 1, Right, 5: the cursor key is a character of code 0
    EXPECT_TRUE(t.waitFor([&] { return t.statusRows() == Rows{keys, "“1 5” read as 1."}; })) << rows;
    const Rows screen = t.screenRows();
    EXPECT_NE(std::find(screen.begin(), screen.end(), "? 1 5"), screen.end()) << "the entry as typed";
    EXPECT_EQ(screen.back(), "?");
    t.send("\x03");
    EXPECT_EQ(t.waitExit(), 0);

    Terminal r({"--graphics", "symbols"}, rows, kCols);
    ASSERT_TRUE(r.waitForText(rows - 1, "Press any key"));
    r.send(" 3\r400\r10\r1\r92.56\r");
    const std::string caution = "Near a singular transfer time: the delta-V grows without bound.";
    EXPECT_TRUE(r.waitFor([&] { return r.statusRows() == Rows{keys, caution}; })) << rows << ": " << r.row(rows);
    r.send("1\r");
    EXPECT_TRUE(r.waitFor([&] {
      return r.statusRows() == Rows{"Any key continues · Ctrl+C quits", caution};
    })) << rows
        << ": " << r.row(rows);
    EXPECT_TRUE(r.waitFor([&] { return r.screenRows().back() == at(25, "< Press any key to continue >"); }));
    r.send("\x03");
    EXPECT_EQ(r.waitExit(), 0);
  }
}

// The same in a real tmux pane of 80 x 24 (tmux's own server, its socket in the test's folder).
TEST(TerminalEndToEnd, InATmuxPaneOf80x24TheStatusLineSaysWhyAnInputIsAskedAgain) {
  const cw::test::TempDir temp;
  const std::string tmux =
      "tmux -S '" + (temp.path() / "socket").string() + "' -f '" + (temp.path() / "tmux.conf").string() + "' ";
  std::ofstream(temp.path() / "tmux.conf") << "set -g status off\n";
  ASSERT_EQ(std::system((tmux + "new-session -d -x 80 -y 24 '" CW_BINARY "'").c_str()), 0);
  const auto pane = [&] {
    std::vector<std::string> rows;
    FILE* p = popen((tmux + "capture-pane -p -t 0").c_str(), "r");
    if (p == nullptr) return rows;
    char line[1024];
    while (std::fgets(line, sizeof line, p) != nullptr) {
      std::string row(line);
      row.erase(row.find_last_not_of(" \n") + 1);
      rows.push_back(row);
    }
    pclose(p);
    return rows;
  };
  const auto waitForRow = [&](int row, const std::string& text) {
    for (int i = 0; i < 250; ++i) {
      const std::vector<std::string> rows = pane();
      if (static_cast<int>(rows.size()) >= row && rows[static_cast<std::size_t>(row - 1)] == text) return true;
      usleep(20000);
    }
    return false;
  };
  EXPECT_TRUE(waitForRow(24, "Any key continues · Ctrl+C quits"));
  EXPECT_TRUE(waitForRow(23, at(25, "< Press any key to continue >")));
  EXPECT_EQ(std::system((tmux + "send-keys -t 0 -l ' 4' \\; send-keys -t 0 Enter").c_str()), 0);
  EXPECT_TRUE(waitForRow(24, "Asked again: the selection must be 1, 2 or 3."));
  EXPECT_TRUE(waitForRow(23, "Esc clears · Enter accepts · Ctrl+C quits"));
  EXPECT_TRUE(waitForRow(16, "?"));
  EXPECT_EQ(std::system((tmux + "kill-server").c_str()), 0);
}

// On a larger terminal the text screens are centred as the plot is, from the same origin (here
// row 6, column 21: the plot's 80 x 30 grid centred on 120 x 40), the cursor and the status line
// with them.
TEST(TerminalEndToEnd, TextScreensAreCentredFromThePlotsOrigin) {
  Terminal t({"--graphics", "symbols"}, 40, 120);
  ASSERT_TRUE(t.waitForText(30, "Press any key"));
  EXPECT_EQ(t.row(5 + 5), at(20 + 32, "Program CWTRACER"));
  EXPECT_EQ(t.row(25 + 5), at(20 + 25, "< Press any key to continue >"));
  EXPECT_EQ(t.row(31), at(21, "Any key continues · Ctrl+C quits"));
  EXPECT_EQ(t.row(5), "");
  t.send(" 9\r");
  ASSERT_TRUE(t.waitFor([&] { return t.row(32) == at(21, "Asked again: the selection must be 1, 2 or 3."); }));
  EXPECT_EQ(t.row(16 + 5), at(21, "?"));
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_EQ(t.cursor(), std::make_pair(21, 23));
  t.send("2\r400\r0\r1\r2\r0.5\r");
  ASSERT_TRUE(t.waitFor([&] { return t.row(6) == at(21 + 20, "Relative Motion Between Two Satellites"); }))
      << "the plot's first row at the same origin";
  t.send("k");
  ASSERT_TRUE(t.waitFor([&] { return t.row(5 + 5) == at(21, "Another selection ( y = yes, n = no )"); }));
  EXPECT_EQ(t.cursor(), std::make_pair(11, 23));
  t.send("n\r");
  EXPECT_EQ(t.waitExit(), 0);
}

// Output lost while the terminal shows the program is told once, on the screen given back.
TEST(TerminalEndToEnd, LostOutputIsToldAfterTheTerminalIsGivenBack) {
  const std::string folder = cw::test::folderNobodyMayWrite();
  if (folder.empty()) GTEST_SKIP() << "no folder here refuses new files";
  Terminal t({"--graphics", "symbols", "--plots", folder, "--data", folder, "--transcript", "/dev/full"});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  t.send(" 1\r400\r10\r0\r0\r0\r2\r10\rkn\r");  // keys typed ahead wait their turn
  EXPECT_EQ(t.waitExit(), 3);
  expectRestored(t);
  std::vector<std::string> told;
  for (int r = 1; r <= kRows; ++r)
    if (t.row(r).rfind("cwtracer: ", 0) == 0) told.push_back(t.row(r));
  ASSERT_EQ(told.size(), 3u) << "the messages are not on the screen after the end";
  EXPECT_EQ(
      told[0].rfind("cwtracer: output lost: a plot was not saved (cannot create a file beside " + folder + "/", 0), 0u)
      << told[0];
  EXPECT_EQ(told[1].rfind("cwtracer: output lost: the transcript is incomplete (cannot write '/dev/full': ", 0), 0u)
      << told[1];
  EXPECT_EQ(told[2].rfind("cwtracer: output lost: the data of a plot was not saved (cannot create a file be", 0), 0u)
      << told[2];
}

// The data of a plot made in the terminal is that of the same keys run headless.
TEST(TerminalEndToEnd, PlotDataIsThatOfTheHeadlessRun) {
  const cw::test::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  Terminal t({"--graphics", "symbols", "--data", (dir / "terminal").string()});
  ASSERT_TRUE(t.waitForText(kTitleKeyRow, "Press any key"));
  t.send(" 3\r400\r10\r0\r30\r0.01\r kn\r");
  EXPECT_EQ(t.waitExit(), 0);
  ASSERT_EQ(
      cw::test::runInShell(dir, "$CW --data headless --transcript /dev/null", " 3\n400\n10\n0\n30\n0.01\n kn\n").status,
      0);
  const std::string csv = cw::test::slurp(dir / "terminal" / "plot-001.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'),
            1 + cw::PathTimes(0.01 * 60, 30 * 60).dotCount());  // the header, a row a dot
  EXPECT_EQ(csv, cw::test::slurp(dir / "headless" / "plot-001.csv"));
  const std::string json = cw::test::slurp(dir / "terminal" / "plot-001.json");
  EXPECT_EQ(json, cw::test::slurp(dir / "headless" / "plot-001.json"));
  EXPECT_NE(json.find("\"total_dv_mps\": 11.18"), std::string::npos) << json;
}

}  // namespace
