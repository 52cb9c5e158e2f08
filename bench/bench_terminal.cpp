// Times the real program in a pseudo-terminal: the start to the title screen, and 1 MB pastes
// into an entry and at the menu (from the first byte sent to the screen that follows them), and an
// end while the terminal reads nothing.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "support/pty_process.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr std::size_t kKeptOutput = 1 << 16;  // only the end of the output is looked at

// The program in a terminal that reads what it writes and looks for texts in it.
class Session {
 public:
  Session() : p_(cw::test::startInPty(CW_BINARY, {"--graphics", "symbols"}, kRows, kCols)) {}
  ~Session() {
    if (p_.pid > 0) {
      kill(p_.pid, SIGKILL);
      waitpid(p_.pid, nullptr, 0);
    }
    close(p_.master);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void send(std::string_view bytes) { [[maybe_unused]] auto n = ::write(p_.master, bytes.data(), bytes.size()); }
  void stopReading() { cw::test::fillOutput(p_.master); }
  pid_t pid() const { return p_.pid; }
  // Waits for the program to end without reading its output; false after 10 s.
  bool waitExitUnread() {
    for (int i = 0; i < 10000; ++i) {
      if (waitpid(p_.pid, nullptr, WNOHANG) == p_.pid) {
        p_.pid = -1;
        return true;
      }
      usleep(1000);
    }
    return false;
  }
  void paste(std::string_view bytes) {
    cw::test::pasteInto(p_.master, bytes, [this] { take(0); });
  }
  // Reads until text has been written (since the last call); false after 60 s without it.
  bool waitFor(std::string_view text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      take(50);
    }
    out_.clear();
    return true;
  }

 private:
  void take(int ms) {
    struct pollfd p = {p_.master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[65536];
    const ssize_t n = read(p_.master, buf, sizeof buf);
    if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
    if (out_.size() > 2 * kKeptOutput) out_.erase(0, out_.size() - kKeptOutput);
  }

  cw::test::PtyProcess p_;
  std::string out_;
};

void BM_StartToTitleInTerminal(benchmark::State& state) {
  for (auto _ : state) {
    Session s;
    if (!s.waitFor("Press any key")) state.SkipWithError("no title");
  }
}
BENCHMARK(BM_StartToTitleInTerminal)->Unit(benchmark::kMillisecond);

// keysToEntry reach the entry, paste is timed until `after` shows.
void timePaste(benchmark::State& state, const std::string& keysToEntry, const std::string& ready,
               const std::string& paste, const std::string& after) {
  for (auto _ : state) {
    Session s;
    if (!s.waitFor("Press any key")) state.SkipWithError("no title");
    s.send(keysToEntry);
    if (!s.waitFor(ready)) state.SkipWithError("no entry");
    const auto start = std::chrono::steady_clock::now();
    s.paste(paste);
    if (!s.waitFor(after)) state.SkipWithError("the paste did not end");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["bytes"] = static_cast<double>(paste.size());
}

// 1 MB of digits into the altitude entry (it keeps what fits), then Enter.
void BM_PasteIntoAnEntry(benchmark::State& state) {
  // 0.777... km: the entry keeps 255 of its characters, and the altitude they give is taken.
  timePaste(state, " 1\r", "altitude", "0." + std::string((1 << 20) - 2, '7') + "\r", "X-position");
}
BENCHMARK(BM_PasteIntoAnEntry)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1 MB of "5" Enter at the menu: a wrong choice, the menu drawn again, 2^19 times; then mode 1.
void BM_PasteOfMenuAnswers(benchmark::State& state) {
  std::string answers;
  for (int i = 0; i < (1 << 19); ++i) answers += "5\r";
  timePaste(state, " ", "Selection", answers + "1\r", "altitude");
}
BENCHMARK(BM_PasteOfMenuAnswers)->UseManualTime()->Unit(benchmark::kMillisecond);

// SIGTERM while the program's terminal has stopped reading and the menu waits to be written: to
// the end of the program (its terminal settings given back, the rest given up after 100 ms).
void BM_SigtermInAStalledTerminal(benchmark::State& state) {
  for (auto _ : state) {
    Session s;
    if (!s.waitFor("Press any key")) state.SkipWithError("no title");
    s.stopReading();
    s.send(" ");
    usleep(100 * 1000);
    const auto start = std::chrono::steady_clock::now();
    kill(s.pid(), SIGTERM);
    if (!s.waitExitUnread()) state.SkipWithError("it did not end");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_SigtermInAStalledTerminal)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
