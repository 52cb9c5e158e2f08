// How a screen fits a terminal: centred as the plot is, and on fewer rows, rows without text (and
// not holding the cursor) left out, so that every row of text keeps a row of its own, in order.
#pragma once

#include <optional>
#include <vector>

#include "console/geometry.h"
#include "console/text_grid.h"

namespace cw {

// Which rows of a screen are shown when the terminal has fewer rows than it.
class RowFit {
 public:
  // The rows of grid kept on a terminal of `rows` rows (keep: a row to keep though blank, such as
  // the visible cursor's), or nullopt when the rows that must stay outnumber the terminal's.
  // Rows are left out one at a time from the longest run of rows that may go (the lowest of equal
  // runs), at that run's bottom: the top of the screen stays where it was, single blank rows
  // between lines of text go last.
  static std::optional<RowFit> of(const TextGrid& grid, int rows, std::optional<int> keep = std::nullopt);
  // All rows kept.
  static RowFit whole(int rows);
  // The rows of grid kept on a terminal of `rows` rows so that its last `spare` rows stay free:
  // the fit for all of them, then as many more of its blank rows (not the cursor's) given up as
  // that needs, the lowest first, so that as few rows move as can (the top of the screen stays
  // where it is however many rows the words below it take); nullopt when they do not suffice.
  static std::optional<RowFit> leaving(const TextGrid& grid, int rows, int spare,
                                       std::optional<int> keep = std::nullopt);

  // The screen as the terminal shows it: the rows kept, in order.
  TextGrid shown(const TextGrid& grid) const;
  // The terminal row (from 1) of a screen row, or nullopt when that row is left out.
  std::optional<int> rowOf(int screenRow) const;
  int shownRows() const { return static_cast<int>(kept_.size()); }
  // The screen rows kept, in order.
  const std::vector<int>& kept() const { return kept_; }

 private:
  explicit RowFit(std::vector<int> kept) : kept_(std::move(kept)) {}
  std::vector<int> kept_;
};

// Whether a row of the grid holds a character that is not blank.
bool rowHoldsText(const TextGrid& grid, int row);

// The terminal cell where a text screen's first cell goes on a terminal of cols x rows: that of the
// plot's 80 x 30 grid centred there, as the plot is shown, so that nothing jumps between them.
Pos screenOrigin(int cols, int rows);

}  // namespace cw
