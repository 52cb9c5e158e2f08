// The menus' choices read from their entries' numbers.
#include "app/entry_rules.h"

namespace cw {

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
