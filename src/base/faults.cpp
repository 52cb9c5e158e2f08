// Recording of arithmetic faults from those the checked arithmetic notes and from 16-bit stores.
#include "base/faults.h"

#include <cmath>

#include "base/checked_arithmetic.h"

namespace cw {

// One rule on every platform: the faults are those the program's formulas note where they happen
// (base/checked_arithmetic.h), never the floating-point unit's flags, which some platforms
// (WebAssembly) do not keep.

void FaultRecorder::record(int number) {
  if (first_ == 0) first_ = number;
}

void FaultRecorder::collectFloatingPoint() {
  const int raised = checkedFaults();
  if (raised == 0) return;
  if (raised & kCheckedDivisionByZero) record(kFaultDivisionByZero);
  if (raised & kCheckedOverflow) record(kFaultOverflow);
  if (raised & kCheckedInvalid) record(kFaultInvalidOperation);
  setCheckedFaults(0);
}

void discardFloatingPointFaults() { setCheckedFaults(0); }

int raisedProgramFaults() { return checkedFaults(); }

void raiseProgramFaults(int flags) { noteCheckedFaults(flags); }

std::optional<std::int16_t> storeInt16(double value, FaultRecorder& faults) {
  const double rounded = std::nearbyint(value);  // the default rounding mode goes halfway to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    faults.record(kFaultIntegerStore);
    return std::nullopt;
  }
  return static_cast<std::int16_t>(rounded);
}

}  // namespace cw
