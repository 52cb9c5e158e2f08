// The plot scale: the path sampled for its extent, and the rounded plot half-range chosen from it, km.
#include "plot/plot_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/checked_arithmetic.h"
#include "base/faults.h"
#include "base/portable_math.h"
#include "mechanics/motion_model.h"
#include "mechanics/orbit.h"
#include "plot/turned_dots.h"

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
// The 16-bit sample index steps past sampleCount + 1 only up to this count.
constexpr std::int16_t kLargestCountStepped = 32765;

struct Interval {
  double lo;
  double hi;
};

// Orders the two values and widens a single point into an interval.
Interval orderAndWiden(double minValue, double maxValue) {
  if (maxValue > minValue) return {minValue, maxValue};
  if (maxValue < minValue) return {maxValue, minValue};
  if (minValue == 0.0) return {-1.0, 1.0};
  const Checked d = Checked(std::fabs(minValue)) * kWidenFraction;
  return {(Checked(minValue) - d).v, (Checked(maxValue) + d).v};
}

// Pulls each non-zero end inwards by 0.01 % of the span, unless that leaves no span.
Interval narrow(Interval in) {
  const Checked d = Checked(kNarrowFraction) * (Checked(in.hi) - in.lo);
  Interval out = in;
  if (out.lo != 0.0) out.lo = (Checked(out.lo) + d).v;
  if (out.hi != 0.0) out.hi = (Checked(out.hi) - d).v;
  if ((Checked(out.hi) - out.lo).v <= 0.0) return in;
  return out;
}

struct MantissaAndScale {
  double mantissa;  // 10 < P <= 100
  double scale;     // a power of ten, up to rounding
};

MantissaAndScale splitDecade(double span) {
  const double logSpan = libm::log10(span);
  double fraction = (Checked(logSpan) - std::trunc(logSpan)).v;
  if (fraction <= 0.0) fraction = (Checked(fraction) + 1.0).v;
  MantissaAndScale ms{libm::pow(10.0, 1.0 + fraction), 0.0};
  ms.scale = (Checked(span) / ms.mantissa).v;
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
  const Checked step = Checked(scale) * STEP_MANTISSAS[k];
  double lower = (Checked(std::trunc((Checked(lo) / step).v)) * step).v;
  if (lo < lower) lower = (Checked(lower) - step).v;
  return {lower, (Checked(scale) * SPAN_MANTISSAS[k] + lower).v};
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
      scale = (Checked(10.0) * scale).v;
    }
  }
  return bounds;
}

// Sets a bound that lies within 0.01 % of the span of zero to exactly zero.
Interval snapToZero(Interval bounds, double span) {
  const double nearZero = (Checked(kNarrowFraction) * span).v;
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
  return storeInt16(std::trunc((Checked(s.runTimeSec) / s.stepSec).v), faults);
}

PathSteps planPathSteps(const Scenario& s, FaultRecorder& faults) {
  std::optional<std::int16_t> count = computeSampleCount(s, faults);
  if (count && *count > kLargestCountStepped) count.reset();
  return PathSteps{count, PathTimes(s.stepSec, s.runTimeSec)};
}

