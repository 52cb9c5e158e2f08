// The sweep chart's axes: 1-2-5 steps, the ticks between two values and their labels, and the
// delta-V and miss axes, linear or logarithmic, chosen for the values they show.
#pragma once

#include <optional>
#include <string>

#include "base/portable_math.h"
#include "mechanics/rendezvous_sweep.h"

namespace cw {

// The least of 1, 2 or 5 times a power of ten that is not below raw (> 0).
double niceStepAtLeast(double raw);
// The next such step above step.
double nextNiceStep(double step);

// A tick value with as many decimals as its step needs; never "-0".
std::string tickLabel(double value, double step);
// The tick label of 10^exponent: plain from 10^-6 to 10^6 ("0.001", "1000"), else "1e<exponent>".
std::string decadeLabel(int exponent);

// Whole multiples of step from lo to hi, as indices k (value k * step).
struct TickRange {
  double first;
  double last;
};
TickRange ticksBetween(double lo, double hi, double step);

// A value axis: its range and how a value maps to 0 (bottom of the box) .. 1 (top).
struct ValueAxis {
  bool logarithmic = false;
  double lo = 0.0;
  double hi = 1.0;
  double step = 0.2;  // linear ticks

  double position(double v) const {
    if (logarithmic) return (libm::log10(v) - libm::log10(lo)) / (libm::log10(hi) - libm::log10(lo));
    return (v - lo) / (hi - lo);
  }
};

// The values an axis is to show: none, or the least and the largest.
struct ValueSpan {
  bool any = false;
  double least = 0.0;
  double most = 0.0;
};

// The delta-V axis: logarithmic from the least value's decade (at most four decades up) when the
// values are above 0 and span more than two decades; else linear, its step the least 1-2-5 step not
// below a sixth of the span and its ends on the step's multiples; with no value, linear from 0 to 1.
ValueAxis chooseValueAxis(const ValueSpan& span);
// The miss axis: as the delta-V axis, but a logarithmic one spans at most six decades around the
// decade of the miss at the least total delta-V (the transfer one would fly), when it has one.
ValueAxis chooseMissAxis(const ValueSpan& span, const std::optional<SweepLeast>& least);

}  // namespace cw
