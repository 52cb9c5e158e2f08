// Tests the terminal image encoder on a real plot frame and on lines: kitty and sixel decode back,
// the text of the plot stays readable however small the cells, symbols carry the text verbatim.
#include "platform/terminal/images/image_encoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "mechanics/orbit.h"
#include "platform/files/font_file.h"
#include "platform/terminal/images/symbol_encoder.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"

namespace cw {
namespace {

constexpr int kWidth = kPixelWidth;
constexpr int kHeight = kPixelHeight;
constexpr std::uint8_t kWhite = 15;

struct TestFrame {
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  TextGrid text{kGraphicsRows};
  Frame frame() const {
    Frame f;
    f.mode = ScreenMode::Graphics;
    f.text = &text;
    f.pixels = PixelView{indices.data(), kWidth, kHeight};
    return f;
  }
  std::uint8_t& at(int x, int y) { return indices[static_cast<std::size_t>(y) * kWidth + x]; }
  std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y) * kWidth + x]; }
};

TestFrame randomDots(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> chance(0, 19);
  TestFrame frame;
  for (auto& px : frame.indices) px = chance(rng) == 0 ? kWhite : 0;
  return frame;
}

TestFrame horizontalLine(int y) {
  TestFrame frame;
  for (int x = 0; x < kWidth; ++x) frame.at(x, y) = kWhite;
  return frame;
}

TestFrame verticalLine(int x) {
  TestFrame frame;
  for (int y = 0; y < kHeight; ++y) frame.at(x, y) = kWhite;
  return frame;
}

bool hasBareLineBreak(const std::string& bytes) {
  return bytes.find('\n') != std::string::npos || bytes.find('\r') != std::string::npos;
}

// --- the real plot frame ------------------------------------------------------------------------

// Keeps the graphics screen as the plot's key wait sees it.
class PlotCapture final : public Host {
 public:
  void show(const Frame&) override {}
  KeyEvent waitKey(const Frame& f, WaitReason reason) override {
    if (reason == WaitReason::PlotKey) {
      plot.text = *f.text;
      plot.indices.assign(f.pixels.indices, f.pixels.indices + f.pixels.width * f.pixels.height);
    }
    return KeyEvent::of(Key::ch(' '));
  }
  KeyEvent pollKey(const Frame&) override { return KeyEvent::of(Key::ch(' ')); }
  bool breakRequested() override { return false; }
  double steadySec() override { return 0; }
  void showProgress(std::string_view) override {}
  void finish(const Frame&, EndReason, std::string_view) override {}
  TestFrame plot;
};

// A mode-1 plot whose panels show every digit: Alt 1234.56 km, X(0) 78.90 km.
const TestFrame& realPlot() {
  static const TestFrame plot = [] {
    std::string error;
    static const auto font = loadFont("", &error);
    if (!font) throw std::runtime_error(error);
    Scenario s = test::orbitAt(1234.56, 78.9);
    s.vy0KmS = 0.012;
    s.runTimeSec = 5400;
    s.stepSec = 60;
    const test::ScaledPath path = test::scalePath(s);
    LongWork work(nullptr, 1, 0);
    PlotCapture host;
    Console console(host);
    drawPlot(console, s, path.scale, &*font, path.steps.dots, work);
    return host.plot;
  }();
  return plot;
}

