// Tests of the sweep chart: what the summary found is drawn where its times lie, and the delta-V
// axis turns logarithmic only beyond two decades.
#include "plot/sweep_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/scenarios.h"
#include "support/system_font.h"

namespace cw {
namespace {

constexpr std::uint8_t kBlue = 9, kRed = 12, kGreen = 10, kCyan = 11, kYellow = 14;

// The system's own font: its blank cells are blank, as the labels' placing expects.
struct Chart {
  const Font& font = *test::systemFont();
  GraphicsScreen screen{font};
  std::optional<RendezvousSweep> sweep;
  SweepSummary summary;

  Chart(double x0Km, double y0Km, double fromMin, double toMin, std::optional<double> stepMin = std::nullopt,
        std::optional<TruthFrame> truth = std::nullopt, std::optional<double> z0Km = std::nullopt) {
    const Scenario inPlane = test::orbitAt(400, x0Km, y0Km);
    const Scenario s = z0Km ? test::offPlane(inPlane, *z0Km) : inPlane;
    sweep.emplace(s, SweepRange{fromMin, toMin, stepMin.value_or(defaultSweepStepMin(fromMin, toMin))}, truth);
    summary = summarizeSweep(*sweep);
    drawSweepChart(screen, *sweep, summary);
  }

  // Columns holding at least `least` pixels of the colour in pixel rows rowsFrom to rowsUpTo - 1.
  std::vector<int> columnsOf(std::uint8_t colour, int least, int rowsUpTo = kPixelHeight, int rowsFrom = 0) const {
    std::vector<int> cols;
    for (int c = 0; c < kPixelWidth; ++c) {
      int n = 0;
      for (int r = rowsFrom; r < rowsUpTo; ++r) n += screen.pixel(c, r) == colour;
      if (n >= least) cols.push_back(c);
    }
    return cols;
  }

  // Whether the text stands somewhere on the screen in the font's glyphs, each cell whole.
  bool shows(std::string_view text) const { return find(text).has_value(); }
  std::optional<PixelPoint> find(std::string_view text) const {
    const int width = static_cast<int>(text.size()) * kCellWidthPx;
    for (int top = 0; top + kCellHeightPx <= kPixelHeight; ++top)
      for (int left = 0; left + width <= kPixelWidth; ++left)
        if (textAt(text, left, top)) return PixelPoint{left, top};
    return std::nullopt;
  }

 private:
  bool textAt(std::string_view text, int left, int top) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto& glyph = font.glyph(static_cast<std::uint8_t>(text[i]));
      for (int r = 0; r < kCellHeightPx; ++r)
        for (int b = 0; b < kCellWidthPx; ++b) {
          const bool lit = ((glyph[static_cast<std::size_t>(r)] >> (7 - b)) & 1) != 0;
          if ((screen.pixel(left + static_cast<int>(i) * kCellWidthPx + b, top + r) != kColourBlack) != lit)
            return false;
        }
    }
    return true;
  }
};

// Where a time lies between the first and last singular time, as a fraction, in the picture and
// in minutes.
double fractionBetween(double v, double first, double last) { return (v - first) / (last - first); }

