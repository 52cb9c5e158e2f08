// Whole-multiple scaling of the screen into a window: the fit, the bars, partial repaints, clipping.
#include "platform/window/window_canvas.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using cw::Canvas;
using cw::PixelRect;
using cw::PixelView;
using cw::ScreenFit;

// A window size, a screen size and the fit they must give: the scale, then the left and top offset
// of the picture in window pixels.
struct FitCase {
  int windowW, windowH, screenW, screenH;
  ScreenFit want;
};

// For 1300 x 1000 and a 640 x 480 screen the scale is 2, and the leftover 20 x 40 pixels are
// halved to offsets 10 and 20. One pixel less than 1280 drops the scale to 1. The scale stays at 1
// for a window that is too small, and the offsets turn negative: (600 - 640) / 2 = -20.
TEST(FitScreen, LargestWholeMultipleCentred) {
  const FitCase cases[] = {
      {640, 480, 640, 480, {1, 0, 0}},       {1280, 960, 640, 480, {2, 0, 0}},    {1279, 960, 640, 480, {1, 319, 240}},
      {1300, 1000, 640, 480, {2, 10, 20}},   {1280, 960, 640, 400, {2, 0, 80}},   {3000, 1000, 640, 480, {2, 860, 20}},
      {1920, 1080, 640, 400, {2, 320, 140}}, {600, 400, 640, 480, {1, -20, -40}},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(cw::fitScreen(c.windowW, c.windowH, c.screenW, c.screenH), c.want) << c.windowW << "x" << c.windowH;
}

// A 4 x 3 screen whose pixel (x, y) has colour index y * 4 + x; colours maps index i to 100 + i.
class Paint : public ::testing::Test {
 protected:
  Paint() {
    // No two screen pixels share a colour index, so a pixel painted in the wrong place shows up as
    // a wrong colour.
    std::iota(screen_.begin(), screen_.end(), 0);
    std::iota(colours_.begin(), colours_.end(), 100u);
  }
  Canvas canvas(int w, int h) {
    // The fill value 7 is neither a palette colour (100 and up) nor the bar colour 0, so untouched
    // pixels can be told apart. A second call may move the buffer and leave an earlier canvas
    // pointing at freed memory.
    pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 7u);
    return Canvas{pixels_.data(), w, h, w};
  }
  std::uint32_t at(const Canvas& c, int x, int y) const { return pixels_[static_cast<std::size_t>(y * c.pitchPx + x)]; }

  std::vector<std::uint8_t> screen_ = std::vector<std::uint8_t>(12);
  // Points into screen_, so screen_ must be declared first and must not be resized.
  PixelView view_{screen_.data(), 4, 3};
  std::array<std::uint32_t, cw::kPaletteSize> colours_{};
  std::vector<std::uint32_t> pixels_;
};

TEST_F(Paint, EveryScreenPixelBecomesAScaleSquareWithBlackBarsAround) {
  const Canvas c = canvas(10, 8);
  const ScreenFit fit = cw::fitScreen(10, 8, 4, 3);  // scale 2 at (1, 1)
  cw::paintWindow(view_, fit, colours_, 0u, c);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 1 && x < 9 && y >= 1 && y < 7;
      // Undoes the offset and the scale: window pixel (5, 4) shows screen pixel (2, 1), index 1 *
      // 4 + 2 = 6, colour 106.
      const std::uint32_t want = inside ? 100u + static_cast<std::uint32_t>(((y - 1) / 2) * 4 + (x - 1) / 2) : 0u;
      EXPECT_EQ(at(c, x, y), want) << x << "," << y;
    }
  }
}

TEST_F(Paint, ARegionTouchesOnlyItsOwnWindowPixels) {
  const Canvas c = canvas(8, 6);
  const ScreenFit fit{2, 0, 0};
  const PixelRect region{1, 1, 2, 1};  // screen pixels (1,1) and (2,1)
  EXPECT_EQ(cw::scaledRect(region, fit, c), (PixelRect{2, 2, 4, 2}));
  cw::paintScaled(view_, region, fit, colours_, c);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
      // The region lies in screen row 1, whose indices start at 4, so x = 2 wants 100 + 4 + 1 =
      // 105. Outside it the fill value must survive.
      EXPECT_EQ(at(c, x, y), inside ? 100u + static_cast<std::uint32_t>(4 + x / 2) : 7u) << x << "," << y;
    }
}

TEST_F(Paint, AWindowSmallerThanTheScreenShowsItsMiddle) {
  const Canvas c = canvas(2, 1);
  const ScreenFit fit = cw::fitScreen(2, 1, 4, 3);  // scale 1 at (-1, -1)
  cw::paintWindow(view_, fit, colours_, 0u, c);
  // With the offset at -1 the first window pixel shows screen pixel (1, 1), index 5.
  EXPECT_EQ(at(c, 0, 0), 105u);
  EXPECT_EQ(at(c, 1, 0), 106u);
}

}  // namespace
