// Records the first arithmetic fault of the run (division by zero, overflow, invalid operation,
// a value that does not fit a 16-bit integer) for a later fatal error report.
#pragma once

#include <cstdint>
#include <optional>

#include "base/checked_arithmetic.h"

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
  // Takes the faults noted since the last call (division by zero before overflow before invalid
  // operation), records the first, and clears them.
  void collectFloatingPoint();
  // The recorded fault number, or 0.
  int first() const { return first_; }

 private:
  int first_ = 0;
};

// Forgets the faults noted so far; used before work whose faults must not be recorded.
void discardFloatingPointFaults();

// The program's faults noted so far on this thread, to be noted again elsewhere: on another
// thread, later.
int raisedProgramFaults();
void raiseProgramFaults(int flags);

// Keeps the faults noted so far and restores them when it goes out of scope, so that work done in
// between (the front-ends, the world-to-pixel mapping, a few lines on a hot path) leaves no trace:
// the noted faults are one word of this thread's, kept and put back directly.
class FloatingPointFlagsGuard {
 public:
  FloatingPointFlagsGuard() : saved_(checkedFaults()) {}
  ~FloatingPointFlagsGuard() { setCheckedFaults(saved_); }
  FloatingPointFlagsGuard(const FloatingPointFlagsGuard&) = delete;
  FloatingPointFlagsGuard& operator=(const FloatingPointFlagsGuard&) = delete;

 private:
  int saved_;
};

// Rounds to the nearest integer (halfway to even) and stores into a 16-bit signed integer; a value
// outside -32768..32767 (or not a number) records an integer-store fault and gives nullopt.
std::optional<std::int16_t> storeInt16(double value, FaultRecorder& faults);

}  // namespace cw
