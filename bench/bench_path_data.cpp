// Benchmarks of a plot's data: CSV rows per second formed on one thread and on all (no file), and a
// whole headless session writing 10^7 rows to a file, its time and peak memory against no data.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "plot/path_data.h"

namespace cw {
namespace {

int allThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// The paths of bench_path: dense (a drift 1 km below the target, 0.01 s a step) or sparse (a
// synchronous ellipse at 400 steps a period).
Scenario pathOf(std::int64_t dots, bool sparse) {
  Scenario s;
  s.altitudeKm = 400;
  computeOrbit(s);
  if (sparse) {
    s.x0Km = 3;
    s.y0Km = 1;
    synchronousVx0(s);
    s.stepSec = s.periodSec / 400;
  } else {
    s.y0Km = -1;
    s.stepSec = 0.01;
  }
  s.runTimeSec = s.stepSec * static_cast<double>(dots - 1);
  return s;
}

class CountingSink final : public PlotDataSink {
 public:
  void beginPlot() override {}
  void writeCsv(std::string_view text) override { bytes += text.size(); }
  void writeJson(std::string_view) override {}
  void endPlot() override {}
  std::size_t bytes = 0;
};

// Args: rows, threads (0: all), sparse.
void BM_PathCsvRows(benchmark::State& state) {
  const Scenario s = pathOf(state.range(0), state.range(2) != 0);
  const int threads = state.range(1) == 0 ? allThreads() : static_cast<int>(state.range(1));
  const PathTimes dots(s.stepSec, s.runTimeSec);
  CountingSink sink;
  for (auto _ : state) {
    PathWork work(nullptr, threads, dots.dotCount());
    writePathCsv(sink, s, dots, work);
  }
  const double rows = static_cast<double>(dots.dotCount()) * static_cast<double>(state.iterations());
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(sink.bytes), benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_PathCsvRows)
    ->ArgNames({"rows", "threads", "sparse"})
    ->ArgsProduct({{10'000'000}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct SessionCost {
  double seconds = -1;
  long peakKb = -1;
};

// A whole headless session of a dense path of `dots` dots, with or without --data DIR.
SessionCost sessionOf(std::int64_t dots, const std::string& dataDir) {
  const Scenario s = pathOf(dots, false);
  char keys[200];
  std::snprintf(keys, sizeof keys, " 1\n400\n0\n-1\n0\n0\n1\n%.17g\n%.17g\nkn\n", s.runTimeSec / kSecondsPerMinute,
                s.stepSec / kSecondsPerMinute);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* in = std::tmpfile();
    std::fputs(keys, in);
    std::rewind(in);
    dup2(fileno(in), STDIN_FILENO);
    FILE* out = std::fopen("/dev/null", "w");
    dup2(fileno(out), STDOUT_FILENO);
    if (dataDir.empty())
      execl(CW_BINARY, CW_BINARY, "--keys", "-", static_cast<char*>(nullptr));
    else
      execl(CW_BINARY, CW_BINARY, "--keys", "-", "--data", dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss};
}

// 10^7 rows (about 0.9 GB) written, fsync included, against the same session without data.
void BM_SessionWithData(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("cwtracer-bench-data-" + std::to_string(getpid()))).string();
  SessionCost without, with;
  for (auto _ : state) {
    without = sessionOf(10'000'000, "");
    with = sessionOf(10'000'000, dir);
    std::filesystem::remove_all(dir);
  }
  if (without.peakKb < 0 || with.peakKb < 0) state.SkipWithError("cwtracer failed");
  state.counters["s_without_data"] = without.seconds;
  state.counters["s_with_data"] = with.seconds;
  state.counters["KB_without_data"] = static_cast<double>(without.peakKb);
  state.counters["KB_more_with_data"] = static_cast<double>(with.peakKb - without.peakKb);
}
BENCHMARK(BM_SessionWithData)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