// The text of row r (1-based) of the plot's grid as UTF-8, trailing blanks removed.
std::string gridRow(const TextGrid& grid, int r) {
  std::string s = cp437ToUtf8(grid.row(r));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(ImageEncoderRealFrame, HasThePanelsTheTestsRelyOn) {
  const TestFrame& plot = realPlot();
  EXPECT_EQ(gridRow(plot.text, 3).substr(0, 19), "Alt   =  1234.56 km");
  EXPECT_EQ(gridRow(plot.text, 4).substr(0, 19), "X(0)  =    78.90 km");
}

// What a terminal shows after the symbol output: cursor addresses and UTF-8 text; an SGR is allowed.
struct SymbolScreen {
  std::vector<std::u32string> rows = std::vector<std::u32string>(60, std::u32string(kColumns, U' '));
  int lastRow = 0;

  // origin: the terminal cell that is cell 1,1 of the plot (centred on a large terminal).
  explicit SymbolScreen(const std::string& bytes, Pos origin = Pos{1, 1}) {
    int row = 1, col = 1;
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        EXPECT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (bytes[end] == 'H') {
          EXPECT_EQ(std::sscanf(bytes.substr(i + 2, end - i - 2).c_str(), "%d;%d", &row, &col), 2);
          row -= origin.row - 1;
          col -= origin.col - 1;
        } else {
          EXPECT_TRUE(bytes[end] == 'm' || bytes.substr(i, end + 1 - i) == "\x1b[2J") << bytes.substr(i, end + 1 - i);
        }
        i = end + 1;
        continue;
      }
      const Utf8Char decoded = decodeUtf8(bytes, i);
      EXPECT_EQ(decoded.kind, Utf8Char::Kind::Whole) << "at " << i;
      i += decoded.size;
      const char32_t symbol = decoded.ch;
      EXPECT_GE(symbol, U' ');
      EXPECT_TRUE(row >= 1 && row <= 60 && col >= 1 && col <= kColumns) << row << "," << col;
      if (row < 1 || row > 60 || col < 1 || col > kColumns) continue;
      rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = symbol;
      lastRow = std::max(lastRow, row);
      ++col;
    }
  }

  char32_t at(int row, int col) const {
    return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  }
  // Row r as UTF-8, trailing blanks removed.
  std::string row(int r) const {
    std::string s;
    for (char32_t c : rows[static_cast<std::size_t>(r - 1)]) appendUtf8(s, c);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  static bool isBraille(char32_t c) { return c > U'\u2800' && c <= U'\u28FF'; }
};

std::vector<bool> rowsWithText(const TextGrid& grid) {
  std::vector<bool> holds;
  for (int r = 1; r <= grid.rows(); ++r) holds.push_back(!gridRow(grid, r).empty());
  return holds;
}

// --- kitty ---------------------------------------------------------------------------------------

struct KittyChunk {
  std::string keys;
  std::string payload;
};

std::vector<KittyChunk> kittyChunks(const std::string& bytes) {
  std::vector<KittyChunk> chunks;
  std::size_t at = 0;
  while ((at = bytes.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t semi = bytes.find(';', at);
    const std::size_t end = bytes.find("\x1b\\", at);
    if (semi == std::string::npos || end == std::string::npos || semi > end) break;
    chunks.push_back({bytes.substr(at + 3, semi - at - 3), bytes.substr(semi + 1, end - semi - 1)});
    at = end + 2;
  }
  return chunks;
}

bool hasKey(const std::string& keys, const std::string& pair) {
  return ("," + keys + ",").find("," + pair + ",") != std::string::npos;
}

int keyValue(const std::string& keys, const std::string& name) {
  const std::size_t at = ("," + keys).find("," + name + "=");
  return at == std::string::npos ? -1 : std::stoi(keys.substr(at + name.size() + 1));
}

std::vector<std::uint8_t> base64Decode(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t value = alphabet.find(c);
    if (value == std::string_view::npos) continue;  // '=' padding
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

struct DecodedImage {
  int width = 0;
  int height = 0;
  int cols = -1;  // the cells it is placed over; -1 when not given
  int rows = -1;
  bool underText = false;
  std::size_t pngBytes = 0;
  std::vector<std::uint8_t> rgb;
  int grey(int x, int y) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  bool lit(int x, int y) const { return grey(x, y) > 128; }
};

// Checks the chunk framing and returns the image the terminal would show.
DecodedImage decodeKitty(const std::string& bytes) {
  const std::vector<KittyChunk> chunks = kittyChunks(bytes);
  EXPECT_FALSE(chunks.empty());
  if (chunks.empty()) return {};
  const std::string& first = chunks.front().keys;
  EXPECT_TRUE(hasKey(first, "a=T") && hasKey(first, "f=100") && hasKey(first, "C=1")) << first;
  std::string payload;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_LE(chunks[i].payload.size(), 4096u);
    EXPECT_TRUE(hasKey(chunks[i].keys, "q=2")) << "chunk " << i;
    EXPECT_TRUE(hasKey(chunks[i].keys, i + 1 < chunks.size() ? "m=1" : "m=0")) << "chunk " << i;
    if (i + 1 < chunks.size()) {
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
    }
    payload += chunks[i].payload;
  }
  DecodedImage image{0, 0, keyValue(first, "c"), keyValue(first, "r"), hasKey(first, "z=-1"), 0, {}};
  const std::vector<std::uint8_t> png = base64Decode(payload);
  image.pngBytes = png.size();
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_memory(&info, png.data(), png.size()), 0);
  EXPECT_EQ(info.format & PNG_FORMAT_FLAG_COLORMAP, static_cast<png_uint_32>(PNG_FORMAT_FLAG_COLORMAP))
      << "a palette PNG";
  info.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(info.width);
  image.height = static_cast<int>(info.height);
  image.rgb.resize(PNG_IMAGE_SIZE(info));
  EXPECT_NE(png_image_finish_read(&info, nullptr, image.rgb.data(), 0, nullptr), 0);
  return image;
}

