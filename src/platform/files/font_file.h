// Finding and reading the 8 x 16 code page 437 font file: an override path, then the system fonts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/font.h"

namespace cw {

// Tries overridePath alone when it is not empty, otherwise the Debian console font, then GNU
// Unifont's .hex file; each may be gzip-compressed or plain. The format is told from the bytes (PSF1 magic, else
// .hex text). On failure, nullopt and in *error which paths were tried and why each failed.
std::optional<Font> loadFont(const std::string& overridePath, std::string* error);

// The font the user names: the --font value when given, else CWTRACER_FONT, else "" (search).
std::string namedFontPath(const std::string& optionValue);

// Why a font file named by the user cannot be a font whatever it holds (a folder, a FIFO, a
// device, far too large), or nullopt. A missing file or one that is not a font is loadFont's to tell.
std::optional<std::string> namedFontRefusal(const std::string& path);

// The font of a run: the one the user names (--font's value, else CWTRACER_FONT), else the first
// system font found.
struct RunFont {
  std::optional<Font> font;
  // Without a font: "cannot use the font 'NAME': why" when the named file can be no font (a usage
  // error: nothing should run), else loadFont's account of the paths tried.
  std::string error;
  bool refused = false;
};
RunFont loadRunFont(const std::string& optionValue);

// The first usable font among paths, tried in order; the same error text as loadFont.
std::optional<Font> loadFirstFont(const std::vector<std::string>& paths, std::string* error);

}  // namespace cw
