// Start-up side by side: the headless mode-3 session that saves its PNG, a static C hello world and
// the numpy + matplotlib script a user would write instead, in turn in one run; and --version
// against a dynamically linked C++ hello world. The ratios are taken iteration by iteration, so
// that they hold while the machine's speed drifts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "whole_process.h"

namespace cw {
namespace {

namespace fs = std::filesystem;
using bench::Command;

const char* const kSessionKeys = " 3\n400\n10\n0\n30\n0.5\n kn\n";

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

Command session(const Scratch& scratch) {
  return Command{{CW_BINARY, "--plots", (scratch.dir() / "plots").string()}, (scratch.dir() / "keys").string()};
}

// In turn: the session with its PNG, a static C hello world, and the numpy + matplotlib script
// (same inputs, the same path in a 640 x 480 PNG). The session against the hello world, and the
// script against the session, in wall and in processor time (a loaded machine stretches the wall
// time of short runs most).
void BM_SessionAgainstHelloAndPeer(benchmark::State& state) {
  const Scratch scratch;
  const std::vector<Command> commands = {
      session(scratch),
      Command{{CW_STARTUP_DIR "/hello_static"}},
      Command{
          {"/usr/bin/python3", CW_SOURCE_DIR "/bench/startup/peer_mode3.py", (scratch.dir() / "peer.png").string()}},
  };
  const bench::InTurn in = bench::runInTurn(state, commands, [&](std::size_t k) {
    if (k == 0) scratch.clearPlots();
  });
  state.counters["session_ms"] = in.medianWallSec(0) * 1e3;
  state.counters["hello_ms"] = in.medianWallSec(1) * 1e3;
  state.counters["peer_ms"] = in.medianWallSec(2) * 1e3;
  state.counters["session/hello"] = in.wallRatio(0, 1);
  state.counters["session/hello_cpu"] = in.cpuRatio(0, 1);
  state.counters["peer/session"] = in.wallRatio(2, 0);
  state.counters["peer/session_cpu"] = in.cpuRatio(2, 0);
}
BENCHMARK(BM_SessionAgainstHelloAndPeer)->Iterations(20)->Unit(benchmark::kMillisecond);

// A: cwtracer --version; B: a dynamically linked C++ hello world.
void BM_VersionVsDynamicHello(benchmark::State& state) {
  const bench::InTurn in =
      bench::runInTurn(state, {Command{{CW_BINARY, "--version"}}, Command{{CW_STARTUP_DIR "/hello_dynamic"}}});
  state.counters["A_ms"] = in.medianWallSec(0) * 1e3;
  state.counters["B_ms"] = in.medianWallSec(1) * 1e3;
  state.counters["A/B"] = in.wallRatio(0, 1);
  state.counters["A/B_cpu"] = in.cpuRatio(0, 1);
}
BENCHMARK(BM_VersionVsDynamicHello)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
