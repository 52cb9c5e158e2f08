// std::to_chars / std::from_chars for doubles, and the same from libfmt's Dragonbox digits and strtod.
#include "base/float_chars.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace cw {
namespace portable {
namespace {

FloatChars put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

// The text of a value that is no finite nonzero number, as std::to_chars writes it.
std::string special(double v) {
  const std::string sign = std::signbit(v) ? "-" : "";
  if (std::isnan(v)) return sign + "nan";
  if (std::isinf(v)) return sign + "inf";
  return sign + "0";
}

// The shortest digits of a finite nonzero |v| that read back as v, and the decimal exponent of the last.
struct Shortest {
  std::string digits;
  int exponent;  // |v| = digits x 10^exponent
};

Shortest shortestOf(double v) {
  const auto dec = fmt::detail::dragonbox::to_decimal(std::fabs(v));
  return {std::to_string(dec.significand), dec.exponent};
}

// The shortest digits in fixed form; a whole number beyond them is written with its exact digits
// (as printf's "%.0f" does: as many characters, so the choice of form is the same).
std::string fixedForm(const Shortest& s, double v) {
  const int n = static_cast<int>(s.digits.size());
  if (s.exponent > 0) return fmt::format("{:.0f}", std::fabs(v));
  if (s.exponent == 0) return s.digits;
  const int intDigits = n + s.exponent;
  if (intDigits > 0)
    return s.digits.substr(0, static_cast<std::size_t>(intDigits)) + "." +
           s.digits.substr(static_cast<std::size_t>(intDigits));
  return "0." + std::string(static_cast<std::size_t>(-intDigits), '0') + s.digits;
}

std::string scientificForm(const Shortest& s) {
  const int e = s.exponent + static_cast<int>(s.digits.size()) - 1;
  std::string out = s.digits.substr(0, 1);
  if (s.digits.size() > 1) out += "." + s.digits.substr(1);
  out += e < 0 ? "e-" : "e+";
  const std::string mag = std::to_string(e < 0 ? -e : e);
  if (mag.size() < 2) out += '0';
  return out + mag;
}

bool ordinary(double v) { return std::isfinite(v) && v != 0.0; }

}  // namespace

FloatChars toCharsShortest(char* first, char* last, double v) {
  if (!ordinary(v)) return put(first, last, special(v));
  const Shortest s = shortestOf(v);
  const std::string fixed = fixedForm(s, v);
  const std::string sci = scientificForm(s);
  return put(first, last, (v < 0 ? "-" : "") + (fixed.size() <= sci.size() ? fixed : sci));
}

FloatChars toCharsFixed(char* first, char* last, double v) {
  if (!ordinary(v)) return put(first, last, special(v));
  return put(first, last, (v < 0 ? "-" : "") + fixedForm(shortestOf(v), v));
}

FloatChars toCharsFixed(char* first, char* last, double v, int decimals) {
  if (!std::isfinite(v)) return put(first, last, special(v));
  return put(first, last, fmt::format("{:.{}f}", v, decimals));
}

FloatRead fromChars(const char* first, const char* last, double& v) {
  // Only what a decimal can hold: strtod would also read hexadecimal digits and names.
  const std::string text(first, std::find_if(first, last, [](char c) {
                           return std::strchr("0123456789.eE+-", c) == nullptr || c == '\0';
                         }));
  const char* p = text.c_str();
  const bool negative = *p == '-';
  if (negative) ++p;  // from_chars takes no "+" and no blank
  if (!(std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
    return {first, std::errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  const double got = std::strtod(p, &end);
  const char* ptr = first + (end - text.c_str());
  if (std::isinf(got) || (errno == ERANGE && got == 0.0)) return {ptr, std::errc::result_out_of_range};
  v = negative ? -got : got;
  return {ptr, std::errc{}};
}

}  // namespace portable

#if defined(_LIBCPP_VERSION)
// libc++ (the web build) has no floating-point to_chars / from_chars.
FloatChars toCharsShortest(char* first, char* last, double v) { return portable::toCharsShortest(first, last, v); }
FloatChars toCharsFixed(char* first, char* last, double v) { return portable::toCharsFixed(first, last, v); }
FloatChars toCharsFixed(char* first, char* last, double v, int decimals) {
  return portable::toCharsFixed(first, last, v, decimals);
}
FloatRead fromChars(const char* first, const char* last, double& v) { return portable::fromChars(first, last, v); }
#else
FloatChars toCharsShortest(char* first, char* last, double v) {
  const auto r = std::to_chars(first, last, v);
  return {r.ptr, r.ec};
}
FloatChars toCharsFixed(char* first, char* last, double v) {
  const auto r = std::to_chars(first, last, v, std::chars_format::fixed);
  return {r.ptr, r.ec};
}
FloatChars toCharsFixed(char* first, char* last, double v, int decimals) {
  const auto r = std::to_chars(first, last, v, std::chars_format::fixed, decimals);
  return {r.ptr, r.ec};
}
FloatRead fromChars(const char* first, const char* last, double& v) {
  const auto r = std::from_chars(first, last, v);
  return {r.ptr, r.ec};
}
#endif

}  // namespace cw