TEST(SweepChartTest, SingularTimesPeriodsAndTheLeastStandWhereTheirTimesLie) {
  const Chart chart(10, 0, 1, 300);
  const std::vector<double>& singular = chart.summary.singularTimesMin;
  ASSERT_EQ(singular.size(), 5u);
  const std::vector<int> red = chart.columnsOf(kRed, 50);
  ASSERT_EQ(red.size(), singular.size());
  constexpr double kOnePixel = 1.5 / 519;  // the data box is about 520 pixels wide
  for (std::size_t i = 0; i < red.size(); ++i)
    EXPECT_NEAR(fractionBetween(red[i], red.front(), red.back()),
                fractionBetween(singular[i], singular.front(), singular.back()), kOnePixel)
        << i;

  // The whole periods are singular: the period marks fall on the first, third and fifth line
  // (their labels "1P", "2P", "3P" stand on the last two text rows, left out here).
  const std::vector<int> cyan = chart.columnsOf(kCyan, 8, kPixelHeight - 2 * kCellHeightPx);
  EXPECT_EQ(cyan, (std::vector<int>{red[0], red[2], red[4]}));

  ASSERT_TRUE(chart.summary.least);
  EXPECT_TRUE(chart.shows("Least 0.4001 m/s at 277.42 min"));
  // The circle: the columns around the least's own, within a few pixels.
  const std::vector<int> ring = chart.columnsOf(kGreen, 3);
  const double leastFraction = fractionBetween(chart.summary.least->tMin, singular.front(), singular.back());
  bool ringNearLeast = false;
  for (int c : ring)
    ringNearLeast =
        ringNearLeast || std::abs(fractionBetween(c, red.front(), red.back()) - leastFraction) < 4 * kOnePixel;
  EXPECT_TRUE(ringNearLeast);

  // The curve's lowest pixel is the least.
  int lowestRow = -1, lowestCol = -1;
  for (int c = 0; c < kPixelWidth; ++c)
    for (int r = 0; r < kPixelHeight; ++r)
      if (chart.screen.pixel(c, r) == kYellow && r > lowestRow) {
        lowestRow = r;
        lowestCol = c;
      }
  EXPECT_NEAR(fractionBetween(lowestCol, red.front(), red.back()), leastFraction, 4 * kOnePixel);
}

// The least's label crosses nothing: around its cells a blank border, a coarse step or a least on
// the curve's busiest stretch alike.
TEST(SweepChartTest, TheLeastsLabelCrossesNoLineNorTheFrame) {
  struct Case {
    double x0Km, y0Km, fromMin, toMin;
    std::optional<double> stepMin;
  };
  const Case cases[] = {
      {10, 0, 1, 300, std::nullopt},  {1, 1, 0, 925.60461, 300},    {1, 1, 0, 925.60461, std::nullopt},
      {-20, 5, 20, 80, std::nullopt}, {3, -2, 1, 40, std::nullopt}, {0, 1, 5, 2000, std::nullopt},
  };
  for (const Case& c : cases) {
    const Chart chart(c.x0Km, c.y0Km, c.fromMin, c.toMin, c.stepMin);
    ASSERT_TRUE(chart.summary.least);
    char text[96];
    std::snprintf(text, sizeof text, "Least %.4g m/s at %.2f min", chart.summary.least->totalMps,
                  chart.summary.least->tMin);
    const auto at = chart.find(text);
    ASSERT_TRUE(at) << text;
    const int width = static_cast<int>(std::string_view(text).size()) * kCellWidthPx;
    for (int y = at->row - 1; y <= at->row + kCellHeightPx; ++y)
      for (int x = at->col - 1; x <= at->col + width; ++x) {
        const bool border = y < at->row || y >= at->row + kCellHeightPx || x < at->col || x >= at->col + width;
        if (border) {
          ASSERT_EQ(chart.screen.pixel(x, y), kColourBlack) << text << ": pixel " << x << "," << y;
        }
      }
  }
}

// A step past the whole range: the one row (time 0) has no solution, the samples after it do.
TEST(SweepChartTest, WithNoRowSolvedTheLeastStillStandsOnItsAxis) {
  const Chart chart(10, 1, 0, 500, 1e9);
  ASSERT_TRUE(chart.summary.least);
  EXPECT_TRUE(chart.shows("No row has a solution; the least lies between rows"));
  EXPECT_FALSE(chart.shows("No time in the range has a two-impulse solution"));
  // The ring at the least's time, below the texts above the box.
  const std::vector<int> ringBelowTexts = chart.columnsOf(kGreen, 3, kPixelHeight, 3 * kCellHeightPx);
  ASSERT_FALSE(ringBelowTexts.empty());
  const std::vector<int> red = chart.columnsOf(kRed, 50);
  ASSERT_GE(red.size(), 2u);
  const std::vector<double>& singular = chart.summary.singularTimesMin;
  const double leastFraction = fractionBetween(chart.summary.least->tMin, singular.front(), singular.back());
  EXPECT_NEAR(fractionBetween(ringBelowTexts.front(), red.front(), red.back()), leastFraction, 0.02);
}

