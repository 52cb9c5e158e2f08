// The running sum of the plot step in closed form: runs of one rounded increment per power of two.
#include "plot/path_times.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "base/checked_arithmetic.h"
#include "base/faults.h"

namespace cw {
namespace {

// The power-of-two range [upper / 2, upper) holding a finite t > 0: the spacing of its doubles and
// its upper end counted in that spacing. Every multiple of the spacing up to upper is a double.
struct Binade {
  double upper;
  double spacing;
  std::int64_t upperUnits;
};

Binade binadeOf(double t) {
  int e = 0;
  std::frexp(t, &e);  // t = f * 2^e, 0.5 <= f < 1
  const int spacingExp = std::max(e - 53, -1074);
  return {std::ldexp(1.0, e), std::ldexp(1.0, spacingExp), std::int64_t{1} << (e - spacingExp)};
}

// The dots from t on that follow from t by one increment each, and whether the path ends among them.
struct RunShape {
  std::int64_t count = 1;
  double incrementSec = 0.0;
  bool ends = false;
};

// First j in [1, count) whose time is not below runTimeSec, or count; runTimeSec > startSec.
std::int64_t firstAtOrPastEnd(double startSec, double incrementSec, std::int64_t count, double runTimeSec) {
  const auto at = [&](std::int64_t j) { return startSec + static_cast<double>(j) * incrementSec; };
  const double estimate = std::ceil((runTimeSec - startSec) / incrementSec);
  std::int64_t j =
      !(estimate < static_cast<double>(count)) ? count : std::max<std::int64_t>(1, static_cast<std::int64_t>(estimate));
  while (j > 1 && !(runTimeSec > at(j - 1))) --j;
  while (j < count && runTimeSec > at(j)) ++j;
  return j;
}

// From t (a dot below runTimeSec) and next = t + step: within t's power of two the sum of a double
// and the step rounds to the same spacing every time, so every step adds the same increment, except
// that a step landing exactly halfway rounds to the even neighbour: the first step from an odd one
// may add another increment than the rest. The second step tells; a first step that differs stands
// alone, as does every step from 0, from a value that is not finite, or into the next power of two.
RunShape shapeFrom(double t, double next, double stepSec, double runTimeSec) {
  FloatingPointFlagsGuard aside;  // working out the shape raises no fault of the program's
  if (!(t > 0) || !std::isfinite(next)) return {};
  const Binade b = binadeOf(t);
  if (!(next < b.upper)) return {};
  const double d = next - t;  // exact: both lie in the same power of two
  const double probe = next + stepSec;
  if (!(probe < b.upper) || probe - next != d) return {};
  const auto m = static_cast<std::int64_t>(t / b.spacing);
  const auto units = static_cast<std::int64_t>(d / b.spacing);
  const std::int64_t count = (b.upperUnits - m + units - 1) / units;  // t + j * d < upper for j < count
  const std::int64_t end = firstAtOrPastEnd(t, d, count, runTimeSec);
  if (end < count) return {end + 1, d, true};
  return {count, d, false};
}

}  // namespace

void PathTimes::add(std::int64_t first, std::int64_t count, double startSec, double incrementSec) {
  runs_.push_back({first, count, startSec, incrementSec});
  dotCount_ = first + count;
}

// Follows the loop that adds the step one at a time (the reference), a run at a time: the steps it
// takes for real (the first, those from the end of each run, those that stand alone) are taken here
// too, so their faults are known; the steps inside a run are exact sums and raise none.
PathTimes::PathTimes(double stepSec, double runTimeSec) {
  assert(stepSec > 0);
  FloatingPointFlagsGuard keep;
  discardFloatingPointFaults();
  std::int64_t k = 0;
  double t = (-Checked(stepSec) + stepSec).v;
  for (;;) {
    if (!(runTimeSec > t)) {
      add(k, 1, t, 0.0);
      break;
    }
    const double next = (Checked(t) + stepSec).v;
    if (!(next > t)) {  // the step no longer moves t
      add(k, 1, t, 0.0);
      break;
    }
    const RunShape run = shapeFrom(t, next, stepSec, runTimeSec);
    add(k, run.count, t, run.incrementSec);
    if (run.ends) break;
    k += run.count;
    if (run.count == 1) {
      t = next;
      continue;
    }
    const double last = timeInRun(runs_.back(), k - 1);
    const double after = (Checked(last) + stepSec).v;
    if (!(after > last)) break;
    t = after;
  }
  stepFaults_ = raisedProgramFaults();
}

double PathTimes::timeAt(std::int64_t k) const { return timeInRun(runs_[runOf(k)], k); }

std::size_t PathTimes::runOf(std::int64_t k) const {
  assert(k >= 0 && k < dotCount_);
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), k, [](std::int64_t v, const TimeRun& r) { return v < r.first; });
  return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

void PathTimes::raiseStepFaults() const { raiseProgramFaults(stepFaults_); }

}  // namespace cw
