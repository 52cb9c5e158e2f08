// The real path beside the plot: the split pass against the one-thread reference bit for bit, and
// the plot with and without it differing only by the light-red dots under the path's, the two
// panel rows and the legend.
#include "plot/truth_path.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/faults.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "plot/test_font.h"
#include "support/fake_host.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"

namespace cw {
namespace {

using test::FakeHost;
using test::mode1;
using test::mode2;
using test::mode3;
using test::withCrossTrack;

const Font& font() { return test::sharedSyntheticFont(); }
using test::setPlotWindow;

// A path as the plot shows it: the scenario, its plot scale, whether it is a rendezvous's (mode 3)
// and the view's plane it is shown in.
struct PlotCase {
  Scenario s;
  PlotScale scale;
  bool rendezvous = false;
  PlotView view = PlotView::InPlane;
};

constexpr bool kRendezvous = true;

PlotCase scaled(const Scenario& s, bool rendezvous = false, PlotView view = PlotView::InPlane) {
  return {s, test::scalePath(s, 4, view).scale, rendezvous, view};
}

struct TruthOutcome {
  TruthSummary summary;
  std::vector<std::uint8_t> pixels;
  // Stays empty for the one-thread reference, which draws only the real path; pathOneThread gives
  // the pixels to hold it against.
  std::vector<std::uint8_t> pathPixels;  // the plot's own dots, drawn by the same pass
};

// threads 0: the one-thread reference. The split pass draws the plot's own dots on a layer too,
// which drawPath then lays on a screen (pathPixels), as the plot does.
TruthOutcome truthPass(const PlotCase& c, TruthFrame frame, int threads) {
  const Scenario& s = c.s;
  const double r = c.scale.halfRangeKm;
  GraphicsScreen layer(font());
  setPlotWindow(layer, r);
  TruthOutcome out;
  if (threads == 0) {
    out.summary = drawTruthPathOneThread(layer, s, frame, c.rendezvous, c.view);
  } else {
    const PathTimes dots(s.stepSec, s.runTimeSec);
    LongWork work(nullptr, threads, dots.dotCount());
    GraphicsScreen pathLayer(font());
    setPlotWindow(pathLayer, r);
    out.summary = drawTruthPath(layer, s, frame, c.rendezvous, dots, work, &pathLayer, c.view);
    GraphicsScreen path(font());
    setPlotWindow(path, r);
    drawPath(path, s, r, dots, work, &pathLayer, c.view);
    out.pathPixels = path.pixels();
  }
  out.pixels = layer.pixels();
  return out;
}

std::vector<std::uint8_t> pathOneThread(const PlotCase& c) {
  GraphicsScreen path(font());
  setPlotWindow(path, c.scale.halfRangeKm);
  drawPathOneThread(path, c.s, c.scale.halfRangeKm, c.view);
  return path.pixels();
}

TEST(TruthPath, SplitPassMatchesTheOneThreadReference) {
  const double periodSec = test::orbitAt(400).periodSec;
  struct SplitCase {
    std::string what;
    Scenario s;
    bool rendezvous = false;
    PlotView view = PlotView::InPlane;
  };
  using test::mode3InSpace;
  using test::withCrossTrack;
  constexpr PlotView kAcross = PlotView::CrossTrack;
  const std::vector<SplitCase> cases = {
      {"drift from below, dense", mode1(400, 0, -1, 0, 0, 5400, 0.02)},
      {"along-track at rest, three orbits", mode1(400, 10, 0, 0, 0, 3 * periodSec, 1)},
      {"ellipse at GEO", mode2(35786, 40, -12, 0, 0, 3)},
      {"rendezvous", mode3(400, 10, 0, 30 * 60, 0.01), kRendezvous},
      {"escaping", mode1(400, 0, 0, 4000, 0, 2e4, 0.5)},
      {"sparse over many periods", mode1(400, 5, 2, 1, -1, 3e6, 20)},
      {"drift from below over 30 orbits, dense", mode1(400, 0, -1, 0, 0, 30 * periodSec, 0.5)},
      {"drift far away, 1000 km apart", mode1(400, 0, -30, 0, 0, 6 * periodSec, 0.2)},
      {"rendezvous, very dense", mode3(400, -20, 5, 45 * 60, 0.01), kRendezvous},
      {"GEO drift, dense", mode1(35786, 0, 5, 0, 0, 2 * 86164.0, 0.5)},
      {"an ellipse sitting on one pixel", mode2(400, 1e-4, 1e-5, 0, 0, 0.01)},
      // The truth drifts off the ellipse and out of the plot, ever farther: its blocks are settled
      // from the largest distance of the dots spread over the path, and from its acceleration,
      // nearly nothing along the target's circle.
      {"a synchronous ellipse over 3000 periods", mode2(400, 3, 1, 0, 3000 * periodSec, periodSec / 400)},
      {"a synchronous ellipse over 3000 periods, drawn 12 steps a period",
       mode2(400, 3, 1, 0, 3000 * periodSec, periodSec / 12)},
      // Out of the target's plane: the truth in space, shown in either view.
      {"drift from below and across, dense", withCrossTrack(mode1(400, 0, -1, 0, 0, 5400, 0.02), 2, 1)},
      {"drift from below and across, dense, seen from above", withCrossTrack(mode1(400, 0, -1, 0, 0, 5400, 0.02), 2, 1),
       false, kAcross},
      {"cross-track oscillation, three orbits, seen from above",
       withCrossTrack(mode1(400, 0, 0, 0, 0, 3 * periodSec, 0.5), 10, 0), false, kAcross},
      {"rendezvous from across, very dense", mode3InSpace(400, -20, 5, 8, 45 * 60, 0.01), kRendezvous},
      {"rendezvous from across, very dense, seen from above", mode3InSpace(400, -20, 5, 8, 45 * 60, 0.01), kRendezvous,
       kAcross},
      {"GEO drift across, dense, seen from above", withCrossTrack(mode1(35786, 0, 5, 0, 0, 2 * 86164.0, 0.5), 20, 1),
       false, kAcross},
      {"an ellipse across sitting on one pixel, seen from above",
       withCrossTrack(mode2(400, 1e-4, 1e-5, 0, 0, 0.01), 1e-5, 0), false, kAcross},
      {"a synchronous ellipse and across over 1000 periods, seen from above",
       withCrossTrack(mode2(400, 3, 1, 0, 1000 * periodSec, periodSec / 400), 2, 0), false, kAcross},
  };
  for (const auto& [what, unscaled, rendezvous, view] : cases) {
    const PlotCase c = scaled(unscaled, rendezvous, view);
    for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
      const TruthOutcome want = truthPass(c, frame, 0);
      const TruthOutcome first = truthPass(c, frame, 1);
      const std::vector<std::uint8_t> wantPath = pathOneThread(c);
      for (int threads : {1, 3, 16}) {
        const TruthOutcome got = truthPass(c, frame, threads);
        const std::string where =
            what + ", " + std::string(truthFrameName(frame)) + ", " + std::to_string(threads) + " threads";
        // The same bits on any number of threads; the largest distance of a block that only grows
        // (or shrinks) is its last (first) dot's, which rounding may leave a few ulps from the one
        // found dot by dot.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.summary.maxErrKm),
                  std::bit_cast<std::uint64_t>(first.summary.maxErrKm))
            << where;
        EXPECT_NEAR(got.summary.maxErrKm, want.summary.maxErrKm, 1e-9 * want.summary.maxErrKm + 1e-9) << where;
        EXPECT_EQ(got.summary.arrival.has_value(), want.summary.arrival.has_value()) << where;
        EXPECT_TRUE(got.pixels == want.pixels) << where;
        EXPECT_TRUE(got.pathPixels == wantPath) << where << ": the plot's own dots";
      }
    }
  }
}

