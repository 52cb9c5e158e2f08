// Fixed-point number fields: a value as 18 significant digits, rounded to two decimals, in a field.
#include "console/number_field.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace cw {
namespace {

constexpr int kSignificantDigits = 18;
constexpr int kExponentFormFrom = 17;  // decimal exponent from which a field is written as d.ddE+xx
constexpr int kMaxPow10 = 19;          // the largest power of ten a uint64 holds

constexpr std::uint64_t pow10(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// |value| = digits * 10^(exponent - 17), digits having exactly 18 significant digits (or 0).
struct Decimal18 {
  std::uint64_t digits = 0;
  int exponent = 0;  // decimal exponent of the leading digit
};

// The magnitude of a finite value, rounded to nearest at its 18th significant digit.
Decimal18 toDecimal18(double value) {
  if (value == 0.0) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*e", kSignificantDigits - 1, std::fabs(value));
  Decimal18 d;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits = d.digits * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

// digits / 10^drop, rounded half away from zero on the dropped digits.
std::uint64_t roundOff(std::uint64_t digits, int drop) {
  if (drop <= 0) return digits;
  if (drop >= kMaxPow10) return 0;  // digits < 10^18 is below half of 10^19
  const std::uint64_t unit = pow10(drop);
  const std::uint64_t kept = digits / unit;
  return (digits % unit) >= unit / 2 ? kept + 1 : kept;
}

std::string withDecimals(std::uint64_t hundredths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llu.%02llu", static_cast<unsigned long long>(hundredths / 100),
                static_cast<unsigned long long>(hundredths % 100));
  return buf;
}

// The plain text: sign, integer part, point, two decimals. Digits past the 18th show as zeros.
std::string fixedText(const Decimal18& d, bool negative) {
  // hundredths = digits * 10^(exponent - 17 + 2)
  const int shift = d.exponent - (kSignificantDigits - 1) + kFieldDecimals;
  const std::uint64_t hundredths = shift >= 0 ? d.digits * pow10(shift) : roundOff(d.digits, -shift);
  return (negative ? "-" : "") + withDecimals(hundredths);
}

// "%" then leadingDigits digits, ".", two decimals, "E", the exponent's sign and at least two digits.
std::string exponentText(const Decimal18& d, bool negative, int intDigits) {
  const int leading = negative ? intDigits - 1 : intDigits;
  const int shown = leading + kFieldDecimals;
  std::uint64_t mantissa = roundOff(d.digits, kSignificantDigits - shown);
  int exponent = d.exponent - (leading - 1);
  if (mantissa == pow10(shown)) {  // the rounding carried into a new leading digit
    mantissa /= 10;
    ++exponent;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string("%") + (negative ? "-" : "") + withDecimals(mantissa) + buf;
}

std::string nonFiniteText(double value, int width) {
  std::string text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  if (static_cast<int>(text.size()) < width) text.append(static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

std::string formatNumberField(NumberField field, double value) {
  const int width = fieldWidth(field);
  if (!std::isfinite(value)) return nonFiniteText(value, width);
  const bool negative = value < 0;  // negative zero is not below zero
  const Decimal18 d = toDecimal18(value);
  if (d.exponent >= kExponentFormFrom) return exponentText(d, negative, fieldIntDigits(field));
  std::string text = fixedText(d, negative);
  if (static_cast<int>(text.size()) > width) return "%" + text;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

}  // namespace cw
