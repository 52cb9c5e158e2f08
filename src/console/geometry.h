// Screen sizes and the row/column position shared by the text screen and the graphics screen's text grid.
#pragma once

namespace cw {

constexpr int kColumns = 80;       // every text row is 80 cells wide
constexpr int kTextRows = 25;      // rows of the text screen
constexpr int kGraphicsRows = 30;  // rows of the text grid on the graphics screen
constexpr int kPixelWidth = 640;   // graphics screen, pixels across
constexpr int kPixelHeight = 480;  // graphics screen, pixels down
constexpr int kCellWidthPx = 8;    // one text cell on the graphics screen
constexpr int kCellHeightPx = 16;
constexpr int kTextHeightPx = kTextRows * kCellHeightPx;  // 400: the text screen drawn in pixels

// The PC's text cursor as a front-end draws it: scan lines 13 and 14 of the 16-line cell, blinking
// every 8 frames of the VGA's 70 Hz text mode.
constexpr int kCursorTopLine = 13;
constexpr int kCursorLines = 2;
constexpr int kCursorBlinkHalfMs = 8 * 1000 / 70;

// A cell position, both counted from 1 (row 1 at the top, column 1 at the left).
struct Pos {
  int row = 1;
  int col = 1;
  friend bool operator==(const Pos&, const Pos&) = default;
};

}  // namespace cw