int mismatchesAtScale(const DecodedImage& image, const TestFrame& frame, int scale) {
  int mismatches = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) mismatches += image.lit(x, y) != (frame.at(x / scale, y / scale) == kWhite);
  return mismatches;
}

TEST(ImageEncoderKitty, DecodesToTheFrameAtTheLargestIntegerScale) {
  const TestFrame frame = randomDots(7);
  struct Case {
    ImageArea area;
    int scale;
    const char* origin;  // centred where the cells hold more
  };
  const std::array<Case, 3> cases{{
      {{80, 30, 8, 16, {}}, 1, "\x1b[1;1H"},
      {{200, 60, 10, 20, {}}, 2, "\x1b[7;37H"},  // 128 x 48 cells
      {{240, 100, 8, 16, {}}, 3, "\x1b[6;1H"},   // 240 x 90 cells
  }};
  for (const auto& c : cases) {
    const std::string bytes = encodeFrame(GraphicsProtocol::Kitty, frame.frame(), c.area);
    ASSERT_EQ(bytes.rfind(c.origin, 0), 0u) << c.scale;
    EXPECT_FALSE(hasBareLineBreak(bytes));
    const DecodedImage image = decodeKitty(bytes);
    ASSERT_EQ(image.width, kWidth * c.scale);
    ASSERT_EQ(image.height, kHeight * c.scale);
    EXPECT_EQ(image.cols, -1) << "shown at its own size";
    EXPECT_EQ(mismatchesAtScale(image, frame, c.scale), 0) << "scale " << c.scale;
  }
}

// A palette PNG (f=100) costs a fraction of raw RGB through zlib: a 640 x 480 line drawing is a
// few kB.
TEST(ImageEncoderKitty, FramesGoAsSmallPalettePngs) {
  const DecodedImage image =
      decodeKitty(encodeFrame(GraphicsProtocol::Kitty, realPlot().frame(), ImageArea{80, 30, 8, 16, {}}));
  EXPECT_EQ(image.width, kWidth);
  EXPECT_LT(image.pngBytes, 8000u);
}

// The bytes an image protocol sends, the images taken out: what is left is text and cursor addresses.
std::string withoutImages(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes.compare(i, 2, "\x1b_") == 0 || bytes.compare(i, 2, "\x1bP") == 0) {
      i = bytes.find("\x1b\\", i) + 2;
      continue;
    }
    out += bytes[i++];
  }
  return out;
}

