// Draws the sweep's chart: the curve through a world window whose unit square is the data box,
// the frame, ticks and text in pixels, in the plot's 8 x 16 font and VGA colours.
#include "plot/sweep_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/portable_math.h"
#include "base/printf_text.h"
#include "base/shortest_number.h"
#include "console/number_field.h"
#include "mechanics/motion_model.h"
#include "plot/sweep_axes.h"
#include "plot/sweep_label_place.h"

namespace cw {
namespace {

// The data box in pixels, and the text rows around it.
constexpr int kBoxLeft = 96;
constexpr int kBoxRight = 615;
constexpr int kBoxRightWithMissAxis = 559;  // room for the miss axis's labels at the right
constexpr int kBoxTop = 56;
constexpr int kBoxBottom = 423;
constexpr int kTitleTop = 0;
constexpr int kInputsTop = kCellHeightPx;
constexpr int kValueTitleTop = 2 * kCellHeightPx;
constexpr int kTimeLabelTop = kBoxBottom + 8;
constexpr int kPeriodLabelTop = kTimeLabelTop + kCellHeightPx;
constexpr int kTimeTitleTop = kPixelHeight - kCellHeightPx;
constexpr int kTextMarginPx = 8;
constexpr int kTickPx = 4;
constexpr int kMinorTickPx = 2;
constexpr int kPeriodMarkPx = 8;
constexpr int kDotSpacingPx = 3;
// The cross-track singular lines: dashes of kDashPx every kDashSpacingPx, in the rows between the
// in-plane lines' dots, so that at a whole period (singular both ways) both show in one column.
constexpr int kDashPx = 2;
constexpr int kDashSpacingPx = 2 * kDotSpacingPx;
constexpr int kLeastMarkerRadiusPx = 3;
constexpr int kLabelGapPx = 16;       // at least this much blank between two labels of an axis
constexpr int kMinMarkSpacingPx = 4;  // period marks and singular lines closer than this are left out
constexpr int kTargetTimeTicks = 10;
constexpr int kMaxStepWidenings = 64;
constexpr int kMaxMinorTickDecades = 6;

// What each part of the chart is drawn in.
constexpr std::uint8_t kInkText = kColourWhite;
constexpr std::uint8_t kInkCurve = kColourYellow;
constexpr std::uint8_t kInkSingular = kColourLightRed;
constexpr std::uint8_t kInkLeast = kColourLightGreen;
constexpr std::uint8_t kInkPeriod = kColourLightCyan;
constexpr std::uint8_t kInkMiss = kColourLightMagenta;
constexpr std::uint8_t kInkCrossTrack = kColourLightBlue;
constexpr std::uint8_t kInkUnsafe = kColourDarkGrey;  // the unsafe spans' shading, under everything

constexpr std::string_view kTitle = "Rendezvous Delta-V against Transfer Time";
constexpr std::string_view kTimeTitle = "Transfer time (minutes)";
constexpr std::string_view kMissTitle = "Miss (km)";

// The data box's right edge, which the miss axis moves.
struct ChartBox {
  int right = kBoxRight;
  double widthPx() const { return right - kBoxLeft; }
};

ChartBox chartBox(bool withMissAxis) { return {withMissAxis ? kBoxRightWithMissAxis : kBoxRight}; }
constexpr double kBoxHeightPx = kBoxBottom - kBoxTop;

int textWidthPx(std::string_view text) { return static_cast<int>(text.size()) * kCellWidthPx; }

void drawText(GraphicsScreen& screen, PixelPoint topLeft, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    screen.drawGlyph({topLeft.col + static_cast<int>(i) * kCellWidthPx, topLeft.row},
                     static_cast<std::uint8_t>(text[i]));
}

// The left edge of a text centred on the screen's text columns, as the plot places its title.
int centredLeftPx(std::string_view text) {
  const int col = static_cast<int>(std::nearbyint(kColumns / 2.0 - static_cast<double>(text.size()) / 2.0));
  return (col - 1) * kCellWidthPx;
}

void drawCentredText(GraphicsScreen& screen, int top, std::string_view text) {
  drawText(screen, {centredLeftPx(text), top}, text);
}

void drawHLine(GraphicsScreen& screen, int row, int fromCol, int toCol) {
  for (int c = fromCol; c <= toCol; ++c) screen.setPixel(c, row);
}

void drawVLine(GraphicsScreen& screen, int col, int fromRow, int toRow) {
  for (int r = fromRow; r <= toRow; ++r) screen.setPixel(col, r);
}

ValueSpan spanOf(const SweepCurve& curve) {
  return curve.any() ? ValueSpan{true, curve.least(), curve.most()} : ValueSpan{};
}

// Liang-Barsky: cuts the segment to the unit square; false when none of it lies there.
bool clipToUnitSquare(double& x1, double& y1, double& x2, double& y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1, 1.0 - x1, y1, 1.0 - y1};
  double enter = 0.0, leave = 1.0;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0.0)
      enter = std::max(enter, r);
    else
      leave = std::min(leave, r);
    if (enter > leave) return false;
  }
  const double ox = x1, oy = y1;
  x1 = ox + enter * dx;
  y1 = oy + enter * dy;
  x2 = ox + leave * dx;
  y2 = oy + leave * dy;
  return true;
}