struct Shown {
  std::vector<std::uint8_t> pixels;
  std::vector<std::string> rows;
  PlotTruth truth;
};

Shown show(const PlotCase& c, std::optional<TruthFrame> frame) {
  test::FakeHost host;
  host.type(" ");
  Console console(host);
  const PathTimes dots(c.s.stepSec, c.s.runTimeSec);
  LongWork work(&console, 2, 0);
  Shown out;
  if (frame) out.truth.frame = *frame;
  out.truth.rendezvous = c.rendezvous;
  drawPlot(console, c.s, c.scale, &font(), dots, work, {}, frame ? &out.truth : nullptr, c.view);
  out.pixels = host.plotPixels;
  out.rows = host.waits.at(0).rows;
  return out;
}

// The truth's dots as the plot lays them: each widened to its 3 x 3 square.
std::vector<std::uint8_t> widenedTruth(const PlotCase& c, TruthFrame frame) {
  GraphicsScreen layer(font());
  setPlotWindow(layer, c.scale.halfRangeKm);
  drawTruthPathOneThread(layer, c.s, frame, c.rendezvous, c.view);
  layer.widen();
  return layer.pixels();
}

// A panel distance as the plot shows it: metres below 1 km, km from there on.
std::string panelDistance(const char* label, double km) {
  char text[40];
  if (km < 1.0)
    std::snprintf(text, sizeof text, "%s%8.2f m  ", label, km * 1000.0);
  else
    std::snprintf(text, sizeof text, "%s%8.2f km ", label, km);
  return text;
}

