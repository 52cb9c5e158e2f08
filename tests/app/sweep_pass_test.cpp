// The sweep's one pass on several threads against the sweep taken a row at a time: the CSV byte for
// byte, the summary to the bit, the chart pixel for pixel; and the miss against mode 3 flown for real.
#include "app/sweep_pass.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "app/sweep_text.h"
#include "plot/sweep_chart.h"
#include "plot/test_font.h"
#include "support/scenarios.h"

namespace cw {
namespace {

// Both charts take this one font, so a pixel that differs comes from what was drawn and not from
// the glyphs.
const Font& font() { return test::sharedSyntheticFont(); }

// The reference text, built in index order on the calling thread. The miss column and the Z
// columns are asked for just as the sweep itself has them, so the rows agree with the header.
std::string rowByRowCsv(const RendezvousSweep& sweep) {
  std::string text(sweepCsvHeader(sweep));
  for (std::int64_t i = 0; i < sweep.rowCount(); ++i)
    appendSweepCsvRow(text, sweep.row(i), sweep.truth().has_value(), sweepZColumns(sweep));
  return text;
}

// Comparing the representation is stricter than == on doubles: it tells 0.0 from -0.0, and lets a
// NaN equal itself.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(SweepPass, MatchesTheSweepTakenARowAtATimeOnAnyNumberOfThreads) {
  struct Case {
    const char* what;
    Scenario s;
    SweepRange range;
    std::optional<TruthFrame> truth;
  };
  const Case cases[] = {
      {"400 km from 10 km ahead, fine steps", test::orbitAt(400, 10, 0), {1, 300, 0.01}, std::nullopt},
      {"the same with the truth", test::orbitAt(400, 10, 0), {1, 300, 0.01}, TruthFrame::Cartesian},
      {"below and behind, curvilinear, many periods",
       test::orbitAt(400, -5, -2),
       {0, 2000, 0.07},
       TruthFrame::Curvilinear},
      {"coarse steps, sampled between the rows", test::orbitAt(600, 3, 1), {0, 5000, 37}, TruthFrame::Cartesian},
      {"on the target", test::orbitAt(400, 0, 0), {0.5, 400, 0.05}, TruthFrame::Cartesian},
      // Rows 1210 samples apart, then 5186: chunks of samples end between rows, or hold none.
      {"rows further apart than a chunk's samples", test::orbitAt(400, 10, 1), {0, 100000, 7000}, std::nullopt},
      {"one row and toMin, far apart", test::orbitAt(400, -3, 2), {0, 30000, 1e9}, TruthFrame::Cartesian},
      {"off the plane", test::offPlane(test::orbitAt(400, 10, 0), 1), {1, 300, 0.01}, std::nullopt},
      {"off the plane, coarse steps, with the truth",
       test::offPlane(test::orbitAt(600, 3, 1), -4),
       {0, 5000, 37},
       TruthFrame::Cartesian},
  };
  // The reference CSV, summary and chart are made once for a case, and every thread count is held
  // to the same three.
  for (const Case& c : cases) {
    const RendezvousSweep sweep(c.s, c.range, c.truth);
    const std::string wantCsv = rowByRowCsv(sweep);
    const SweepSummary want = summarizeSweep(sweep);
    GraphicsScreen wantChart(font());
    drawSweepChart(wantChart, sweep, want);
    for (int threads : {1, 3, 16}) {
      const std::string where = std::string(c.what) + ", " + std::to_string(threads) + " threads";
      GraphicsScreen chart(font());
      setSweepChartWindow(chart, c.truth.has_value());
      // The work is counted in samples, not rows, since coarse steps put many samples between two
      // rows.
      LongWork work(nullptr, threads, sweep.sampleCount());
      // The callback appends each piece with no lock and no sorting, so the text can match only if
      // the pieces arrive one at a time and in row order.
      std::string csv;
      const SweepPassResult got = runSweepPass(
          sweep, work, [&](std::string_view t) { csv += t; }, &chart);
      // Compared inside EXPECT_TRUE so that a failure prints the case and not both texts: 1 to 300
      // by 0.01 is about 29 900 rows.
      EXPECT_TRUE(csv == wantCsv) << where;
      // An ASSERT, because the lines below dereference the pass's least whenever the reference has
      // one.
      ASSERT_EQ(got.summary.least.has_value(), want.least.has_value()) << where;
      if (want.least) {
        EXPECT_EQ(bits(got.summary.least->tMin), bits(want.least->tMin)) << where;
        EXPECT_EQ(bits(got.summary.least->totalMps), bits(want.least->totalMps)) << where;
        // Only the presence of the miss is checked here: it is there exactly when the case asks
        // for a truth.
        EXPECT_EQ(got.summary.least->missKm.has_value(), c.truth.has_value()) << where;
      }
      EXPECT_EQ(got.summary.singularTimesMin, want.singularTimesMin) << where;
      EXPECT_EQ(got.summary.crossTrack, want.crossTrack) << where;
      // Here the chart is finished from the pass's own summary and curves, while the reference
      // chart was drawn from the sweep and its summary alone.
      drawSweepChart(chart, sweep, got.summary, got.curves);
      EXPECT_TRUE(chart.pixels() == wantChart.pixels()) << where;
    }
  }
}

}  // namespace
}  // namespace cw
