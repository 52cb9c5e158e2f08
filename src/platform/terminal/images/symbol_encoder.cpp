// Shows the graphics frame with characters: text cells as text, the rest as braille, rows mapped to fit.
#include "platform/terminal/images/symbol_encoder.h"

#include <algorithm>
#include <cmath>

#include "console/cp437.h"
#include "platform/terminal/terminal_sequences.h"

namespace cw {
namespace {

constexpr char32_t kBrailleBlank = U'\u2800';  // the pattern with no dot; dots are its low 8 bits
constexpr int kDotCols = 2;
constexpr int kDotRows = 4;
// The bit of each dot, by dot row then dot column (Unicode's braille numbering: 1 2 3 7 down the
// left, 4 5 6 8 down the right).
constexpr int kDotBit[kDotRows][kDotCols] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
// Up to this many blank cells between two runs of a row are sent as blanks, not skipped with an address.
constexpr std::size_t kBridgedBlanks = 5;

// Text rows joined into one terminal row (0-based, inclusive), and how many of them hold text.
struct RowGroup {
  int first = 0;
  int last = 0;
  int textRows = 0;
};

enum class JoinRule { SingleRowsOneText, OneText, Any };

bool joinAllowed(const RowGroup& a, const RowGroup& b, JoinRule rule) {
  switch (rule) {
    case JoinRule::SingleRowsOneText:
      return a.first == a.last && b.first == b.last && a.textRows + b.textRows <= 1;
    case JoinRule::OneText:
      return a.textRows + b.textRows <= 1;
    case JoinRule::Any:
      return true;
  }
  return true;
}

// The group after which to join, nearest the ideal boundary under the strictest rule that allows one.
std::size_t joinNear(const std::vector<RowGroup>& groups, double idealBoundary) {
  for (const JoinRule rule : {JoinRule::SingleRowsOneText, JoinRule::OneText, JoinRule::Any}) {
    std::size_t best = groups.size();
    double bestDistance = 0;
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
      if (!joinAllowed(groups[g], groups[g + 1], rule)) continue;
      const double distance = std::fabs(groups[g].last + 1 - idealBoundary);
      if (best == groups.size() || distance < bestDistance) {
        best = g;
        bestDistance = distance;
      }
    }
    if (best < groups.size()) return best;
  }
  return 0;
}

std::vector<RowGroup> groupRows(const std::vector<bool>& holdsText, int rows) {
  std::vector<RowGroup> groups;
  for (std::size_t i = 0; i < holdsText.size(); ++i)
    groups.push_back({static_cast<int>(i), static_cast<int>(i), holdsText[i] ? 1 : 0});
  const int sourceRows = static_cast<int>(holdsText.size());
  const int joins = sourceRows - std::max(rows, 1);
  for (int k = 0; k < joins; ++k) {
    const std::size_t g = joinNear(groups, (k + 0.5) * sourceRows / joins);
    groups[g].last = groups[g + 1].last;
    groups[g].textRows += groups[g + 1].textRows;
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g) + 1);
  }
  return groups;
}

bool isBlank(std::uint8_t code) { return cp437ToUnicode(code) == U' '; }

// The character of column col (1-based) in the group's rows, the upper one first; 0 when none.
char32_t textAt(const TextGrid* text, const RowGroup& group, int col) {
  if (text == nullptr) return 0;
  for (int r = group.first; r <= group.last; ++r) {
    const std::uint8_t code = text->at(Pos{r + 1, col});
    if (!isBlank(code)) return cp437ToUnicode(code);
  }
  return 0;
}

// The pixels [from, to) along one axis under part `index` of `parts` of the span [spanFrom, spanTo).
struct Span {
  int from;
  int to;
};
Span part(int spanFrom, int spanTo, int index, int parts) {
  const int length = spanTo - spanFrom;
  return {spanFrom + length * index / parts, spanFrom + length * (index + 1) / parts};
}

bool anyLit(PixelView pixels, Span across, Span down) {
  for (int y = down.from; y < down.to; ++y) {
    const std::uint8_t* row = pixels.indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width);
    if (std::any_of(row + across.from, row + across.to, [](std::uint8_t p) { return p != 0; })) return true;
  }
  return false;
}

