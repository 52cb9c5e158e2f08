// The plot frame in pixels for any R, the dots of a known path, and the ends of the path loop.
#include "plot/plot_screen.h"

#include <gtest/gtest.h>

#include <set>

#include "mechanics/orbit.h"
#include "platform/files/font_file.h"
#include "plot/graphics_screen.h"
#include "plot/plot_scale.h"
#include "support/fake_host.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"

namespace cw {
namespace {

using test::FakeHost;

// Loads the font on the first call and hands out the same object for the rest of the run. If
// loading fails the lambda throws, which leaves the static unset, so the next call tries again.
const Font& font() {
  static const Font f = [] {
    std::string error;
    auto loaded = loadFont("", &error);
    if (!loaded) throw std::runtime_error(error);
    return *loaded;
  }();
  return f;
}

// What one drawPlot call left behind, copied out for the tests. Pixels lie row by row, kPixelWidth
// to a row, and at() doesn't check its bounds.
struct Plot {
  FakeHost host;
  std::vector<std::uint8_t> pixels;
  std::vector<std::string> rows;
  std::uint8_t at(int col, int row) const {
    return pixels[static_cast<std::size_t>(row) * kPixelWidth + static_cast<std::size_t>(col)];
  }
};

Plot draw(const Scenario& s, const PlotScale& scale) {
  Plot p;
  p.host.type(" ");
  Console console(p.host);
  const PathTimes dots(s.stepSec, s.runTimeSec);
  LongWork work(&console, 1, 0);
  drawPlot(console, s, scale, &font(), dots, work);
  EXPECT_FALSE(console.graphicsShown());
  EXPECT_EQ(console.cursor(), (Pos{1, 1}));
  p.pixels = p.host.plotPixels;
  p.rows = p.host.waits.at(0).rows;
  EXPECT_EQ(p.host.waits.at(0).mode, ScreenMode::Graphics);
  return p;
}

// A scenario whose path stays far off the window, so that only the frame is drawn.
Scenario frameOnly() {
  Scenario s = test::orbitAt(400);
  s.x0Km = 1e9;
  s.runTimeSec = 60;
  s.stepSec = 60;
  return s;
}

// A plot scale of half-range halfRangeKm and no extent.
PlotScale halfRangeOnly(double halfRangeKm) {
  PlotScale scale;
  scale.halfRangeKm = halfRangeKm;
  return scale;
}

// Columns 100 and 500 lie on either side of the centre and between tick columns (77 and 126, 465
// and 513), so a tick can't pass for the axis.
bool axisRow(const Plot& p, int row) { return p.at(100, row) == 15 && p.at(500, row) == 15; }

TEST(PlotFrame, MatchesThePixelTableForEveryR) {
  for (double r : {1.0, 5.05, 14.0, 1000.0, 0.004, 1e6, 37.5}) {
    const Plot p = draw(frameOnly(), halfRangeOnly(r));
    const int hRow = axisRow(p, 239) ? 239 : 240;
    ASSERT_TRUE(axisRow(p, hRow)) << "R " << r;
    for (int c = 0; c < kPixelWidth; ++c) {
      const bool onAxis = c >= 77 && c <= 562;
      if (c < 40 || (c > 55 && c < 584) || c > 599) {  // away from the -X and +X labels
        EXPECT_EQ(p.at(c, hRow) == 15, onAxis) << "R " << r << " col " << c;
      }
    }
    const int col = p.at(319, 100) == 15 ? 319 : 320;
    for (int row = 16; row < kPixelHeight; ++row) {
      if (row >= 432 && row <= 447) continue;  // the -Y label
      if (row >= 32 && row <= 47) continue;    // the +Y label
      EXPECT_EQ(p.at(col, row) == 15, row >= 48 && row <= 431) << "R " << r << " row " << row;
    }
    for (int tick : {77, 126, 174, 223, 271, 368, 416, 465, 513, 562})
      for (int row = 237; row <= 242; ++row) EXPECT_EQ(p.at(tick, row), 15) << "R " << r << " tick col " << tick;
    for (int tick : {48, 96, 144, 192, 287, 335, 383, 431})
      for (int c = 317; c <= 322; ++c) EXPECT_EQ(p.at(c, tick), 15) << "R " << r << " tick row " << tick;
  }
}

TEST(PlotFrame, TextRowsTitlePanelsAndLabels) {
  Scenario s = frameOnly();
  s.x0Km = 1e9;
  s.vx0KmS = -0.00165;
  PlotScale scale = halfRangeOnly(14);
  scale.xMinKm = -3.7;
  scale.xMaxKm = 12.2;
  const Plot p = draw(s, scale);
  ASSERT_EQ(p.rows.size(), 30u);
  EXPECT_EQ(FakeHost::trimmed(p.rows[0]), std::string(20, ' ') + "Relative Motion Between Two Satellites");
  EXPECT_EQ(FakeHost::trimmed(p.rows[2]).substr(0, 19), "Alt   =   400.00 km");
  EXPECT_EQ(FakeHost::trimmed(p.rows[2]).substr(39, 2), "+Y");
  EXPECT_EQ(FakeHost::trimmed(p.rows[2]).substr(61), "Xmin =    -3.70 km");
  EXPECT_EQ(FakeHost::trimmed(p.rows[5]).substr(0, 20), "X'(0) =    -1.65 mps");
  EXPECT_EQ(FakeHost::trimmed(p.rows[6]).substr(61), "DX   =     2.80 km");
  EXPECT_EQ(FakeHost::trimmed(p.rows[14]), std::string(5, ' ') + "-X" + std::string(66, ' ') + "+X");
  EXPECT_EQ(FakeHost::trimmed(p.rows[27]), std::string(39, ' ') + "-Y");
  EXPECT_EQ(p.host.waits.at(0).reason, WaitReason::PlotKey);
  // Title pixels stay within columns 160 to 463 of rows 0 to 15.
  for (int row = 0; row < 16; ++row)
    for (int c = 0; c < kPixelWidth; ++c)
      if (c < 160 || c > 463) {
        EXPECT_EQ(p.at(c, row), 0) << c << "," << row;
      }
}

// Pixels set in a but not in b, below the panels (the panels show the scenario's own values).
std::set<std::pair<int, int>> added(const Plot& a, const Plot& b) {
  // Both plots must share one R, so that their frames cancel out. A path pixel lying on an axis is
  // lit in both and therefore isn't reported.
  std::set<std::pair<int, int>> out;
  for (int row = 8 * kCellHeightPx; row < kPixelHeight; ++row)
    for (int c = 0; c < kPixelWidth; ++c)
      if (a.at(c, row) == 15 && b.at(c, row) == 0) out.insert({c, row});
  return out;
}

// A screen used only for toPixel, with the window the plot should have: R up and down, kPlotAspect
// times R to each side.
GraphicsScreen plotMapper(double r) {
  GraphicsScreen mapper(font());
  mapper.setWorldWindow(static_cast<float>(-kPlotAspect * r), static_cast<float>(-r),
                        static_cast<float>(kPlotAspect * r), static_cast<float>(r));
  return mapper;
}

TEST(PlotPath, DotsOfAKnownPathStandWhereTheyShould) {
  Scenario s = test::orbitAt(400);
  s.x0Km = 5;
  s.y0Km = -1;
  s.runTimeSec = 5400;
  s.stepSec = 60;
  const PlotScale scale = test::scalePath(s).scale;
  const Plot p = draw(s, scale);
  Scenario frame = s;
  frame.x0Km = 1e9;
  const Plot f = draw(frame, scale);

  const GraphicsScreen mapper = plotMapper(scale.halfRangeKm);
  std::set<std::pair<int, int>> dots;
  double t = 0;
  for (int k = 0; k <= 91; ++k, t += 60) {
    const auto [x, y] = relativePosition(s, t);
    const auto px = mapper.toPixel(x, y);
    ASSERT_TRUE(px);
    if (k == 91) {
      // One step past the end time: no dot, unless an earlier dot shares the pixel.
      EXPECT_TRUE(dots.count({px->col, px->row}) || p.at(px->col, px->row) == 0);
    } else if (k > 0) {
      dots.insert({px->col, px->row});
      EXPECT_EQ(p.at(px->col, px->row), 15) << "dot " << k;
    }
  }
  // Everything else the path added is the start circle of radius 2 around (x0, y0).
  const auto start = mapper.toPixel(5, -1);
  int circle = 0;
  for (const auto& px : added(p, f)) {
    if (dots.count(px)) continue;
    const int dc = px.first - start->col, dr = px.second - start->row;
    EXPECT_LE(dc * dc + dr * dr, 8) << px.first << "," << px.second;
    EXPECT_GE(dc * dc + dr * dr, 2) << px.first << "," << px.second;
    ++circle;
  }
  EXPECT_GE(circle, 6);
}

TEST(PlotPath, StepLongerThanTheRunGivesTheCircleAndOneDot) {
  Scenario s = test::orbitAt(400);
  s.x0Km = 5;
  s.vx0KmS = 0.01;
  s.runTimeSec = 60;
  s.stepSec = 600;
  const PlotScale scale = test::scalePath(s).scale;
  Scenario frame = s;
  frame.x0Km = 1e9;
  const auto extra = added(draw(s, scale), draw(frame, scale));
  const GraphicsScreen mapper = plotMapper(scale.halfRangeKm);
  const Position atStep = relativePosition(s, 600);
  const auto dot = mapper.toPixel(atStep.xKm, atStep.yKm);
  ASSERT_TRUE(dot);
  EXPECT_TRUE(extra.count({dot->col, dot->row}));
  const Position atTwoSteps = relativePosition(s, 1200);
  const auto third = mapper.toPixel(atTwoSteps.xKm, atTwoSteps.yKm);
  EXPECT_FALSE(third && extra.count({third->col, third->row}));
}

// Nothing but Ctrl+Break ends a path that adding the step would take months to finish; the
// threads are stopped and joined on the way out.
TEST(PlotPath, CtrlBreakEndsAHugeRun) {
  Scenario s = test::orbitAt(400);
  s.y0Km = 1;
  s.runTimeSec = 1e300;
  s.stepSec = 1e-3;
  for (int threads : {1, 4}) {
    FakeHost host;
    host.clockTickSec = 1;
    host.breakAfterSec = 20;  // the user waits 20 s of the clock
    Console console(host);
    const PathTimes dots(s.stepSec, s.runTimeSec);
    ASSERT_GT(dots.dotCount(), std::int64_t{1} << 52);
    LongWork work(&console, threads, dots.dotCount());
    EXPECT_THROW(drawPlot(console, s, halfRangeOnly(1), &font(), dots, work), ProgramEnd);
    EXPECT_FALSE(console.graphicsShown());
    EXPECT_FALSE(host.progress.empty());
  }
}

TEST(PlotScreen, NoFontIsFatalError5) {
  FakeHost host;
  Console console(host);
  const Scenario s = frameOnly();
  const PathTimes dots(s.stepSec, s.runTimeSec);
  LongWork work(&console, 1, 0);
  EXPECT_THROW(drawPlot(console, s, halfRangeOnly(1), nullptr, dots, work), ProgramEnd);
  console.closeConsole(EndReason::Fatal);
  EXPECT_EQ(host.endReport, "Error 5 at pgm-ctr: 181");  // the font's place, fixed whatever the code around it
}

}  // namespace
}  // namespace cw
