// A line of text at a row and column, written the way every dialog writes its lines.
#pragma once

#include <string_view>

#include "console/console.h"

namespace cw {

enum class LineEnd { Yes, No };

struct ScreenLine {
  int row;
  int col;
  std::string_view text;
};

// Cursor to column 1 of the row, a tab to the column where it is not 1, the text, and a line end if asked.
void writeLine(Console& console, const ScreenLine& line, LineEnd end = LineEnd::Yes);

// The pause: "< Press any key to continue >" on row 25 from column 25, then one key.
void waitForKey(Console& console);

}  // namespace cw