TEST(ImageEncoderKitty, ShrunkThePanelsAreTextOverAnImageOfTheDrawingAlone) {
  const TestFrame& plot = realPlot();
  struct Case {
    ImageArea area;
    int rows;  // the rows of cells the plot takes
  };
  const std::array<Case, 3> cases{{
      {{80, 30, 6, 12, {}}, 30},  // three quarters
      {{80, 25, 7, 15, {}}, 25},  // kitty at a small font size
      {{80, 20, 6, 13, {}}, 20},
  }};
  for (const auto& c : cases) {
    const EncodedFrame encoded = encodePlot(GraphicsProtocol::Kitty, plot.frame(), c.area);
    ASSERT_TRUE(encoded.fits);
    const DecodedImage image = decodeKitty(encoded.bytes);
    EXPECT_EQ(image.cols, kColumns);
    EXPECT_EQ(image.rows, c.rows);
    EXPECT_TRUE(image.underText);
    EXPECT_EQ(image.width, kColumns * c.area.cellWidthPx);
    EXPECT_EQ(image.height, c.rows * c.area.cellHeightPx);
    // The text is the terminal's own, at its cells, every panel verbatim.
    const SymbolScreen screen(withoutImages(encoded.bytes));
    const std::vector<int> target = mapTextRows(rowsWithText(plot.text), c.rows);
    for (int r = 1; r <= kGraphicsRows; ++r) {
      const std::string text = gridRow(plot.text, r);
      if (text.empty()) continue;
      EXPECT_EQ(screen.row(target[static_cast<std::size_t>(r - 1)]), text) << "text row " << r;
    }
    // Nothing of the text is in the picture: the pixels under its cells are black.
    const int cw = c.area.cellWidthPx, ch = c.area.cellHeightPx;
    for (int r = 3; r <= 7; ++r)
      for (int col = 1; col <= 19; ++col)
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x)
            ASSERT_EQ(image.grey((col - 1) * cw + x, (target[static_cast<std::size_t>(r - 1)] - 1) * ch + y), 0)
                << r << "," << col;
  }
  // The axes still show in the picture, at every pixel along them.
  const DecodedImage image = decodeKitty(encodeFrame(GraphicsProtocol::Kitty, plot.frame(), cases[0].area));
  const auto lit = [&image](int x, int y) { return image.grey(x, y) >= 255 / 3; };
  for (int x = 58; x <= 421; ++x) EXPECT_TRUE(lit(x, 179) || lit(x, 180)) << "horizontal axis, column " << x;
  for (int y = 48; y <= 323; ++y) EXPECT_TRUE(lit(239, y) || lit(240, y)) << "vertical axis, row " << y;
}

TEST(ImageEncoderKitty, ClearDeletesEveryImageQuietly) {
  EXPECT_EQ(clearImages(GraphicsProtocol::Kitty), "\x1b_Ga=d,d=A,q=2\x1b\\");
  EXPECT_EQ(clearImages(GraphicsProtocol::Sixel), "");
  EXPECT_EQ(clearImages(GraphicsProtocol::Symbols), "");
}

// --- sixel ---------------------------------------------------------------------------------------

// A sixel reader: the raster size, the colour registers and the pixels (grey 0..255 per pixel,
// taken from the red of each register; unpainted pixels 0).
struct SixelImage {
  int width = 0;
  int height = 0;
  std::vector<int> grey;
  int at(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x]; }

  explicit SixelImage(const std::string& bytes) {
    std::size_t i = bytes.find("\x1bP");
    EXPECT_NE(i, std::string::npos);
    i = bytes.find('q', i);
    EXPECT_NE(i, std::string::npos);
    const std::size_t end = bytes.find("\x1b\\", i);
    EXPECT_NE(end, std::string::npos);
    std::array<int, 256> registers{};
    int colour = 0, x = 0, band = 0;
    for (++i; i < end;) {
      const char c = bytes[i];
      if (c == '"') {
        const std::vector<int> v = numbers(bytes, ++i);
        EXPECT_EQ(v.size(), 4u);
        width = v.at(2);
        height = v.at(3);
        grey.assign(static_cast<std::size_t>(width) * height, 0);
      } else if (c == '#') {
        const std::vector<int> v = numbers(bytes, ++i);
        colour = v.at(0);
        if (v.size() == 5) {
          EXPECT_EQ(v[1], 2);
          registers.at(static_cast<std::size_t>(colour)) = v[2] * 255 / 100;
        }
      } else if (c == '!') {
        const int count = numbers(bytes, ++i).at(0);
        for (int k = 0; k < count; ++k) put(bytes[i], x++, band, registers[static_cast<std::size_t>(colour)]);
        ++i;
      } else if (c == '$') {
        x = 0;
        ++i;
      } else if (c == '-') {
        x = 0;
        band += 6;
        ++i;
      } else {
        EXPECT_TRUE(c >= '?' && c <= '~') << "byte " << int(c);
        put(c, x++, band, registers[static_cast<std::size_t>(colour)]);
        ++i;
      }
    }
  }

  static std::vector<int> numbers(const std::string& s, std::size_t& i) {
    std::vector<int> v{0};
    for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); ++i) {
      if (s[i] == ';') {
        v.push_back(0);
      } else {
        v.back() = v.back() * 10 + (s[i] - '0');
      }
    }
    return v;
  }

  void put(char c, int px, int top, int value) {
    const int bits = c - '?';
    for (int r = 0; r < 6; ++r) {
      if (!(bits & (1 << r))) continue;
      EXPECT_TRUE(px < width && top + r < height) << "pixel " << px << "," << top + r << " outside the raster";
      if (px < width && top + r < height) grey[static_cast<std::size_t>(top + r) * width + px] = value;
    }
  }
};

