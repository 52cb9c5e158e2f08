// Records the first arithmetic fault of the run (division by zero, overflow, invalid operation,
// a value that does not fit a 16-bit integer) for a later fatal error report.
#pragma once

#include <cstdint>
#include <optional>

#include "base/checked_arithmetic.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace cw {

// The numbers each fault gets in the fatal error report ("Error 11 at pgm-ctr: N"), as the
// program has always numbered them: transcripts and users' notes depend on them.
constexpr int kFaultDivisionByZero = 11;
constexpr int kFaultOverflow = 6;
constexpr int kFaultIntegerStore = 6;  // a value that does not fit a 16-bit integer: an overflow too
constexpr int kFaultInvalidOperation = 5;

class FaultRecorder {
 public:
  // Records `number` unless an earlier fault is already recorded.
  void record(int number);
  // Takes the floating-point exception flags raised since the last call (division by zero before
  // overflow before invalid operation), records the first, and clears them.
  void collectFloatingPoint();
  // The recorded fault number, or 0.
  int first() const { return first_; }

 private:
  int first_ = 0;
};

// Clears the floating-point exception flags; used before work whose faults must not be recorded.
void discardFloatingPointFaults();

// The program's fault flags among the floating-point exception flags raised so far (division by
// zero, overflow, invalid operation), to be raised again elsewhere: on another thread, later.
// Where the platform has no such flags (WebAssembly) there are none.
int raisedProgramFaults();
void raiseProgramFaults(int flags);

// Keeps the floating-point flags raised so far and restores them when it goes out of scope,
// so that work done in between (the front-ends, the world-to-pixel mapping) leaves no trace; the
// faults the checked arithmetic notes likewise.
class FloatingPointFlagsGuard {
 public:
  FloatingPointFlagsGuard();
  ~FloatingPointFlagsGuard();
  FloatingPointFlagsGuard(const FloatingPointFlagsGuard&) = delete;
  FloatingPointFlagsGuard& operator=(const FloatingPointFlagsGuard&) = delete;

 private:
  int saved_;
  int savedChecked_;
};

// The same for a few lines of double arithmetic on a hot path, without library calls: on x86-64
// such code changes only the SSE status register, which is kept and put back as it was directly.
class QuickFlagsGuard {
 public:
#if defined(__SSE2__)
  QuickFlagsGuard() : saved_(_mm_getcsr()), savedChecked_(checkedFaults()) {}
  ~QuickFlagsGuard() {
    _mm_setcsr(saved_);
    setCheckedFaults(savedChecked_);
  }
#else
  QuickFlagsGuard() = default;
#endif
  QuickFlagsGuard(const QuickFlagsGuard&) = delete;
  QuickFlagsGuard& operator=(const QuickFlagsGuard&) = delete;

 private:
#if defined(__SSE2__)
  unsigned saved_;
  int savedChecked_;
#else
  FloatingPointFlagsGuard guard_;
#endif
};

// Rounds to the nearest integer (halfway to even) and stores into a 16-bit signed integer; a value
// outside -32768..32767 (or not a number) records an integer-store fault and gives nullopt.
std::optional<std::int16_t> storeInt16(double value, FaultRecorder& faults);

}  // namespace cw
