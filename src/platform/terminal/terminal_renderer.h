// Produces the bytes that bring a terminal from the screen it last showed to the one wanted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/geometry.h"
#include "console/text_grid.h"

namespace cw {

// The rows of grid that are not blank, trailing blanks dropped, each ended with CR LF, then the
// report line if the last of them is not that already: what a fatal error leaves on the normal screen.
std::string textWithReport(const TextGrid& grid, std::string_view report);

class TerminalRenderer {
 public:
  // Bytes that draw grid (light grey on black) with its first cell at the terminal's cell origin
  // and place the cursor (a cell of the grid): after construction, invalidate() or a move of the
  // origin the whole grid (screen cleared first), otherwise only the cells that changed. Every
  // cell is written as the UTF-8 of its code page 437 character.
  std::string render(const TextGrid& grid, Pos cursor, bool cursorVisible, Pos origin = Pos{1, 1});
  // Forget what the terminal shows (after a resize, a resume, an image): the next render redraws all.
  void invalidate() { shown_.reset(); }
  // Whether the last render cleared the screen and drew it whole.
  bool redrewAll() const { return redrewAll_; }

 private:
  std::optional<TextGrid> shown_;
  bool cursorShown_ = false;
  bool redrewAll_ = false;
  Pos cursorAt_;
  Pos origin_{1, 1};
};

}  // namespace cw
