// Places a screen in the terminal and leaves out the blank rows that a short terminal cannot hold, longest runs first.
#include "platform/terminal/screen_fit.h"

#include <algorithm>

#include "console/cp437.h"

namespace cw {

// A cell counts as blank exactly when its code converts to U+0020; the first other character ends
// the scan.
bool rowHoldsText(const TextGrid& grid, int row) {
  for (int c = 1; c <= kColumns; ++c)
    if (cp437ToUnicode(grid.at(Pos{row, c})) != U' ') return true;
  return false;
}

std::optional<RowFit> RowFit::of(const TextGrid& grid, int rows, std::optional<int> keep) {
  const int total = grid.rows();
  // Screen rows count from 1, so slot 0 stands for no row.
  std::vector<bool> mayGo(static_cast<std::size_t>(total) + 1, false);
  int mustStay = 0;
  for (int r = 1; r <= total; ++r) {
    // An empty keep compares unequal to every r, so then only text holds a row back.
    mayGo[static_cast<std::size_t>(r)] = !rowHoldsText(grid, r) && keep != r;
    if (!mayGo[static_cast<std::size_t>(r)]) ++mustStay;
  }
  if (mustStay > std::max(rows, 0)) return std::nullopt;
  std::vector<bool> gone(mayGo.size(), false);
  // Each pass drops one row and measures the runs afresh. With text on rows 1 and 5 of 6 and room
  // for 4, row 4 goes first (run 2-4), then row 3 (run 2-3), leaving 1, 2, 5, 6.
  for (int left = total - rows; left > 0; --left) {
    int bestEnd = 0, bestLength = 0, runLength = 0;
    for (int r = 1; r <= total; ++r) {
      if (!mayGo[static_cast<std::size_t>(r)]) {
        runLength = 0;
        continue;
      }
      if (gone[static_cast<std::size_t>(r)]) continue;  // a row left out joins the rows around it into one run
      ++runLength;
      // >= moves bestEnd down to the run's bottom and lets a lower run win a tie.
      if (runLength >= bestLength) {
        bestLength = runLength;
        bestEnd = r;
      }
    }
    gone[static_cast<std::size_t>(bestEnd)] = true;
  }
  std::vector<int> kept;
  for (int r = 1; r <= total; ++r)
    if (!gone[static_cast<std::size_t>(r)]) kept.push_back(r);
  return RowFit(std::move(kept));
}

RowFit RowFit::whole(int rows) {
  std::vector<int> kept(static_cast<std::size_t>(std::max(rows, 0)));
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = static_cast<int>(i) + 1;
  return RowFit(std::move(kept));
}

std::optional<RowFit> RowFit::leaving(const TextGrid& grid, int rows, int spare, std::optional<int> keep) {
  const std::optional<RowFit> all = rows >= grid.rows() ? whole(grid.rows()) : of(grid, rows, keep);
  if (!all) return std::nullopt;
  std::vector<int> kept = all->kept_;
  // Zero or negative when enough rows are already free, and then nothing is erased: 25 rows shown
  // of 25 with spare 2 gives 2.
  int over = all->shownRows() - (rows - spare);
  // Going from the end keeps the indexes still to be visited valid after an erase.
  for (std::size_t i = kept.size(); i-- > 0 && over > 0;) {
    if (rowHoldsText(grid, kept[i]) || keep == kept[i]) continue;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
    --over;
  }
  if (over > 0) return std::nullopt;
  return RowFit(std::move(kept));
}

TextGrid RowFit::shown(const TextGrid& grid) const {
  TextGrid out(shownRows());
  for (int i = 0; i < shownRows(); ++i)
    for (int c = 1; c <= kColumns; ++c) out.set(Pos{i + 1, c}, grid.at(Pos{kept_[static_cast<std::size_t>(i)], c}));
  return out;
}

std::optional<int> RowFit::rowOf(int screenRow) const {
  const auto it = std::find(kept_.begin(), kept_.end(), screenRow);
  if (it == kept_.end()) return std::nullopt;
  return static_cast<int>(it - kept_.begin()) + 1;
}

Pos screenOrigin(int cols, int rows) {
  // On 100 x 40 this gives row 6, column 11; a terminal smaller than the plot's grid gets 1 in
  // that direction.
  return Pos{std::max(0, (rows - kGraphicsRows) / 2) + 1, std::max(0, (cols - kColumns) / 2) + 1};
}

}  // namespace cw
