// Recording of arithmetic faults through the floating-point exception flags and 16-bit stores.
#include "base/faults.h"

#include <cfenv>
#include <cmath>

// WebAssembly has no floating-point exception flags: there the fault record takes only what is
// recorded directly (16-bit stores, entries out of range).
#if !defined(FE_DIVBYZERO)
#define CW_NO_FP_FLAGS 1
#define FE_DIVBYZERO 0
#define FE_OVERFLOW 0
#define FE_INVALID 0
#endif

namespace cw {
namespace {

constexpr int kProgramFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

#if defined(CW_NO_FP_FLAGS)
int fetestexcept(int) { return 0; }
void feclearexcept(int) {}
void feraiseexcept(int) {}
#else
using std::feclearexcept;
using std::feraiseexcept;
using std::fetestexcept;
#endif

// Clearing the flags costs far more than looking at them (it reloads the x87 environment), and
// most console operations raise none: they are cleared only when raised.
void clearRaisedFlags() {
  if (fetestexcept(FE_ALL_EXCEPT) != 0) feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace

void FaultRecorder::record(int number) {
  if (first_ == 0) first_ = number;
}

void FaultRecorder::collectFloatingPoint() {
  const int raised = fetestexcept(FE_ALL_EXCEPT);
  if (raised == 0) return;
  if (raised & FE_DIVBYZERO) record(kFaultDivisionByZero);
  if (raised & FE_OVERFLOW) record(kFaultOverflow);
  if (raised & FE_INVALID) record(kFaultInvalidOperation);
  feclearexcept(FE_ALL_EXCEPT);
}

void discardFloatingPointFaults() { clearRaisedFlags(); }

int raisedProgramFaults() { return fetestexcept(kProgramFaultFlags); }

void raiseProgramFaults(int flags) {
  if (flags != 0) feraiseexcept(flags);
}

FloatingPointFlagsGuard::FloatingPointFlagsGuard() : saved_(fetestexcept(FE_ALL_EXCEPT)) {}

FloatingPointFlagsGuard::~FloatingPointFlagsGuard() {
  if (fetestexcept(FE_ALL_EXCEPT) == saved_) return;
  feclearexcept(FE_ALL_EXCEPT);
  if (saved_ != 0) feraiseexcept(saved_);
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