std::optional<int> columnOf(const GraphicsScreen& screen, const ChartBox& box, double fraction) {
  const auto p = screen.toPixel(fraction, 0.0);
  if (!p || p->col < kBoxLeft || p->col > box.right) return std::nullopt;
  return p->col;
}

// Joins neighbouring rows that have a value and no sign change of the determinant between them: each
// run's joining line, and the column its rows fill between their least and largest value.
void drawCurve(GraphicsScreen& screen, const SweepCurve& curve, const ValueAxis& axis, std::uint8_t ink) {
  screen.setInk(ink);
  double prevX = 0.0, prevY = 0.0;
  for (const SweepCurve::Run& run : curve.runs()) {
    const double y = axis.position(run.firstValue);
    double x1 = prevX, y1 = prevY, x2 = run.firstX, y2 = y;
    if (run.joined) {
      if (clipToUnitSquare(x1, y1, x2, y2)) screen.drawLine(x1, y1, x2, y2);
    } else if (run.rows == 1 && y >= 0.0 && y <= 1.0) {
      screen.plotPoint(run.firstX, y);
    }
    if (run.rows >= 2) {
      // The lines between rows of one column stand in that column, each cut to the box.
      const double lo = axis.position(run.leastValue);
      const double hi = axis.position(run.mostValue);
      if (hi >= 0.0 && lo <= 1.0) screen.drawLine(run.firstX, std::max(lo, 0.0), run.firstX, std::min(hi, 1.0));
    }
    prevX = run.lastX;
    prevY = axis.position(run.lastValue);
  }
}

// Whether the singular times lie far enough apart to be drawn, one dotted line each.
bool singularLinesShown(const SweepSummary& summary, const ChartBox& box) {
  return static_cast<double>(summary.singularTimesMin.size()) * kMinMarkSpacingPx <= box.widthPx();
}

void drawSingularLines(GraphicsScreen& screen, const ChartBox& box, const RendezvousSweep& sweep,
                       const SweepSummary& summary) {
  if (!singularLinesShown(summary, box)) return;
  std::vector<bool> dotted(kPixelWidth, false);
  for (double t : summary.singularTimesMin)
    if (const auto col = columnOf(screen, box, sweepTimeFraction(sweep, t)))
      dotted[static_cast<std::size_t>(*col)] = true;
  screen.setInk(kInkSingular);
  for (int col = kBoxLeft; col <= box.right; ++col)
    if (dotted[static_cast<std::size_t>(col)])
      for (int row = kBoxTop + kDotSpacingPx; row < kBoxBottom; row += kDotSpacingPx) screen.setPixel(col, row);
}

// Whether the cross-track singular times lie far enough apart to be drawn, one dashed line each.
bool crossTrackLinesShown(const SweepSummary& summary, const ChartBox& box) {
  return static_cast<double>(summary.crossTrack.count) * kMinMarkSpacingPx <= box.widthPx();
}

// The dashes of a cross-track singular line in one column, from fromRow (the top of the dashes'
// pattern) to before toRow.
void drawDashes(GraphicsScreen& screen, int col, int fromRow, int toRow) {
  for (int row = fromRow; row < toRow; row += kDashSpacingPx)
    for (int r = row + 1; r <= row + kDashPx && r < toRow; ++r) screen.setPixel(col, r);
}

