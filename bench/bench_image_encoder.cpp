// Times encoding one plot-like graphics frame for the terminal, per protocol and area, and counts its bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/terminal/images/image_encoder.h"

namespace {

// Builds one synthetic plot, a pixel buffer plus a text grid, and times how long cw::encodeFrame
// takes to turn it into terminal output. BM_EncodeFrame prepares both inputs before its timed
// loop, so only the encoding is measured, and passes them through a cw::Frame that refers to them.
// The registrations pair a graphics protocol with a screen area, so results can be compared along
// either axis.
constexpr std::uint8_t kWhite = 15;
constexpr int kTickSpacingPx = 40;
constexpr int kTickLengthPx = 4;
constexpr int kEllipseDots = 360;

// Axes through the centre with ticks, a border, and an ellipse of 2 x 2 dots: what a plot looks like.
std::vector<std::uint8_t> plotLikeFrame() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(cw::kPixelWidth) * cw::kPixelHeight, 0);
  // Points outside the frame are dropped, so the drawing loops below need no bounds checks of
  // their own.
  auto set = [&](int x, int y) {
    if (x >= 0 && x < cw::kPixelWidth && y >= 0 && y < cw::kPixelHeight) {
      pixels[static_cast<std::size_t>(y) * cw::kPixelWidth + x] = kWhite;
    }
  };
  const int cx = cw::kPixelWidth / 2;
  const int cy = cw::kPixelHeight / 2;
  for (int x = 0; x < cw::kPixelWidth; ++x) {
    set(x, cy);
    set(x, 0);
    set(x, cw::kPixelHeight - 1);
    // The remainder of a negative multiple is also 0 (-80 % 40 == 0), so ticks fall on both sides
    // of the centre.
    if ((x - cx) % kTickSpacingPx == 0) {
      for (int d = -kTickLengthPx; d <= kTickLengthPx; ++d) set(x, cy + d);
    }
  }
  for (int y = 0; y < cw::kPixelHeight; ++y) {
    set(cx, y);
    set(0, y);
    set(cw::kPixelWidth - 1, y);
    if ((y - cy) % kTickSpacingPx == 0) {
      for (int d = -kTickLengthPx; d <= kTickLengthPx; ++d) set(cx + d, y);
    }
  }
  for (int i = 0; i < kEllipseDots; ++i) {
    // One degree a step: near the top, neighbouring dots lie about 250 * 2 pi / 360 = 4.4 pixels
    // apart, so the 2-pixel dots leave gaps there.
    const double angle = 2.0 * std::numbers::pi * i / kEllipseDots;
    const int x = cx + static_cast<int>(std::lround(250.0 * std::cos(angle)));
    const int y = cy + static_cast<int>(std::lround(180.0 * std::sin(angle)));
    set(x, y);
    set(x + 1, y);
    set(x, y + 1);
    set(x + 1, y + 1);
  }
  return pixels;
}

// The plot's text: the title, ten panel lines and the axis labels, where the plot has them.
cw::TextGrid plotLikeText() {
  cw::TextGrid text(cw::kGraphicsRows);
  const auto put = [&](int row, int col, std::string_view s) {
    // One byte goes to one cell with no wrapping, so a string must fit its row: the 18 characters
    // put at column 62 end at column 79.
    for (std::size_t i = 0; i < s.size(); ++i)
      text.set(cw::Pos{row, col + static_cast<int>(i)}, static_cast<std::uint8_t>(s[i]));
  };
  put(1, 21, "Relative Motion Between Two Satellites");
  for (int row = 3; row <= 7; ++row) {
    put(row, 1, "Alt   =   400.00 km");
    put(row, 62, "Xmin =    -2.00 km");
  }
  put(3, 40, "+Y");
  put(15, 6, "-X");
  put(15, 74, "+X");
  put(28, 40, "-Y");
  return text;
}

void BM_EncodeFrame(benchmark::State& state, cw::GraphicsProtocol protocol, cw::ImageArea area) {
  const std::vector<std::uint8_t> pixels = plotLikeFrame();
  const cw::TextGrid text = plotLikeText();
  cw::Frame frame;
  frame.mode = cw::ScreenMode::Graphics;
  // The frame holds only a pointer to the text and a view of the pixels, so both locals must
  // outlive the loop.
  frame.text = &text;
  frame.pixels = cw::PixelView{pixels.data(), cw::kPixelWidth, cw::kPixelHeight};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string encoded = cw::encodeFrame(protocol, frame, area);
    // Overwritten rather than summed, so the counter reports the size of one encoded frame
    // whatever the iteration count.
    bytes = encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Columns, rows, then cell width and height in pixels: 80 x 8 by 25 x 16 gives 640 x 400.
const cw::ImageArea kTextScreen{80, 25, 8, 16, {}};
const cw::ImageArea kLargeTerminal{200, 60, 10, 20, {}};
const cw::ImageArea kSmallFont{80, 30, 6, 13, {}};  // xterm's default font: the drawing averaged down, the text as text

BENCHMARK_CAPTURE(BM_EncodeFrame, kitty_80x25, cw::GraphicsProtocol::Kitty, kTextScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, sixel_80x25, cw::GraphicsProtocol::Sixel, kTextScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, symbols_80x25, cw::GraphicsProtocol::Symbols, kTextScreen)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, kitty_200x60, cw::GraphicsProtocol::Kitty, kLargeTerminal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, sixel_200x60, cw::GraphicsProtocol::Sixel, kLargeTerminal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, symbols_200x60, cw::GraphicsProtocol::Symbols, kLargeTerminal)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
// Registration happens during static initialisation, before main runs, so these two cases are
// included although they follow BENCHMARK_MAIN.
BENCHMARK_CAPTURE(BM_EncodeFrame, kitty_80x30_small_font, cw::GraphicsProtocol::Kitty, kSmallFont)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFrame, sixel_80x30_small_font, cw::GraphicsProtocol::Sixel, kSmallFont)
    ->Unit(benchmark::kMillisecond);
