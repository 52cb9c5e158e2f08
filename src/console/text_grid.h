// A grid of code page 437 cells, 80 wide: the text screen (25 rows) or the graphics screen's text grid (30 rows).
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "console/geometry.h"

namespace cw {

constexpr std::uint8_t kBlank = 0x20;

class TextGrid {
 public:
  explicit TextGrid(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows) * kColumns, kBlank) {}

  int rows() const { return rows_; }
  std::uint8_t at(Pos p) const { return cells_[index(p)]; }
  void set(Pos p, std::uint8_t code) { cells_[index(p)] = code; }
  void clear() { cells_.assign(cells_.size(), kBlank); }
  // Every row moves up one; row 1 is lost and the last row becomes blank.
  void scrollUp();
  // The codes of one row (1-based), 80 bytes.
  std::string row(int r) const;

  friend bool operator==(const TextGrid&, const TextGrid&) = default;

 private:
  std::size_t index(Pos p) const {
    assert(p.row >= 1 && p.row <= rows_ && p.col >= 1 && p.col <= kColumns);
    return static_cast<std::size_t>(p.row - 1) * kColumns + static_cast<std::size_t>(p.col - 1);
  }
  int rows_;
  std::vector<std::uint8_t> cells_;
};

}  // namespace cw