void drawCrossTrackLines(GraphicsScreen& screen, const ChartBox& box, const RendezvousSweep& sweep,
                         const SweepSummary& summary) {
  if (!crossTrackLinesShown(summary, box)) return;
  screen.setInk(kInkCrossTrack);
  const CrossTrackSingularTimes& cross = summary.crossTrack;
  for (std::int64_t i = 0; i < cross.count; ++i)
    if (const auto col = columnOf(screen, box, sweepTimeFraction(sweep, cross.timeMin(i))))
      drawDashes(screen, *col, kBoxTop, kBoxBottom);
}

// Marks k * period on the time axis and labels them "1P", "2P", ... where the labels have room.
void drawPeriodMarks(GraphicsScreen& screen, const ChartBox& box, const RendezvousSweep& sweep) {
  const SweepRange& r = sweep.range();
  const double period = sweep.periodMin();
  const TickRange k = ticksBetween(std::max(r.fromMin, period), r.toMin, period);
  const double count = k.last - k.first + 1.0;
  screen.setInk(kInkPeriod);
  const std::string periodText = "P = " + printfText("%.2f", period) + " min";
  drawText(screen, {kPixelWidth - kTextMarginPx - textWidthPx(periodText), kTimeTitleTop}, periodText);
  if (!(count >= 1.0) || count * kMinMarkSpacingPx > box.widthPx()) return;
  int labelsEnd = 0;
  for (double j = k.first; j <= k.last; ++j) {
    const auto col = columnOf(screen, box, sweepTimeFraction(sweep, j * period));
    if (!col) continue;
    drawVLine(screen, *col, kBoxBottom - kPeriodMarkPx, kBoxBottom + kTickPx);
    const std::string label = printfText("%.0fP", j);
    const int left = *col - textWidthPx(label) / 2;
    if (left < labelsEnd) continue;
    drawText(screen, {left, kPeriodLabelTop}, label);
    labelsEnd = left + textWidthPx(label) + kLabelGapPx;
  }
}

// Numbered ticks below the box at whole multiples of a 1-2-5 step wide enough for the labels.
void drawTimeTicks(GraphicsScreen& screen, const ChartBox& box, const RendezvousSweep& sweep) {
  const SweepRange& r = sweep.range();
  const double span = r.toMin - r.fromMin;
  double step = niceStepAtLeast(span / kTargetTimeTicks);
  for (int widen = 0; widen < kMaxStepWidenings; ++widen, step = nextNiceStep(step)) {
    const TickRange k = ticksBetween(r.fromMin, r.toMin, step);
    const int widest =
        std::max(textWidthPx(tickLabel(k.first * step, step)), textWidthPx(tickLabel(k.last * step, step)));
    if (step / span * box.widthPx() >= widest + kLabelGapPx) break;
  }
  const TickRange k = ticksBetween(r.fromMin, r.toMin, step);
  for (double j = k.first; j <= k.last; ++j) {
    const auto col = columnOf(screen, box, sweepTimeFraction(sweep, j * step));
    if (!col) continue;
    drawVLine(screen, *col, kBoxBottom + 1, kBoxBottom + kTickPx);
    const std::string label = tickLabel(j * step, step);
    drawText(screen, {*col - textWidthPx(label) / 2, kTimeLabelTop}, label);
  }
}

int rowOf(const GraphicsScreen& screen, double position) {
  const auto p = screen.toPixel(0.0, position);
  return p ? p->row : kBoxBottom;
}

// A tick of the delta-V axis (left of the box), or of the miss axis (right of it, at rightEdge).
void drawValueTick(GraphicsScreen& screen, double position, int lengthPx, std::string_view label,
                   std::optional<int> rightEdge = std::nullopt) {
  const int row = rowOf(screen, position);
  if (rightEdge) {
    drawHLine(screen, row, *rightEdge + 1, *rightEdge + lengthPx);
    if (!label.empty()) drawText(screen, {*rightEdge + kTickPx + kCellWidthPx / 2, row - kCellHeightPx / 2}, label);
    return;
  }
  drawHLine(screen, row, kBoxLeft - lengthPx, kBoxLeft - 1);
  if (!label.empty())
    drawText(screen, {kBoxLeft - kTickPx - kCellWidthPx / 2 - textWidthPx(label), row - kCellHeightPx / 2}, label);
}

