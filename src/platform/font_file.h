// Finding and reading the 8 x 16 code page 437 font file: an override path, then the system fonts.
#pragma once

#include <optional>
#include <string>

#include "plot/font.h"

namespace cw {

// Tries overridePath when it is not empty, then the Debian console font, then GNU Unifont's .hex
// file; each may be gzip-compressed or plain. The format is told from the bytes (PSF1 magic, else
// .hex text). On failure, nullopt and in *error which paths were tried and why each failed.
std::optional<Font> loadFont(const std::string& overridePath, std::string* error);

}  // namespace cw