// The braille character of one cell's pixels, or a blank when no dot is lit.
char32_t brailleAt(PixelView pixels, Span across, Span down) {
  unsigned bits = 0;
  for (int j = 0; j < kDotRows; ++j)
    for (int i = 0; i < kDotCols; ++i)
      if (anyLit(pixels, part(across.from, across.to, i, kDotCols), part(down.from, down.to, j, kDotRows)))
        bits |= 1u << kDotBit[j][i];
  return bits == 0 ? U' ' : kBrailleBlank + bits;
}

// Sends one terminal row's cells that are not blank: a cursor address before each run, short gaps
// as blanks; the row's first cell goes to column firstCol.
void appendRow(std::string& out, int row, const std::u32string& cells, int firstCol = 1) {
  const std::size_t end = cells.find_last_not_of(U' ') + 1;  // 0 when every cell is blank
  std::size_t c = 0;
  while (c < end) {
    if (cells[c] == U' ') {
      ++c;
      continue;
    }
    appendCursorTo(out, Pos{row, static_cast<int>(c) + firstCol});
    while (c < end) {
      std::size_t gap = 0;
      while (cells[c + gap] == U' ') ++gap;  // a cell that is not blank comes before end
      if (gap > kBridgedBlanks) break;
      out.append(gap, ' ');
      c += gap;
      appendUtf8(out, cells[c++]);
    }
  }
}

}  // namespace

std::vector<bool> rowsHoldingText(const TextGrid* text, int sourceRows) {
  std::vector<bool> holds(static_cast<std::size_t>(sourceRows), false);
  for (int r = 1; text != nullptr && r <= sourceRows; ++r) {
    const std::string codes = text->row(r);
    holds[static_cast<std::size_t>(r - 1)] =
        !std::all_of(codes.begin(), codes.end(), [](char c) { return isBlank(static_cast<std::uint8_t>(c)); });
  }
  return holds;
}

std::vector<int> mapTextRows(const std::vector<bool>& holdsText, int rows) {
  std::vector<int> target(holdsText.size());
  const std::vector<RowGroup> groups = groupRows(holdsText, rows);
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (int r = groups[g].first; r <= groups[g].last; ++r)
      target[static_cast<std::size_t>(r)] = static_cast<int>(g) + 1;
  return target;
}

std::string encodeSymbolFrame(PixelView pixels, const TextGrid* text, int cols, int rows, Pos origin) {
  const int sourceRows = text != nullptr ? text->rows() : kGraphicsRows;
  const std::vector<RowGroup> groups = groupRows(rowsHoldingText(text, sourceRows), rows);
  const int shownCols = std::min(cols, kColumns);
  std::string out(seq::kBrightWhiteOnBlack);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Span down{groups[g].first * pixels.height / sourceRows, (groups[g].last + 1) * pixels.height / sourceRows};
    std::u32string cells(static_cast<std::size_t>(shownCols), U' ');
    for (int c = 0; c < shownCols; ++c) {
      const char32_t ch = textAt(text, groups[g], c + 1);
      cells[static_cast<std::size_t>(c)] = ch != 0 ? ch : brailleAt(pixels, part(0, pixels.width, c, kColumns), down);
    }
    appendRow(out, origin.row + static_cast<int>(g), cells, origin.col);
  }
  return out;
}

std::string encodeTextCells(const TextGrid& text, int rows, Pos origin, std::string_view colours) {
  const std::vector<RowGroup> groups = groupRows(rowsHoldingText(&text, text.rows()), rows);
  std::string out(colours);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::u32string cells(static_cast<std::size_t>(kColumns), U' ');
    for (int c = 0; c < kColumns; ++c) {
      const char32_t ch = textAt(&text, groups[g], c + 1);
      if (ch != 0) cells[static_cast<std::size_t>(c)] = ch;
    }
    appendRow(out, origin.row + static_cast<int>(g), cells, origin.col);
  }
  return out;
}

}  // namespace cw
