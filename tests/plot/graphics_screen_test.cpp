// Tests of the graphics screen: the world-to-pixel mapping, the plot frame, clipping, circles, text cells.
#include "plot/graphics_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>

#include "base/checked_arithmetic.h"
#include "plot/test_font.h"

namespace cw {
namespace {

using PixelSet = std::set<std::pair<int, int>>;  // (col, row) of every lit pixel

// Draws on a GraphicsScreen and compares the set of its lit pixels with pixels worked out by hand,
// taken from a second screen or computed through toPixel. Lines, points and circles go through the
// world window, and clear drops that window together with the pixels, so a test that draws in
// world units sets it again after each clear. Text cells, setPixel, overlay and widen address the
// screen directly and need no window. Tests of faults clear the floating-point flags or the
// checked faults first, as both outlast the calls they measure.
PixelSet litPixels(const GraphicsScreen& s) {
  PixelSet lit;
  for (int row = 0; row < kPixelHeight; ++row) {
    for (int col = 0; col < kPixelWidth; ++col) {
      if (s.pixel(col, row) != kColourBlack) lit.insert({col, row});
    }
  }
  return lit;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Leaves out the inexact and underflow flags, which ordinary rounding may raise.
constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

class GraphicsScreenTest : public ::testing::Test {
 protected:
  // Declared before screen_, which is built from it.
  Font font_ = test::syntheticFont();
  GraphicsScreen screen_{font_};
  // World units equal to pixels: column x, row 479 - y.
  void usePixelWindow() { screen_.setWorldWindow(0, 0, 639, 479); }
};

TEST_F(GraphicsScreenTest, CornersInAnyOrderGiveTheSameMapping) {
  struct Window {
    float x1, y1, x2, y2;
  };
  const Window windows[] = {{-1.32f, -1, 1.32f, 1}, {3, 10, -7, -2.5f}, {0.004f, 1e6f, -123.25f, 5}};
  std::mt19937 rng(7);
  for (const Window& w : windows) {
    GraphicsScreen other(font_), third(font_);
    // The three screens get the same rectangle from one diagonal, from the same diagonal reversed,
    // and from the other diagonal.
    screen_.setWorldWindow(w.x1, w.y1, w.x2, w.y2);
    other.setWorldWindow(w.x2, w.y2, w.x1, w.y1);
    third.setWorldWindow(w.x1, w.y2, w.x2, w.y1);
    // Reaches past the window, so positions off the screen are compared too: the corners 3 and -7
    // give x from -10.5 to 4.5.
    std::uniform_real_distribution<double> xs(std::min(w.x1, w.x2) * 1.5, std::max(w.x1, w.x2) * 1.5);
    std::uniform_real_distribution<double> ys(std::min(w.y1, w.y2) * 1.5, std::max(w.y1, w.y2) * 1.5);
    for (int i = 0; i < 1000; ++i) {
      const double x = xs(rng), y = ys(rng);
      EXPECT_EQ(screen_.toPixel(x, y), other.toPixel(x, y));
      EXPECT_EQ(screen_.toPixel(x, y), third.toPixel(x, y));
    }
  }
}

TEST_F(GraphicsScreenTest, WindowCornersLandOnTheScreenCorners) {
  struct Window {
    float xMin, yMin, xMax, yMax;
  };
  const Window windows[] = {
      {-1.32f, -1, 1.32f, 1}, {0, 0, 639, 479}, {-1e-3f, 7, 5e4f, 9}, {-1.32e6f, -1e6f, 1.32e6f, 1e6f}};
  for (const Window& w : windows) {
    // The x corners are passed in swapped order on purpose; the smaller x must still land on
    // column 0. World y points up and rows count down, so yMax is row 0.
    screen_.setWorldWindow(w.xMax, w.yMin, w.xMin, w.yMax);
    EXPECT_EQ(screen_.toPixel(w.xMin, w.yMax), (PixelPoint{0, 0}));
    EXPECT_EQ(screen_.toPixel(w.xMax, w.yMax), (PixelPoint{639, 0}));
    EXPECT_EQ(screen_.toPixel(w.xMin, w.yMin), (PixelPoint{0, 479}));
    EXPECT_EQ(screen_.toPixel(w.xMax, w.yMin), (PixelPoint{639, 479}));
  }
}

TEST_F(GraphicsScreenTest, RoundsHalfToEvenWithinThe16BitRange) {
  usePixelWindow();
  struct Case {
    double x, y;
    std::optional<PixelPoint> pixel;
  };
  // The row is 479 - y, rounded to the even neighbour at a half, so 478.5 and 477.5 both give 478.
  // A position that does not fit in 16 bits has no pixel: 32767 is kept, 32768 is not. A position
  // can lie off the screen and still be given.
  const Case cases[] = {
      {0.5, 0.5, PixelPoint{0, 478}},   // 0.5 -> 0, 478.5 -> 478
      {1.5, 1.5, PixelPoint{2, 478}},   // 1.5 -> 2, 477.5 -> 478
      {2.5, -0.5, PixelPoint{2, 480}},  // off the screen, but a pixel position
      {32767, 479, PixelPoint{32767, 0}},
      {-32768, 479 + 32768.0, PixelPoint{-32768, -32768}},
      {32768, 0, std::nullopt},
      {-32769, 0, std::nullopt},
      {0, 479 + 32769.0, std::nullopt},
      {1e30, 0, std::nullopt},
      {0, -1e300, std::nullopt},
      {kNaN, 0, std::nullopt},
      {0, kInf, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(screen_.toPixel(c.x, c.y), c.pixel) << c.x << ", " << c.y;
}

TEST_F(GraphicsScreenTest, NoWindowMapsNothing) {
  // Before a window is set there is no scale, so toPixel has no answer and the drawing calls leave
  // the screen as it is.
  EXPECT_EQ(screen_.toPixel(0, 0), std::nullopt);
  screen_.plotPoint(0, 0);
  screen_.drawLine(0, 0, 100, 100);
  screen_.drawCircle(0, 0, 10);
  EXPECT_TRUE(litPixels(screen_).empty());
  usePixelWindow();
  // Clearing drops the window as well, which is why other tests set it again after each clear.
  screen_.clear();
  EXPECT_FALSE(screen_.hasWorldWindow());
  EXPECT_EQ(screen_.toPixel(0, 0), std::nullopt);
}

TEST_F(GraphicsScreenTest, DegenerateWindowDrawsNothingAndRaisesNoFlag) {
  setCheckedFaults(0);
  // Both corners are one point, so a scale worked out from the width or height would divide by
  // zero. Neither a pixel nor a noted fault may come of it.
  screen_.setWorldWindow(1, 1, 1, 1);
  screen_.plotPoint(1, 1);
  screen_.drawLine(0, 0, 2, 2);
  screen_.drawCircle(1, 1, 1);
  EXPECT_EQ(checkedFaults(), 0);
  EXPECT_TRUE(litPixels(screen_).empty());
}

// The plot's frame as the plot screen draws it for half-range R: axes and ticks.
void drawFrame(GraphicsScreen& s, double r) {
  s.setWorldWindow(static_cast<float>(-1.32 * r), static_cast<float>(-r), static_cast<float>(1.32 * r),
                   static_cast<float>(r));
  // The ticks stand R / 5 apart. The x axis reaches R and has five on each side, while the y axis
  // ends at 0.8 R and has four.
  const double d = r / 5;
  // Half a tick's length, about 2.4 pixels. Around the centre 239.5 that gives rows 237.1 to
  // 241.9, so ticks on the x axis cover rows 237 to 242.
  const double h = 0.01f * r;
  s.drawLine(-r, 0, r, 0);
  s.drawLine(0, -0.8 * r, 0, 0.8 * r);
  for (int j = 1; j <= 5; ++j) s.drawLine(-j * d, -h, -j * d, h);
  for (int j = 1; j <= 5; ++j) s.drawLine(d * j, -h, d * j, h);
  for (int j = 1; j <= 4; ++j) s.drawLine(-h, -j * d, h, -j * d);
  for (int j = 1; j <= 4; ++j) s.drawLine(-h, d * j, h, d * j);
}

// The frame's pixels for the given axis row and column, from the plot screen's table.
PixelSet expectedFrame(int axisRow, int axisCol) {
  PixelSet px;
  // The left end -R lies 0.32 R from the window's edge: 0.32 / 2.64 * 639 = 77.5, a little below
  // the half, gives column 77. The right end gives 2.32 / 2.64 * 639 = 561.5, a little above it,
  // and so column 562.
  for (int col = 77; col <= 562; ++col) px.insert({col, axisRow});
  // The top end 0.8 R gives 0.2 / 2 * 479 = 47.9, so row 48; the bottom end gives 431.1, so row
  // 431.
  for (int row = 48; row <= 431; ++row) px.insert({axisCol, row});
  for (int col : {77, 126, 174, 223, 271, 368, 416, 465, 513, 562}) {
    for (int row = 237; row <= 242; ++row) px.insert({col, row});
  }
  for (int row : {48, 96, 144, 192, 287, 335, 383, 431}) {
    for (int col = 317; col <= 322; ++col) px.insert({col, row});
  }
  return px;
}

// The parameter is the half-range R. The window grows with R, so one pixel table must fit every
// value.
class GraphicsScreenFrame : public ::testing::TestWithParam<double> {};

TEST_P(GraphicsScreenFrame, MatchesThePixelTableForEveryHalfRange) {
  const double r = GetParam();
  const Font font = test::syntheticFont();
  GraphicsScreen s(font);
  drawFrame(s, r);
  // World zero falls at row 239.5 and column 319.5, halfway between two pixels. The rounding of
  // the window's float corners decides which side it takes, so the axes are expected where toPixel
  // puts the origin.
  const auto origin = s.toPixel(0, 0);
  ASSERT_TRUE(origin);
  EXPECT_TRUE(origin->row == 239 || origin->row == 240) << origin->row;
  EXPECT_TRUE(origin->col == 319 || origin->col == 320) << origin->col;
  EXPECT_EQ(litPixels(s), expectedFrame(origin->row, origin->col));

  // The start circle, radius 0.01 R, has a radius of 2 pixels across and down.
  GraphicsScreen circle(font);
  circle.setWorldWindow(static_cast<float>(-1.32 * r), static_cast<float>(-r), static_cast<float>(1.32 * r),
                        static_cast<float>(r));
  // 0.01 R is about 2.4 pixels, both across and down, and rounds to 2.
  circle.drawCircle(0, 0, 0.01f * r);
  const PixelSet lit = litPixels(circle);
  ASSERT_FALSE(lit.empty());
  // The set is ordered by column first, so its first and last entries are the leftmost and
  // rightmost pixels. The rows need a search of their own.
  EXPECT_EQ(lit.begin()->first, origin->col - 2);
  EXPECT_EQ(lit.rbegin()->first, origin->col + 2);
  const auto [top, bottom] =
      std::minmax_element(lit.begin(), lit.end(), [](auto a, auto b) { return a.second < b.second; });
  EXPECT_EQ(top->second, origin->row - 2);
  EXPECT_EQ(bottom->second, origin->row + 2);
}

// The half-ranges run from 0.002 to 7e7, so that the rounding of the float corners falls
// differently from case to case.
INSTANTIATE_TEST_SUITE_P(HalfRanges, GraphicsScreenFrame,
                         ::testing::Values(1.0, 5.05, 14.0, 1000.0, 0.004, 1e6, 37.5, 2e-3, 7e7));

TEST_F(GraphicsScreenTest, LineToFarAwayShowsItsPartUpToTheEdge) {
  usePixelWindow();
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    PixelSet expected;
  };
  PixelSet toRight, diagonal, across;
  for (int col = 100; col <= 639; ++col) toRight.insert({col, 279});
  // Starts at column 100, row 479 - 100 = 379, and goes up one row for each column until row 0 at
  // column 479, which is 380 pixels.
  for (int k = 0; k <= 379; ++k) diagonal.insert({100 + k, 379 - k});
  for (int col = 0; col <= 639; ++col) across.insert({col, 240});
  // Each far line is also drawn from its other end, since cutting it at the edge must not depend
  // on the direction. The end at 1e300 does not fit a float, so nothing is drawn, although part of
  // that line would cross the screen.
  const Case cases[] = {
      {"inside to far right", 100, 200, 1e30, 200, toRight},
      {"far right to inside", 1e30, 200, 100, 200, toRight},
      {"inside to far up-right", 100, 100, 1e30, 1e30, diagonal},
      {"far up-right to inside", 1e30, 1e30, 100, 100, diagonal},
      {"far left to far right", -1e30, 239, 1e30, 239, across},
      {"beyond the float range is not drawn", 100, 200, 1e300, 200, {}},
      {"NaN end is not drawn", 100, 200, kNaN, 200, {}},
  };
  for (const Case& c : cases) {
    screen_.clear();
    usePixelWindow();
    screen_.drawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(litPixels(screen_), c.expected) << c.name;
  }
}

TEST_F(GraphicsScreenTest, LineWhollyOffTheScreenDrawsNothing) {
  usePixelWindow();
  // The line past the corner has one end to the left and the other below, so no single edge rules
  // it out: where it reaches x = 0, y is already -30. The last two lie below the screen and to the
  // right of it over their whole length.
  const double lines[][4] = {
      {-10, 100, -1, 400},    // left
      {640, 100, 1e30, 100},  // right
      {100, 480, 600, 1e6},   // above
      {-50, 20, 20, -50},     // past the bottom-left corner
      {-1e30, -1e30, 1e30, -1e29}, {700, -5, 1e30, 400},
  };
  for (const auto& l : lines) screen_.drawLine(l[0], l[1], l[2], l[3]);
  EXPECT_TRUE(litPixels(screen_).empty());
}

// True when the lit pixels form one 8-connected chain from a to b of exactly max(|dcol|, |drow|) + 1 pixels.
bool isGaplessLine(const PixelSet& lit, PixelPoint a, PixelPoint b) {
  // A line steps one pixel at a time along its longer direction: from (0, 0) to (5, 2) it has 5 +
  // 1 = 6 pixels.
  const std::size_t length = static_cast<std::size_t>(std::max(std::abs(b.col - a.col), std::abs(b.row - a.row))) + 1;
  if (lit.size() != length || lit.count({a.col, a.row}) == 0 || lit.count({b.col, b.row}) == 0) return false;
  for (const auto& [col, row] : lit) {
    // Counts the lit pixels among the eight around this one.
    int neighbours = 0;
    for (int dc = -1; dc <= 1; ++dc) {
      for (int dr = -1; dr <= 1; ++dr) neighbours += (dc != 0 || dr != 0) && lit.count({col + dc, row + dr}) != 0;
    }
    const bool isEnd = (col == a.col && row == a.row) || (col == b.col && row == b.row);
    // A pixel without a neighbour means a gap. A pixel between the ends with more than two means
    // the line is thicker than one pixel somewhere.
    if (neighbours == 0 || (!isEnd && neighbours > 2 && length > 2)) return false;
  }
  return true;
}

TEST_F(GraphicsScreenTest, LinesOnTheScreenJoinTheEndPixelsWithoutGaps) {
  screen_.setWorldWindow(-1.32f, -1, 1.32f, 1);
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> xs(-1.32, 1.32), ys(-1, 1);
  for (int i = 0; i < 300; ++i) {
    const double x1 = xs(rng), y1 = ys(rng), x2 = xs(rng), y2 = ys(rng);
    screen_.clear();
    screen_.setWorldWindow(-1.32f, -1, 1.32f, 1);
    screen_.drawLine(x1, y1, x2, y2);
    // The ends are drawn from inside the window, so toPixel has an answer for both and can be
    // dereferenced.
    ASSERT_TRUE(isGaplessLine(litPixels(screen_), *screen_.toPixel(x1, y1), *screen_.toPixel(x2, y2)))
        << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

TEST_F(GraphicsScreenTest, PlotPointSetsExactlyThePixelOfToPixel) {
  struct Window {
    float x1, y1, x2, y2;
  };
  const Window windows[] = {
      {-1.32f, -1, 1.32f, 1}, {0, 0, 639, 479}, {-6.6e6f, -5e6f, 6.6e6f, 5e6f}, {-0.00528f, -0.004f, 0.00528f, 0.004f}};
  std::mt19937 rng(3);
  for (const Window& w : windows) {
    // A fifth beyond the window on the sides away from zero, so that some points miss the screen.
    std::uniform_real_distribution<double> xs(w.x1 * 1.2, w.x2 * 1.2), ys(w.y1 * 1.2, w.y2 * 1.2);
    screen_.clear();
    screen_.setWorldWindow(w.x1, w.y1, w.x2, w.y2);
    PixelSet expected;
    for (int i = 0; i < 3000; ++i) {
      // Every fourth point sits on a half world unit: halfway between two pixels in the pixel window.
      double x = xs(rng), y = ys(rng);
      if (i % 4 == 0) {
        x = std::round(x) + 0.5;
        y = std::round(y) + 0.5;
      }
      screen_.plotPoint(x, y);
      const auto p = screen_.toPixel(x, y);
      // toPixel also answers for positions off the screen; those must not light anything, so they
      // stay out of the expected set.
      if (p && p->col >= 0 && p->col < kPixelWidth && p->row >= 0 && p->row < kPixelHeight)
        expected.insert({p->col, p->row});
    }
    EXPECT_EQ(litPixels(screen_), expected);
  }
}

// What boxPixels says of a box holds for every point in it: none has a pixel, or all have the one.
TEST_F(GraphicsScreenTest, BoxPixelsTellsWhatEveryPointOfTheBoxSets) {
  // The boxes are checked by sampling: boxPixels makes a claim about a whole box, and pointPixel
  // must agree with it at 30 points of that box.
  screen_.setWorldWindow(-1.32f, -1, 1.32f, 1);
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The height of a pixel in world units, about 0.0042: the window is 2 high and spans 479 steps
  // between rows.
  const double pixelKm = 2.0 / 479;
  // Counts the answers by the value of the enum, so that a claim that is never made does not pass
  // unnoticed.
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 20000; ++i) {
    // Boxes from a hundredth of a pixel to a few pixels wide, on, near and off the screen, some
    // with an edge on a half pixel.
    const double cx = (unit(rng) - 0.5) * 3.2, cy = (unit(rng) - 0.5) * 2.4;
    // The exponent runs from -2 to 1, so these half sizes run from 0.01 to 10 pixels, with small
    // and large boxes equally likely.
    const double w = pixelKm * std::pow(10.0, 3.0 * unit(rng) - 2.0),
                 h = pixelKm * std::pow(10.0, 3.0 * unit(rng) - 2.0);
    // Each fifth box starts exactly halfway between two columns, where the smallest rounding error
    // moves a point to the other pixel. A column is 2.64 / 639 wide.
    const double xLo = i % 5 == 0 ? -1.32 + (std::round(cx / pixelKm) + 0.5) * (2.64 / 639) : cx - w;
    const double yLo = cy - h;
    const double xHi = xLo + 2 * w, yHi = yLo + 2 * h;
    const GraphicsScreen::BoxPixels b = screen_.boxPixels(xLo, xHi, yLo, yHi);
    ++seen[static_cast<int>(b.cover)];
    for (int j = 0; j < 30; ++j) {
      // The first two points are opposite corners of the box, where a wrong claim is most likely
      // to show; the others are random points within it.
      const double x = j == 0 ? xLo : j == 1 ? xHi : xLo + (xHi - xLo) * unit(rng);
      const double y = j == 0 ? yHi : j == 1 ? yLo : yLo + (yHi - yLo) * unit(rng);
      const auto p = screen_.pointPixel(x, y);
      if (b.cover == GraphicsScreen::BoxCover::None) {
        ASSERT_FALSE(p) << i << ": " << x << ", " << y;
      }
      // The third possible answer claims nothing about the points, so it is counted but not
      // checked.
      if (b.cover == GraphicsScreen::BoxCover::OnePixel) {
        ASSERT_TRUE(p) << i;
        ASSERT_EQ(*p, b.pixel) << i;
      }
    }
  }
  EXPECT_GT(seen[0], 100);  // every answer was given, and checked
  EXPECT_GT(seen[1], 100);
  EXPECT_GT(seen[2], 100);
}

TEST_F(GraphicsScreenTest, PointsFarAwayOrNotFiniteDrawNothingAndRaiseNoFaultFlag) {
  screen_.setWorldWindow(-1.32f, -1, 1.32f, 1);
  // Cleared after the window is set, so that the flags tell of the drawing calls alone.
  std::feclearexcept(FE_ALL_EXCEPT);
  // Converting such values to an integer or a float without a check could raise a flag. 3.5e38 is
  // just above the largest float. 1e5 fits one easily, but lies millions of pixels off the screen.
  const double far[] = {1e30, -1e30, 1e300, -1e300, kNaN, kInf, -kInf, 1e5, 3.5e38};
  for (double v : far) {
    screen_.plotPoint(v, 0);
    screen_.plotPoint(0, v);
    screen_.drawCircle(v, v, 0.01);
    screen_.drawCircle(0, 0, std::fabs(v));  // a radius beyond all pixels, or not a number
    // One end is not a number in each round, so the line must be dropped whatever v is.
    screen_.drawLine(v, kNaN, 0, 0);
  }
  EXPECT_EQ(std::fetestexcept(kFaultFlags), 0);
  EXPECT_TRUE(litPixels(screen_).empty());
}

TEST_F(GraphicsScreenTest, ToPixelLeavesTheFlagsAsTheyWere) {
  screen_.setWorldWindow(-1.32f, -1, 1.32f, 1);
  setCheckedFaults(0);
  (void)screen_.toPixel(0.3, 0.7);
  (void)screen_.toPixel(1e300, kNaN);
  EXPECT_EQ(checkedFaults(), 0);
  // With a fault already noted, a call must neither clear it nor add another.
  noteCheckedFaults(kCheckedDivisionByZero);
  (void)screen_.toPixel(0.3, 0.7);
  EXPECT_EQ(checkedFaults(), kCheckedDivisionByZero);
  // The noted faults outlast this test, so they are put back to none for whatever runs next.
  setCheckedFaults(0);
}

// Lit pixels relative to (col, row).
PixelSet relativeTo(const PixelSet& lit, int col, int row) {
  // A circle drawn elsewhere can be compared with another once both are taken relative to a
  // centre.
  PixelSet rel;
  for (const auto& [c, r] : lit) rel.insert({c - col, r - row});
  return rel;
}

TEST_F(GraphicsScreenTest, CircleRadiusIsRoundedAndAtLeastOnePixel) {
  usePixelWindow();
  struct Case {
    double rWorld;
    int radiusPx;
  };
  // Radii round to the nearest pixel and to the even one at a half, so 2.5 gives 2 and 3.5 gives
  // 4. Zero, negative and tiny radii still give a circle of radius 1.
  const Case cases[] = {{1e-9, 1}, {0.4, 1}, {0, 1},   {-3, 1},  {1.49, 1},
                        {2.5, 2},  {2.6, 3}, {3.5, 4}, {10, 10}, {100, 100}};
  for (const Case& c : cases) {
    screen_.clear();
    usePixelWindow();
    screen_.drawCircle(320, 240, c.rWorld);
    // World y 240 is row 479 - 240 = 239, the centre's row.
    const PixelSet rel = relativeTo(litPixels(screen_), 320, 479 - 240);
    ASSERT_FALSE(rel.empty());
    // Pairs compare by column first, which gives the leftmost and rightmost pixels; the next
    // search compares by row.
    const auto [left, right] = std::minmax_element(rel.begin(), rel.end());
    const auto [top, bottom] =
        std::minmax_element(rel.begin(), rel.end(), [](auto a, auto b) { return a.second < b.second; });
    EXPECT_EQ(right->first, c.radiusPx) << c.rWorld;
    EXPECT_EQ(-left->first, c.radiusPx) << c.rWorld;
    EXPECT_EQ(bottom->second, c.radiusPx) << c.rWorld;
    EXPECT_EQ(-top->second, c.radiusPx) << c.rWorld;
    EXPECT_EQ(rel.count({0, 0}), 0U) << "not filled";
  }
}

TEST_F(GraphicsScreenTest, CircleOutlineIsSymmetricAndCloseToItsRadius) {
  usePixelWindow();
  for (int radius : {1, 2, 3, 7, 25, 200}) {
    screen_.clear();
    usePixelWindow();
    screen_.drawCircle(320, 240, radius);
    const PixelSet rel = relativeTo(litPixels(screen_), 320, 239);
    for (const auto& [dc, dr] : rel) {
      // Mirroring left to right, top to bottom and across the diagonal relates all eight parts of
      // the outline, so an error in one part shows.
      EXPECT_EQ(rel.count({-dc, dr}), 1U);
      EXPECT_EQ(rel.count({dc, -dr}), 1U);
      EXPECT_EQ(rel.count({dr, dc}), 1U);
      // The outline lies on whole pixels, so its distance from the centre may differ from the
      // radius by a fraction of a pixel.
      EXPECT_NEAR(std::hypot(dc, dr), radius, 0.75) << "radius " << radius;
    }
  }
}

TEST_F(GraphicsScreenTest, CircleOffTheEdgeDrawsOnlyItsOnScreenPixels) {
  usePixelWindow();
  GraphicsScreen whole(font_);
  whole.setWorldWindow(0, 0, 639, 479);
  // The same circle drawn where all of it fits: columns 70 to 130 and rows 170 to 230. Its pixels
  // serve as the pattern for the one cut off by the edge.
  whole.drawCircle(100, 479 - 200, 30);
  screen_.drawCircle(-10, 479 - 5, 30);  // centre off the top-left corner
  PixelSet expected;
  // Moves the pattern from its centre (100, 200) to (100 - 110, 200 - 195) = (-10, 5). From there
  // it reaches column 20 and row 35 at most, so just the left and top edges cut it.
  for (const auto& [c, r] : relativeTo(litPixels(whole), 110, 195)) {
    if (c >= 0 && r >= 0) expected.insert({c, r});
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(litPixels(screen_), expected);

  screen_.clear();
  usePixelWindow();
  screen_.drawCircle(320, 240, 5e4);  // passes wholly around the screen
  screen_.drawCircle(-1e4, 240, 30);  // wholly beside it
  EXPECT_TRUE(litPixels(screen_).empty());
}

TEST_F(GraphicsScreenTest, TextCellReplacesItsWholeCellAndLaterPointsOverwriteIt) {
  usePixelWindow();
  const Pos cell{3, 5};  // pixel rows 32..47, columns 32..39
  // Runs along pixel row 40, through the middle of the cell. Drawing the glyph must erase the line
  // inside the cell, also where the glyph itself is black.
  screen_.drawLine(0, 479 - 40, 639, 479 - 40);
  screen_.drawCell(cell, 'A');
  for (int r = 0; r < kCellHeightPx; ++r) {
    for (int c = 0; c < kCellWidthPx; ++c) {
      // The highest bit of a glyph row is its leftmost pixel, so column c tests bit 7 - c.
      const bool bit = ((test::syntheticRow('A', r) >> (7 - c)) & 1) != 0;
      EXPECT_EQ(screen_.pixel(32 + c, 32 + r), bit ? kColourWhite : kColourBlack) << r << "," << c;
    }
  }
  EXPECT_EQ(screen_.pixel(31, 40), kColourWhite);  // the line beside the cell stays
  EXPECT_EQ(screen_.pixel(40, 40), kColourWhite);

  // A point on a clear pixel of the glyph sets just that pixel.
  int clearCol = -1, clearRow = -1;
  // Searches the glyph for its first black pixel; setting clearCol stops both loops.
  for (int r = 0; r < kCellHeightPx && clearCol < 0; ++r) {
    for (int c = 0; c < kCellWidthPx && clearCol < 0; ++c) {
      if (screen_.pixel(32 + c, 32 + r) == kColourBlack) clearCol = 32 + c, clearRow = 32 + r;
    }
  }
  ASSERT_GE(clearCol, 0);
  PixelSet before = litPixels(screen_);
  // With the pixel window, y = 479 - clearRow leads back to exactly this row.
  screen_.plotPoint(clearCol, 479 - clearRow);
  before.insert({clearCol, clearRow});
  EXPECT_EQ(litPixels(screen_), before);

  // Code 0 and the space clear their cells.
  screen_.drawCell(cell, 0);
  // The bottom right cell, which must be accepted as well; the loop below looks at the other cell.
  screen_.drawCell({30, 80}, ' ');
  for (int r = 0; r < kCellHeightPx; ++r) {
    for (int c = 0; c < kCellWidthPx; ++c) EXPECT_EQ(screen_.pixel(32 + c, 32 + r), kColourBlack);
  }
}

TEST_F(GraphicsScreenTest, TextCellsCoverTheWholeGridAndNothingOutsideIt) {
  for (const Pos cell : {Pos{1, 1}, Pos{30, 80}, Pos{26, 40}}) {
    // This also drops the world window; the cells are drawn without one.
    screen_.clear();
    screen_.drawCell(cell, 'A');
    const PixelSet lit = litPixels(screen_);
    ASSERT_FALSE(lit.empty());
    for (const auto& [c, r] : lit) {
      // A cell is 8 pixels wide and 16 high, and cells count from 1. Pixel column 319 gives 319 /
      // 8 + 1 = 40, so a pixel that spills into the next cell gives another number.
      EXPECT_EQ(c / kCellWidthPx + 1, cell.col);
      EXPECT_EQ(r / kCellHeightPx + 1, cell.row);
    }
  }
  screen_.clear();
  // Each position lies just outside one edge of the 30 by 80 grid and must be ignored.
  for (const Pos cell : {Pos{0, 1}, Pos{31, 1}, Pos{1, 0}, Pos{1, 81}}) screen_.drawCell(cell, 'A');
  EXPECT_TRUE(litPixels(screen_).empty());
}

TEST_F(GraphicsScreenTest, ScrollMovesEveryPixelUpOneTextRow) {
  usePixelWindow();
  // A diagonal has pixels in every row, each at a different place, so a wrong shift up or sideways
  // shows.
  screen_.drawLine(0, 479, 639, 0);  // the main diagonal, top-left to bottom-right
  const PixelSet before = litPixels(screen_);
  screen_.scrollTextUp();
  PixelSet expected;
  for (const auto& [c, r] : before) {
    // The top 16 pixel rows leave the screen; the others move up by 16.
    if (r >= kCellHeightPx) expected.insert({c, r - kCellHeightPx});
  }
  EXPECT_EQ(litPixels(screen_), expected);
  // The last text row, pixel rows 464 to 479, has nothing to move into it and must come out black.
  for (int r = kPixelHeight - kCellHeightPx; r < kPixelHeight; ++r) {
    for (int c = 0; c < kPixelWidth; ++c) ASSERT_EQ(screen_.pixel(c, r), kColourBlack);
  }
}

// A layer's lit pixels take the colour over everything, or under it only where the screen is still
// colour 0; the layer's own colours and its unlit pixels change nothing.
TEST_F(GraphicsScreenTest, AnOverlayGoesOverOrUnderWhatIsDrawn) {
  struct Case {
    GraphicsScreen::Layering layering;
    std::uint8_t drawnPixel;  // where the layer and the screen both have a pixel
  };
  const Case cases[] = {{GraphicsScreen::Layering::Over, kColourLightMagenta},
                        {GraphicsScreen::Layering::Under, kColourYellow}};
  for (const Case& c : cases) {
    GraphicsScreen layer(font_);
    screen_.clear();
    screen_.setInk(kColourYellow);
    screen_.setPixel(10, 20);  // under the layer's pixel
    screen_.setPixel(30, 40);  // beside it
    // Differs from the colour passed to overlay, so a pixel that kept the layer's own colour would
    // be found out.
    layer.setInk(kColourLightCyan);
    layer.setPixel(10, 20);
    layer.setPixel(11, 20);  // on a blank pixel of the screen
    screen_.overlay(layer, kColourLightMagenta, c.layering);
    EXPECT_EQ(screen_.pixel(10, 20), c.drawnPixel);
    EXPECT_EQ(screen_.pixel(11, 20), kColourLightMagenta);
    EXPECT_EQ(screen_.pixel(30, 40), kColourYellow);
    // Two pixels were on the screen and the layer adds one; its black pixels must neither light
    // nor erase anything.
    EXPECT_EQ(litPixels(screen_).size(), 3u);
  }
}

// Widening sets the 3 x 3 square round every lit pixel (cut at the screen's edges) in colour 15,
// and keeps the colours already there; a square widens once, never from the pixels it adds.
TEST_F(GraphicsScreenTest, WideningSetsTheSquareRoundEachLitPixel) {
  // Differs from the white that widening adds, so that old and new pixels can be told apart.
  screen_.setInk(kColourLightCyan);
  screen_.setPixel(100, 200);
  screen_.setPixel(101, 200);  // a neighbour keeps its colour
  // Two opposite corners of the screen, where the square would reach past two edges at once.
  screen_.setPixel(0, 0);
  screen_.setPixel(639, 479);
  screen_.widen();
  PixelSet want;
  for (const auto& [col, row] : PixelSet{{100, 200}, {101, 200}, {0, 0}, {639, 479}})
    for (int r = row - 1; r <= row + 1; ++r)
      for (int c = col - 1; c <= col + 1; ++c)
        if (c >= 0 && c < kPixelWidth && r >= 0 && r < kPixelHeight) want.insert({c, r});
  // The two neighbours share most of their squares and make a block of 4 by 3; each corner pixel
  // adds 4. That is 12 + 4 + 4 = 20 pixels.
  EXPECT_EQ(litPixels(screen_), want);
  // This pixel also lies in the square round (100, 200), and must not be turned white by it.
  EXPECT_EQ(screen_.pixel(101, 200), kColourLightCyan);
  EXPECT_EQ(screen_.pixel(102, 201), kColourWhite);
  EXPECT_EQ(screen_.pixel(1, 1), kColourWhite);
}

}  // namespace
}  // namespace cw