// The legend's row and first column from its text: "CW" three cells on from its start.
struct LegendAt {
  std::size_t row = 0;  // from 0
  int col = 0;          // from 1
  int width = 0;
};

std::optional<LegendAt> legendOf(const std::vector<std::string>& rows, TruthFrame frame) {
  const std::string name = "two-body, " + std::string(truthFrameName(frame));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::size_t at = rows[r].find(name);
    if (at == std::string::npos) continue;
    const std::size_t cw = rows[r].find("CW");
    if (cw == std::string::npos || cw + 8 != at) return std::nullopt;
    return LegendAt{r, static_cast<int>(cw) - 2, static_cast<int>(11 + name.size())};
  }
  return std::nullopt;
}

bool inRows(std::size_t i, int firstRow, int rows, int firstCol = 1, int cols = kColumns) {
  const int col = static_cast<int>(i % kPixelWidth) / kCellWidthPx + 1;
  const int row = static_cast<int>(i / kPixelWidth) / kCellHeightPx + 1;
  return row >= firstRow && row < firstRow + rows && col >= firstCol && col < firstCol + cols;
}

// With the truth the plot gains its dots, widened, in light red under the path's own (which stay
// white wherever the two coincide, so that both show), the panel's two rows and the legend's row;
// everything else is as without it.
TEST(TruthPath, ThePlotGainsTheTruthUnderThePathItsPanelRowsAndTheLegend) {
  for (const PlotCase& c :
       {scaled(mode1(400, 10, 0, 0, 0, 5553, 30)), scaled(mode3(400, 10, 0, 30 * 60, 30), kRendezvous),
        scaled(mode2(400, 0, 1, 0, 0, 20)), scaled(mode1(400, 0, -1, 0, 0, 3 * 5553, 5)),
        scaled(test::mode3InSpace(400, 10, 0, 5, 30 * 60, 30), kRendezvous, PlotView::CrossTrack)}) {
    const Shown plain = show(c, std::nullopt);
    const std::vector<std::uint8_t> path = pathOneThread(c);
    for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
      const std::string where = std::string(truthFrameName(frame)) + " " + std::to_string(c.s.x0Km);
      const Shown truth = show(c, frame);
      const std::vector<std::uint8_t> red = widenedTruth(c, frame);
      const std::optional<LegendAt> legend = legendOf(truth.rows, frame);
      ASSERT_TRUE(legend) << where;
      std::size_t redShown = 0, pathShown = 0;
      for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        if (path[i] != kColourBlack) {
          ++pathShown;
          ASSERT_EQ(truth.pixels[i], kColourWhite) << where << ": the path's pixel " << i;
        } else if (red[i] != kColourBlack) {
          ++redShown;
          ASSERT_EQ(truth.pixels[i], kColourLightRed) << where << ": the truth's pixel " << i;
        } else if (!inRows(i, 9, 2, 62) && !inRows(i, static_cast<int>(legend->row) + 1, 1)) {
          ASSERT_EQ(truth.pixels[i], plain.pixels[i]) << where << ": pixel " << i;
        }
      }
      EXPECT_GT(redShown, 0u) << where;
      EXPECT_GT(pathShown, 0u) << where;
      for (std::size_t r = 0; r < plain.rows.size(); ++r)
        if (r != 8 && r != 9 && r != legend->row) {
          EXPECT_EQ(truth.rows[r], plain.rows[r]) << where << " row " << r;
        }
      EXPECT_EQ(truth.rows[8].substr(61), panelDistance("Err  = ", truth.truth.summary->maxErrKm)) << where;
      if (c.rendezvous) {
        EXPECT_EQ(truth.rows[9].substr(61), panelDistance("Miss = ", truth.truth.summary->arrivalMissKm())) << where;
      } else {
        EXPECT_EQ(truth.rows[9].find_first_not_of(' '), std::string::npos) << where;
      }
    }
  }
}