void drawValueTicks(GraphicsScreen& screen, const ValueAxis& axis, std::optional<int> rightEdge = std::nullopt) {
  if (!axis.logarithmic) {
    const TickRange k = ticksBetween(axis.lo, axis.hi, axis.step);
    for (double j = k.first; j <= k.last; ++j)
      drawValueTick(screen, axis.position(j * axis.step), kTickPx, tickLabel(j * axis.step, axis.step), rightEdge);
    return;
  }
  const int lowest = static_cast<int>(std::lround(libm::log10(axis.lo)));
  const int highest = static_cast<int>(std::lround(libm::log10(axis.hi)));
  for (int e = lowest; e <= highest; ++e) {
    const double decade = libm::pow(10.0, e);
    drawValueTick(screen, axis.position(decade), kTickPx, decadeLabel(e), rightEdge);
    if (e == highest || highest - lowest > kMaxMinorTickDecades) continue;
    for (int m = 2; m <= 9; ++m) drawValueTick(screen, axis.position(m * decade), kMinorTickPx, {}, rightEdge);
  }
}

void drawFrame(GraphicsScreen& screen, const ChartBox& box) {
  drawHLine(screen, kBoxTop, kBoxLeft, box.right);
  drawHLine(screen, kBoxBottom, kBoxLeft, box.right);
  drawVLine(screen, kBoxLeft, kBoxTop, kBoxBottom);
  drawVLine(screen, box.right, kBoxTop, kBoxBottom);
}

// Where the least's label may go: inside the frame, else on the delta-V axis's title row.
LabelRoom leastLabelRoom(const ChartBox& box) {
  return {.box = {kBoxLeft + 1, kBoxTop + 1, box.right, kBoxBottom},
          .rowTop = kValueTitleTop,
          .rowLeft = kTextMarginPx,
          .rowRight = kPixelWidth - kTextMarginPx};
}

// A circle at the least total delta-V, with its value and time near it where they cross nothing
// else drawn: drawn last. The label's area (with its clearance), when it has a place.
std::optional<PixelArea> drawLeast(GraphicsScreen& screen, const ChartBox& box, const RendezvousSweep& sweep,
                                   const ValueAxis& axis, const SweepLeast& least) {
  const double x = sweepTimeFraction(sweep, least.tMin);
  const double y = axis.position(least.totalMps);
  const auto centre = screen.toPixel(x, y);
  if (!centre) return std::nullopt;
  screen.setInk(kInkLeast);
  screen.drawCircle(x, y, kLeastMarkerRadiusPx / kBoxHeightPx);
  const std::string label = printfText("Least %.4g m/s at %.2f min", least.totalMps, least.tMin);
  const int width = textWidthPx(label);
  const auto at = leastLabelPlace(screen, leastLabelRoom(box), *centre, width);
  if (!at) return std::nullopt;
  drawText(screen, *at, label);
  return labelAreaAt(*at, width);
}

// Field text of the plot's side panels without its leading blanks.
std::string panelValue(double v) {
  const std::string field = formatNumberField(NumberField::Five, v);
  return field.substr(std::min(field.find_first_not_of(' '), field.size()));
}

// The cross-track singular times' legend, at the left of the time axis's title row (the row above
// the box keeps its room for the least's label): the sample of their dashed line and their name,
// or where the lines are left out their count, shortened where the title would be reached.
void drawCrossTrackLegend(GraphicsScreen& screen, const ChartBox& box, const SweepSummary& summary) {
  const bool shown = crossTrackLinesShown(summary, box);
  const int roomPx = centredLeftPx(kTimeTitle) - kLabelGapPx - kTextMarginPx;
  std::string text =
      shown ? "cross-track singular" : std::to_string(summary.crossTrack.count) + " cross-track singular";
  if (!shown && textWidthPx(text) > roomPx) text = std::to_string(summary.crossTrack.count) + " cross-track";
  screen.setInk(kInkCrossTrack);
  int left = kTextMarginPx;
  if (shown) {
    drawDashes(screen, left, kTimeTitleTop, kTimeTitleTop + kCellHeightPx);
    left += kCellWidthPx;
  }
  drawText(screen, {left, kTimeTitleTop}, text);
}

