// Sampling the path for its extent and choosing the rounded plot half-range, km.
#include "plot/plot_scale.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "console/faults.h"
#include "mechanics/orbit.h"

namespace cw {
namespace {

constexpr std::size_t kRangeRows = 18;
constexpr int kRowsTriedAtMost = 3;

// Row k pairs a span mantissa with a step mantissa that divides it into a whole number of steps.
constexpr std::array<double, kRangeRows> SPAN_MANTISSAS = {12, 14, 15, 16, 18, 20, 20, 25, 30,
                                                           35, 40, 45, 50, 60, 70, 80, 90, 100};
constexpr std::array<double, kRangeRows> STEP_MANTISSAS = {2, 2,  5, 2,  2,  2,  5,  5,  10,
                                                           5, 10, 5, 10, 10, 10, 10, 10, 10};

constexpr double kUnset = 1e99;
constexpr double kNarrowFraction = 0.0001;
constexpr double kWidenFraction = 0.01;

struct Interval {
  double lo;
  double hi;
};

// Orders the two values and widens a single point into an interval.
Interval orderAndWiden(double minValue, double maxValue) {
  if (maxValue > minValue) return {minValue, maxValue};
  if (maxValue < minValue) return {maxValue, minValue};
  if (minValue == 0.0) return {-1.0, 1.0};
  const double d = std::fabs(minValue) * kWidenFraction;
  return {minValue - d, maxValue + d};
}

// Pulls each non-zero end inwards by 0.01 % of the span, unless that leaves no span.
Interval narrow(Interval in) {
  const double d = kNarrowFraction * (in.hi - in.lo);
  Interval out = in;
  if (out.lo != 0.0) out.lo = out.lo + d;
  if (out.hi != 0.0) out.hi = out.hi - d;
  if (out.hi - out.lo <= 0.0) return in;
  return out;
}

struct MantissaAndScale {
  double mantissa;  // 10 < P <= 100
  double scale;     // a power of ten, up to rounding
};

MantissaAndScale splitDecade(double span) {
  const double logSpan = std::log10(span);
  double fraction = logSpan - std::trunc(logSpan);
  if (fraction <= 0.0) fraction = fraction + 1.0;
  MantissaAndScale ms{std::pow(10.0, 1.0 + fraction), 0.0};
  ms.scale = span / ms.mantissa;
  if (ms.mantissa <= 10.0) {
    ms.mantissa = 10.0 * ms.mantissa;
    ms.scale = ms.scale / 10.0;
  }
  return ms;
}

// First row whose span mantissa reaches the mantissa; the last row when none does (a non-finite span).
std::size_t firstRow(double mantissa) {
  for (std::size_t k = 0; k < kRangeRows; ++k) {
    if (SPAN_MANTISSAS[k] >= mantissa) return k;
  }
  return kRangeRows - 1;
}

// Bounds of row k at scale S: the lower bound is the largest multiple of the step not above lo.
Interval rowBounds(std::size_t k, double scale, double lo) {
  const double step = scale * STEP_MANTISSAS[k];
  double lower = std::trunc(lo / step) * step;
  if (lo < lower) lower = lower - step;
  return {lower, scale * SPAN_MANTISSAS[k] + lower};
}

// Tries up to three rows from the first fitting mantissa; the next row after the last is the first
// at ten times the scale. The last row tried stands if none reaches hi.
Interval fitRows(Interval data, MantissaAndScale ms) {
  std::size_t k = firstRow(ms.mantissa);
  double scale = ms.scale;
  Interval bounds{};
  for (int tried = 0; tried < kRowsTriedAtMost; ++tried) {
    bounds = rowBounds(k, scale, data.lo);
    if (bounds.hi >= data.hi) break;
    if (++k == kRangeRows) {
      k = 0;
      scale = 10.0 * scale;
    }
  }
  return bounds;
}

// Sets a bound that lies within 0.01 % of the span of zero to exactly zero.
Interval snapToZero(Interval bounds, double span) {
  const double nearZero = kNarrowFraction * span;
  if (std::fabs(bounds.lo) < nearZero) {
    bounds.lo = 0.0;
  } else if (std::fabs(bounds.hi) < nearZero) {
    bounds.hi = 0.0;
  }
  return bounds;
}

}  // namespace

// Seconds over seconds: the quotient truncated toward zero, then stored as a 16-bit count.
std::optional<std::int16_t> computeSampleCount(const Scenario& s, FaultRecorder& faults) {
  return storeInt16(std::trunc(s.runTimeSec / s.stepSec), faults);
}

// Target-centred frame, km: extent of the samples at stepSec * i, and the half-range from the
// along-track extent.
void computePlotScale(Scenario& s, std::int64_t sampleCount, const std::function<void()>& everyChunk) {
  PlotScale& ps = s.plotScale;
  ps.xMinKm = kUnset;
  ps.yMinKm = kUnset;
  ps.xMaxKm = -kUnset;
  ps.yMaxKm = -kUnset;
  const RelativeMotion motion(s);
  for (std::int64_t i = 0; i <= sampleCount + 1; ++i) {
    const double tSec = s.stepSec * static_cast<double>(i);
    double x = 0.0;
    double y = 0.0;
    motion.position(tSec, x, y);
    if (y > ps.yMaxKm) ps.yMaxKm = y;
    if (y < ps.yMinKm) ps.yMinKm = y;
    if (x > ps.xMaxKm) ps.xMaxKm = x;
    if (x < ps.xMinKm) ps.xMinKm = x;
    if (everyChunk && (i + 1) % kSamplesPerChunk == 0) everyChunk();
  }
  double lower = 0.0;
  double upper = 0.0;
  choosePlotRange(ps.xMinKm, ps.xMaxKm, lower, upper);
  ps.halfRangeKm = upper;
  if (std::fabs(lower) > ps.halfRangeKm) ps.halfRangeKm = std::fabs(lower);
}

// Along-track km in, km out: order and widen, narrow, split the decade, fit a row, snap to zero.
void choosePlotRange(double minValue, double maxValue, double& lowerBound, double& upperBound) {
  Interval data = narrow(orderAndWiden(minValue, maxValue));
  double span = data.hi - data.lo;
  MantissaAndScale ms{0.0, 0.0};
  if (span > 0.0) ms = splitDecade(span);
  if (!(span > 0.0) || ms.scale == 0.0) {
    // Values within a few subnormals of each other: the widening, or the scale formed from the
    // span, underflowed to zero. Such a path counts as all zero and gets that path's range.
    data = narrow(orderAndWiden(0.0, 0.0));
    span = data.hi - data.lo;
    ms = splitDecade(span);
  }
  const Interval bounds = snapToZero(fitRows(data, ms), span);
  lowerBound = bounds.lo;
  upperBound = bounds.hi;
}

}  // namespace cw