TEST(ImageEncoderSixel, IsOneDcsStringCentredThatLeavesTheLastRowFree) {
  const TestFrame frame = randomDots(11);
  struct Case {
    ImageArea area;
    const char* origin;
    int width, height;  // raster size: above the area's last row
  };
  const std::array<Case, 3> cases{{{{200, 60, 10, 20, {}}, "\x1b[6;37H", 1280, 960},
                                   {{80, 25, 8, 16, {}}, "\x1b[1;1H", 640, 384},  // shrunk: 80 x 24 cells
                                   {{80, 30, 6, 13, {}}, "\x1b[1;1H", 480, 377}}};
  for (const auto& c : cases) {
    const std::string bytes = encodeFrame(GraphicsProtocol::Sixel, frame.frame(), c.area);
    const std::string start = std::string(c.origin) + "\x1bP";
    ASSERT_EQ(bytes.rfind(start, 0), 0u) << c.origin + 1;
    const std::size_t introducer = bytes.find('q');
    ASSERT_NE(introducer, std::string::npos);
    EXPECT_EQ(bytes.find_first_not_of("0123456789;", start.size()), introducer);
    EXPECT_EQ(bytes.find("\x1b\\"), bytes.find('\x1b', start.size())) << "one string";
    EXPECT_FALSE(hasBareLineBreak(bytes));
    const SixelImage image(bytes);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
  }
}

TEST(ImageEncoderSixel, WholeMultiplesDecodeToTheFrame) {
  const TestFrame frame = randomDots(3);
  const SixelImage image(encodeFrame(GraphicsProtocol::Sixel, frame.frame(), ImageArea{200, 60, 10, 20, {}}));
  ASSERT_EQ(image.width, 2 * kWidth);
  int mismatches = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) mismatches += (image.at(x, y) == 255) != (frame.at(x / 2, y / 2) == kWhite);
  EXPECT_EQ(mismatches, 0);
}

TEST(ImageEncoderSixel, XtermsSmallFontGetsThePanelsAsTextOverTheDrawing) {
  const TestFrame& plot = realPlot();
  const EncodedFrame encoded = encodePlot(GraphicsProtocol::Sixel, plot.frame(), ImageArea{80, 25, 6, 13, {}});
  ASSERT_TRUE(encoded.fits);
  EXPECT_EQ(encoded.lastRow, 24);
  const SixelImage image(encoded.bytes);
  ASSERT_EQ(image.width, 480);
  ASSERT_EQ(image.height, 24 * 13);
  const SymbolScreen screen(withoutImages(encoded.bytes));
  const std::vector<int> target = mapTextRows(rowsWithText(plot.text), 24);
  for (int r = 1; r <= kGraphicsRows; ++r) {
    const std::string text = gridRow(plot.text, r);
    if (!text.empty()) {
      EXPECT_EQ(screen.row(target[static_cast<std::size_t>(r - 1)]), text) << "text row " << r;
    }
  }
  for (int x = 0; x < 19 * 6; ++x) EXPECT_EQ(image.at(x, (target[2] - 1) * 13 + 6), 0) << "the Alt panel's pixels";
}

