// Recording of arithmetic faults through the floating-point exception flags and 16-bit stores.
#include "base/faults.h"

#include <cfenv>
#include <cmath>

#include "base/checked_arithmetic.h"

// WebAssembly has no floating-point exception flags: there the fault record takes the faults the
// arithmetic notes where it happens (base/checked_arithmetic.h), and what is recorded directly.
#if !defined(FE_DIVBYZERO)
#define CW_NO_FP_FLAGS 1
#define FE_DIVBYZERO kCheckedDivisionByZero
#define FE_OVERFLOW kCheckedOverflow
#define FE_INVALID kCheckedInvalid
#undef FE_ALL_EXCEPT
#define FE_ALL_EXCEPT kCheckedAll
#endif

namespace cw {
namespace {

constexpr int kProgramFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

#if defined(CW_NO_FP_FLAGS)
int fetestexcept(int bits) { return checkedFaults() & bits; }
void feclearexcept(int bits) { setCheckedFaults(checkedFaults() & ~bits); }
void feraiseexcept(int bits) { noteCheckedFaults(bits); }
#else
using std::feclearexcept;
using std::feraiseexcept;
using std::fetestexcept;
#endif

// Clearing the flags costs far more than looking at them (it reloads the x87 environment), and
// most console operations raise none: they are cleared only when raised.
void clearRaisedFlags() {
  if (fetestexcept(FE_ALL_EXCEPT) != 0) feclearexcept(FE_ALL_EXCEPT);
  setCheckedFaults(0);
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
  setCheckedFaults(0);
}

void discardFloatingPointFaults() { clearRaisedFlags(); }

int raisedProgramFaults() { return fetestexcept(kProgramFaultFlags); }

void raiseProgramFaults(int flags) {
  if (flags != 0) feraiseexcept(flags);
}

FloatingPointFlagsGuard::FloatingPointFlagsGuard()
    : saved_(fetestexcept(FE_ALL_EXCEPT)), savedChecked_(checkedFaults()) {}

FloatingPointFlagsGuard::~FloatingPointFlagsGuard() {
  setCheckedFaults(savedChecked_);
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
