// Times the delta-V sweep per row: solving and formatting the CSV, the summary, and the chart.
#include <benchmark/benchmark.h>

#include <string>

#include "app/sweep_text.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"
#include "plot/sweep_chart.h"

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

}  // namespace

BENCHMARK_MAIN();
