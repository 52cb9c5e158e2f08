// Draws the plot frame and path in the order that decides what covers what, then waits for a key.
#include "plot/plot_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/checked_arithmetic.h"
#include "base/shortest_number.h"
#include "mechanics/motion_model.h"
#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "plot/graphics_screen.h"
#include "plot/panel_distance.h"
#include "plot/plot_scale.h"
#include "plot/safety_marks.h"
#include "plot/turned_dots.h"

namespace cw {
namespace {

constexpr std::string_view kTitle = "Relative Motion Between Two Satellites";
constexpr std::string_view kCrossTrackTitle = "Relative Motion Between Two Satellites: Top View";
constexpr float kTickFraction = 0.01f;       // tick half-length and start-circle radius, as a fraction of R
constexpr std::size_t kModelValueWidth = 8;  // the model's panel rows right-align their values as the fields do

// The console writes its text cells onto the graphics screen through this.
class ScreenSurface final : public GraphicsSurface {
 public:
  explicit ScreenSurface(GraphicsScreen& screen) : screen_(screen) {}
  void drawCell(Pos cell, std::uint8_t code) override { screen_.drawCell(cell, code); }
  void scrollTextUp() override { screen_.scrollTextUp(); }
  PixelView pixelView() const override { return {screen_.pixels().data(), kPixelWidth, kPixelHeight}; }

