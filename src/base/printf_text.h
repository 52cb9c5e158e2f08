// printf's text of a format and its arguments as a std::string, however long it comes out.
#pragma once

#include <cstdio>
#include <string>

namespace cw {

template <typename... Args>
std::string printfText(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

}  // namespace cw
