// Turns a text grid into terminal bytes: a full redraw, or only the runs of cells that changed.
#include "platform/terminal/terminal_renderer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "platform/terminal/terminal_sequences.h"

namespace cw {
namespace {

// Light grey on black, autowrap off (so column 80 of the last row never scrolls), screen cleared, cursor hidden.
constexpr auto kFullRedrawPrefix =
    seq::join<seq::kGreyOnBlack, seq::kAutowrapOff, seq::kClearScreen, seq::kHideCursor>();
// Changes smaller than this are sent as they are; larger ones are compared with a full redraw.
constexpr std::size_t kRedrawWorthTryingBytes = 256;

constexpr std::string_view kLineEnd = "\r\n";

std::size_t cursorAddressBytes(Pos p) { return cursorTo(p).size(); }

std::size_t glyphBytes(std::uint8_t code) {
  std::string s;
  appendUtf8(s, cp437ToUnicode(code));
  return s.size();
}

void appendCells(std::string& out, const TextGrid& grid, int row, int firstCol, int lastCol) {
  for (int c = firstCol; c <= lastCol; ++c) appendUtf8(out, cp437ToUnicode(grid.at(Pos{row, c})));
}

// A run of columns to re-send in one row.
struct Run {
  int first;
  int last;
};

// Whether the terminal must be sent a cell: it shows another glyph there (code 0 and a space look alike).
bool differs(const TextGrid& shown, const TextGrid& wanted, Pos p) {
  return cp437ToUnicode(shown.at(p)) != cp437ToUnicode(wanted.at(p));
}

// The terminal cell of a grid cell, the grid's first cell at origin.
Pos onTerminal(Pos cell, Pos origin) { return Pos{cell.row + origin.row - 1, cell.col + origin.col - 1}; }

// The runs of changed cells of one row; a gap of unchanged cells is bridged when re-sending it is
// no longer than a fresh cursor address.
std::vector<Run> changedRuns(const TextGrid& shown, const TextGrid& wanted, int row, Pos origin) {
  std::vector<Run> runs;
  for (int c = 1; c <= kColumns; ++c) {
    if (!differs(shown, wanted, Pos{row, c})) continue;
    if (!runs.empty()) {
      std::size_t gapBytes = 0;
      for (int g = runs.back().last + 1; g < c; ++g) gapBytes += glyphBytes(wanted.at(Pos{row, g}));
      if (gapBytes <= cursorAddressBytes(onTerminal(Pos{row, c}, origin))) {
        runs.back().last = c;
        continue;
      }
    }
    runs.push_back(Run{c, c});
  }
  return runs;
}

// Appends the changed cells; true when any were written.
bool appendChanges(std::string& out, const TextGrid& shown, const TextGrid& wanted, Pos origin) {
  bool wrote = false;
  for (int r = 1; r <= wanted.rows(); ++r) {
    for (const Run& run : changedRuns(shown, wanted, r, origin)) {
      appendCursorTo(out, onTerminal(Pos{r, run.first}, origin));
      appendCells(out, wanted, r, run.first, run.last);
      wrote = true;
    }
  }
  return wrote;
}

// The whole grid after an erase: only the cells that are not blank are sent.
void appendFullGrid(std::string& out, const TextGrid& grid, Pos origin) {
  out += kFullRedrawPrefix.view();
  appendChanges(out, TextGrid(grid.rows()), grid, origin);
}

// The cell the cursor is shown in: the column after the last (81) shows at 80.
Pos shownCursor(Pos cursor, int rows) {
  return Pos{std::clamp(cursor.row, 1, rows), std::clamp(cursor.col, 1, kColumns)};
}

}  // namespace

std::string textWithReport(const TextGrid& grid, std::string_view report) {
  std::string out;
  std::string last;
  for (int r = 1; r <= grid.rows(); ++r) {
    std::string line = cp437ToUtf8(grid.row(r));
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    out += line;
    out += kLineEnd;
    last = std::move(line);
  }
  if (last != report) {
    out += report;
    out += kLineEnd;
  }
  return out;
}

std::string TerminalRenderer::render(const TextGrid& grid, Pos cursor, bool cursorVisible, Pos origin) {
  std::string out;
  bool cellsWritten = true;
  redrewAll_ = false;
  if (!shown_ || shown_->rows() != grid.rows() || origin != origin_) {
    appendFullGrid(out, grid, origin);
    redrewAll_ = true;
    cursorShown_ = false;  // the redraw hid it
  } else {
    cellsWritten = appendChanges(out, *shown_, grid, origin);
    // Mostly blanks where there was text (a cleared screen): an erase and the new text cost less.
    if (out.size() > kRedrawWorthTryingBytes) {
      std::string full;
      appendFullGrid(full, grid, origin);
      if (full.size() < out.size()) {
        out = std::move(full);
        redrewAll_ = true;
        cursorShown_ = false;
      }
    }
  }
  shown_ = grid;
  origin_ = origin;

  if (!cursorVisible) {
    if (cursorShown_) out += seq::kHideCursor;
    cursorShown_ = false;
    return out;
  }
  const Pos at = onTerminal(shownCursor(cursor, grid.rows()), origin);
  if (cellsWritten || !cursorShown_ || at != cursorAt_) appendCursorTo(out, at);
  if (!cursorShown_) out += seq::kShowCursor;
  cursorShown_ = true;
  cursorAt_ = at;
  return out;
}

}  // namespace cw
