// Numbers written for other programs to read: the shortest decimal form that reads back as the
// same double (as std::to_chars writes it), "inf", "-inf" and "nan" for the values that are not finite
// (a NaN's sign bit, which std::to_chars writes as "-nan", is no part of its value).
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include "base/float_chars.h"

namespace cw {

// The longest shortest form, "-2.2250738585072014e-308", has this many characters.
constexpr std::size_t kShortestMaxChars = 24;

inline void appendShortest(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  char buf[32];  // room for kShortestMaxChars
  const auto [end, ec] = toCharsShortest(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc{} ? end : buf);
}

inline std::string shortestText(double v) {
  std::string s;
  appendShortest(s, v);
  return s;
}

}  // namespace cw
