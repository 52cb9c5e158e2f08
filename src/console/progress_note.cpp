// Times the progress note by the host's clock and words it.
#include "console/progress_note.h"

#include <array>
#include <cmath>

namespace cw {
namespace {

struct TimeUnit {
  double seconds;  // one of it, in seconds
  double upTo;     // used for times left below this many seconds
  const char* name;
};

// Tried in order, so upTo must rise; 89 s stays in seconds, while 90 s rounds to 2 min.
constexpr std::array<TimeUnit, 4> kTimeUnits = {
    {{1.0, 90.0, "s"}, {60.0, 90.0 * 60.0, "min"}, {3600.0, 48.0 * 3600.0, "h"}, {86400.0, INFINITY, "days"}}};

}  // namespace

std::string progressText(double fractionDone, double secondsLeft) {
  // A NaN share counts as 0, and rounding down keeps 99.9 % from showing as 100.
  const double percent = std::floor(std::fmin(std::fmax(fractionDone, 0.0), 1.0) * 100.0);
  std::string text = std::to_string(static_cast<int>(percent)) + " % done";
  // The negated test also catches NaN; update() passes -1 while no share is done.
  if (!(secondsLeft >= 0.0) || !std::isfinite(secondsLeft)) return text;
  for (const TimeUnit& unit : kTimeUnits) {
    if (secondsLeft < unit.upTo) {
      // At least 1, so the last moments never read "0 s".
      const double count = std::fmax(1.0, std::round(secondsLeft / unit.seconds));
      text += ", about " + std::to_string(static_cast<long long>(count)) + " " + unit.name + " left";
      break;
    }
  }
  return text;
}

ProgressNote::ProgressNote(Console& console) : console_(console), startSec_(console.steadySec()) {}

void ProgressNote::update(double fractionDone) {
  FloatingPointFlagsGuard aside;
  const double now = console_.steadySec();
  const double elapsed = now - startSec_;
  if (elapsed < kProgressDelaySec || (shown_ && now - shownSec_ < kProgressEverySec)) return;
  // Assumes a steady pace: a quarter done after 3 s leaves 3 * 0.75 / 0.25 = 9 s.
  const double left = fractionDone > 0.0 ? elapsed * (1.0 - fractionDone) / fractionDone : -1.0;
  console_.showProgress(progressText(fractionDone, left));
  shown_ = true;
  shownSec_ = now;
}

void ProgressNote::clear() {
  // The destructor calls this too, so a repeated call must do nothing.
  if (!shown_) return;
  console_.showProgress({});
  shown_ = false;
}

}  // namespace cw