namespace {

void startExtent(PlotScale& ps) {
  ps.xMinKm = kUnset;
  ps.yMinKm = kUnset;
  ps.xMaxKm = -kUnset;
  ps.yMaxKm = -kUnset;
}

// One sample, its four tests strict and in this order.
void takeSample(PlotScale& ps, double x, double y) {
  if (y > ps.yMaxKm) ps.yMaxKm = y;
  if (y < ps.yMinKm) ps.yMinKm = y;
  if (x > ps.xMaxKm) ps.xMaxKm = x;
  if (x < ps.xMinKm) ps.xMinKm = x;
}

// The half-range from the along-track extent; the cross-track view's holds the cross-track
// extent too (the in-plane plot leaves its radial extent to the panel).
void finishPlotScale(PlotScale& ps, PlotView view) {
  const PlotRange range = choosePlotRange(ps.xMinKm, ps.xMaxKm);
  ps.halfRangeKm = range.upperKm;
  if (std::fabs(range.lowerKm) > ps.halfRangeKm) ps.halfRangeKm = std::fabs(range.lowerKm);
  if (view == PlotView::CrossTrack) {
    const PlotRange z = choosePlotRange(ps.yMinKm, ps.yMaxKm);
    ps.halfRangeKm = std::max({ps.halfRangeKm, z.upperKm, std::fabs(z.lowerKm)});
  }
}

// Target-centred frame, km: the samples at stepSec * i, i = 0 .. sampleCount + 1 (a product, not a sum).
void sampleAtProducts(PlotScale& ps, const Scenario& s, std::int16_t sampleCount, PlotView view) {
  const PathMotion motion(s, view);
  for (std::int64_t i = 0; i <= sampleCount + 1; ++i) {
    const Position p = motion.position(s.stepSec * static_cast<double>(i));
    takeSample(ps, p.xKm, p.yKm);
  }
}

constexpr std::int64_t kNoIndex = INT64_MAX;

// An extreme so far and the sample that gave it. Partial extremes of a split pass combine to what
// one pass in order gives: the strict tests there keep the first of equal values (0 and -0 are
// equal), so here the larger value wins and of equal ones the earlier sample.
struct Extreme {
  double value;
  std::int64_t index;
};
void keepLarger(Extreme& e, double v, std::int64_t i) {
  if (v > e.value || (v == e.value && i < e.index)) e = {v, i};
}
void keepSmaller(Extreme& e, double v, std::int64_t i) {
  if (v < e.value || (v == e.value && i < e.index)) e = {v, i};
}

// The extremes of the samples one thread has taken (a cache line of its own).
struct alignas(64) PartialExtent {
  Extreme xMin{kUnset, kNoIndex}, xMax{-kUnset, kNoIndex}, yMin{kUnset, kNoIndex}, yMax{-kUnset, kNoIndex};
  void take(std::int64_t i, double x, double y) {
    keepLarger(yMax, y, i);
    keepSmaller(yMin, y, i);
    keepLarger(xMax, x, i);
    keepSmaller(xMin, x, i);
  }
  void merge(const PartialExtent& o) {
    keepLarger(yMax, o.yMax.value, o.yMax.index);
    keepSmaller(yMin, o.yMin.value, o.yMin.index);
    keepLarger(xMax, o.xMax.value, o.xMax.index);
    keepSmaller(xMin, o.xMin.value, o.xMin.index);
  }
  // Whether a point in the box could be, or tie with, one of the extremes.
  bool mayChange(const PositionBox& b) const {
    return b.xHiKm >= xMax.value || b.xLoKm <= xMin.value || b.yHiKm >= yMax.value || b.yLoKm <= yMin.value;
  }
};

// The dots of [first, end): the middle dot of every block first, so that the extremes are near,
// then of every block whose box could still change one each dot whose turned position could: a
// turned dot costs so much less than a block's box that halving the block gains nothing.
std::int64_t sampleDots(PartialExtent& part, const RelativeMotion& motion, const PathTimes& dots, std::int64_t first,
                        std::int64_t end) {
  std::int64_t units = 0;
  const auto take = [&](std::int64_t k, double tSec) {
    units += kComputedDotUnits;
    const Position p = motion.position(tSec);
    part.take(k, p.xKm, p.yKm);
  };
  forEachDotBlock(dots, first, end, [&](const DotBlock& b) { take(b.middle, b.middleSec); });
  // Whether a block's box could change one of the extremes so far (each of its dots must be looked at).
  auto mayChange = [&](const DotBlock& b) {
    units += kBlockLookUnits;
    const PositionAndVelocity middle = motion.positionAndVelocity(b.middleSec);
    part.take(b.middle, middle.xKm, middle.yKm);
    const auto box = motion.boxAround(b.middleSec, middle, b.firstSec, b.endSec);
    return !box || part.mayChange(*box);
  };
  // A turned position within its reach is strictly inside the extremes so far: it cannot change
  // (or tie) any of them, and is left.
  auto near = [&](std::int64_t k, double tSec, const Position& p, const TurnReach& r) {
    units += kTurnedDotUnits;
    if (!(p.xKm + r.xKm < part.xMax.value && p.xKm - r.xKm > part.xMin.value && p.yKm + r.yKm < part.yMax.value &&
          p.yKm - r.yKm > part.yMin.value))
      take(k, tSec);
  };
  forEachDotBlock(dots, first, end, [&](const DotBlock& b) {
    if (mayChange(b)) forEachTurnedDot(motion, dots, b, near, take);
  });
  return units;
}

// The same for the model's motion: CW's as above; YA's, which has no bound, each dot taken.
std::int64_t sampleDots(PartialExtent& part, const PathMotion& motion, const PathTimes& dots, std::int64_t first,
                        std::int64_t end) {
  if (const RelativeMotion* cw = motion.cw()) return sampleDots(part, *cw, dots, first, end);
  std::int64_t units = 0;
  forEachDotTime(dots, first, end, [&](std::int64_t k, double tSec) {
    units += kComputedDotUnits;
    const Position p = motion.position(tSec);
    part.take(k, p.xKm, p.yKm);
  });
  return units;
}

// Target-centred frame, km: the extent of the samples (dotsExtent(ps, motion) takes that of the
// dots), then the half-range from the along-track extent.
template <class DotsExtent>
PlotScale formPlotScale(const Scenario& s, const PathSteps& steps, PlotView view, DotsExtent&& dotsExtent) {
  PlotScale ps;
  startExtent(ps);
  if (steps.sampleCount)
    sampleAtProducts(ps, s, *steps.sampleCount, view);
  else
    dotsExtent(ps, PathMotion(s, view));
  finishPlotScale(ps, view);
  return ps;
}

}  // namespace

