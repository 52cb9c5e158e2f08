// Doubles to and from decimal text exactly as std::to_chars and std::from_chars give them, also
// where the standard library lacks their floating-point overloads (libc++ of the web build): there
// libfmt's shortest digits and the C library's correctly rounded strtod serve instead.
#pragma once

#include <system_error>

namespace cw {

struct FloatChars {
  char* end;     // past the last character written; first when there is no room
  std::errc ec;  // std::errc{} or value_too_large
};

// The shortest form that reads back as v, fixed or scientific, whichever is shorter (fixed on a
// tie): std::to_chars(first, last, v).
FloatChars toCharsShortest(char* first, char* last, double v);
// The shortest fixed form that reads back as v: std::to_chars(first, last, v, chars_format::fixed).
FloatChars toCharsFixed(char* first, char* last, double v);
// v with exactly `decimals` digits after the point, correctly rounded.
FloatChars toCharsFixed(char* first, char* last, double v, int decimals);
// std::from_chars(first, last, v) for a decimal without "inf"/"nan": v is left as it was unless
// the result is std::errc{} (result_out_of_range when the number overflows or underflows to zero).
struct FloatRead {
  const char* ptr;
  std::errc ec;
};
FloatRead fromChars(const char* first, const char* last, double& v);

// The implementations the web build uses, on every platform (tests hold them to the library's).
namespace portable {
FloatChars toCharsShortest(char* first, char* last, double v);
FloatChars toCharsFixed(char* first, char* last, double v);
FloatChars toCharsFixed(char* first, char* last, double v, int decimals);
FloatRead fromChars(const char* first, const char* last, double& v);
}  // namespace portable

}  // namespace cw
