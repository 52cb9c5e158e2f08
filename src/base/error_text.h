// The error text of a call that may fail: `std::string* error`, which the caller may leave null.
#pragma once

#include <string>
#include <utility>

namespace cw {

// Puts text in *error when the caller asked for it.
inline void setError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace cw
