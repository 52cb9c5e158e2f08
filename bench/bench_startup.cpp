// Start-up side by side: the headless mode-3 session that saves its PNG against a static C hello
// world and against the numpy + matplotlib script a user would write instead, and --version
// against a dynamically linked C++ hello world. The two commands of a pair run in turn, and the
// ratio is taken pair by pair, so that it holds while the machine's speed drifts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace cw {
namespace {

namespace fs = std::filesystem;

const char* const kSessionKeys = " 3\n400\n10\n0\n30\n0.5\n kn\n";

struct Command {
  std::vector<std::string> argv;
  std::string stdinPath = "/dev/null";
};

struct Took {
  double wallSec = -1;  // negative when the command did not exit with status 0
  double cpuSec = -1;   // user + system, the kernel's accounting of the finished child
};

// Runs the command to its end, stdout and stderr to /dev/null.
Took timeRun(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, command.stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A folder of the benchmark's own for the plots and the key script.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "cwtracer-startup.XXXXXX").string();
    dir_ = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    std::ofstream(dir_ / "keys") << kSessionKeys;
    fs::create_directory(dir_ / "plots");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }
  // Empties the plots folder, so that every session writes plot-001.png.
  void clearPlots() const {
    for (const auto& entry : fs::directory_iterator(dir_ / "plots")) fs::remove(entry.path());
  }

 private:
  fs::path dir_;
};

// Runs A and B in turn once per iteration; reports the medians of their wall times (ms) and of
// the ratios A/B pair by pair, in wall time and in processor time (a loaded machine stretches
// the wall time of short runs most).
void runPair(benchmark::State& state, const Command& a, const Command& b, const Scratch& scratch) {
  std::vector<double> wallA, wallB, wallRatios, cpuRatios;
  for (auto _ : state) {
    const Took ta = timeRun(a);
    state.PauseTiming();
    scratch.clearPlots();
    state.ResumeTiming();
    const Took tb = timeRun(b);
    if (ta.wallSec <= 0 || tb.wallSec <= 0) {
      state.SkipWithError(("cannot run " + (ta.wallSec <= 0 ? a.argv : b.argv).front()).c_str());
      return;
    }
    wallA.push_back(ta.wallSec);
    wallB.push_back(tb.wallSec);
    wallRatios.push_back(ta.wallSec / tb.wallSec);
    // The kernel counts processor time in whole ticks for very short runs: a zero is left out.
    if (ta.cpuSec > 0 && tb.cpuSec > 0) cpuRatios.push_back(ta.cpuSec / tb.cpuSec);
  }
  state.counters["A_ms"] = median(wallA) * 1e3;
  state.counters["B_ms"] = median(wallB) * 1e3;
  state.counters["A/B"] = median(wallRatios);
  if (!cpuRatios.empty()) state.counters["A/B_cpu"] = median(cpuRatios);
}

Command session(const Scratch& scratch) {
  return Command{{CW_BINARY, "--plots", (scratch.dir() / "plots").string()}, (scratch.dir() / "keys").string()};
}

// A: the session with its PNG; B: a static C hello world.
void BM_SessionVsStaticHello(benchmark::State& state) {
  const Scratch scratch;
  runPair(state, session(scratch), Command{{CW_STARTUP_DIR "/hello_static"}}, scratch);
}
BENCHMARK(BM_SessionVsStaticHello)->Iterations(100)->Unit(benchmark::kMillisecond);

// A: the numpy + matplotlib script (same inputs, the same path in a 640 x 480 PNG); B: the session.
void BM_PythonPeerVsSession(benchmark::State& state) {
  const Scratch scratch;
  const Command peer{
      {"/usr/bin/python3", CW_SOURCE_DIR "/bench/startup/peer_mode3.py", (scratch.dir() / "peer.png").string()}};
  runPair(state, peer, session(scratch), scratch);
}
BENCHMARK(BM_PythonPeerVsSession)->Iterations(10)->Unit(benchmark::kMillisecond);

// A: cwtracer --version; B: a dynamically linked C++ hello world.
void BM_VersionVsDynamicHello(benchmark::State& state) {
  const Scratch scratch;
  runPair(state, Command{{CW_BINARY, "--version"}}, Command{{CW_STARTUP_DIR "/hello_dynamic"}}, scratch);
}
BENCHMARK(BM_VersionVsDynamicHello)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