 private:
  GraphicsScreen& screen_;
};

struct PanelLine {
  int row;
  int col;
  std::string_view label;
  double value;
  std::string_view unit;
};

struct TextLabel {
  int row;
  int col;
  std::string_view text;
};

constexpr std::array<TextLabel, 4> kDirectionLabels = {{{15, 74, "+X"}, {15, 6, "-X"}, {3, 40, "+Y"}, {28, 40, "-Y"}}};
constexpr std::array<TextLabel, 4> kCrossTrackDirectionLabels = {
    {{15, 74, "+X"}, {15, 6, "-X"}, {3, 40, "+Z"}, {28, 40, "-Z"}}};

void writeTitle(Console& console, PlotView view) {
  const std::string_view title = view == PlotView::CrossTrack ? kCrossTrackTitle : kTitle;
  console.locate(1, 1, ReportPlace::kPlotTitle);
  console.printTab(static_cast<int>(std::nearbyint(40.0 - static_cast<double>(title.size()) / 2.0)));
  console.printText(title);
}

void writePanelLine(Console& console, const PanelLine& line) {
  console.locate(line.row, line.col, ReportPlace::kPlotPanelLine);
  console.printText(line.label);
  console.printNumberField(NumberField::Five, line.value);
  console.printText(line.unit);
}

// The same with a text in the number's place.
void writePanelText(Console& console, const PanelLine& line, std::string_view text) {
  console.locate(line.row, line.col, ReportPlace::kPlotPanelLine);
  console.printText(line.label);
  console.printText(text);
  console.printText(line.unit);
}

// A distance of the truth's panel rows, as the panels show distances (panelDistance).
PanelLine truthDistanceLine(int row, std::string_view label, double km) {
  const PanelDistance d = panelDistance(km);
  return {row, 62, label, d.value, d.unit};
}

// A truth's distance on its panel row; one that is no finite number is spelled as the plot's data
// spell it ("nan", "inf"), in the field's width.
void writeTruthDistance(Console& console, int row, std::string_view label, double km) {
  if (std::isfinite(km)) return writePanelLine(console, truthDistanceLine(row, label, km));
  std::string text = shortestText(km);
  text.resize(static_cast<std::size_t>(fieldWidth(NumberField::Five)), ' ');
  writePanelText(console, {row, 62, label, 0.0, " km"}, text);
}

// The right panel's rows below the extent: the truth's largest distance from the path and the
// rendezvous's miss.
void writeTruthPanel(Console& console, const TruthSummary& truth) {
  writeTruthDistance(console, 9, "Err  = ", truth.maxErrKm);
  if (truth.arrival) writeTruthDistance(console, 10, "Miss = ", truth.arrivalMissKm());
}

// What the truth found that its numbers alone do not tell, beside the screen with the selection's
// caution: where it went below the Earth's surface, where it could not be computed.
void noteTruth(Console& console, const TruthSummary& truth) {
  std::string note = console.caution();
  const auto add = [&](const std::string& text) { note += (note.empty() ? "" : "; ") + text; };
  if (truth.belowSurfaceSec)
    add("the two-body path passes below the Earth's surface at t = " +
        shortestText(*truth.belowSurfaceSec / kSecondsPerMinute) + " min (the Earth a point mass)");
  if (truth.truthNotFiniteSec)
    add("the two-body motion cannot be computed from this start (not a finite number at t = " +
        shortestText(*truth.truthNotFiniteSec / kSecondsPerMinute) + " min)");
  console.setCaution(note);
}

// The legend of the two paths, one text row: a sample stroke of each (two cells of pixels, so that
// a terminal of characters shows it in its dots) and its name, the truth's with its frame.
constexpr std::string_view kLegendTruthName = "two-body, ";
constexpr int kLegendPathNameCol = 3;   // from the legend's first column: the CW stroke, a blank, its name
constexpr int kLegendTruthMarkCol = 8;  // then three blanks, the truth's stroke and a blank
constexpr int kLegendTruthNameCol = 11;
constexpr int kLegendMarkCells = 2;

struct LegendPlace {
  int row;
  int col;
};

std::string legendTruthName(TruthFrame frame) {
  return std::string(kLegendTruthName) + std::string(truthFrameName(frame));
}

int legendWidthCells(TruthFrame frame) { return kLegendTruthNameCol + static_cast<int>(legendTruthName(frame).size()); }

// The path pixels in the cells of a legend row at place, width cells wide: the CW layer's, and the
// truth layer's with the pixel round each that its widening adds.
int pathPixelsUnder(const GraphicsScreen& pathLayer, const GraphicsScreen& truthLayer, LegendPlace place, int width) {
  const int top = (place.row - 1) * kCellHeightPx;
  const int left = (place.col - 1) * kCellWidthPx;
  const int bottom = top + kCellHeightPx - 1;
  const int right = left + width * kCellWidthPx - 1;
  int count = 0;
  for (int row = std::max(top - 1, 0); row <= std::min(bottom + 1, kPixelHeight - 1); ++row)
    for (int col = std::max(left - 1, 0); col <= std::min(right + 1, kPixelWidth - 1); ++col) {
      const bool inside = row >= top && row <= bottom && col >= left && col <= right;
      if ((inside && pathLayer.pixel(col, row) != kColourBlack) || truthLayer.pixel(col, row) != kColourBlack) ++count;
    }
  return count;
}

// Where the legend goes: the first of the plot's free corners (the bottom row, then the row under
// the title; left, then right) that no path crosses, else the one that the fewest path pixels cross
// (the paths are drawn over it).
LegendPlace chooseLegendPlace(const GraphicsScreen& pathLayer, const GraphicsScreen& truthLayer, int width) {
  const int right = kColumns + 1 - width;
  const std::array<LegendPlace, 4> places = {{{kGraphicsRows, 1}, {kGraphicsRows, right}, {2, 1}, {2, right}}};
  LegendPlace best = places[0];
  int fewest = -1;
  for (const LegendPlace& place : places) {
    const int count = pathPixelsUnder(pathLayer, truthLayer, place, width);
    if (count == 0) return place;
    if (fewest < 0 || count < fewest) {
      fewest = count;
      best = place;
    }
  }
  return best;
}

// A sample stroke across two cells from the cell at (row, col), on a layer: one pixel high through
// the cells' middle, a pixel short of either end (the truth's layer widens it to their edges).
void drawLegendStroke(GraphicsScreen& layer, int row, int col) {
  const int y = (row - 1) * kCellHeightPx + kCellHeightPx / 2;
  const int left = (col - 1) * kCellWidthPx;
  for (int x = left + 1; x < left + kLegendMarkCells * kCellWidthPx - 1; ++x) layer.setPixel(x, y);
}

// The legend's names on the text grid (under everything drawn), its strokes on the two layers.
void writeLegend(Console& console, GraphicsScreen& pathLayer, GraphicsScreen& truthLayer, TruthFrame frame,
                 MotionModel model) {
  const int width = legendWidthCells(frame);
  const LegendPlace at = chooseLegendPlace(pathLayer, truthLayer, width);
  drawLegendStroke(pathLayer, at.row, at.col);
  console.locate(at.row, at.col + kLegendPathNameCol, ReportPlace::kPlotLegend);
  console.printText(motionModelLabel(model));  // the path's name: "CW" or "YA"
  drawLegendStroke(truthLayer, at.row, at.col + kLegendTruthMarkCol);
  console.locate(at.row, at.col + kLegendTruthNameCol, ReportPlace::kPlotLegend);
  console.printText(legendTruthName(frame));
}

// The left panel: the scenario's altitude and start; the right one: the plot scale's extent and DX.
// The cross-track view names z where the plane's names y.
void writePanels(Console& console, const Scenario& s, const PlotScale& p, PlotView view) {
  const bool crossTrack = view == PlotView::CrossTrack;
  const std::array<PanelLine, 10> lines = {{
      {3, 1, "Alt   = ", s.altitudeKm, " km"},
      {4, 1, "X(0)  = ", s.x0Km, " km"},
      {5, 1, crossTrack ? "Z(0)  = " : "Y(0)  = ", crossTrack ? s.z0Km : s.y0Km, " km"},
      {6, 1, "X'(0) = ", (Checked(s.vx0KmS) * kMetresPerKm).v, " mps"},
      {7, 1, crossTrack ? "Z'(0) = " : "Y'(0) = ", (Checked(crossTrack ? s.vz0KmS : s.vy0KmS) * kMetresPerKm).v,
       " mps"},
      {3, 62, "Xmin = ", p.xMinKm, " km"},
      {4, 62, "Xmax = ", p.xMaxKm, " km"},
      {5, 62, crossTrack ? "Zmin = " : "Ymin = ", p.yMinKm, " km"},
      {6, 62, crossTrack ? "Zmax = " : "Ymax = ", p.yMaxKm, " km"},
      {7, 62, "DX   = ", p.halfRangeKm / 5.0, " km"},
  }};
  for (const PanelLine& line : lines) writePanelLine(console, line);
}

// Under the left panel, for a run that is not the classic CW one: the model, the target's
// eccentricity (every digit it was given, in the shortest form) and its true anomaly at the start.
void writeModelPanel(Console& console, const Scenario& s) {
  if (isClassicRun(s)) return;
  const auto rightAligned = [](std::string text) {
    return std::string(text.size() < kModelValueWidth ? kModelValueWidth - text.size() : 0, ' ') + text;
  };
  console.locate(9, 1, ReportPlace::kPlotPanelLine);
  console.printText("Model = " + rightAligned(std::string(motionModelLabel(s.model))));
  console.locate(10, 1, ReportPlace::kPlotPanelLine);
  console.printText("Ecc   = " + rightAligned(shortestText(s.targetOrbit.eccentricity)));
  writePanelLine(console, {11, 1, "Nu0   = ", s.targetOrbit.nu0Deg, " deg"});
}

// Five ticks either way along x and four along y, DX = r / 5 apart, each 0.02 r long.
void drawTicks(GraphicsScreen& g, double r) {
  const double d = r / 5.0;
  const double h = static_cast<double>(kTickFraction) * r;
  for (int j = 1; j <= 5; ++j) g.drawLine(-j * d, -h, -j * d, h);
  for (int j = 1; j <= 5; ++j) g.drawLine(d * j, -h, d * j, h);
  for (int j = 1; j <= 4; ++j) g.drawLine(-h, -j * d, h, -j * d);
  for (int j = 1; j <= 4; ++j) g.drawLine(-h, d * j, h, d * j);
}

// One dot: the start circle when it stands at t = 0 exactly, else a point.
void drawDot(GraphicsScreen& g, double tSec, Position p, double r) {
  if (tSec == 0)
    g.drawCircle(p.xKm, p.yKm, static_cast<double>(kTickFraction) * r);
  else
    g.plotPoint(p.xKm, p.yKm);
}

// Keeps the console on the graphics screen's grid for as long as the screen lives.
class GraphicsSession {
 public:
  GraphicsSession(Console& console, GraphicsSurface& surface) : console_(console) { console_.openGraphics(surface); }
  ~GraphicsSession() {
    if (console_.graphicsShown()) console_.closeGraphics();
  }
  GraphicsSession(const GraphicsSession&) = delete;
  GraphicsSession& operator=(const GraphicsSession&) = delete;

