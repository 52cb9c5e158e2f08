// Places the least's label: a search of the box every other pixel for the free place nearest the
// marker, then the text row, each place's lit pixels counted from the summed-area table.
#include "plot/sweep_label_place.h"

#include <algorithm>

#include "base/portable_math.h"

namespace cw {
namespace {

constexpr int kLabelClearancePx = 2;  // blank kept around a label
constexpr int kLabelSearchStepPx = 2;

}  // namespace

PixelArea labelAreaAt(PixelPoint at, int width) {
  return {at.col - kLabelClearancePx, at.row - kLabelClearancePx, at.col + width + kLabelClearancePx,
          at.row + kCellHeightPx + kLabelClearancePx};
}

LitPixels::LitPixels(const GraphicsScreen& screen)
    : sums_(static_cast<std::size_t>(kPixelWidth + 1) * (kPixelHeight + 1), 0) {
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x)
      at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + (screen.pixel(x, y) != kColourBlack ? 1 : 0);
}

int LitPixels::within(const PixelArea& area) const {
  const int left = std::clamp(area.left, 0, kPixelWidth), right = std::clamp(area.right, 0, kPixelWidth);
  const int top = std::clamp(area.top, 0, kPixelHeight), bottom = std::clamp(area.bottom, 0, kPixelHeight);
  if (left >= right || top >= bottom) return 0;
  return at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
}

std::optional<PixelPoint> leastLabelPlace(const GraphicsScreen& screen, const LabelRoom& room, PixelPoint marker,
                                          int width) {
  const LitPixels lit(screen);
  const auto free = [&](int left, int top) { return lit.within(labelAreaAt({left, top}, width)) == 0; };
  std::optional<PixelPoint> best;
  double bestDistance = 0;
  const int minLeft = room.box.left + kLabelClearancePx, maxLeft = room.box.right - kLabelClearancePx - width;
  const int minTop = room.box.top + kLabelClearancePx, maxTop = room.box.bottom - kLabelClearancePx - kCellHeightPx;
  for (int top = minTop; top <= maxTop; top += kLabelSearchStepPx)
    for (int left = minLeft; left <= maxLeft; left += kLabelSearchStepPx) {
      // Distance from the marker to the label's middle, a place below it counted nearer.
      const double dx = left + width / 2.0 - marker.col;
      const double dy = top + kCellHeightPx / 2.0 - marker.row;
      const double distance = libm::hypot(dx, dy < 0 ? 2 * dy : dy);
      if ((best && distance >= bestDistance) || !free(left, top)) continue;
      best = PixelPoint{left, top};
      bestDistance = distance;
    }
  if (best) return best;
  for (int left = room.rowRight - width; left >= room.rowLeft; left -= kCellWidthPx)
    if (free(left, room.rowTop)) return PixelPoint{left, room.rowTop};
  return std::nullopt;
}

}  // namespace cw
