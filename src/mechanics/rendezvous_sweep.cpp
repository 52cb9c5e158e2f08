// Solving the rendezvous across a range of transfer times, finding its least delta-V and its singular times.
#include "mechanics/rendezvous_sweep.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/faults.h"
#include "base/float_chars.h"
#include "base/portable_math.h"
#include "base/sign.h"

namespace cw {
namespace {

constexpr double kStepReachTolerance = 1e-9;  // of a step: the last time counts as reaching toMin
constexpr int kDefaultStepDigits = 12;
// Times are rounded to a decimal grid only within these magnitudes, where fixed notation is short.
constexpr double kMinDecimalMagnitude = 1e-12;
constexpr double kMaxDecimalMagnitude = 1e15;
constexpr int kMaxGridDecimals = 15;
// Bound on the relative rounding error of fromMin + i * stepMin (a few units in the last place).
constexpr double kSumRelativeError = 4.0 * std::numeric_limits<double>::epsilon();
constexpr int kMaxSearchSteps = 400;  // bisection and golden-section stop after this many halvings
constexpr double kGoldenRatioConjugate = 0.6180339887498949;  // (sqrt(5) - 1) / 2

// Digits after the point in the shortest fixed form that reads back as x; nullopt where that form
// would be long (tiny or huge magnitudes).
std::optional<int> shortestDecimals(double x) {
  const double a = std::fabs(x);
  if (a != 0.0 && (a < kMinDecimalMagnitude || a >= kMaxDecimalMagnitude)) return std::nullopt;
  char buf[64];
  const auto [end, ec] = toCharsFixed(buf, buf + sizeof buf, x);
  if (ec != std::errc{}) return std::nullopt;
  const char* point = std::find(buf, end, '.');
  return point == end ? 0 : static_cast<int>(end - point - 1);
}

// x rounded to the given decimals, through its decimal form.
double roundedToDecimals(double x, int decimals) {
  char buf[64];
  const auto [end, ec] = toCharsFixed(buf, buf + sizeof buf, x, decimals);
  if (ec != std::errc{}) return x;
  double back = x;
  fromChars(buf, end, back);
  return back;
}

// The time within (a, b) where the determinant changes sign, to kSingularTimeToleranceMin; the
// determinant is not zero at a and b and has opposite signs there.
double bisectSignChange(const RendezvousSweep& sweep, double a, double b) {
  const int signA = signOf(sweep.determinantAt(a));
  for (int k = 0; k < kMaxSearchSteps && b - a > kSingularTimeToleranceMin; ++k) {
    const double mid = a + (b - a) / 2.0;
    if (!(mid > a && mid < b)) break;
    const int s = signOf(sweep.determinantAt(mid));
    if (s == 0) return mid;
    (s == signA ? a : b) = mid;
  }
  return a + (b - a) / 2.0;
}

// Calls visit(t) for every time the sweep samples, in ascending order: every row time (and toMin)
// and, where those lie far apart, times in between, at least kDeterminantSamplesPerPeriod a period.
template <typename Visit>
void forEachSample(const RendezvousSweep& sweep, Visit visit) {
  const SweepRange& range = sweep.range();
  const std::int64_t rows = sweep.rowCount();
  const std::int64_t anchors = sweep.anchorCount();
  const auto anchor = [&](std::int64_t k) { return k < rows ? sweep.timeMin(k) : range.toMin; };
  const std::int64_t perInterval = sweep.samplesPerRow();
  for (std::int64_t k = 0; k < anchors; ++k) {
    const double t = anchor(k);
    visit(t);
    if (k + 1 == anchors) break;
    const double next = anchor(k + 1);
    for (std::int64_t j = 1; j < perInterval; ++j)
      visit(t + (next - t) * static_cast<double>(j) / static_cast<double>(perInterval));
  }
}

// The zeros and sign changes of the determinant among the samples, each bisected.
class SingularTimes {
 public:
  explicit SingularTimes(const RendezvousSweep& sweep) : sweep_(sweep) {}
  // The sample before the first visited, when another span has visited it.
  void startAfter(double t, double determinant) {
    prevT_ = t;
    prevSign_ = std::isfinite(determinant) ? signOf(determinant) : 0;
  }
  void visit(double t, double determinant) {
    const int s = std::isfinite(determinant) ? signOf(determinant) : 0;
    if (std::isfinite(determinant) && s == 0) found_.push_back(t);
    if (prevSign_ != 0 && s != 0 && s != prevSign_) found_.push_back(bisectSignChange(sweep_, prevT_, t));
    prevT_ = t;
    prevSign_ = s;
  }
  std::vector<double> take() { return std::move(found_); }