// The panel's distances: two decimals of a metre below 1 km (35 m and 44 m tell apart), of a km
// from there on, within the panel's columns.
TEST(TruthPath, ThePanelShowsMetresBelowOneKm) {
  struct Case {
    PlotCase c;
    const char* want;  // the Err row, from column 62
  };
  for (const auto& [c, want] : std::vector<Case>{
           {scaled(mode3(400, 10, 0, 30 * 60, 30), kRendezvous), "Err  =    38.88 m"},
           {scaled(mode1(400, 10, 0, 0, 0, 5553, 30)), "Err  =   278.10 m"},
           {scaled(mode1(400, 0, -1, 0, 0, 3 * 5553, 5)), "Err  =   947.84 m"},
           {scaled(mode1(400, 0, 10, 0, 0, 3 * 5553, 60)), "Err  =    95.39 km"},
       }) {
    const Shown truth = show(c, TruthFrame::Cartesian);
    EXPECT_EQ(truth.rows[8].substr(61), std::string(want) + std::string(kColumns - 61 - std::strlen(want), ' '));
  }
}

// The legend goes to a corner no path crosses: the bottom row at the left, else at the right, else
// the row under the title; its cells hold none of the paths' pixels, and it names the frame.
TEST(TruthPath, TheLegendTakesACornerThatNoPathCrosses) {
  struct Case {
    Scenario s;
    std::size_t row;  // from 0
    bool left;
  };
  for (const auto& [s, row, left] : std::vector<Case>{
           {mode1(400, 10, 0, 0, 0, 5553, 30), 29, true},
           {mode1(400, -10, -9.5, 0, 0, 60, 6), 29, false},  // through the bottom-left corner
           {mode1(400, 10, -9.5, 0, 0, 60, 6), 29, true},
       }) {
    const PlotCase c = scaled(s);
    for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
      const Shown truth = show(c, frame);
      const std::optional<LegendAt> legend = legendOf(truth.rows, frame);
      ASSERT_TRUE(legend);
      EXPECT_EQ(legend->row, row);
      EXPECT_EQ(legend->col, left ? 1 : kColumns + 1 - legend->width);
      const std::vector<std::uint8_t> path = pathOneThread(c);
      const std::vector<std::uint8_t> red = widenedTruth(c, frame);
      for (std::size_t i = 0; i < path.size(); ++i) {
        if (inRows(i, static_cast<int>(legend->row) + 1, 1, legend->col, legend->width)) {
          ASSERT_TRUE(path[i] == kColourBlack && red[i] == kColourBlack) << i;
        }
      }
      // Its two strokes: the path's white, one pixel high; the truth's light red, three.
      const int y = static_cast<int>(legend->row) * kCellHeightPx + kCellHeightPx / 2;
      const int x = (legend->col - 1) * kCellWidthPx;
      auto at = [&](int col, int r) { return truth.pixels[static_cast<std::size_t>(r * kPixelWidth + col)]; };
      EXPECT_EQ(at(x + 8, y), kColourWhite);
      EXPECT_EQ(at(x + 8, y + 1), kColourBlack);
      for (int dy : {-1, 0, 1}) EXPECT_EQ(at(x + 8 * kCellWidthPx + 8, y + dy), kColourLightRed);
    }
  }
}

