// Whole-multiple enlarging: every pixel a scale x scale block of its own colour, an index above the
// palette shown as its last colour.
#include "plot/pixel_enlarging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace cw {
namespace {

TEST(PixelEnlarging, EachPixelBecomesABlockOfItsPaletteIndex) {
  const std::vector<std::uint8_t> pixels = {1, 16, 0, 15, 255, 7};  // 3 x 2
  const PixelView frame{pixels.data(), 3, 2};
  EXPECT_EQ(enlargedFrame(frame, 1), (std::vector<std::uint8_t>{1, 15, 0, 15, 15, 7}));
  EXPECT_EQ(enlargedFrame(frame, 2), (std::vector<std::uint8_t>{1,  1,  15, 15, 0, 0,  //
                                                                1,  1,  15, 15, 0, 0,  //
                                                                15, 15, 15, 15, 7, 7,  //
                                                                15, 15, 15, 15, 7, 7}));
}

}  // namespace
}  // namespace cw
