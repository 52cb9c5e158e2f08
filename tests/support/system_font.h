// The font the program finds on this machine, loaded once for the tests that draw plots.
#pragma once

#include <optional>
#include <string>

#include "platform/files/font_file.h"

namespace cw::test {

// Null when the machine has none (the tests that need it then fail on what they draw).
inline const Font* systemFont() {
  static const std::optional<Font> font = [] {
    std::string error;
    return loadFont("", &error);
  }();
  return font ? &*font : nullptr;
}

}  // namespace cw::test