// A scale of its own for the paths that no scale can be taken from (not finite).
PlotCase fixedScale(const Scenario& s, bool rendezvous = false) {
  PlotCase c{s, {}, rendezvous};
  c.scale.halfRangeKm = 1000.0;
  return c;
}

// What the dots tell of the truth, the same on any number of threads as dot by dot: a distance that
// is not a number is never passed over (Err is then NaN, not the largest of the others, nor 0), a
// CW motion that is not a number is told apart from a truth that cannot be computed, and the first
// dot below the Earth's surface is found also where the pass settles blocks without each dot.
// The pass tells its cost as it goes, so that Ctrl+Break ends it within a chunk: on an escaping
// orbit near e = 1, where each dot is taken alone (one chunk of 60 000 dots, the break seen at the
// fifth look of the host's clock), in the plane and out of it.
TEST(TruthPath, CtrlBreakEndsThePassWithinAChunk) {
  for (const Scenario& s :
       {mode1(400, 0, 0, 3311, 0, 6000, 0.1), withCrossTrack(mode1(400, 0, 0, 3311, 0, 6000, 0.1), 50)}) {
    const PlotCase c = fixedScale(s);
    test::FakeHost host;
    host.clockTickSec = 1.0;
    host.breakAfterSec = 5.0;
    Console console(host);
    const PathTimes dots(s.stepSec, s.runTimeSec);
    ASSERT_LE(dots.dotCount(), kChunkItems);
    LongWork work(&console, 1, 0);
    GraphicsScreen layer(font());
    setPlotWindow(layer, c.scale.halfRangeKm);
    EXPECT_THROW(drawTruthPath(layer, s, TruthFrame::Cartesian, false, dots, work), ProgramEnd) << s.vx0KmS;
  }
}

TEST(TruthPath, WhatTheDotsTellIsTheSameOnAnyThreads) {
  constexpr double kNever = -1.0;
  struct Case {
    std::string what;
    PlotCase c;
    bool errNan;
    CwMotionFinite cw;
    double notFiniteSec;  // kNever: finite at every dot
    double belowSec;      // kNever: above the surface at every dot; NAN: after the start, as dot by dot
    bool curvilinearToo = true;
  };
  const std::vector<Case> cases = {
      {"at the Earth's centre", scaled(mode1(400, 0, -6778.14, 0, 0, 6000, 30)), true, CwMotionFinite::Yes, 30, 0},
      {"at the Earth's centre, rendezvous", scaled(mode3(400, 0, -6778.14, 1800, 30), kRendezvous), true,
       CwMotionFinite::Yes, 30, 0},
      // (Read as curvilinear it keeps station, 1e308 km on along the circle.)
      {"1e308 km ahead", fixedScale(mode1(400, 1e308, 0, 0, 0, 6000, 30)), true, CwMotionFinite::Yes, 30, kNever,
       false},
      {"a CW motion that overflows", fixedScale(mode1(400, 0, 0, 1e308, 0, 6000, 30)), true, CwMotionFinite::No, 30,
       kNever},
      {"through the Earth from the start", scaled(mode1(400, 0, -7000, 0, 0, 6000, 30)), false, CwMotionFinite::Yes,
       kNever, 0},
      {"falling from 50 km up, dense", scaled(mode1(400, 0, -350, 0, 0, 3000, 0.01)), false, CwMotionFinite::Yes,
       kNever, NAN},
      {"falling from 50 km up across the plane, dense",
       scaled(withCrossTrack(mode1(400, 0, -350, 0, 0, 3000, 0.01), 5)), false, CwMotionFinite::Yes, kNever, NAN},
      {"10 km ahead at rest", scaled(mode1(400, 10, 0, 0, 0, 6000, 0.1)), false, CwMotionFinite::Yes, kNever, kNever},
  };
  for (const Case& k : cases) {
    for (TruthFrame frame : {TruthFrame::Cartesian, TruthFrame::Curvilinear}) {
      if (frame == TruthFrame::Curvilinear && !k.curvilinearToo) continue;
      const TruthSummary want = truthPass(k.c, frame, 0).summary;
      const std::string what = k.what + ", " + std::string(truthFrameName(frame));
      EXPECT_EQ(std::isnan(want.maxErrKm), k.errNan) << what << ": " << want.maxErrKm;
      EXPECT_EQ(want.cwMotion, k.cw) << what;
      EXPECT_EQ(want.truthNotFiniteSec.value_or(kNever), k.notFiniteSec) << what;
      if (std::isnan(k.belowSec))
        EXPECT_GT(want.belowSurfaceSec.value_or(kNever), 60.0) << what;
      else
        EXPECT_EQ(want.belowSurfaceSec.value_or(kNever), k.belowSec) << what;
      for (int threads : {1, 3, 16}) {
        const TruthSummary got = truthPass(k.c, frame, threads).summary;
        const std::string where = what + ", " + std::to_string(threads) + " threads";
        EXPECT_EQ(std::isnan(got.maxErrKm), std::isnan(want.maxErrKm)) << where;
        EXPECT_EQ(got.cwMotion, want.cwMotion) << where;
        EXPECT_EQ(got.truthNotFiniteSec, want.truthNotFiniteSec) << where;
        EXPECT_EQ(got.belowSurfaceSec, want.belowSurfaceSec) << where;
      }
    }
  }
}