// Left of the title, for a sweep that is not the classic CW one: the model and the target's orbit
// ("YA e=0.1 nu0=30"), the anomaly left out where the title leaves no room for it.
void drawModelLabel(GraphicsScreen& screen, const Scenario& s) {
  if (isClassicRun(s)) return;
  std::string text = std::string(motionModelLabel(s.model)) + " e=" + shortestText(s.targetOrbit.eccentricity);
  const std::string anomaly = " nu0=" + shortestText(s.targetOrbit.nu0Deg);
  const int roomPx = centredLeftPx(kTitle) - kLabelGapPx - kTextMarginPx;
  if (textWidthPx(text + anomaly) <= roomPx) text += anomaly;
  drawText(screen, {kTextMarginPx, kTitleTop}, text);
}

void drawTexts(GraphicsScreen& screen, const ChartBox& box, const RendezvousSweep& sweep, const SweepSummary& summary,
               const ValueAxis& axis, bool withMissAxis) {
  const Scenario& s = sweep.scenario();
  const int legendRight = kPixelWidth - kTextMarginPx;
  screen.setInk(kInkText);
  drawCentredText(screen, kTitleTop, kTitle);
  drawModelLabel(screen, s);
  const std::string altitude = "Alt = " + panelValue(s.altitudeKm) + " km   ";
  if (s.axes == Axes::WithCrossTrack) {
    // The start as one vector, which keeps the line short, and clear of the miss axis's title at
    // the right of its row.
    const std::string inputs = altitude + "(X, Y, Z)(0) = (" + panelValue(s.x0Km) + ", " + panelValue(s.y0Km) + ", " +
                               panelValue(s.z0Km) + ") km";
    int left = centredLeftPx(inputs);
    if (withMissAxis)
      left = std::max(kTextMarginPx,
                      std::min(left, legendRight - textWidthPx(kMissTitle) - kLabelGapPx - textWidthPx(inputs)));
    drawText(screen, {left, kInputsTop}, inputs);
  } else {
    drawCentredText(screen, kInputsTop,
                    altitude + "X(0) = " + panelValue(s.x0Km) + " km   Y(0) = " + panelValue(s.y0Km) + " km");
  }
  const std::string_view valueTitle = axis.logarithmic ? "Total Delta-V (m/s, log scale)" : "Total Delta-V (m/s)";
  drawText(screen, {kTextMarginPx, kValueTitleTop}, valueTitle);
  drawCentredText(screen, kTimeTitleTop, kTimeTitle);
  if (withMissAxis) {
    // On the inputs' row, above the miss axis: the row below keeps its room for the least's label;
    // above it, on the title's row, the frame the start is read in.
    screen.setInk(kInkMiss);
    drawText(screen, {legendRight - textWidthPx(kMissTitle), kInputsTop}, kMissTitle);
    if (sweep.truth()) {
      const std::string_view frame = truthFrameName(*sweep.truth());
      drawText(screen, {legendRight - textWidthPx(frame), kTitleTop}, frame);
    }
  }

  if (summary.crossTrack.count > 0) drawCrossTrackLegend(screen, box, summary);
  if (summary.singularTimesMin.empty()) return;
  const bool shown = singularLinesShown(summary, box);
  const std::string legend =
      shown ? "singular time" : std::to_string(summary.singularTimesMin.size()) + " singular times";
  const int legendLeft = legendRight - textWidthPx(legend);
  screen.setInk(kInkSingular);
  drawText(screen, {legendLeft, kValueTitleTop}, legend);
  if (!shown) return;
  for (int row = kValueTitleTop + 2; row < kValueTitleTop + kCellHeightPx; row += kDotSpacingPx)
    screen.setPixel(legendLeft - kCellWidthPx, row);
}

}  // namespace

void setSweepChartWindow(GraphicsScreen& screen, bool withMissAxis) {
  const ChartBox box = chartBox(withMissAxis);
  const double xMin = -kBoxLeft / box.widthPx();
  const double xMax = (kPixelWidth - 1 - kBoxLeft) / box.widthPx();
  const double yMin = -(kPixelHeight - 1 - kBoxBottom) / kBoxHeightPx;
  const double yMax = kBoxBottom / kBoxHeightPx;
  screen.setWorldWindow(static_cast<float>(xMin), static_cast<float>(yMin), static_cast<float>(xMax),
                        static_cast<float>(yMax));
}

