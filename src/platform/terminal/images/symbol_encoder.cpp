// Shows the graphics frame with characters: text runs as text, the rest as braille in the colours
// of the paths it holds.
#include "platform/terminal/images/symbol_encoder.h"

#include <algorithm>

#include "console/cp437.h"
#include "platform/terminal/terminal_sequences.h"
#include "plot/vga_palette.h"

namespace cw {
namespace {

constexpr char32_t kBrailleBlank = U'\u2800';  // the pattern with no dot; dots are its low 8 bits
constexpr char32_t kStartMark = U'\u25CB';     // ○, code page 437's 9
// The bit of each dot, by dot row then dot column (Unicode's braille numbering: 1 2 3 7 down the
// left, 4 5 6 8 down the right).
constexpr int kDotBit[kDotsDown][kDotsAcross] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
// Up to this many blank cells between two runs of a row are sent as blanks, not skipped with an address.
constexpr std::size_t kBridgedBlanks = 5;

// The colours of a cell, as the paths in it ask.
enum class Colours : std::uint8_t { Plain, Truth, Both };

std::string_view coloursOf(Colours c) {
  switch (c) {
    case Colours::Plain:
      return seq::kBrightWhiteOnBlack;
    case Colours::Truth:
      return seq::kLightRedOnBlack;
    case Colours::Both:
      return seq::kBrightWhiteOnRed;
  }
  return seq::kBrightWhiteOnBlack;
}

struct Cell {
  char32_t ch = U' ';
  Colours colours = Colours::Plain;
};

// Sends one terminal row's cells that are not blank: a cursor address before each run, short gaps
// as blanks, the colours set where they change; the row's first cell goes to column firstCol.
void appendRow(std::string& out, Colours& current, int row, const std::vector<Cell>& cells, int firstCol) {
  std::size_t end = cells.size();
  while (end > 0 && cells[end - 1].ch == U' ') --end;
  const auto put = [&](const Cell& cell) {
    if (cell.colours != current) {
      out += coloursOf(cell.colours);
      current = cell.colours;
    }
    appendUtf8(out, cell.ch);
  };
  std::size_t c = 0;
  while (c < end) {
    if (cells[c].ch == U' ') {
      ++c;
      continue;
    }
    appendCursorTo(out, Pos{row, static_cast<int>(c) + firstCol});
    while (c < end) {
      std::size_t gap = 0;
      while (cells[c + gap].ch == U' ') ++gap;  // a cell that is not blank comes before end
      if (gap > kBridgedBlanks) break;
      for (std::size_t g = 0; g < gap; ++g) put(Cell{});
      c += gap;
      put(cells[c++]);
    }
  }
}

}  // namespace

BrailleDots brailleDots(PixelView drawing, Ratio ratio) {
  BrailleDots out;
  const PixelSize size = pictureSize({drawing.width, drawing.height}, ratio);
  out.width = size.width;
  out.height = size.height;
  out.dots.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
  for (int y = 0; y < drawing.height; ++y) {
    const std::uint8_t* row = drawing.indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(drawing.width);
    const std::size_t dotRow = static_cast<std::size_t>(ratio.unitOf(y)) * static_cast<std::size_t>(size.width);
    for (int x = 0; x < drawing.width; ++x) {
      const std::uint8_t c = paletteIndex(row[x]);
      if (c == kColourBlack) continue;
      out.dots[dotRow + static_cast<std::size_t>(ratio.unitOf(x))] |=
          c == kColourLightRed ? BrailleDots::kTruthDot : BrailleDots::kOtherDot;
    }
  }
  return out;
}

std::string encodeSymbolPicture(const BrailleDots& dots, const SymbolPicture& picture) {
  std::vector<std::vector<Cell>> cells(static_cast<std::size_t>(std::max(picture.spanRows, 0)),
                                       std::vector<Cell>(static_cast<std::size_t>(std::max(picture.spanCols, 0))));
  int firstCol = picture.origin.col;
  for (const PlacedRun& p : picture.runs) firstCol = std::min(firstCol, p.at.col);
  for (int r = 0; r < picture.spanRows; ++r)
    for (int c = 0; c < picture.spanCols; ++c) {
      unsigned bits = 0;
      std::uint8_t kinds = 0;
      for (int j = 0; j < kDotsDown; ++j)
        for (int i = 0; i < kDotsAcross; ++i) {
          const std::uint8_t dot = dots.at(c * kDotsAcross + i, r * kDotsDown + j);
          if (dot != 0) bits |= 1u << kDotBit[j][i];
          kinds |= dot;
        }
      if (bits == 0) continue;
      Cell& cell = cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      cell.ch = kBrailleBlank + bits;
      cell.colours = kinds == BrailleDots::kTruthDot         ? Colours::Truth
                     : (kinds & BrailleDots::kTruthDot) != 0 ? Colours::Both
                                                             : Colours::Plain;
    }
  if (picture.startDot) {
    const int r = picture.startDot->row / kDotsDown, c = picture.startDot->col / kDotsAcross;
    if (r >= 0 && c >= 0 && r < picture.spanRows && c < picture.spanCols)
      cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = Cell{kStartMark, Colours::Plain};
  }
  // The text over the picture; its runs may reach past the picture's sides, above or below it.
  int topRow = picture.origin.row, lastRow = picture.origin.row + picture.spanRows - 1;
  int width = picture.origin.col - firstCol + picture.spanCols;
  for (const PlacedRun& p : picture.runs) {
    topRow = std::min(topRow, p.at.row);
    lastRow = std::max(lastRow, p.at.row);
    width = std::max(width, p.at.col - firstCol + p.run.length());
  }
  std::vector<std::vector<Cell>> rows(static_cast<std::size_t>(lastRow - topRow + 1),
                                      std::vector<Cell>(static_cast<std::size_t>(width)));
  for (std::size_t r = 0; r < cells.size(); ++r)
    std::copy(cells[r].begin(), cells[r].end(),
              rows[r + static_cast<std::size_t>(picture.origin.row - topRow)].begin() +
                  static_cast<std::ptrdiff_t>(picture.origin.col - firstCol));
  for (const PlacedRun& p : picture.runs) {
    if (picture.text == nullptr) break;
    for (int k = 0; k < p.run.length(); ++k) {
      const std::uint8_t code = picture.text->at(Pos{p.run.row, p.run.firstCol + k});
      if (cp437ToUnicode(code) == U' ') continue;
      rows[static_cast<std::size_t>(p.at.row - topRow)][static_cast<std::size_t>(p.at.col - firstCol + k)] =
          Cell{cp437ToUnicode(code), Colours::Plain};
    }
  }
  std::string out(seq::kBrightWhiteOnBlack);
  Colours current = Colours::Plain;
  for (std::size_t r = 0; r < rows.size(); ++r)
    appendRow(out, current, topRow + static_cast<int>(r), rows[r], firstCol);
  if (current != Colours::Plain) out += seq::kBrightWhiteOnBlack;
  return out;
}

}  // namespace cw