// Err and Miss of a truth that cannot be computed say so, spelled as the data spell it, never a
// number; the status line tells why. A CW motion that is not a number ends the plot in the fatal
// error report at the truth's place.
TEST(TruthPath, ThePanelSpellsATruthThatIsNotANumberAsTheDataDo) {
  const Shown centre = show(scaled(mode3(400, 0, -6778.14, 1800, 30), kRendezvous), TruthFrame::Cartesian);
  EXPECT_EQ(FakeHost::trimmed(centre.rows[8].substr(61)), "Err  = nan      km");
  EXPECT_EQ(FakeHost::trimmed(centre.rows[9].substr(61)), "Miss = nan      km");

  test::FakeHost host;
  host.type(" ");
  Console console(host);
  const PlotCase c = fixedScale(mode1(400, 0, 0, 1e308, 0, 600, 30));
  const PathTimes dots(c.s.stepSec, c.s.runTimeSec);
  LongWork work(&console, 2, 0);
  PlotTruth truth;
  EXPECT_THROW(drawPlot(console, c.s, c.scale, &font(), dots, work, {}, &truth), ProgramEnd);
  console.closeConsole(EndReason::Fatal);
  EXPECT_EQ(host.endReason, EndReason::Fatal);
  EXPECT_TRUE(host.endReport.ends_with(" at pgm-ctr: 241")) << host.endReport;
}

TEST(TruthPath, ErrIsTheLargestDistanceOverTheDots) {
  // 10 km ahead at rest, one orbit at a minute a dot: 0.28 km at the end, growing all the way.
  const PlotCase c = scaled(mode1(400, 10, 0, 0, 0, 5553.63, 60));
  const Scenario& s = c.s;
  const TruthOutcome got = truthPass(c, TruthFrame::Cartesian, 0);
  const TruthMotion truth(s, TruthFrame::Cartesian);
  const RelativeMotion cw(s);
  double largest = 0;
  forEachSummedTime(s.stepSec, s.runTimeSec,
                    [&](double t) { largest = std::max(largest, distanceKm(cw.positionAndVelocity(t), truth.at(t))); });
  EXPECT_EQ(got.summary.maxErrKm, largest);
  EXPECT_NEAR(largest, 0.28, 0.01);
  EXPECT_FALSE(got.summary.arrival);
}

}  // namespace
}  // namespace cw