// Never larger than the terminal takes: xterm's 1000 x 1000 gets the plot once, centred.
TEST(ImageEncoderSixel, NeverExceedsTheLargestImageTheTerminalTakes) {
  const TestFrame& plot = realPlot();
  struct Case {
    ImageArea area;
    int width, height;
  };
  const std::array<Case, 4> cases{{
      {{213, 82, 9, 13, PixelSize{1000, 1000}}, 640, 480},  // a maximised xterm: 1917 x 1066 pixels
      {{132, 41, 12, 24, PixelSize{1000, 1000}}, 640, 480},
      {{200, 60, 10, 20, PixelSize{1280, 960}}, 1280, 960},
      {{200, 60, 10, 20, PixelSize{2000, 1000}}, 1280, 960},
  }};
  for (const auto& c : cases) {
    const EncodedFrame encoded = encodePlot(GraphicsProtocol::Sixel, plot.frame(), c.area);
    const SixelImage image(encoded.bytes);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_LE(image.width, c.area.largestImage->width);
    EXPECT_LE(image.height, c.area.largestImage->height);
  }
  // Centred: 640 x 480 in 9 x 13 cells is 72 x 37 cells.
  EXPECT_EQ(encodeFrame(GraphicsProtocol::Sixel, plot.frame(), cases[0].area).rfind("\x1b[23;71H\x1bP", 0), 0u);
  // Smaller than even the cells' worth: characters.
  const std::string bytes =
      encodeFrame(GraphicsProtocol::Sixel, plot.frame(), ImageArea{80, 25, 6, 13, PixelSize{300, 200}});
  EXPECT_EQ(bytes.find("\x1bP"), std::string::npos);
  EXPECT_NE(bytes.find("Relative Motion Between Two Satellites"), std::string::npos);
}

TEST(ImageEncoderSixel, SameFrameGivesSameBytes) {
  const TestFrame frame = randomDots(3);
  const ImageArea area{80, 25, 8, 16, {}};
  EXPECT_EQ(encodeFrame(GraphicsProtocol::Sixel, frame.frame(), area),
            encodeFrame(GraphicsProtocol::Sixel, frame.frame(), area));
}

// --- symbols -------------------------------------------------------------------------------------

TEST(ImageEncoderSymbols, EveryTextOfThePlotIsSentVerbatimAtItsRow) {
  const TestFrame& plot = realPlot();
  for (const int rows : {25, 26, 29, 30, 40}) {
    const std::string bytes = encodeFrame(GraphicsProtocol::Symbols, plot.frame(), ImageArea{80, rows, 8, 16, {}});
    EXPECT_FALSE(hasBareLineBreak(bytes));
    const SymbolScreen screen(bytes, Pos{std::max(0, (rows - kGraphicsRows) / 2) + 1, 1});  // centred
    EXPECT_LE(screen.lastRow, std::min(rows, kGraphicsRows));
    const std::vector<int> target = mapTextRows(rowsWithText(plot.text), rows);
    for (int r = 1; r <= kGraphicsRows; ++r)
      for (int c = 1; c <= kColumns; ++c) {
        const std::uint8_t code = plot.text.at(Pos{r, c});
        if (code == ' ') continue;
        EXPECT_EQ(screen.at(target[static_cast<std::size_t>(r - 1)], c), cp437ToUnicode(code))
            << rows << " rows: text row " << r << " col " << c;
      }
  }
}

TEST(ImageEncoderSymbols, At80x25ThePanelsAndLabelsReadAsText) {
  const TestFrame& plot = realPlot();
  const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, plot.frame(), ImageArea{80, 25, 8, 16, {}}));
  const auto row = [&screen](int r) {
    std::string s;
    for (char32_t c : screen.rows[static_cast<std::size_t>(r - 1)]) appendUtf8(s, c);
    return s;
  };
  const auto rowHolding = [&](std::string_view text) {
    for (int r = 1; r <= 25; ++r)
      if (row(r).find(text) != std::string::npos) return r;
    return 0;
  };
  EXPECT_EQ(rowHolding("Relative Motion Between Two Satellites"), 1);
  int previous = 1;
  for (int r = 3; r <= 7; ++r) {
    const std::string left = gridRow(plot.text, r).substr(0, 19);
    const std::string right = gridRow(plot.text, r).substr(61);
    const int at = rowHolding(left);
    EXPECT_GT(at, previous) << left;
    EXPECT_EQ(rowHolding(right), at) << right;
    previous = at;
  }
  EXPECT_GT(rowHolding("-X"), previous);
  EXPECT_EQ(rowHolding("+X"), rowHolding("-X"));
  EXPECT_GT(rowHolding("-Y"), rowHolding("-X"));
  EXPECT_EQ(rowHolding("+Y"), rowHolding("Alt   ="));
}