SweepCurves sweepCurvesOf(const RendezvousSweep& sweep) {
  static const Font noGlyphs{};
  GraphicsScreen chart(noGlyphs);
  SweepCurves curves;
  curves.withMiss = sweep.truth().has_value();
  setSweepChartWindow(chart, curves.withMiss);
  for (std::int64_t i = 0; i < sweep.rowCount(); ++i) curves.add(chart, sweep, sweep.row(i));
  return curves;
}

void drawSweepChart(GraphicsScreen& screen, const RendezvousSweep& sweep, const SweepSummary& summary) {
  drawSweepChart(screen, sweep, summary, sweepCurvesOf(sweep));
}

void drawSweepChart(GraphicsScreen& screen, const RendezvousSweep& sweep, const SweepSummary& summary,
                    const SweepCurves& curves) {
  screen.clear();
  const bool withMissAxis = curves.withMiss;
  const ChartBox box = chartBox(withMissAxis);
  setSweepChartWindow(screen, withMissAxis);
  ValueSpan span = spanOf(curves.total);
  // No row solved (a step past the whole range, say): the least found between the rows sets the axis.
  if (!span.any && summary.least) span = ValueSpan{true, summary.least->totalMps, summary.least->totalMps};
  const ValueAxis axis = chooseValueAxis(span);
  const ValueAxis missAxis = chooseMissAxis(spanOf(curves.miss), summary.least);

  drawSingularLines(screen, box, sweep, summary);
  drawCrossTrackLines(screen, box, sweep, summary);
  drawPeriodMarks(screen, box, sweep);
  drawCurve(screen, curves.total, axis, kInkCurve);
  screen.setInk(kInkText);
  drawFrame(screen, box);
  drawTimeTicks(screen, box, sweep);
  drawValueTicks(screen, axis);
  if (withMissAxis) {
    screen.setInk(kInkMiss);
    drawValueTicks(screen, missAxis, box.right);
    screen.setInk(kInkText);
  }
  drawTexts(screen, box, sweep, summary, axis, withMissAxis);
  if (!curves.total.any()) {
    screen.setInk(kInkText);
    drawCentredText(screen, (kBoxTop + kBoxBottom - kCellHeightPx) / 2,
                    summary.least ? "No row has a solution; the least lies between rows"
                                  : "No time in the range has a two-impulse solution");
  }
  const std::optional<PixelArea> label =
      summary.least ? drawLeast(screen, box, sweep, axis, *summary.least) : std::nullopt;
  if (!withMissAxis) return;
  // The miss curve goes under everything else, and around the least's label (its area kept blank),
  // which is placed where nothing else crosses it.
  static const Font noGlyphs{};
  GraphicsScreen missLayer(noGlyphs);
  setSweepChartWindow(missLayer, true);
  drawCurve(missLayer, curves.miss, missAxis, kInkMiss);
  if (label) {
    missLayer.setInk(kColourBlack);
    for (int row = label->top; row < label->bottom; ++row) drawHLine(missLayer, row, label->left, label->right - 1);
  }
  screen.overlay(missLayer, kInkMiss, GraphicsScreen::Layering::Under);
}

void shadeUnsafeSweepSpans(GraphicsScreen& screen, const std::vector<bool>& unsafeColumns, bool withMissAxis) {
  static const Font noGlyphs{};
  const ChartBox box = chartBox(withMissAxis);
  GraphicsScreen shade(noGlyphs);
  for (int col = kBoxLeft + 1; col < box.right && static_cast<std::size_t>(col) < unsafeColumns.size(); ++col)
    if (unsafeColumns[static_cast<std::size_t>(col)]) drawVLine(shade, col, kBoxTop + 1, kBoxBottom - 1);
  // The legend's sample: a block the height of a capital, two cells wide, and its name after it.
  constexpr std::string_view kName = "unsafe";
  const int left = kTextMarginPx;
  for (int row = kTitleTop + 3; row < kTitleTop + kCellHeightPx - 3; ++row)
    drawHLine(shade, row, left, left + 2 * kCellWidthPx - 2);
  screen.overlay(shade, kInkUnsafe, GraphicsScreen::Layering::Under);
  screen.setInk(kInkText);
  drawText(screen, {left + 2 * kCellWidthPx + kCellWidthPx / 2, kTitleTop}, kName);
}

}  // namespace cw