 private:
  Console& console_;
};

}  // namespace

// The dots of [first, end) (all after the first), by blocks and their halves: a block whose box
// of possible points maps to no pixel, or to one, is settled from its middle dot; the dots of the
// rest are turned from one to the next, each computed only where its reach spans two pixels.
std::int64_t drawPathDots(GraphicsScreen& g, const RelativeMotion& motion, const PathTimes& dots, std::int64_t first,
                          std::int64_t end) {
  std::int64_t units = 0;
  auto settle = [&](const DotBlock& b) {
    units += kBlockLookUnits;
    const auto box = motion.boxAround(b.middleSec, motion.positionAndVelocity(b.middleSec), b.firstSec, b.endSec);
    if (!box) return Settled::EachDot;
    const GraphicsScreen::BoxPixels covered = g.boxPixels(box->xLoKm, box->xHiKm, box->yLoKm, box->yHiKm);
    if (covered.cover == GraphicsScreen::BoxCover::OnePixel) g.setPixelShared(covered.pixel);
    if (covered.cover != GraphicsScreen::BoxCover::Each) return Settled::Done;
    // Dots a pixel or more apart: no part of the block falls on one pixel.
    return covered.spanPx * static_cast<double>(kLeastBlockDots) >= static_cast<double>(b.end - b.first)
               ? Settled::EachDot
               : Settled::Halves;
  };
  auto exact = [&](std::int64_t, double tSec) {
    units += kComputedDotUnits;
    const Position p = motion.position(tSec);
    g.plotPointShared(p.xKm, p.yKm);
  };
  // A turned position settles its dot where every point within its reach has the same pixel.
  auto near = [&](std::int64_t k, double tSec, const Position& p, const TurnReach& r) {
    units += kTurnedDotUnits;
    if (const auto pixel = g.sharedPixel(p.xKm - r.xKm, p.yKm - r.yKm, p.xKm + r.xKm, p.yKm + r.yKm))
      g.setPixelShared(*pixel);
    else
      exact(k, tSec);
  };
  auto eachDot = [&](const DotBlock& b) { forEachTurnedDot(motion, dots, b, near, exact); };
  forEachDotBlock(dots, first, end, [&](const DotBlock& b) { settleByHalves(dots, b, settle, eachDot); });
  return units;
}

// The model's motion: CW's dots as above; YA's, which has no bound, each computed.
std::int64_t drawPathDots(GraphicsScreen& g, const PathMotion& motion, const PathTimes& dots, std::int64_t first,
                          std::int64_t end) {
  if (const RelativeMotion* cw = motion.cw()) return drawPathDots(g, *cw, dots, first, end);
  std::int64_t units = 0;
  forEachDotTime(dots, first, end, [&](std::int64_t, double tSec) {
    units += kComputedDotUnits;
    const Position p = motion.position(tSec);
    g.plotPointShared(p.xKm, p.yKm);
  });
  return units;
}

// Whether the motion's arithmetic over the whole path can raise no fault (its bound over the span
// exists): then its dots may be computed where faults are not recorded.
bool pathArithmeticIsQuiet(const Scenario& s, const PathTimes& dots, PlotView view) {
  const PathMotion motion(s, view);
  return motion.boxAround(0.0, motion.positionAndVelocity(0.0), 0.0, dots.timeAt(dots.dotCount() - 1)).has_value();
}

// The start's dot (a circle when it stands at t = 0), then the dots after it: drawn by the split
// pass, or laid from dotsDrawn, which holds them.
void drawPath(GraphicsScreen& g, const Scenario& s, double halfRangeKm, const PathTimes& dots, LongWork& work,
              const GraphicsScreen* dotsDrawn, PlotView view) {
  const PathMotion motion(s, view);
  dots.raiseStepFaults();
  const double t0 = dots.timeAt(0);
  const Position start = motion.position(t0);
  drawDot(g, t0, start, halfRangeKm);
  if (dotsDrawn != nullptr) {
    g.overlay(*dotsDrawn, kColourWhite);
    return;
  }
  work.run(dots.dotCount(),
           [&](std::int64_t first, std::int64_t end, int worker) {
             work.spent(worker, drawPathDots(g, motion, dots, std::max<std::int64_t>(first, 1), end));
           },
           {.cost = LongWork::Cost::Told, .unitsPerItem = kPathDotGuessUnits});
}

// Every dot in turn, its time the running sum of the steps.
void drawPathOneThread(GraphicsScreen& g, const Scenario& s, double halfRangeKm, PlotView view) {
  const PathMotion motion(s, view);
  forEachSummedTime(s.stepSec, s.runTimeSec, [&](double tSec) {
    const Position p = motion.position(tSec);
    drawDot(g, tSec, p, halfRangeKm);
  });
}

// The passes drawPlot runs: the truth's (which draws the path's dots too where their arithmetic is
// quiet), the path's own where it does not, and the safety marks'.
std::int64_t plotWorkUnits(const Scenario& s, const PathSteps& steps, PlotView view, const PlotTruth* truth,
                           const PlotSafety* safety) {
  const std::int64_t dots = steps.dots.dotCount();
  std::int64_t units = plotScaleUnits(steps) + (safety != nullptr ? safetyMarkUnits(*safety) : 0);
  if (truth != nullptr) units += dots * truthPathGuessUnits(s);
  if (truth == nullptr || !pathArithmeticIsQuiet(s, steps.dots, view)) units += dots * kPathDotGuessUnits;
  return units;
}

// Without a font, fatal error 5 at the font's place.
void drawPlot(Console& console, const Scenario& s, const PlotScale& scale, const Font* font, const PathTimes& dots,
              LongWork& work, const std::function<void()>& beforeKeyWait, PlotTruth* truth, PlotView view,
              const PlotSafety* safety) {
  if (font == nullptr) console.reportFatalError(kFatalError, placeNumber(ReportPlace::kPlotFont));
  GraphicsScreen screen(*font);
  ScreenSurface surface(screen);
  GraphicsSession session(console, surface);

  const double r = scale.halfRangeKm;
  const auto setWindow = [&](GraphicsScreen& g) {
    g.setWorldWindow(checkedFloat(Checked(-kPlotAspect) * r), checkedFloat(-r), checkedFloat(Checked(kPlotAspect) * r),
                     checkedFloat(r));
  };
  setWindow(screen);
  writeTitle(console, view);
  writePanels(console, s, scale, view);
  writeModelPanel(console, s);
  if (safety != nullptr) writeSafetyPanel(console, *safety);
  // The truth's dots wait on a layer of their own, laid over the finished frame and under the
  // path's dots (its panel rows and the legend are written with the others, under everything
  // drawn); where the path's own arithmetic can raise no fault, the truth's pass draws the path's
  // dots too, onto a layer of their own, at no second cost.
  std::optional<GraphicsScreen> truthLayer;
  std::optional<GraphicsScreen> pathLayer;
  if (truth != nullptr) {
    truthLayer.emplace(*font);
    setWindow(*truthLayer);
    if (pathArithmeticIsQuiet(s, dots, view)) {
      pathLayer.emplace(*font);
      setWindow(*pathLayer);
    }
    const TruthSummary found = drawTruthPath(*truthLayer, s, truth->frame, truth->rendezvous, dots, work,
                                             pathLayer ? &*pathLayer : nullptr, view);
    if (found.cwMotion == CwMotionFinite::No)
      console.reportFatalError(kFatalError, placeNumber(ReportPlace::kPlotTruthAgainst));
    if (!truth->summary) {
      truth->summary = found;
      truth->summary->aim = truth->aim;
      noteTruth(console, found);
    }
    writeTruthPanel(console, *truth->summary);
  }
  screen.drawLine(-r, 0, r, 0);
  screen.drawLine(0, -0.8 * r, 0, 0.8 * r);
  for (const TextLabel& label : view == PlotView::CrossTrack ? kCrossTrackDirectionLabels : kDirectionLabels) {
    console.locate(label.row, label.col, ReportPlace::kPlotDirection);
    console.printText(label.text);
  }
  drawTicks(screen, r);
  if (!truthLayer) {
    drawPath(screen, s, r, dots, work, nullptr, view);
  } else {
    // The truth's dots widened under the path's, so that either shows where the two coincide.
    GraphicsScreen path(*font);
    setWindow(path);
    drawPath(path, s, r, dots, work, pathLayer ? &*pathLayer : nullptr, view);
    writeLegend(console, path, *truthLayer, truth->frame, s.model);
    truthLayer->widen();
    screen.overlay(*truthLayer, kColourLightRed);
    screen.overlay(path, kColourWhite);
  }
  if (safety != nullptr) drawSafetyMarks(screen, *font, setWindow, *safety, r, view, work);
  console.collectFaults();
  if (beforeKeyWait) beforeKeyWait();

  console.waitAnyKey(WaitReason::PlotKey);
}

}  // namespace cw