TEST(ImageEncoderSymbols, TheAxesAreBrailleInEveryCellTheyCross) {
  const TestFrame& plot = realPlot();
  for (const int rows : {25, 30}) {
    const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, plot.frame(), ImageArea{80, rows, 8, 16, {}}));
    const std::vector<int> target = mapTextRows(rowsWithText(plot.text), rows);
    // Pixel row 239 or 240: text row 15 or 16. Pixel columns 77 to 562: text columns 10 to 71.
    for (int c = 11; c <= 70; ++c) {
      EXPECT_TRUE(SymbolScreen::isBraille(screen.at(target[14], c)) ||
                  SymbolScreen::isBraille(screen.at(target[15], c)))
          << rows << " rows, column " << c;
    }
    // Pixel rows 48 to 431: text rows 4 to 27; column 319 or 320: text column 40 or 41.
    for (int r = 5; r <= 26; ++r) {
      const int t = target[static_cast<std::size_t>(r - 1)];
      EXPECT_TRUE(SymbolScreen::isBraille(screen.at(t, 40)) || SymbolScreen::isBraille(screen.at(t, 41)))
          << rows << " rows, text row " << r;
    }
  }
}

TEST(ImageEncoderSymbols, OnePixelLinesShowInEveryCellTheyCross) {
  for (const ImageArea area : {ImageArea{80, 30, 8, 16, {}}, ImageArea{200, 60, 10, 20, {}}}) {
    const Pos origin{(area.rows - kGraphicsRows) / 2 + 1, (area.cols - kColumns) / 2 + 1};  // centred
    for (int y = 3; y < kHeight; y += 23) {
      const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, horizontalLine(y).frame(), area), origin);
      for (int c = 1; c <= kColumns; ++c) {
        ASSERT_TRUE(SymbolScreen::isBraille(screen.at(y / 16 + 1, c))) << "line y=" << y << " column " << c;
        EXPECT_EQ(screen.at((y / 16 + 15) % 30 + 1, c), U' ');
      }
    }
    for (int x = 5; x < kWidth; x += 41) {
      const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, verticalLine(x).frame(), area), origin);
      for (int r = 1; r <= kGraphicsRows; ++r)
        ASSERT_TRUE(SymbolScreen::isBraille(screen.at(r, x / 8 + 1))) << "line x=" << x << " row " << r;
    }
  }
}

TEST(ImageEncoderSymbols, DotsSitWhereThePixelsAre) {
  TestFrame frame;
  frame.at(0, 0) = kWhite;   // cell 1,1: left column, top dot row: dot 1
  frame.at(7, 15) = kWhite;  // cell 1,1: right column, bottom dot row: dot 8
  frame.at(12, 5) = kWhite;  // cell 1,2: right column, second dot row: dot 5
  const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, frame.frame(), ImageArea{80, 30, 8, 16, {}}));
  EXPECT_EQ(screen.at(1, 1), U'\u2881');
  EXPECT_EQ(screen.at(1, 2), U'\u2810');
  EXPECT_EQ(screen.at(1, 3), U' ');
}

// Properties of the row map for the plot's rows with text, for random ones, and for too many.
TEST(ImageEncoderSymbols, RowMapKeepsOrderAndGivesEveryTextRowItsOwnRow) {
  std::vector<std::vector<bool>> patterns;
  std::vector<bool> plotRows(kGraphicsRows, false);
  for (int r : {1, 3, 4, 5, 6, 7, 15, 28}) plotRows[static_cast<std::size_t>(r - 1)] = true;
  patterns.push_back(plotRows);
  patterns.push_back(std::vector<bool>(kGraphicsRows, false));
  patterns.push_back(std::vector<bool>(kGraphicsRows, true));
  std::mt19937 rng(8);
  for (int i = 0; i < 50; ++i) {
    std::vector<bool> p(kGraphicsRows);
    for (std::size_t r = 0; r < p.size(); ++r) p[r] = std::bernoulli_distribution(0.4)(rng);
    patterns.push_back(p);
  }
  for (const auto& holds : patterns) {
    const int textRows = static_cast<int>(std::count(holds.begin(), holds.end(), true));
    for (int rows = 1; rows <= 35; ++rows) {
      const std::vector<int> target = mapTextRows(holds, rows);
      ASSERT_EQ(target.size(), holds.size());
      EXPECT_EQ(target.front(), 1);
      EXPECT_EQ(target.back(), std::min(rows, kGraphicsRows));
      for (std::size_t r = 1; r < target.size(); ++r)
        ASSERT_TRUE(target[r] - target[r - 1] == 0 || target[r] - target[r - 1] == 1);
      if (textRows > rows) continue;
      for (std::size_t a = 0; a < holds.size(); ++a) {
        for (std::size_t b = a + 1; b < holds.size(); ++b) {
          if (holds[a] && holds[b]) {
            ASSERT_NE(target[a], target[b]) << "rows " << a + 1 << " and " << b + 1 << " at " << rows;
          }
        }
      }
    }
  }
  // On 25 to 29 rows the plot's joins are spread: never three text rows of the graphics screen on one row.
  for (int rows = 25; rows <= 29; ++rows) {
    const std::vector<int> target = mapTextRows(plotRows, rows);
    for (int t = 1; t <= rows; ++t) EXPECT_LE(std::count(target.begin(), target.end(), t), 2) << rows;
  }
}