TEST(SweepChartTest, DeltaVAxisIsLogarithmicOnlyBeyondTwoDecades) {
  struct Case {
    double x0Km, y0Km, fromMin, toMin;
    bool logarithmic;
    std::vector<std::string> labels;  // tick labels of the delta-V axis that must be shown
  };
  const Case cases[] = {
      {10, 0, 1, 300, true, {"0.1", "1", "10", "100", "1000"}},             // 0.40 .. 334 m/s
      {-20, 5, 20, 80, false, {"15", "20", "25", "30", "35", "40", "45"}},  // 18.5 .. 43.5 m/s
      {10, 0, 20, 100, false, {"0", "5", "10", "15", "20"}},                // 1.2 .. 18 m/s: 1.2 decades
  };
  for (const Case& c : cases) {
    const Chart chart(c.x0Km, c.y0Km, c.fromMin, c.toMin);
    EXPECT_EQ(chart.shows("Total Delta-V (m/s, log scale)"), c.logarithmic) << c.fromMin << ".." << c.toMin;
    EXPECT_EQ(chart.shows("Total Delta-V (m/s)"), !c.logarithmic) << c.fromMin << ".." << c.toMin;
    for (const std::string& label : c.labels) EXPECT_TRUE(chart.shows(label)) << label;
  }
}

// With the truth, the miss against the time in light magenta on an axis of its own at the right,
// and the least still labelled where nothing crosses it.
TEST(SweepChartTest, TheMissStandsOnAnAxisOfItsOwn) {
  const Chart plain(10, 0, 1, 300);
  const Chart truth(10, 0, 1, 300, std::nullopt, TruthFrame::Cartesian);
  ASSERT_TRUE(truth.summary.least && truth.summary.least->missKm);
  EXPECT_TRUE(plain.columnsOf(kColourLightMagenta, 1).empty());
  EXPECT_GT(truth.columnsOf(kColourLightMagenta, 1).size(), 400u) << "the miss curve across the box";
  EXPECT_TRUE(truth.shows("Miss (km)"));
  char label[64];
  std::snprintf(label, sizeof label, "Least %.4g m/s at %.2f min", truth.summary.least->totalMps,
                truth.summary.least->tMin);
  EXPECT_TRUE(truth.shows(label));
  EXPECT_TRUE(plain.shows(label));
}

// The miss axis names the frame its start is read in, over its title, where the frame's word does
// not reach the chart's title.
TEST(SweepChartTest, TheMissAxisNamesTheFrame) {
  for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
    const Chart truth(10, 0, 1, 300, std::nullopt, frame);
    const std::string_view name = truthFrameName(frame);
    const std::optional<PixelPoint> at = truth.find(name);
    const std::optional<PixelPoint> title = truth.find("Miss (km)");
    ASSERT_TRUE(at && title) << name;
    EXPECT_EQ(at->row + kCellHeightPx, title->row) << name;
    EXPECT_EQ(at->col + static_cast<int>(name.size()) * kCellWidthPx, title->col + 9 * kCellWidthPx) << name;
    std::set<std::uint8_t> inks;
    for (int r = at->row; r < at->row + kCellHeightPx; ++r)
      for (int c = at->col; c < at->col + static_cast<int>(name.size()) * kCellWidthPx; ++c)
        inks.insert(truth.screen.pixel(c, r));
    EXPECT_EQ(inks, (std::set<std::uint8_t>{kColourBlack, kColourLightMagenta})) << name << ": in the miss's colour";
    const std::optional<PixelPoint> chartTitle = truth.find("Rendezvous Delta-V against Transfer Time");
    ASSERT_TRUE(chartTitle);
    EXPECT_LT(chartTitle->col + 40 * kCellWidthPx, at->col) << name;
  }
  const Chart plain(10, 0, 1, 300);
  EXPECT_FALSE(plain.shows("cartesian"));
}