 private:
  const RendezvousSweep& sweep_;
  std::vector<double> found_;
  double prevT_ = 0.0;
  int prevSign_ = 0;  // 0: no usable sample before (none yet, a zero, or not finite)
};

double totalOrInfinity(const RendezvousSweep& sweep, double tMin) {
  const SweepRow row = sweep.rowAt(tMin);
  return row.deltaV ? row.deltaV->totalMps : std::numeric_limits<double>::infinity();
}

// Golden-section search for the least total within [a, b]; the better of its result and `best`.
SweepLeast refineLeast(const RendezvousSweep& sweep, double a, double b, SweepLeast best) {
  double c = b - kGoldenRatioConjugate * (b - a);
  double d = a + kGoldenRatioConjugate * (b - a);
  double fc = totalOrInfinity(sweep, c);
  double fd = totalOrInfinity(sweep, d);
  for (int k = 0; k < kMaxSearchSteps && b - a > kSingularTimeToleranceMin && c < d; ++k) {
    if (fc <= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kGoldenRatioConjugate * (b - a);
      fc = totalOrInfinity(sweep, c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kGoldenRatioConjugate * (b - a);
      fd = totalOrInfinity(sweep, d);
    }
  }
  const SweepLeast inner = fc <= fd ? SweepLeast{c, fc, std::nullopt} : SweepLeast{d, fd, std::nullopt};
  return inner.totalMps < best.totalMps ? inner : best;
}

// The best sample and the samples on either side of it.
class LeastSample {
 public:
  void visit(double t, const std::optional<RendezvousDeltaV>& deltaV) {
    if (justBest_) after_ = t;
    justBest_ = false;
    if (deltaV && (!best_ || deltaV->totalMps < best_->totalMps)) {
      before_ = previous_.value_or(t);
      best_ = SweepLeast{t, deltaV->totalMps, std::nullopt};
      after_ = t;
      justBest_ = true;
    }
    previous_ = t;
  }
  // The sample before the first visited, and the one after the last, when other spans visit them.
  void startAfter(double t) { previous_ = t; }
  void endBefore(double t) {
    if (justBest_) after_ = t;
  }
  std::optional<SweepBestSample> found() const {
    if (!best_) return std::nullopt;
    return SweepBestSample{*best_, before_, after_};
  }

 private:
  std::optional<SweepLeast> best_;
  std::optional<double> previous_;
  double before_ = 0.0;
  double after_ = 0.0;
  bool justBest_ = false;
};

// The best sample refined between its neighbours, with its miss when the sweep has the truth. A
// cross-track singular time between them parts the search: each side is searched on its own.
std::optional<SweepLeast> refined(const RendezvousSweep& sweep, const std::optional<SweepBestSample>& found) {
  if (!found) return std::nullopt;
  SweepLeast least = found->best;
  double from = found->beforeMin;
  if (sweep.offPlane()) {
    const CrossTrackSingularTimes between =
        crossTrackSingularTimesIn(sweep.scenario(), found->beforeMin, found->afterMin);
    for (std::int64_t i = 0; i < between.count; ++i) {
      const double t = between.timeMin(i);
      if (!(t > from && t < found->afterMin)) continue;
      least = refineLeast(sweep, from, t, least);
      from = t;
    }
  }
  least = refineLeast(sweep, from, found->afterMin, least);
  if (sweep.truth()) least.missKm = sweep.rowAt(least.tMin).missKm;
  return least;
}

}  // namespace

double defaultSweepStepMin(double fromMin, double toMin) {
  const double step = (toMin - fromMin) / kDefaultSweepIntervals;
  return roundedToDecimals(step, std::max(0, kDefaultStepDigits - 1 - static_cast<int>(std::floor(libm::log10(step)))));
}

std::optional<std::int64_t> sweepRowCount(const SweepRange& range) {
  if (!std::isfinite(range.fromMin) || !std::isfinite(range.toMin) || !std::isfinite(range.stepMin))
    return std::nullopt;
  if (!(range.fromMin < range.toMin) || !(range.stepMin > 0)) return std::nullopt;
  const double intervals = std::floor((range.toMin - range.fromMin) / range.stepMin + kStepReachTolerance);
  if (!(intervals + 1.0 <= static_cast<double>(kMaxSweepRows))) return std::nullopt;
  return static_cast<std::int64_t>(intervals) + 1;
}

namespace {

// The times' model: the scenario's orbit, model and perigee, the rest left as a fresh one has it.
CrossTrackSingularTimes noCrossTrackSingularTimes(const Scenario& s) {
  CrossTrackSingularTimes out;
  out.meanMotionRadS = s.meanMotionRadS;
  out.model = s.model;
  out.targetOrbit = s.targetOrbit;
  out.perigeeRadiusKm = s.orbitRadiusKm;
  return out;
}

ModelRendezvous modelOf(const CrossTrackSingularTimes& times) {
  Scenario s;
  s.orbitRadiusKm = times.perigeeRadiusKm;
  s.meanMotionRadS = times.meanMotionRadS;
  s.targetOrbit = times.targetOrbit;
  s.model = times.model;
  return ModelRendezvous(s);
}

}  // namespace

double CrossTrackSingularTimes::timeMin(std::int64_t i) const {
  if (model == MotionModel::ClohessyWiltshire)
    return crossTrackSingularTimeSec(meanMotionRadS, k(i)) / kSecondsPerMinute;
  return modelOf(*this).crossTrackSingularTimeSec(k(i)) / kSecondsPerMinute;
}

CrossTrackSingularTimes crossTrackSingularTimesIn(const Scenario& scenario, double fromMin, double toMin) {
  CrossTrackSingularTimes out = noCrossTrackSingularTimes(scenario);
  const double meanMotionRadS = scenario.meanMotionRadS;
  const ModelRendezvous model(scenario);
  if (!(meanMotionRadS > 0) || !std::isfinite(fromMin) || !std::isfinite(toMin) || !(fromMin <= toMin)) return out;
  const double halfTurnMin = kPi / meanMotionRadS / kSecondsPerMinute;
  const double firstGuess = std::max(1.0, std::ceil(fromMin / halfTurnMin));
  const double maxK = static_cast<double>(kMaxCrossTrackHalfTurns);
  if (!(firstGuess <= maxK)) return out;
  // The guesses are off by the rounding of the quotients, a step at most: the times themselves decide.
  std::int64_t first = static_cast<std::int64_t>(firstGuess);
  std::int64_t last = static_cast<std::int64_t>(std::min(std::floor(toMin / halfTurnMin), maxK));
  const auto at = [&](std::int64_t k) { return model.crossTrackSingularTimeSec(k) / kSecondsPerMinute; };
  while (first > 1 && at(first - 1) >= fromMin) --first;
  while (first <= kMaxCrossTrackHalfTurns && at(first) < fromMin) ++first;
  while (last >= first && at(last) > toMin) --last;
  while (last < kMaxCrossTrackHalfTurns && at(last + 1) <= toMin) ++last;
  out.firstK = first;
  out.count = std::max<std::int64_t>(0, last - first + 1);
  return out;
}

bool sweepOrbitUsable(const Scenario& scenario) {
  return scenario.meanMotionRadS > 0 && std::isfinite(scenario.periodSec);
}

bool sweepSpanAllowed(const Scenario& scenario, const SweepRange& range) {
  return (range.toMin - range.fromMin) * kSecondsPerMinute <= sweepPeriodsAllowed(scenario) * scenario.periodSec;
}

// As many samples between the nearest two zeros as CW takes between its own: for CW (and YA about
// a circle) the share is 1, and so are the samples and the periods CW's, exactly.
std::int64_t determinantSamplesPerPeriod(const Scenario& scenario) {
  const double share = leastDeterminantZeroSpacing(Scenario{}) / leastDeterminantZeroSpacing(scenario);
  return static_cast<std::int64_t>(std::ceil(kDeterminantSamplesPerPeriod * share));
}

double sweepPeriodsAllowed(const Scenario& scenario) {
  return kMaxSweepPeriods * kDeterminantSamplesPerPeriod / static_cast<double>(determinantSamplesPerPeriod(scenario));
}

RendezvousSweep::RendezvousSweep(const Scenario& scenario, const SweepRange& range, std::optional<TruthFrame> truth,
                                 const AimPoint& aim)
    : scenario_(scenario), model_(scenario), range_(range), truth_(truth), aim_(aim) {
  const auto count = sweepRowCount(range);
  assert(count && range.fromMin >= 0 && sweepOrbitUsable(scenario));
  assert(sweepSpanAllowed(scenario, range));
  rowCount_ = *count;
  const auto fromDecimals = shortestDecimals(range.fromMin);
  const auto stepDecimals = shortestDecimals(range.stepMin);
  if (fromDecimals && stepDecimals && std::max(*fromDecimals, *stepDecimals) <= kMaxGridDecimals) {
    gridDecimals_ = std::max(*fromDecimals, *stepDecimals);
    halfGridPlace_ = 0.5 * libm::pow(10.0, -*gridDecimals_);
  }
  anchorCount_ = rowCount_ + (timeMin(rowCount_ - 1) == range_.toMin ? 0 : 1);
}

std::int64_t RendezvousSweep::samplesPerRow() const {
  // Consecutive anchors lie a step apart, or the whole range apart when the step passes toMin:
  // at most kMaxSweepRows + 1 + kDeterminantSamplesPerPeriod * (kMaxSweepPeriods + 1) samples in all.
  const double spacingMin = std::min(range_.stepMin, range_.toMin - range_.fromMin);
  const auto perPeriod = static_cast<double>(determinantSamplesPerPeriod(scenario_));
  const double wanted = std::ceil(spacingMin * perPeriod / periodMin());
  return static_cast<std::int64_t>(std::clamp(wanted, 1.0, kDeterminantSamplesPerPeriod * kMaxSweepPeriods));
}

std::int64_t RendezvousSweep::sampleCount() const { return (anchorCount_ - 1) * samplesPerRow() + 1; }

RendezvousSweep::RowRange RendezvousSweep::rowsAmongSamples(std::int64_t firstSample, std::int64_t endSample) const {
  const std::int64_t per = samplesPerRow();
  const auto rowsBefore = [&](std::int64_t sample) { return std::min(rowCount_, (sample + per - 1) / per); };
  return RowRange{rowsBefore(firstSample), rowsBefore(endSample)};
}

double RendezvousSweep::timeMin(std::int64_t i) const {
  const double t = range_.fromMin + static_cast<double>(i) * range_.stepMin;
  if (i + 1 == rowCount_ && std::fabs(t - range_.toMin) <= kStepReachTolerance * range_.stepMin) return range_.toMin;
  // The sum is a decimal of gridDecimals_ places off by its rounding only; rounding it back gives
  // the double nearest that decimal, as long as the rounding stays below half its last place.
  if (!gridDecimals_ || i == 0 || !(std::fabs(t) < kMaxDecimalMagnitude)) return t;
  if (!(std::fabs(t) * kSumRelativeError < halfGridPlace_)) return t;
  return roundedToDecimals(t, *gridDecimals_);
}

CrossTrackSingularTimes RendezvousSweep::crossTrackSingularTimes() const {
  if (!offPlane()) return noCrossTrackSingularTimes(scenario_);
  return crossTrackSingularTimesIn(scenario_, range_.fromMin, range_.toMin);
}

double RendezvousSweep::determinantAt(double tMin) const { return model_.determinant(tMin * kSecondsPerMinute); }

SweepRow RendezvousSweep::rowAt(double tMin) const {
  SweepRow row;
  row.tMin = tMin;
  const double transferSec = tMin * kSecondsPerMinute;
  row.determinantSec = model_.determinant(transferSec);
  if (offPlane()) row.crossTrackSign = model_.crossTrackSign(transferSec);
  if (!std::isfinite(row.determinantSec) || row.determinantSec == 0.0) return row;
  const RendezvousSolution solution = model_.solve(scenario_, transferSec, aim_);
  const RendezvousDeltaV dv = rendezvousDeltaV(solution);
  // A component that is infinite or not a number makes the total so.
  if (!std::isfinite(dv.totalMps)) return row;
  row.deltaV = dv;
  if (truth_) {
    // As mode 3 flies it: the TPI velocity from the start, to the arrival time (in space where the
    // start is off the target's plane).
    Scenario flown = scenario_;
    flown.vx0KmS = solution.tpiVxKmS;
    flown.vy0KmS = solution.tpiVyKmS;
    flown.vz0KmS = solution.tpiVzKmS;
    row.missKm = distanceFromAimKm(PathTruth(flown, *truth_).at(transferSec), aim_);
  }
  return row;
}

SweepSummary summarizeSweep(const RendezvousSweep& sweep) {
  SingularTimes singular(sweep);
  LeastSample least;
  forEachSample(sweep, [&](double t) {
    const SweepRow row = sweep.rowAt(t);
    singular.visit(t, row.determinantSec);
    least.visit(t, row.deltaV);
  });
  return SweepSummary{refined(sweep, least.found()), singular.take(), sweep.crossTrackSingularTimes()};
}

// The samples of [firstSample, endSample) as forEachSample visits them: the anchors (the rows and
// toMin) at every samplesPerRow()-th sample, the ones after each anchor spread up to the next.
SweepSpan scanSweepSpan(const RendezvousSweep& sweep, std::int64_t firstSample, std::int64_t endSample,
                        const std::vector<SweepRow>& rows) {
  const SweepRange& range = sweep.range();
  const std::int64_t per = sweep.samplesPerRow();
  const std::int64_t total = sweep.sampleCount();
  const RendezvousSweep::RowRange own = sweep.rowsAmongSamples(firstSample, endSample);
  assert(0 <= firstSample && firstSample < endSample && endSample <= total);
  assert(static_cast<std::int64_t>(rows.size()) == own.endRow - own.firstRow);
  const auto ownRow = [&](std::int64_t k) -> const SweepRow* {
    return k >= own.firstRow && k < own.endRow ? &rows[static_cast<std::size_t>(k - own.firstRow)] : nullptr;
  };
  const auto anchor = [&](std::int64_t k) {
    if (const SweepRow* row = ownRow(k)) return row->tMin;
    return k < sweep.rowCount() ? sweep.timeMin(k) : range.toMin;
  };
  const auto between = [&](double t, double next, std::int64_t j) {
    return t + (next - t) * static_cast<double>(j) / static_cast<double>(per);
  };
  // The time of any sample, for the ones just outside the span.
  const auto sampleTime = [&](std::int64_t sample) {
    const std::int64_t k = sample / per, j = sample % per;
    return j == 0 ? anchor(k) : between(anchor(k), anchor(k + 1), j);
  };
  SingularTimes singular(sweep);
  LeastSample least;
  const auto visit = [&](const SweepRow& row) {
    singular.visit(row.tMin, row.determinantSec);
    least.visit(row.tMin, row.deltaV);
  };
  if (firstSample > 0) {  // the last sample before this span
    const double t = sampleTime(firstSample - 1);
    singular.startAfter(t, sweep.determinantAt(t));
    least.startAfter(t);
  }
  for (std::int64_t k = firstSample / per; k * per < endSample; ++k) {
    const std::int64_t jFirst = std::max<std::int64_t>(0, firstSample - k * per);
    const std::int64_t jEnd = std::min(per, endSample - k * per);
    const double t = anchor(k);
    if (jFirst == 0) {
      const SweepRow* row = ownRow(k);
      visit(row != nullptr ? *row : sweep.rowAt(t));
    }
    if (jEnd <= std::max<std::int64_t>(jFirst, 1)) continue;
    const double next = anchor(k + 1);
    for (std::int64_t j = std::max<std::int64_t>(jFirst, 1); j < jEnd; ++j) visit(sweep.rowAt(between(t, next, j)));
  }
  if (endSample < total) least.endBefore(sampleTime(endSample));
  return SweepSpan{least.found(), singular.take()};
}

bool nearSingularTime(const Scenario& scenario, double transferMin) {
  const FloatingPointFlagsGuard noTrace;
  if (!(transferMin > 0) || !std::isfinite(transferMin) || !sweepOrbitUsable(scenario)) return false;
  // A singular time s near t: |t - s| <= share * s, so s lies in [t / (1 + share), t / (1 - share)].
  SweepRange window{transferMin / (1 + kNearSingularShare), transferMin / (1 - kNearSingularShare), 0.0};
  window.stepMin = window.toMin - window.fromMin;
  if (!sweepRowCount(window)) return false;
  // From the first, at one period, singular times lie less than a period apart: a window of a
  // period or more that reaches the first holds one (the sweep over it would find it).
  const double periodMin = scenario.periodSec / kSecondsPerMinute;
  if (window.toMin >= periodMin && window.stepMin >= periodMin) return true;
  // Beyond the periods a sweep may span (about an eccentric target's YA motion, an eccentricity
  // within a few millionths of 1): too many samples to look at, and no caution given.
  if (!sweepSpanAllowed(scenario, window)) return false;
  if (scenario.z0Km != 0.0 && crossTrackSingularTimesIn(scenario, window.fromMin, window.toMin).count > 0) return true;
  return !summarizeSweep(RendezvousSweep(scenario, window)).singularTimesMin.empty();
}

SweepSummary joinSweepSpans(const RendezvousSweep& sweep, const std::vector<SweepSpan>& spans) {
  SweepSummary summary;
  std::optional<SweepBestSample> best;
  for (const SweepSpan& span : spans) {
    summary.singularTimesMin.insert(summary.singularTimesMin.end(), span.singularTimesMin.begin(),
                                    span.singularTimesMin.end());
    if (span.least && (!best || span.least->best.totalMps < best->best.totalMps)) best = span.least;
  }
  summary.least = refined(sweep, best);
  summary.crossTrack = sweep.crossTrackSingularTimes();
  return summary;
}

}  // namespace cw