// --- every protocol ------------------------------------------------------------------------------

TEST(ImageEncoder, BadFramesAndAreasNeverCrash) {
  const TestFrame frame = randomDots(1);
  const std::uint8_t odd[] = {200, 0, 255, 15, 7, 1};
  TextGrid oddText(3);
  oddText.set(Pos{2, 80}, 'x');
  struct Case {
    PixelView view;
    const TextGrid* text;
    ImageArea area;
  };
  const std::array<Case, 8> cases{{
      {PixelView{}, nullptr, ImageArea{}},
      {frame.frame().pixels, &frame.text, ImageArea{0, 25, 8, 16, {}}},
      {frame.frame().pixels, &frame.text, ImageArea{80, -3, 8, 16, {}}},
      {frame.frame().pixels, &frame.text, ImageArea{80, 25, 0, 16, {}}},
      {frame.frame().pixels, &frame.text, ImageArea{1, 1, 1, 1, {}}},
      {frame.frame().pixels, nullptr, ImageArea{1000000, 1000000, 1000000, 1000000, {}}},
      {PixelView{odd, 3, 2}, &oddText, ImageArea{80, 25, 8, 16, {}}},
      {PixelView{odd, 3, 2}, nullptr, ImageArea{80, 2, 8, 16, {}}},
  }};
  for (const auto protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel, GraphicsProtocol::Symbols}) {
    for (const auto& c : cases) {
      Frame f;
      f.mode = ScreenMode::Graphics;
      f.pixels = c.view;
      f.text = c.text;
      const std::string bytes = encodeFrame(protocol, f, c.area);
      EXPECT_FALSE(hasBareLineBreak(bytes));
      const bool drawable =
          c.view.indices && c.area.cols > 0 && c.area.rows > 0 && c.area.cellWidthPx > 0 && c.area.cellHeightPx > 0;
      EXPECT_TRUE(drawable || bytes.empty());
    }
  }
}

// The program's screens take 80 columns; shown as text, the plot's rows of text need a row each.
TEST(ImageEncoder, NarrowerThan80OrFewerRowsThanTheTextDoesNotFit) {
  const TestFrame& plot = realPlot();
  for (const auto protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel, GraphicsProtocol::Symbols}) {
    EXPECT_FALSE(encodePlot(protocol, plot.frame(), ImageArea{79, 60, 10, 20, {}}).fits);
    EXPECT_TRUE(encodePlot(protocol, plot.frame(), ImageArea{80, 60, 10, 20, {}}).fits);
    EXPECT_FALSE(encodePlot(protocol, plot.frame(), ImageArea{80, 5, 8, 16, {}}).fits);
    EXPECT_EQ(encodePlot(protocol, plot.frame(), ImageArea{80, 5, 8, 16, {}}).bytes, "");
    EXPECT_TRUE(encodePlot(protocol, plot.frame(), ImageArea{80, 20, 6, 13, {}}).fits);
  }
}

TEST(ImageEncoder, ParsesProtocolNames) {
  EXPECT_EQ(parseGraphicsProtocol("kitty"), GraphicsProtocol::Kitty);
  EXPECT_EQ(parseGraphicsProtocol("sixel"), GraphicsProtocol::Sixel);
  EXPECT_EQ(parseGraphicsProtocol("symbols"), GraphicsProtocol::Symbols);
  for (const char* bad : {"", "Kitty", "sixels", "symbol", "kitty "}) {
    EXPECT_EQ(parseGraphicsProtocol(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace cw