// Off the plane the cross-track singular times are dashed light blue lines where their times lie,
// between the dots of the in-plane lines: at the whole periods, singular both ways, both show in one
// column; their legend stands at the left of the time axis's title, and the least keeps its label.
TEST(SweepChartTest, CrossTrackSingularTimesAreDashedLinesOfTheirOwn) {
  const Chart plain(10, 0, 1, 300);
  EXPECT_TRUE(plain.columnsOf(kBlue, 1).empty());
  const Chart off(10, 0, 1, 300, std::nullopt, std::nullopt, 1);
  const CrossTrackSingularTimes& cross = off.summary.crossTrack;
  ASSERT_EQ(cross.count, 6);
  // In the box's rows only (the legend's sample stands below it).
  const std::vector<int> blue = off.columnsOf(kBlue, 50, kPixelHeight - 2 * kCellHeightPx);
  const std::vector<int> red = off.columnsOf(kRed, 50);
  ASSERT_EQ(blue.size(), 6u);
  ASSERT_EQ(red, plain.columnsOf(kRed, 50)) << "the in-plane lines as without the offset";
  const std::vector<double>& singular = off.summary.singularTimesMin;
  constexpr double kOnePixel = 1.5 / 519;
  for (std::int64_t i = 0; i < cross.count; ++i) {
    const int col = blue[static_cast<std::size_t>(i)];
    EXPECT_NEAR(fractionBetween(col, red.front(), red.back()),
                fractionBetween(cross.timeMin(i), singular.front(), singular.back()), kOnePixel)
        << i;
    EXPECT_EQ(std::count(red.begin(), red.end(), col), cross.wholePeriod(i) ? 1 : 0) << "k = " << cross.k(i);
  }
  // A dashed column: lit in twos every six rows, never where the in-plane dots stand.
  const int whole = blue[1];
  for (int row = 60; row < 420; ++row) {
    const std::uint8_t p = off.screen.pixel(whole, row);
    if (p == kBlue) {
      EXPECT_NE((row - 56) % 3, 0) << row;
    }
  }
  EXPECT_TRUE(off.shows("cross-track singular"));
  EXPECT_TRUE(off.shows("singular time"));
  EXPECT_TRUE(off.shows("Alt = 400.00 km   (X, Y, Z)(0) = (10.00, 0.00, 1.00) km"));
  char label[64];
  std::snprintf(label, sizeof label, "Least %.4g m/s at %.2f min", off.summary.least->totalMps,
                off.summary.least->tMin);
  EXPECT_TRUE(off.shows(label)) << label;

  // A long start and the miss axis: the inputs' line ends before the miss axis's title.
  const Chart far(-1234.5, -12.25, 1, 300, std::nullopt, TruthFrame::Cartesian, -1000);
  const auto inputs = far.find("Alt = 400.00 km   (X, Y, Z)(0) = (-1234.50, -12.25, -1000.00) km");
  const auto missTitle = far.find("Miss (km)");
  ASSERT_TRUE(inputs && missTitle);
  EXPECT_LT(inputs->col + 63 * kCellWidthPx, missTitle->col);
}

// Rows either side of a cross-track singular time are not joined: the total runs off to infinity
// between them. In the plane the same two rows are one branch.
TEST(SweepChartTest, TheCurveIsNotJoinedAcrossACrossTrackSingularTime) {
  for (const std::optional<double> z0Km : {std::optional<double>{}, std::optional<double>{1.0}}) {
    const Scenario inPlane = test::orbitAt(400, 10, 0);
    const RendezvousSweep sweep(z0Km ? test::offPlane(inPlane, *z0Km) : inPlane, {40, 50, 10});
    const SweepCurves curves = sweepCurvesOf(sweep);
    ASSERT_EQ(curves.total.runs().size(), 2u);
    EXPECT_EQ(curves.total.runs()[1].joined, !z0Km) << "46.28 minutes lies between the rows";
  }
}

}  // namespace
}  // namespace cw
