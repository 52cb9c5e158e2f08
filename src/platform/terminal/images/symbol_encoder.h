// The plot in any terminal: the graphics screen's text as text, its drawing as braille dots.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace cw {

// For each text row of the graphics screen (holdsText[i]: row i + 1 has a character), the terminal
// row (from 1) it goes to when only `rows` rows are there. With as many rows or more, each row keeps
// its own; with fewer, rows are joined with a neighbour, the joins spread down the screen and made
// where no two rows with text meet, so every row that holds text keeps a row of its own.
std::vector<int> mapTextRows(const std::vector<bool>& holdsText, int rows);

// Bytes that show the frame in the top-left cols x rows cells of a just-erased screen: each cell
// of text as its character, every other cell as the braille pattern of its 2 x 4 dots (a dot is lit
// when any pixel under it is), blank cells not sent. text may be null (no text cells). origin: the
// terminal cell of the frame's top-left corner.
std::string encodeSymbolFrame(PixelView pixels, const TextGrid* text, int cols, int rows, Pos origin = Pos{1, 1});

// Bytes that write only the text cells of the grid in the colours SGR `colours` sets, its rows
// mapped to `rows` terminal rows as mapTextRows does, from the terminal cell origin on.
std::string encodeTextCells(const TextGrid& text, int rows, Pos origin, std::string_view colours);

// Which rows of the grid hold a character that is not blank.
std::vector<bool> rowsHoldingText(const TextGrid* text, int sourceRows);

}  // namespace cw
