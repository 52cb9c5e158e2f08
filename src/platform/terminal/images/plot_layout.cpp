// Lays the plot out at one scale: the picture's size, and its text's runs at the terminal cells
// nearest to where the picture puts them.
#include "platform/terminal/images/plot_layout.h"

#include <algorithm>
#include <cmath>

#include "console/cp437.h"

namespace cw {
namespace {

bool blank(std::uint8_t code) { return cp437ToUnicode(code) == U' '; }

// The terminal columns of one row's runs, from where the picture puts each; kept one blank apart
// and within the columns the text may use.
void placeAcross(std::vector<PlacedRun>& row, PixelSize frameSize, Ratio ratio, const PictureCells& cells) {
  const double cellWide = static_cast<double>(frameSize.width) / kColumns;
  const double scale = static_cast<double>(ratio.num) / static_cast<double>(ratio.den) / cells.unitsAcross;
  const double middle = frameSize.width / 2.0;
  for (PlacedRun& p : row) {
    const double from = (p.run.firstCol - 1) * cellWide, to = p.run.lastCol * cellWide;
    const double centre = (from + to) / 2;
    int start = 0;
    if (std::fabs(centre - middle) <= cellWide) {
      start = static_cast<int>(std::lround(centre * scale - p.run.length() / 2.0));
    } else if (centre < middle) {
      start = static_cast<int>(std::floor(from * scale));
    } else {
      start = static_cast<int>(std::ceil(to * scale)) - p.run.length();
    }
    p.at.col = cells.origin.col + start;
  }
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int least = i == 0 ? cells.firstCol : row[i - 1].at.col + row[i - 1].run.length() + 1;
    row[i].at.col = std::max(row[i].at.col, least);
  }
  for (std::size_t i = row.size(); i-- > 0;) {
    const int most = i + 1 == row.size() ? cells.lastCol : row[i + 1].at.col - 2;
    row[i].at.col = std::max(cells.firstCol, std::min(row[i].at.col, most - row[i].run.length() + 1));
  }
}

// The picture's lit units under the runs of a row put on terminal row `row`.
int litUnder(const std::vector<PlacedRun>& runs, int row, const PictureCells& cells, const LitUnits& picture) {
  int count = 0;
  const int top = (row - cells.origin.row) * cells.unitsDown;
  for (const PlacedRun& p : runs) {
    const int left = (p.at.col - cells.origin.col) * cells.unitsAcross;
    for (int y = top; y < top + cells.unitsDown; ++y)
      for (int x = left; x < left + p.run.length() * cells.unitsAcross; ++x) count += picture.at(x, y) ? 1 : 0;
  }
  return count;
}

}  // namespace

std::vector<TextRun> textRuns(const TextGrid& text) {
  std::vector<TextRun> runs;
  for (int r = 1; r <= text.rows(); ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      if (blank(text.at(Pos{r, c}))) continue;
      if (!runs.empty() && runs.back().row == r && c - runs.back().lastCol - 1 < kRunGap) {
        runs.back().lastCol = c;
      } else {
        runs.push_back({r, c, c});
      }
    }
  }
  return runs;
}

std::optional<std::vector<PlacedRun>> placeRuns(const TextGrid& text, PixelSize frameSize, Ratio ratio,
                                                const PictureCells& cells, const LitUnits& picture) {
  // The rows of text, each with its runs.
  std::vector<std::vector<PlacedRun>> rows;
  for (const TextRun& run : textRuns(text)) {
    if (rows.empty() || rows.back().front().run.row != run.row) rows.emplace_back();
    rows.back().push_back({run, {}});
  }
  if (static_cast<int>(rows.size()) > cells.lastRow - cells.firstRow + 1) return std::nullopt;
  const double cellHigh = text.rows() > 0 ? static_cast<double>(frameSize.height) / text.rows() : 0;
  // Row by row, in order: the nearest row at or below the one after the row above, or the one after
  // it, or the one before the nearest, where fewer lit units would be under the runs.
  std::vector<int> at(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    placeAcross(rows[i], frameSize, ratio, cells);
    const double middleUnit =
        (rows[i].front().run.row - 0.5) * cellHigh * static_cast<double>(ratio.num) / static_cast<double>(ratio.den);
    const int nearest = cells.origin.row + static_cast<int>(std::floor(middleUnit / cells.unitsDown));
    const int lowest = i == 0 ? cells.firstRow : at[i - 1] + 1;
    const int first = std::clamp(nearest, lowest, cells.lastRow);
    int best = first;
    int bestLit = litUnder(rows[i], first, cells, picture);
    for (const int row : {first + 1, nearest - 1}) {
      if (bestLit == 0 || row < lowest || row > cells.lastRow) continue;
      const int lit = litUnder(rows[i], row, cells, picture);
      if (lit < bestLit) {
        best = row;
        bestLit = lit;
      }
    }
    at[i] = best;
  }
  // Where that leaves too few rows below, moved up from the last row.
  for (std::size_t i = at.size(); i-- > 0;) at[i] = std::min(at[i], i + 1 == at.size() ? cells.lastRow : at[i + 1] - 1);
  std::vector<PlacedRun> placed;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (PlacedRun& p : rows[i]) {
      p.at.row = at[i];
      placed.push_back(p);
    }
  return placed;
}

}  // namespace cw
