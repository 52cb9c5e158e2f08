// Cell storage and whole-grid scrolling for the text screens.
#include "console/text_grid.h"

#include <algorithm>

namespace cw {

void TextGrid::scrollUp() {
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), kBlank);
}

std::string TextGrid::row(int r) const {
  const auto start = cells_.begin() + static_cast<std::ptrdiff_t>(index(Pos{r, 1}));
  return std::string(start, start + kColumns);
}

}  // namespace cw
