// The safety rows written on the plot's text grid like the panels' own, and the marks laid on the
// finished plot: the circle and the drift under what is drawn, the closest point's cross over it.
#include "plot/safety_marks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/faults.h"
#include "base/printf_text.h"
#include "mechanics/motion_model.h"
#include "mechanics/units.h"
#include "plot/panel_distance.h"
#include "plot/path_times.h"
#include "plot/plot_screen.h"
#include "plot/truth_path.h"
#include "plot/turned_dots.h"

namespace cw {
namespace {

constexpr int kPanelCol = 62;       // the right panel's column
constexpr int kFirstRow = 11;       // under the truth's rows (9 and 10)
constexpr int kCrossTrackRow = 16;  // row 15 holds the "+X" label at the panel's right
constexpr int kRendezvousRow = 17;
constexpr std::string_view kNever = "   never";  // in the number field's width
constexpr int kClosestMarkArmPx = 3;

void writeText(Console& console, int row, std::string_view text) {
  console.locate(row, kPanelCol, ReportPlace::kPlotPanelLine);
  console.printText(text);
}

void writeValue(Console& console, int row, std::string_view label, double value, std::string_view unit) {
  writeText(console, row, label);
  console.printNumberField(NumberField::Five, value);
  console.printText(unit);
}

void writeDistance(Console& console, int row, std::string_view label, double km) {
  const PanelDistance d = panelDistance(km);
  writeValue(console, row, label, d.value, d.unit);
}

void writeMinutes(Console& console, int row, std::string_view label, double sec) {
  writeValue(console, row, label, sec / kSecondsPerMinute, " min");
}

void writeEntry(Console& console, int row, const KeepOut& keepOut) {
  if (keepOut.entrySec) {
    writeMinutes(console, row, "Kin  = ", *keepOut.entrySec);
  } else {
    writeText(console, row, "Kin  = ");
    console.printText(kNever);
  }
}

// A drift under its heading: its least range and its keep-out entry.
void writeDrift(Console& console, int row, std::string_view heading, const MissedBurnDrift& d) {
  writeText(console, row, heading);
  writeDistance(console, row + 1, "Rmin = ", d.closeness.closest.distanceKm);
  writeEntry(console, row + 2, d.closeness.keepOut);
}

// The keep-out circle's radius in pixels as drawCircle rounds it, for a window 2 r high.
double circleRadiusPx(double radiusKm, double halfRangeKm) {
  return std::nearbyint(radiusKm * kPixelSpanY / (2.0 * halfRangeKm));
}

// A cross of two diagonals through the point's pixel, in the ink.
void drawCross(GraphicsScreen& screen, double x, double y) {
  const auto p = screen.toPixel(x, y);
  if (!p) return;
  for (int k = -kClosestMarkArmPx; k <= kClosestMarkArmPx; ++k) {
    screen.setPixel(p->col + k, p->row + k);
    screen.setPixel(p->col + k, p->row - k);
  }
}

PathTimes driftDots(const Scenario& drift) { return PathTimes(drift.stepSec, drift.runTimeSec); }

}  // namespace

void writeSafetyPanel(Console& console, const PlotSafety& safety) {
  const PathCloseness& path = safety.path;
  writeDistance(console, kFirstRow, "Rmin = ", path.closest.distanceKm);
  writeMinutes(console, kFirstRow + 1, "at   = ", path.closest.tSec);
  writeEntry(console, kFirstRow + 2, path.keepOut);
  writeMinutes(console, kFirstRow + 3, "Kdur = ", path.keepOut.insideSec);
  if (path.radialCrossTrack) writeDistance(console, kCrossTrackRow, "RCmn = ", path.radialCrossTrack->distanceKm);
  if (!safety.missed) return;
  const RendezvousSafety& m = *safety.missed;
  int row = kRendezvousRow;
  if (m.collisionCourse) {
    writeText(console, row, "Brake missed:");
    writeDistance(console, row + 1, "Rmin = ", m.brake.closeness.closest.distanceKm);
    writeText(console, row + 2, "collision course");
  } else {
    writeDrift(console, row, "Brake missed:", m.brake);
  }
  row += 3;
  writeDrift(console, row, "TPI missed:", m.tpi);
  row += 3;
  writeText(console, row, printfText("Drifts %.4g h:", m.driftHours));
  writeDistance(console, row + 1, "Rmin = ", m.passive.closest.distanceKm);
  writeMinutes(console, row + 2, "dot  = ", m.passive.dotSec);
}

std::int64_t safetyMarkUnits(const PlotSafety& safety) {
  if (!safety.missed) return 0;
  const Scenario& drift = safety.missed->brake.drift;
  const std::int64_t dots = driftDots(drift).dotCount();
  const bool truth = safety.truth && safety.missed->brake.truthDrift;
  return dots * (kPathDotGuessUnits + (truth ? truthPathGuessUnits(*safety.missed->brake.truthDrift) : 0));
}

void drawSafetyMarks(GraphicsScreen& screen, const Font& font, const std::function<void(GraphicsScreen&)>& setWindow,
                     const PlotSafety& safety, double halfRangeKm, PlotView view, LongWork& work) {
  FloatingPointFlagsGuard aside;
  const auto layer = [&] {
    GraphicsScreen g(font);
    setWindow(g);
    return g;
  };
  // Under everything drawn, in this order of precedence: the circle, the drift, its truth.
  if (circleRadiusPx(safety.keepOutRadiusKm, halfRangeKm) > 1.0) {
    GraphicsScreen circle = layer();
    circle.drawCircle(0.0, 0.0, safety.keepOutRadiusKm);
    screen.overlay(circle, kColourKeepOut, GraphicsScreen::Layering::Under);
  }
  if (safety.missed) {
    const Scenario& drift = safety.missed->brake.drift;
    const PathTimes dots = driftDots(drift);
    GraphicsScreen path = layer();
    const PathMotion motion(drift, view);
    work.run(dots.dotCount(),
             [&](std::int64_t first, std::int64_t end, int worker) {
               work.spent(worker, drawPathDots(path, motion, dots, std::max<std::int64_t>(first, 1), end));
             },
             {.cost = LongWork::Cost::Told, .unitsPerItem = kPathDotGuessUnits});
    screen.overlay(path, kColourDrift, GraphicsScreen::Layering::Under);
    if (safety.truth && safety.missed->brake.truthDrift) {
      GraphicsScreen truth = layer();
      drawTruthPath(truth, *safety.missed->brake.truthDrift, *safety.truth, false, dots, work, nullptr, view);
      screen.overlay(truth, kColourDriftTruth, GraphicsScreen::Layering::Under);
    }
  }
  const ClosestApproach& c = safety.path.closest;
  screen.setInk(kColourClosest);
  drawCross(screen, c.xKm, view == PlotView::CrossTrack ? c.zKm : c.yKm);
  screen.setInk(kColourWhite);
}

}  // namespace cw
