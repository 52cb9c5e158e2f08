// Recording of arithmetic faults through the floating-point exception flags and 16-bit stores.
#include "base/faults.h"

#include <cfenv>
#include <cmath>

namespace cw {
namespace {

// Clearing the flags costs far more than looking at them (it reloads the x87 environment), and
// most console operations raise none: they are cleared only when raised.
void clearRaisedFlags() {
  if (std::fetestexcept(FE_ALL_EXCEPT) != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace

void FaultRecorder::record(int number) {
  if (first_ == 0) first_ = number;
}

void FaultRecorder::collectFloatingPoint() {
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  if (raised == 0) return;
  if (raised & FE_DIVBYZERO) record(kFaultDivisionByZero);
  if (raised & FE_OVERFLOW) record(kFaultOverflow);
  if (raised & FE_INVALID) record(kFaultInvalidOperation);
  std::feclearexcept(FE_ALL_EXCEPT);
}

void discardFloatingPointFaults() { clearRaisedFlags(); }

FloatingPointFlagsGuard::FloatingPointFlagsGuard() : saved_(std::fetestexcept(FE_ALL_EXCEPT)) {}

FloatingPointFlagsGuard::~FloatingPointFlagsGuard() {
  if (std::fetestexcept(FE_ALL_EXCEPT) == saved_) return;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (saved_ != 0) std::feraiseexcept(saved_);
}

std::optional<std::int16_t> storeInt16(double value, FaultRecorder& faults) {
  const double rounded = std::nearbyint(value);  // the default rounding mode goes halfway to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    faults.record(kFaultIntegerStore);
    return std::nullopt;
  }
  return static_cast<std::int16_t>(rounded);
}

}  // namespace cw
