// The rules of the entries' numbers, and the menus' choices read from them.
#include "app/entry_rules.h"

#include <cmath>

#include "base/faults.h"
#include "mechanics/orbit.h"

namespace cw {

std::string_view PositiveRule::problem(double value) const {
  if (!(value > 0)) return reason;
  if (bound == PositiveBound::FiniteOrbitalPeriod) {
    FloatingPointFlagsGuard aside;  // the radius cubed may overflow: no fault is left behind
    if (!std::isfinite(circularOrbitAt(value).periodSec)) return kAltitudeTooLargeReason;
  }
  return {};
}

std::optional<SelectionMode> mainMenuChoice(double value, FaultRecorder& faults) {
  const auto n = storeInt16(value, faults);
  if (n && *n >= 1 && *n <= 3) return static_cast<SelectionMode>(*n);
  return std::nullopt;
}

std::optional<TimeChoice> timeMenuChoice(double value, FaultRecorder& faults) {
  const auto n = storeInt16(value, faults);
  if (n && (*n == 1 || *n == 2)) return static_cast<TimeChoice>(*n);
  return std::nullopt;
}

}  // namespace cw
