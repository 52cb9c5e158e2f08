// The error text of a call that may fail (`std::string* error`, which the caller may leave null),
// and names and values shown in it, which never break its one line.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace cw {

// Puts text in *error when the caller asked for it.
inline void setError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// text in single quotes for a one-line message: control bytes, bytes that are not UTF-8, a
// backslash and the quote itself written as escapes (\n, \t, \x1b, \\, \').
std::string quotedForMessage(std::string_view text);
// text as it is when it needs no escape, else quotedForMessage(text).
std::string plainOrQuoted(std::string_view text);

}  // namespace cw
