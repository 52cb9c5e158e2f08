// Benchmarks of the safety checks (--safety): a rendezvous's checks, most of them the day-long drift from
// every dot, against the plot of the same path without them, on one thread and on all; and the sweep's
// rows with their safety columns against the rows without.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

#include "app/safety_pass.h"
#include "app/sweep_pass.h"
#include "console/console.h"
#include "in_process.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous.h"
#include "mechanics/rendezvous_sweep.h"
#include "mechanics/units.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "plot/safety_marks.h"

namespace cw {
namespace {

using bench::allThreads;
using bench::benchFont;
using bench::InstantHost;
using bench::nowSec;

// The README's rendezvous aimed at a hold point 1 km ahead of the target, its 30 minutes in `dots` dots.
struct Transfer {
  Scenario s;
  RendezvousSolution solution;
  SafetyRequest request;
};

Transfer transferOf(std::int64_t dots) {
  Transfer t;
  t.s = circularOrbitAt(400);
  t.s.x0Km = 10;
  t.request.keepOutRadiusKm = kDefaultKeepOutRadiusKm;
  t.request.aim = AimPoint{1.0, 0.0, 0.0};
  t.s.runTimeSec = 30 * kSecondsPerMinute;
  t.s.stepSec = t.s.runTimeSec / static_cast<double>(dots - 1);
  t.solution = solveRendezvous(t.s, t.s.runTimeSec, *t.request.aim);
  t.s.vx0KmS = t.solution.tpiVxKmS;
  t.s.vy0KmS = t.solution.tpiVyKmS;
  return t;
}

// The plot as the driver makes it, with the safety's marks when given; seconds.
double plotSec(Console& console, const Scenario& s, int threads, const PlotSafety* safety) {
  const double start = nowSec();
  const PathSteps steps = planPathSteps(s, console.faults());
  LongWork work(&console, threads, plotWorkUnits(s, steps, PlotView::InPlane, nullptr, safety));
  const PlotScale scale = computePlotScale(s, steps, work);
  drawPlot(console, s, scale, benchFont(), steps.dots, work, {}, nullptr, PlotView::InPlane, safety);
  return nowSec() - start;
}

// Args: dots, threads (0: all). The checks' time and the plot's without them; of_path is their
// ratio, the share the checks add to the selection.
void BM_RendezvousSafety(benchmark::State& state) {
  if (benchFont() == nullptr) {
    state.SkipWithError("no font");
    return;
  }
  const std::int64_t dots = state.range(0);
  const int threads = state.range(1) == 0 ? allThreads() : static_cast<int>(state.range(1));
  const Transfer t = transferOf(dots);
  InstantHost host;
  Console console(host);
  double checksSec = 0, pathSec = 0, marksSec = 0;
  for (auto _ : state) {
    const PathSteps steps = planPathSteps(t.s, console.faults());
    const double start = nowSec();
    LongWork work(&console, threads, plotSafetyUnits(t.s, true, steps.dots, std::nullopt));
    const PlotSafety safety = findPlotSafety(t.s, true, t.solution, t.request, steps.dots, std::nullopt, work);
    checksSec += nowSec() - start;
    const double plain = plotSec(console, t.s, threads, nullptr);
    pathSec += plain;
    marksSec += plotSec(console, t.s, threads, &safety) - plain;
    benchmark::DoNotOptimize(safety.missed->passive.closest.distanceKm);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["threads"] = threads;
  state.counters["checks_ms"] = 1e3 * checksSec / n;
  state.counters["path_ms"] = 1e3 * pathSec / n;
  state.counters["marks_ms"] = 1e3 * marksSec / n;
  state.counters["of_path"] = checksSec / pathSec;
  state.counters["day_drifts/s"] = static_cast<double>(dots) * n / checksSec;
}
BENCHMARK(BM_RendezvousSafety)
    ->ArgNames({"dots", "threads"})
    ->ArgsProduct({{1'000, 100'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Args: rows, safety (0, 1). The sweep's pass over its rows, with the safety columns or without.
void BM_SweepSafety(benchmark::State& state) {
  Scenario s = circularOrbitAt(400);
  s.x0Km = 10;
  const std::int64_t rows = state.range(0);
  const SweepRange range{1.0, 300.0, 299.0 / static_cast<double>(rows - 1)};
  const RendezvousSweep sweep(s, range, std::nullopt, AimPoint{1.0, 0.0, 0.0});
  const std::optional<double> radius =
      state.range(1) != 0 ? std::optional<double>(kDefaultKeepOutRadiusKm) : std::nullopt;
  for (auto _ : state) {
    LongWork work(nullptr, allThreads(), sweep.sampleCount());
    const SweepPassResult pass = runSweepPass(
        sweep, work, [](std::string_view) {}, nullptr, radius);
    benchmark::DoNotOptimize(pass.safety.safeRows);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SweepSafety)
    ->ArgNames({"rows", "safety"})
    ->ArgsProduct({{100'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
