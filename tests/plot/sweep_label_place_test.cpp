// Where the least's label goes: the lit pixels of any rectangle counted as one by one, and the
// label's place the free one nearest its marker, below before above, else on its text row.
#include "plot/sweep_label_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace cw {
namespace {

// The font is static so that the reference handed to each screen stays valid; the tests here only
// set pixels and draw no text.
const Font& noGlyphs() {
  static const Font font{};
  return font;
}

// Right and bottom are exclusive, so {250, 200, 251, 201} lights one pixel; nothing is clipped
// here, so areas must lie on the screen.
void light(GraphicsScreen& screen, const PixelArea& area) {
  for (int row = area.top; row < area.bottom; ++row)
    for (int col = area.left; col < area.right; ++col) screen.setPixel(col, row);
}

TEST(SweepLabelPlace, LitPixelsCountsEveryRectangleAsOneByOne) {
  GraphicsScreen screen(noGlyphs());
  // The fixed seed repeats the same pixels on each run; draws may coincide, so fewer than 20000
  // can be lit.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> col(0, kPixelWidth - 1), row(0, kPixelHeight - 1);
  for (int i = 0; i < 20000; ++i) screen.setPixel(col(rng), row(rng));
  const LitPixels lit(screen);
  const PixelArea areas[] = {
      {0, 0, kPixelWidth, kPixelHeight},
      {-50, -50, 700, 500},
      {100, 200, 101, 201},
      {630, 470, 900, 900},
      {300, 100, 300, 400},  // no column
      {300, 100, 200, 400},  // backwards
      {-20, 10, 5, 30},
      {12, 34, 567, 89},
  };
  for (const PixelArea& a : areas) {
    int count = 0;
    // Clamping keeps pixel reads on the screen: {-20, 10, 5, 30} counts columns 0 to 4 only, and
    // an empty or backwards area runs no step and expects 0.
    for (int r = std::max(a.top, 0); r < std::min(a.bottom, kPixelHeight); ++r)
      for (int c = std::max(a.left, 0); c < std::min(a.right, kPixelWidth); ++c) count += screen.pixel(c, r) != 0;
    EXPECT_EQ(lit.within(a), count) << a.left << "," << a.top << " .. " << a.right << "," << a.bottom;
  }
}

TEST(SweepLabelPlace, TheLabelTakesTheFreePlaceNearestItsMarker) {
  constexpr int kWidth = 80;
  constexpr PixelArea kBox{100, 100, 400, 300};
  const LabelRoom room{.box = kBox, .rowTop = 20, .rowLeft = 8, .rowRight = 632};
  constexpr PixelPoint kMarker{250, 200};
  struct Case {
    const char* what;
    std::vector<PixelArea> lit;
    std::optional<PixelPoint> place;
  };
  // Places are top-left corners: 250 - 80 / 2 = 210 when centred, 632 - 80 = 552 at the row's
  // right end. With column 600 lit, 520 would end right beside it and is passed over for 512.
  const Case cases[] = {
      {"a blank box: centred on the marker", {}, PixelPoint{210, 192}},
      {"the marker lit: just below it, nearer than just above", {{250, 200, 251, 201}}, PixelPoint{210, 204}},
      {"the box full: the row's right end", {kBox}, PixelPoint{552, 20}},
      {"the row's right end taken: whole cells to the left", {kBox, {600, 25, 601, 26}}, PixelPoint{512, 20}},
      {"nowhere free", {kBox, {0, 0, kPixelWidth, 100}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // A new screen per case keeps lit areas from adding up.
    GraphicsScreen screen(noGlyphs());
    for (const PixelArea& a : c.lit) light(screen, a);
    const std::optional<PixelPoint> place = leastLabelPlace(screen, room, kMarker, kWidth);
    EXPECT_EQ(place, c.place) << c.what;
    if (place) {
      // Checks the whole label area independently of the expected coordinates.
      EXPECT_EQ(LitPixels(screen).within(labelAreaAt(*place, kWidth)), 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace cw