std::int64_t plotScaleUnits(const PathSteps& steps) {
  return steps.sampleCount ? 0 : steps.dots.dotCount() * kPathDotGuessUnits;
}

PlotScale computePlotScale(const Scenario& s, const PathSteps& steps, LongWork& work, PlotView view) {
  return formPlotScale(s, steps, view, [&](PlotScale& ps, const PathMotion& motion) {
    std::vector<PartialExtent> parts(static_cast<std::size_t>(work.threads()));
    steps.dots.raiseStepFaults();
    work.run(steps.dots.dotCount(),
             [&](std::int64_t first, std::int64_t end, int worker) {
               work.spent(worker, sampleDots(parts[static_cast<std::size_t>(worker)], motion, steps.dots, first, end));
             },
             {.cost = LongWork::Cost::Told, .unitsPerItem = kPathDotGuessUnits});
    PartialExtent all;
    for (const PartialExtent& p : parts) all.merge(p);
    ps.xMinKm = all.xMin.value;
    ps.xMaxKm = all.xMax.value;
    ps.yMinKm = all.yMin.value;
    ps.yMaxKm = all.yMax.value;
  });
}

PlotScale computePlotScaleOneThread(const Scenario& s, const PathSteps& steps, PlotView view) {
  return formPlotScale(s, steps, view, [&](PlotScale& ps, const PathMotion& motion) {
    forEachSummedTime(s.stepSec, s.runTimeSec, [&](double tSec) {
      const Position p = motion.position(tSec);
      takeSample(ps, p.xKm, p.yKm);
    });
  });
}

// Along-track km in, km out: order and widen, narrow, split the decade, fit a row, snap to zero.
PlotRange choosePlotRange(double minKm, double maxKm) {
  Interval data = narrow(orderAndWiden(minKm, maxKm));
  double span = (Checked(data.hi) - data.lo).v;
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
  return {bounds.lo, bounds.hi};
}

}  // namespace cw
