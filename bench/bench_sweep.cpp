// Times the delta-V sweep per row: solving and formatting the CSV, the summary, the chart, and the
// whole pass on all cores; and the sweep command as a whole process, its CSV into a file and to
// /dev/null, on all threads against one and against dd's writing of the same bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/sweep_pass.h"
#include "app/sweep_text.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"
#include "plot/sweep_chart.h"
#include "whole_process.h"
#include "work/work_threads.h"

namespace {

// The README's case, 400 km from x0 = 10 km, over 1 to 300 minutes in the given number of rows.
cw::RendezvousSweep readmeSweep(std::int64_t rows) {
  cw::Scenario s = cw::circularOrbitAt(400);
  s.x0Km = 10;
  return cw::RendezvousSweep(s, {1, 300, 299.0 / static_cast<double>(rows - 1)});
}

void BM_CsvRows(benchmark::State& state) {
  const cw::RendezvousSweep sweep = readmeSweep(state.range(0));
  std::string csv;
  for (auto _ : state) {
    csv.clear();
    for (std::int64_t i = 0; i < sweep.rowCount(); ++i) cw::appendSweepCsvRow(csv, sweep.row(i));
    benchmark::DoNotOptimize(csv.data());
  }
  state.SetItemsProcessed(state.iterations() * sweep.rowCount());
}
BENCHMARK(BM_CsvRows)->Arg(1001)->Arg(100'000);

void BM_Summary(benchmark::State& state) {
  const cw::RendezvousSweep sweep = readmeSweep(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(cw::summarizeSweep(sweep));
  state.SetItemsProcessed(state.iterations() * sweep.rowCount());
}
BENCHMARK(BM_Summary)->Arg(1001)->Arg(100'000);

void BM_Chart(benchmark::State& state) {
  const cw::RendezvousSweep sweep = readmeSweep(state.range(0));
  const cw::SweepSummary summary = cw::summarizeSweep(sweep);
  static const cw::Font font{};
  cw::GraphicsScreen screen(font);
  for (auto _ : state) {
    cw::drawSweepChart(screen, sweep, summary);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * sweep.rowCount());
}
BENCHMARK(BM_Chart)->Arg(1001)->Arg(100'000);

// The whole sweep as the command runs it: every row solved once and written as CSV (counted, not
// kept), the summary and the chart's curves, on all cores. Args: rows, truth.
void BM_SweepPass(benchmark::State& state) {
  cw::Scenario s;
  s.altitudeKm = 400;
  cw::computeOrbit(s);
  s.x0Km = 10;
  const std::int64_t rows = state.range(0);
  const std::optional<cw::TruthFrame> truth =
      state.range(1) != 0 ? std::optional(cw::TruthFrame::Cartesian) : std::nullopt;
  const cw::RendezvousSweep sweep(s, {0, 300, 300.0 / static_cast<double>(rows - 1)}, truth);
  static const cw::Font font{};
  cw::GraphicsScreen chart(font);
  cw::setSweepChartWindow(chart, truth.has_value());
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::size_t bytes = 0;
  cw::WorkThreads pool(threads);
  for (auto _ : state) {
    cw::LongWork work(nullptr, pool, sweep.sampleCount());
    benchmark::DoNotOptimize(cw::runSweepPass(
        sweep, work, [&](std::string_view t) { bytes += t.size(); }, &chart));
  }
  state.SetItemsProcessed(state.iterations() * sweep.rowCount());
  state.counters["threads"] = threads;
}
BENCHMARK(BM_SweepPass)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A coarse step over many periods: three rows, 21 600 periods apart, and the 691 000 samples of
// the determinant between them, which share the cores as a fine step's rows do; against one thread.
void BM_SweepPassCoarseStep(benchmark::State& state) {
  cw::Scenario s = cw::circularOrbitAt(400);
  s.x0Km = 10;
  s.y0Km = 1;
  const cw::RendezvousSweep sweep(s, {0, 4e6, 2e6});
  const int threads = state.range(0) != 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : 1;
  for (auto _ : state) {
    cw::LongWork work(nullptr, threads, sweep.sampleCount());
    benchmark::DoNotOptimize(cw::runSweepPass(sweep, work, nullptr, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * sweep.sampleCount());
  state.counters["threads"] = threads;
}
BENCHMARK(BM_SweepPassCoarseStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command as a user runs it: a 10^7-row sweep from 10 km ahead at 400 km, in turn on all
// threads and on one, and (into a file) the floor of its bytes, dd writing the same file with a
// sync at its end. Args: null (0: the CSV into a file, 1: to /dev/null).
void BM_SweepCommand(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "cwtracer-sweep.XXXXXX").string();
  const std::string dir = mkdtemp(pattern.data()) != nullptr ? pattern : "";
  const bool toNull = state.range(0) != 0;
  const std::string csv = toNull ? "/dev/null" : dir + "/sweep.csv";
  char step[32];
  std::snprintf(step, sizeof step, "%.17g", 300.0 / (10'000'000 - 1));
  const std::vector<std::string> sweep = {CW_BINARY, "sweep", "--alt", "400", "--x0",   "10", "--y0",  "0",
                                          "--from",  "0",     "--to",  "300", "--step", step, "--csv", csv};
  std::vector<std::string> oneThread = sweep;
  oneThread.insert(oneThread.end(), {"--threads", "1"});
  std::vector<cw::bench::Command> commands = {{sweep}, {oneThread}};
  if (!toNull) {
    if (cw::bench::timeRun(commands[0]).wallSec <= 0) state.SkipWithError("cwtracer failed");
    std::filesystem::copy_file(csv, dir + "/source.csv");
    commands.push_back(
        {{"/usr/bin/dd", "if=" + dir + "/source.csv", "of=" + dir + "/floor.out", "bs=1M", "conv=fsync"}});
  }
  const cw::bench::InTurn in = cw::bench::runInTurn(state, commands);
  state.counters["all_s"] = in.medianWallSec(0);
  state.counters["one_s"] = in.medianWallSec(1);
  state.counters["all/one"] = in.wallRatio(0, 1);
  state.counters["all/one_cpu"] = in.cpuRatio(0, 1);
  state.counters["peak_MB"] = static_cast<double>(cw::bench::peakKbOf(commands[0], dir + "/peak")) / 1024;
  if (!toNull) {
    state.counters["floor_s"] = in.medianWallSec(2);
    state.counters["all/floor"] = in.wallRatio(0, 2);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SweepCommand)->ArgName("null")->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
