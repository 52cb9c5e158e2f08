// Benchmarks of long paths: dots per second of a whole plot (with and without the truth beside it)
// on one thread and on all, and the sparse path against the limit of the carried sin/cos on as many; whole
// sessions of 10^3 to 10^8 dots on all threads against one; the peak memory of a session as the
// path grows; the reaction to Ctrl+Break; and the cost of the path's data (CSV rows per second, a
// session writing 10^7 rows into a file and to a null device, against one thread and against dd's
// writing of the same bytes, quiet and beside busy processes).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/portable_math.h"
#include "console/console.h"
#include "in_process.h"
#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "plot/path_data.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "whole_process.h"
#include "work/work_threads.h"

namespace cw {
namespace {

using bench::allThreads;
using bench::benchFont;
using bench::InstantHost;
using bench::nowSec;

// Paths of `dots` dots. Dense: the drift of a secondary 1 km below the target, 0.01 s a step, many
// dots on every pixel. Sparse: a synchronous ellipse at 400 steps a period, every dot on a pixel
// of its own, the most work a dot can be.
Scenario pathOf(std::int64_t dots, bool sparse) {
  Scenario s = circularOrbitAt(400);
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

// A whole plot as the driver makes it, on the run's threads: the steps, the extent, the plot with
// its path (and with the truth, the real path beside it).
void runPlot(Console& console, const Scenario& s, WorkThreads& threads, bool truth = false) {
  const PathSteps steps = planPathSteps(s, console.faults());
  PlotTruth shown;
  LongWork work(&console, threads, plotWorkUnits(s, steps, PlotView::InPlane, truth ? &shown : nullptr, nullptr));
  const PlotScale scale = computePlotScale(s, steps, work);
  drawPlot(console, s, scale, benchFont(), steps.dots, work, {}, truth ? &shown : nullptr);
}

// Args: dots, threads (0: all), sparse, truth.
void BM_PlotSession(benchmark::State& state) {
  if (benchFont() == nullptr) {
    state.SkipWithError("no font");
    return;
  }
  const std::int64_t dots = state.range(0);
  const int threads = state.range(1) == 0 ? allThreads() : static_cast<int>(state.range(1));
  const Scenario s = pathOf(dots, state.range(2) != 0);
  InstantHost host;
  Console console(host);
  const bool truth = state.range(3) != 0;
  WorkThreads pool(threads);
  for (auto _ : state) runPlot(console, s, pool, truth);
  const double allDots = static_cast<double>(dots) * static_cast<double>(state.iterations());
  state.counters["dots/s"] = benchmark::Counter(allDots, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_PlotSession)
    ->ArgNames({"dots", "threads", "sparse", "truth"})
    ->ArgsProduct({{10'000'000, 100'000'000}, {1, 0}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The limit of a path's sines and cosines: the carried sin/cos of every dot's angle, the dots in
// equal shares over `threads` threads running at once, as a pass's chunks are; seconds.
double sinCosLimitSec(const Scenario& s, std::int64_t dots, int threads) {
  std::vector<double> sums(static_cast<std::size_t>(threads));
  const double start = nowSec();
  std::vector<std::thread> running;
  for (int k = 0; k < threads; ++k)
    running.emplace_back([&, k] {
      double sum = 0;
      for (std::int64_t i = dots * k / threads; i < dots * (k + 1) / threads; ++i) {
        const libm::SinCos t = libm::sincos(s.meanMotionRadS * (s.stepSec * static_cast<double>(i)));
        sum += t.cos + t.sin;
      }
      sums[static_cast<std::size_t>(k)] = sum;
    });
  for (std::thread& t : running) t.join();
  benchmark::DoNotOptimize(sums.data());
  return nowSec() - start;
}

// The sparse path of 10^8 dots, a whole plot, against its limit on as many threads, in turn each
// iteration: 1 is the time of a sine and cosine a dot. Arg: threads (0: all).
void BM_SparsePathAgainstLimit(benchmark::State& state) {
  if (benchFont() == nullptr) {
    state.SkipWithError("no font");
    return;
  }
  constexpr std::int64_t kDots = 100'000'000;
  const int threads = state.range(0) == 0 ? allThreads() : static_cast<int>(state.range(0));
  const Scenario s = pathOf(kDots, true);
  InstantHost host;
  Console console(host);
  WorkThreads pool(threads);
  std::vector<double> pathSec, limitSec, ratios;
  for (auto _ : state) {
    const double start = nowSec();
    runPlot(console, s, pool);
    pathSec.push_back(nowSec() - start);
    limitSec.push_back(sinCosLimitSec(s, kDots, threads));
    ratios.push_back(pathSec.back() / limitSec.back());
  }
  state.counters["path_ms"] = bench::median(pathSec) * 1e3;
  state.counters["limit_ms"] = bench::median(limitSec) * 1e3;
  state.counters["path/limit"] = bench::median(ratios);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_SparsePathAgainstLimit)->ArgName("threads")->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

// Peak resident memory of a whole headless session (the program itself, run as a user runs it).
long peakKbOfSession(const std::string& keys) {
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* in = std::tmpfile();
    std::fputs(keys.c_str(), in);
    std::rewind(in);
    dup2(fileno(in), STDIN_FILENO);
    FILE* out = std::fopen("/dev/null", "w");
    dup2(fileno(out), STDOUT_FILENO);
    execl(CW_BINARY, CW_BINARY, "--keys", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

// The keys of a whole session of the path of pathOf(dots, sparse), in the program's own units.
std::string sessionKeys(std::int64_t dots, bool sparse) {
  const Scenario s = pathOf(dots, sparse);
  char keys[200];
  std::snprintf(
      keys, sizeof keys,
      sparse ? " 2\n400\n%.17g\n%.17g\n1\n%.17g\n%.17g\nkn\n" : " 1\n400\n%.17g\n%.17g\n0\n0\n1\n%.17g\n%.17g\nkn\n",
      s.x0Km, s.y0Km, s.runTimeSec / kSecondsPerMinute, s.stepSec / kSecondsPerMinute);
  return keys;
}

void BM_PeakMemory(benchmark::State& state) {
  long small = 0, dense = 0, sparse = 0;
  for (auto _ : state) {
    small = peakKbOfSession(sessionKeys(30, false));
    dense = peakKbOfSession(sessionKeys(100'000'000, false));
    sparse = peakKbOfSession(sessionKeys(100'000'000, true));
  }
  if (small < 0 || dense < 0 || sparse < 0) state.SkipWithError("cwtracer failed");
  state.counters["KB_30_dots"] = static_cast<double>(small);
  state.counters["KB_more_1e8_dense"] = static_cast<double>(dense - small);
  state.counters["KB_more_1e8_sparse"] = static_cast<double>(sparse - small);
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// An escaping secondary (3311 m/s along-track at 400 km, e just above 1), 1e6 minutes at 0.001:
// every real dot of its path is computed alone, some microseconds each.
Scenario escapingPath() {
  Scenario s = circularOrbitAt(400);
  s.vx0KmS = 3.311;
  s.stepSec = 0.06;
  s.runTimeSec = 6e7;
  return s;
}

// From Ctrl+Break during long work on all threads to the end of the program: a 10^10-dot sparse
// path, or (truth:1) with --truth the escaping path. Args: truth.
void BM_BreakReaction(benchmark::State& state) {
  const bool truth = state.range(0) != 0;
  if (benchFont() == nullptr) {
    state.SkipWithError("no font");
    return;
  }
  double worstMs = 0;
  for (auto _ : state) {
    InstantHost host;
    Console console(host);
    host.breakAtSec = nowSec() + 0.3;
    try {
      WorkThreads pool(allThreads());
      runPlot(console, truth ? escapingPath() : pathOf(10'000'000'000, true), pool, truth);
      state.SkipWithError("the path ended before Ctrl+Break");
    } catch (const ProgramEnd&) {
    }
    worstMs = std::max(worstMs, (nowSec() - host.breakAtSec) * 1000.0);
  }
  state.counters["ms_to_end"] = worstMs;
}
BENCHMARK(BM_BreakReaction)
    ->ArgName("truth")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class CountingSink final : public PlotDataSink {
 public:
  void beginPlot() override {}
  void writeCsv(std::string_view text) override { bytes += text.size(); }
  void writeJson(std::string_view) override {}
  void endPlot() override {}
  std::size_t bytes = 0;
};

// The path's CSV rows formed, without a file. Args: rows, threads (0: all), sparse.
void BM_PathCsvRows(benchmark::State& state) {
  const Scenario s = pathOf(state.range(0), state.range(2) != 0);
  const int threads = state.range(1) == 0 ? allThreads() : static_cast<int>(state.range(1));
  const PathTimes dots(s.stepSec, s.runTimeSec);
  CountingSink sink;
  WorkThreads pool(threads);
  for (auto _ : state) {
    LongWork work(nullptr, pool, dots.dotCount());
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

// A folder of the benchmark's own, with the keys of a session in it.
class Scratch {
 public:
  explicit Scratch(const std::string& keys) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cwtracer-bench.XXXXXX").string();
    dir_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    std::ofstream(keysPath()) << keys;
    std::filesystem::create_directory(dataDir());
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string keysPath() const { return dir_ + "/keys"; }
  std::string dataDir() const { return dir_ + "/data"; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

bench::Command sessionCommand(const Scratch& scratch, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {CW_BINARY, "--keys", scratch.keysPath()};
  argv.insert(argv.end(), options.begin(), options.end());
  return {argv};
}

// Whole sessions (the program as a user runs it) of paths of 10^3 to 10^8 dots, dense and sparse:
// on all threads against one, in turn. Args: dots, sparse.
void BM_SessionThreads(benchmark::State& state) {
  const Scratch scratch(sessionKeys(state.range(0), state.range(1) != 0));
  const bench::InTurn in =
      bench::runInTurn(state, {sessionCommand(scratch, {}), sessionCommand(scratch, {"--threads", "1"})});
  state.counters["all_ms"] = in.medianWallSec(0) * 1e3;
  state.counters["one_ms"] = in.medianWallSec(1) * 1e3;
  state.counters["all/one"] = in.wallRatio(0, 1);
  state.counters["all/one_cpu"] = in.cpuRatio(0, 1);
}
BENCHMARK(BM_SessionThreads)
    ->ArgNames({"dots", "sparse"})
    ->ArgsProduct({{1'000, 10'000, 100'000, 1'000'000, 10'000'000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionThreads)
    ->ArgNames({"dots", "sparse"})
    ->ArgsProduct({{100'000'000}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Where the data of BM_SessionWithData goes.
enum class DataTarget { File, NullDevice };

// A session of a dense 10^7-dot path with --data (about 0.9 GB), in turn: on all threads, on one,
// and the floor of its bytes, dd writing the same file with a sync at its end (into a file only);
// with busy > 0 that many busy processes run beside them all. Args: target (0: a file, 1: a null
// device in the data folder, which takes root to make), busy. Against the same session without
// data: the peak memory it adds.
void BM_SessionWithData(benchmark::State& state) {
  const auto target = state.range(0) == 0 ? DataTarget::File : DataTarget::NullDevice;
  const Scratch scratch(sessionKeys(10'000'000, false));
  const std::string csv = scratch.dataDir() + "/plot-001.csv";
  const bench::Command all = sessionCommand(scratch, {"--data", scratch.dataDir()});
  const bench::Command one = sessionCommand(scratch, {"--data", scratch.dataDir(), "--threads", "1"});
  const bench::Command without = sessionCommand(scratch, {});
  std::vector<bench::Command> commands = {all, one};
  if (target == DataTarget::NullDevice) {
    if (mknod(csv.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      state.SkipWithError("a null device in the data folder takes root");
      return;
    }
  } else {
    // The floor's source: the session's own CSV, in the page cache.
    if (bench::timeRun(all).wallSec <= 0) {
      state.SkipWithError("cwtracer failed");
      return;
    }
    std::filesystem::copy_file(csv, scratch.path("source.csv"));
    commands.push_back(bench::Command{
        {"/usr/bin/dd", "if=" + scratch.path("source.csv"), "of=" + scratch.path("floor.out"), "bs=1M", "conv=fsync"}});
  }
  const bench::BusyProcesses busy(static_cast<int>(state.range(1)));
  const bench::InTurn in = bench::runInTurn(state, commands);
  state.counters["all_s"] = in.medianWallSec(0);
  state.counters["one_s"] = in.medianWallSec(1);
  state.counters["all/one"] = in.wallRatio(0, 1);
  state.counters["all/one_cpu"] = in.cpuRatio(0, 1);
  state.counters["KB_more_with_data"] =
      static_cast<double>(bench::peakKbOf(all, scratch.path("peak")) - bench::peakKbOf(without, scratch.path("peak")));
  if (target == DataTarget::File) {
    state.counters["floor_s"] = in.medianWallSec(2);
    state.counters["all/floor"] = in.wallRatio(0, 2);
  }
}
BENCHMARK(BM_SessionWithData)
    ->ArgNames({"null", "busy"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 15})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
