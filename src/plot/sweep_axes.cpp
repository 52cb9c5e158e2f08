// The sweep chart's axes: steps and tick counts taken with a small slack, so that a value a rounding
// away from a whole multiple counts as one.
#include "plot/sweep_axes.h"

#include <algorithm>
#include <cmath>

#include "base/printf_text.h"

namespace cw {
namespace {

constexpr int kTargetValueTicks = 6;
constexpr double kLogSpanRatio = 100.0;  // values spanning more than two decades get a logarithmic axis
constexpr int kMaxLogDecades = 4;        // above the least value's decade; larger values run off the top
constexpr double kMaxMissDecades = 6;    // the miss axis's decades at most
constexpr int kMaxPlainDecade = 6;       // decades beyond 10^-6 .. 10^6 are labelled 1e<n>
constexpr int kMaxLabelDecimals = 15;
constexpr double kStepSlack = 1e-9;  // tick counts and decimals are taken with this slack

}  // namespace

double niceStepAtLeast(double raw) {
  const double magnitude = libm::pow(10.0, std::floor(libm::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * magnitude >= raw * (1.0 - kStepSlack)) return m * magnitude;
  return 10.0 * magnitude;
}

double nextNiceStep(double step) { return niceStepAtLeast(step * (1.0 + 1e-6)); }

std::string tickLabel(double value, double step) {
  const int decimals = std::clamp(static_cast<int>(-std::floor(libm::log10(step) + kStepSlack)), 0, kMaxLabelDecimals);
  return printfText("%.*f", decimals, value + 0.0);  // + 0.0 turns -0 into 0
}

std::string decadeLabel(int exponent) {
  if (exponent >= 0 && exponent <= kMaxPlainDecade) return printfText("%.0f", libm::pow(10.0, exponent));
  if (exponent < 0 && exponent >= -kMaxPlainDecade) return printfText("%.*f", -exponent, libm::pow(10.0, exponent));
  return printfText("1e%d", exponent);
}

TickRange ticksBetween(double lo, double hi, double step) {
  return {std::ceil(lo / step - kStepSlack), std::floor(hi / step + kStepSlack)};
}

ValueAxis chooseValueAxis(const ValueSpan& span) {
  ValueAxis axis;
  if (!span.any) return axis;
  if (span.least > 0 && span.most > kLogSpanRatio * span.least) {
    axis.logarithmic = true;
    axis.lo = libm::pow(10.0, std::floor(libm::log10(span.least)));
    axis.hi = std::min(libm::pow(10.0, std::ceil(libm::log10(span.most))), axis.lo * libm::pow(10.0, kMaxLogDecades));
    return axis;
  }
  const double width = span.most > span.least ? span.most - span.least : std::max(std::fabs(span.least), 1.0);
  axis.step = niceStepAtLeast(width / kTargetValueTicks);
  axis.lo = std::floor(span.least / axis.step + kStepSlack) * axis.step;
  axis.hi = std::ceil(span.most / axis.step - kStepSlack) * axis.step;
  if (!(axis.hi > axis.lo)) axis.hi = axis.lo + axis.step;
  return axis;
}

ValueAxis chooseMissAxis(const ValueSpan& span, const std::optional<SweepLeast>& least) {
  ValueAxis axis = chooseValueAxis(span);
  if (!axis.logarithmic || !least || !least->missKm || !(*least->missKm > 0)) return axis;
  const double lowest = std::floor(libm::log10(span.least));
  const double highest = std::ceil(libm::log10(span.most));
  const double centre = std::floor(libm::log10(*least->missKm));
  const double lo = std::max(lowest, std::min(centre - kMaxMissDecades / 2, highest - kMaxMissDecades));
  axis.lo = libm::pow(10.0, lo);
  axis.hi = libm::pow(10.0, std::min(highest, lo + kMaxMissDecades));
  return axis;
}

}  // namespace cw
