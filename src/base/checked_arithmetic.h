// Double arithmetic that notes the faults it raises (division by zero, overflow, invalid operation)
// where they happen: the fault record on every platform, the floating-point unit's flags on none.
#pragma once

#include <cmath>

#include "base/portable_math.h"

namespace cw {

// The fault bits, in the order the record takes them when several are raised together.
constexpr int kCheckedDivisionByZero = 1;
constexpr int kCheckedOverflow = 2;
constexpr int kCheckedInvalid = 4;
constexpr int kCheckedAll = kCheckedDivisionByZero | kCheckedOverflow | kCheckedInvalid;

namespace detail {
// The front-ends are loaded modules: the word takes the static thread-local space set aside for
// them, not a block allocated on first use (cheaper to reach, and no block for the leak checker).
#if defined(__ELF__)
inline thread_local int tCheckedFaults __attribute__((tls_model("initial-exec"))) = 0;
#else
inline thread_local int tCheckedFaults = 0;
#endif
}  // namespace detail

// The bits noted on this thread since they were last cleared.
inline int checkedFaults() { return detail::tCheckedFaults; }
inline void setCheckedFaults(int bits) { detail::tCheckedFaults = bits; }
inline void noteCheckedFaults(int bits) { detail::tCheckedFaults |= bits; }

// What an operation on a and b that gave r raised: a result not a number from operands that are
// numbers is an invalid operation; an infinite one from finite operands an overflow.
inline int faultsOf(double a, double b, double r) {
  if (std::isfinite(r)) return 0;
  if (std::isnan(r)) return std::isnan(a) || std::isnan(b) ? 0 : kCheckedInvalid;
  return std::isfinite(a) && std::isfinite(b) ? kCheckedOverflow : 0;
}

// A double whose every operation notes its faults; each is the one IEEE operation it stands for.
struct Checked {
  double v;
  constexpr Checked(double value) : v(value) {}  // NOLINT: a double is a checked value
};

inline Checked operator+(Checked a, Checked b) {
  const double r = a.v + b.v;
  if (!std::isfinite(r)) [[unlikely]]
    noteCheckedFaults(faultsOf(a.v, b.v, r));
  return r;
}
inline Checked operator-(Checked a, Checked b) {
  const double r = a.v - b.v;
  if (!std::isfinite(r)) [[unlikely]]
    noteCheckedFaults(faultsOf(a.v, b.v, r));
  return r;
}
inline Checked operator-(Checked a) { return -a.v; }
inline Checked operator*(Checked a, Checked b) {
  const double r = a.v * b.v;
  if (!std::isfinite(r)) [[unlikely]]
    noteCheckedFaults(faultsOf(a.v, b.v, r));
  return r;
}
// A finite non-zero number over zero is a division by zero; 0 / 0 and an infinity over an
// infinity are invalid.
inline Checked operator/(Checked a, Checked b) {
  const double r = a.v / b.v;
  if (!std::isfinite(r)) [[unlikely]] {
    if (std::isinf(r) && std::isfinite(a.v) && b.v == 0.0)
      noteCheckedFaults(kCheckedDivisionByZero);
    else
      noteCheckedFaults(faultsOf(a.v, b.v, r));
  }
  return r;
}

// Sine and cosine of an infinity are invalid.
inline Checked checkedSin(Checked a) {
  if (std::isinf(a.v)) [[unlikely]]
    noteCheckedFaults(kCheckedInvalid);
  return libm::sin(a.v);
}
inline Checked checkedCos(Checked a) {
  if (std::isinf(a.v)) [[unlikely]]
    noteCheckedFaults(kCheckedInvalid);
  return libm::cos(a.v);
}
// The square root of a number below zero (not -0) is invalid.
inline Checked checkedSqrt(Checked a) {
  if (!std::isnan(a.v) && a.v < 0.0) [[unlikely]]
    noteCheckedFaults(kCheckedInvalid);
  return std::sqrt(a.v);
}
// A power with a whole exponent: zero to a negative power divides by zero; an infinite result
// from a finite base overflows.
inline Checked checkedPow(Checked base, double wholeExponent) {
  const double r = libm::pow(base.v, wholeExponent);
  if (!std::isfinite(r)) [[unlikely]] {
    if (base.v == 0.0 && wholeExponent < 0.0)
      noteCheckedFaults(kCheckedDivisionByZero);
    else
      noteCheckedFaults(faultsOf(base.v, wholeExponent, r));
  }
  return r;
}

// Rounded to single precision: a finite value beyond the floats' range overflows.
inline float checkedFloat(Checked a) {
  const float r = static_cast<float>(a.v);
  if (std::isinf(r) && std::isfinite(a.v)) [[unlikely]]
    noteCheckedFaults(kCheckedOverflow);
  return r;
}

}  // namespace cw
