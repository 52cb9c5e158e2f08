// Tests the terminal image encoder on a real plot frame and on lines: kitty and sixel decode back,
// the text of the plot stays readable however small the cells, symbols carry the text verbatim.
#include "platform/terminal/images/image_encoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "mechanics/orbit.h"
#include "platform/files/font_file.h"
#include "platform/terminal/images/kitty_encoder.h"
#include "platform/terminal/images/plot_drawing.h"
#include "platform/terminal/images/plot_layout.h"
#include "platform/terminal/images/symbol_encoder.h"
#include "plot/graphics_screen.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "plot/truth_path.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"

namespace cw {
namespace {

// Encodes plot frames for kitty, sixel and symbols, then reads the bytes back with small decoders
// written here, so that most checks concern what a terminal would show. The frames are random
// dots, single lines or realPlot(), drawn once by the program's own plot code. Kitty output goes
// through kittyChunks, base64Decode and libpng into a DecodedImage, sixel output into a
// SixelImage, text and cursor addresses into a SymbolScreen. Where an image protocol also sends
// text, withoutImages must take the pictures out first, as SymbolScreen refuses them. The expected
// row of each text comes from mapTextRows, whose own rules have a separate test.
constexpr int kWidth = kPixelWidth;
constexpr int kHeight = kPixelHeight;
constexpr std::uint8_t kWhite = 15;

// Owns the pixels and the text that a Frame merely points to. A Frame made by frame() is valid
// only as long as this object lives.
struct TestFrame {
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  TextGrid text{kGraphicsRows};
  // May be called on a temporary inside an argument, as in horizontalLine(y).frame(): the
  // temporary lasts until the whole expression, the encoding included, is done.
  Frame frame() const {
    Frame f;
    f.mode = ScreenMode::Graphics;
    f.text = &text;
    f.pixels = PixelView{indices.data(), kWidth, kHeight};
    return f;
  }
  // Pixels lie row after row, counted from 0, with no range check: at(12, 5) is element 5 x 640 +
  // 12 = 3212.
  std::uint8_t& at(int x, int y) { return indices[static_cast<std::size_t>(y) * kWidth + x]; }
  std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y) * kWidth + x]; }
};

// Lights about one pixel in twenty: chance draws 0 to 19 and only a 0 paints. The fixed seed
// repeats the frame from run to run, but the distribution may differ between standard libraries,
// so no test should count on a given dot.
TestFrame randomDots(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> chance(0, 19);
  TestFrame frame;
  for (auto& px : frame.indices) px = chance(rng) == 0 ? kWhite : 0;
  return frame;
}

// One pixel thick and the full width of the frame, so it crosses all 80 cells of one text row.
TestFrame horizontalLine(int y) {
  TestFrame frame;
  for (int x = 0; x < kWidth; ++x) frame.at(x, y) = kWhite;
  return frame;
}

// One pixel thick and the full height of the frame, so it crosses all 30 text rows in one column.
TestFrame verticalLine(int x) {
  TestFrame frame;
  for (int y = 0; y < kHeight; ++y) frame.at(x, y) = kWhite;
  return frame;
}

// Output is placed by cursor addresses alone; a line feed on the terminal's last row would scroll
// the picture away.
bool hasBareLineBreak(const std::string& bytes) {
  return bytes.find('\n') != std::string::npos || bytes.find('\r') != std::string::npos;
}

// --- the real plot frame ------------------------------------------------------------------------

// Keeps the graphics screen as the plot's key wait sees it.
class PlotCapture final : public Host {
 public:
  // Frames that are merely shown are ignored; the one worth keeping arrives in waitKey.
  void show(const Frame&) override {}
  // The text and the pixels are copied because the frame only points to them and the tests use
  // them long after drawPlot has returned. Other waits leave the copy alone. The answer is a space
  // at every wait, so the drawing never blocks for a key.
  KeyEvent waitKey(const Frame& f, WaitReason reason) override {
    if (reason == WaitReason::PlotKey) {
      plot.text = *f.text;
      plot.indices.assign(f.pixels.indices, f.pixels.indices + f.pixels.width * f.pixels.height);
    }
    return KeyEvent::of(Key::ch(' '));
  }
  KeyEvent pollKey(const Frame&) override { return KeyEvent::of(Key::ch(' ')); }
  // No break and a clock that stands still: nothing outside the scenario can cut the drawing
  // short.
  bool breakRequested() override { return false; }
  double steadySec() override { return 0; }
  void showProgress(std::string_view) override {}
  void finish(const Frame&, EndReason, std::string_view) override {}
  TestFrame plot;
};

const Font& theFont() {
  static const Font font = [] {
    std::string error;
    const auto loaded = loadFont("", &error);
    if (!loaded) throw std::runtime_error(error);
    return *loaded;
  }();
  return font;
}

// The plot of a scenario as the program draws it, with the truth beside it when asked.
TestFrame plotOf(const Scenario& s, std::optional<PlotTruth> truth = std::nullopt) {
  const test::ScaledPath path = test::scalePath(s);
  LongWork work(nullptr, 1, 0);
  PlotCapture host;
  Console console(host);
  drawPlot(console, s, path.scale, &theFont(), path.steps.dots, work, {}, truth ? &*truth : nullptr);
  return host.plot;
}

// A mode-1 plot whose panels show every digit: Alt 1234.56 km, X(0) 78.90 km.
const TestFrame& realPlot() {
  static const TestFrame plot = [] {
    Scenario s = test::orbitAt(1234.56, 78.9);
    s.vy0KmS = 0.012;
    s.runTimeSec = 5400;
    s.stepSec = 60;
    return plotOf(s);
  }();
  return plot;
}

// The text of row r (1-based) of the plot's grid as UTF-8, trailing blanks removed.
std::string gridRow(const TextGrid& grid, int r) {
  std::string s = cp437ToUtf8(grid.row(r));
  // On a blank row find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string is
  // erased. Callers rely on that: an empty result means a row without text.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Guards the premise of the tests below, which take columns 1 to 19 of text rows 3 to 7 as panels.
// If the scenario or the layout changes, this fails first and says why. Both expected strings are
// exactly 19 characters long.
TEST(ImageEncoderRealFrame, HasThePanelsTheTestsRelyOn) {
  const TestFrame& plot = realPlot();
  EXPECT_EQ(gridRow(plot.text, 3).substr(0, 19), "Alt   =  1234.56 km");
  EXPECT_EQ(gridRow(plot.text, 4).substr(0, 19), "X(0)  =    78.90 km");
}

// What a terminal shows after the symbol output: cursor addresses and UTF-8 text; an SGR is allowed.
struct SymbolScreen {
  std::vector<std::u32string> rows = std::vector<std::u32string>(60, std::u32string(kColumns, U' '));
  std::vector<std::vector<std::string>> colours =
      std::vector<std::vector<std::string>>(60, std::vector<std::string>(kColumns));  // the SGR each cell got
  int lastRow = 0;

  // origin: the terminal cell that is cell 1,1 of the plot (centred on a large terminal).
  explicit SymbolScreen(const std::string& bytes, Pos origin = Pos{1, 1}) {
    int row = 1, col = 1;
    std::string sgr;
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
          if (bytes[end] == 'm') sgr = bytes.substr(i + 2, end - i - 2);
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
      colours[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = sgr;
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
  const std::string& colourAt(int row, int col) const {
    return colours[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  }
  // The row and column where text stands verbatim, 0 when nowhere.
  Pos find(const std::string& text) const {
    for (int r = 1; r <= 60; ++r) {
      std::string s;
      for (char32_t c : rows[static_cast<std::size_t>(r - 1)]) appendUtf8(s, c);
      const std::size_t at = s.find(text);
      if (at == std::string::npos) continue;
      int col = 1;
      for (std::size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
      return Pos{r, col};
    }
    return Pos{0, 0};
  }
};

// The characters of a run of the grid, as UTF-8.
std::string runText(const TextGrid& grid, const TextRun& run) {
  return cp437ToUtf8(
      grid.row(run.row).substr(static_cast<std::size_t>(run.firstCol - 1), static_cast<std::size_t>(run.length())));
}

// Every run of the grid's text stands verbatim on the screen, the runs of a row of text on one
// row, each row of text below the one before; where each run went.
std::vector<Pos> expectRunsInOrder(const SymbolScreen& screen, const TextGrid& grid, const std::string& what) {
  std::vector<Pos> at;
  const std::vector<TextRun> runs = textRuns(grid);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    at.push_back(screen.find(runText(grid, runs[i])));
    EXPECT_GT(at.back().row, 0) << what << ": " << runText(grid, runs[i]);
    if (i == 0) continue;
    if (runs[i].row == runs[i - 1].row) {
      EXPECT_EQ(at[i].row, at[i - 1].row) << what << ": " << runText(grid, runs[i]);
      EXPECT_GT(at[i].col, at[i - 1].col + runs[i - 1].length()) << what << ": " << runText(grid, runs[i]);
    } else {
      EXPECT_GT(at[i].row, at[i - 1].row) << what << ": " << runText(grid, runs[i]);
    }
  }
  return at;
}

// --- kitty ---------------------------------------------------------------------------------------

struct KittyChunk {
  // The control data as sent, pairs such as a=T,f=100 parted by commas.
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

// The commas added on both sides make the pair match whole: m=1 is not found in m=10.
bool hasKey(const std::string& keys, const std::string& pair) {
  return ("," + keys + ",").find("," + pair + ",") != std::string::npos;
}

// The comma put in front shifts the text by one, so the place found in the longer string is where
// the name starts in keys. For c in a=T,c=80 that is 4, and 4 + 1 + 1 = 6 is where 80 begins; stoi
// stops at the next comma. A missing key gives -1.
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
    // Each character brings 6 bits and a byte leaves as soon as 8 are there. For QUI= the count
    // goes 6, 12 (a byte out, 4 left), 10 (a byte out, 2 left), giving the two bytes AB; the last
    // 2 bits are filler and are dropped. Bits already used stay higher up and are cut off by the
    // cast.
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

// The picture kitty would decode from the PNG, together with the placement asked for in the first
// chunk's keys.
struct DecodedImage {
  int width = 0;
  int height = 0;
  int cols = -1;  // the cells it is placed over; -1 when not given
  int rows = -1;
  bool underText = false;
  std::size_t pngBytes = 0;
  std::vector<std::uint8_t> rgb;
  // Reads only the first of the three bytes of a pixel, its red, which is enough for telling black
  // from white.
  int grey(int x, int y) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  // The middle of the range suits pictures at whole scales. In a shrunk one a thin line is
  // fainter, and the test there sets a lower limit of its own.
  bool lit(int x, int y) const { return grey(x, y) > 128; }
};

// Checks the chunk framing and returns the image the terminal would show.
DecodedImage decodeKitty(const std::string& bytes) {
  const std::vector<KittyChunk> chunks = kittyChunks(bytes);
  EXPECT_FALSE(chunks.empty());
  if (chunks.empty()) return {};
  const std::string& first = chunks.front().keys;
  // The keys of the first chunk hold for the whole image: a=T sends and shows it at once, f=100
  // says PNG, and C=1 keeps the cursor where it is.
  EXPECT_TRUE(hasKey(first, "a=T") && hasKey(first, "f=100") && hasKey(first, "C=1")) << first;
  std::string payload;
  // The protocol allows 4096 payload bytes in a chunk, and m=1 says that more follow. q=2 silences
  // the terminal's replies, which would otherwise arrive as if typed on the keyboard.
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_LE(chunks[i].payload.size(), 4096u);
    EXPECT_TRUE(hasKey(chunks[i].keys, "q=2")) << "chunk " << i;
    EXPECT_TRUE(hasKey(chunks[i].keys, i + 1 < chunks.size() ? "m=1" : "m=0")) << "chunk " << i;
    if (i + 1 < chunks.size()) {
      // Base64 turns 3 bytes into 4 characters, so a chunk cut at a multiple of 4 ends on a whole
      // byte; only the last may be shorter.
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
    }
    payload += chunks[i].payload;
  }
  // The size is filled in from the PNG below. A z of -1 puts the image beneath the text, so that
  // characters can be written over it.
  DecodedImage image{0, 0, keyValue(first, "c"), keyValue(first, "r"), hasKey(first, "z=-1"), 0, {}};
  const std::vector<std::uint8_t> png = base64Decode(payload);
  image.pngBytes = png.size();
  png_image info{};
  // libpng refuses the structure unless the version is set before the first call.
  info.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_memory(&info, png.data(), png.size()), 0);
  EXPECT_EQ(info.format & PNG_FORMAT_FLAG_COLORMAP, static_cast<png_uint_32>(PNG_FORMAT_FLAG_COLORMAP))
      << "a palette PNG";
  // Asks for RGB output, whatever the PNG holds. It must follow the palette check, which needs the
  // format found in the PNG, and come before the resize, because PNG_IMAGE_SIZE is worked out from
  // this format.
  info.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(info.width);
  image.height = static_cast<int>(info.height);
  image.rgb.resize(PNG_IMAGE_SIZE(info));
  EXPECT_NE(png_image_finish_read(&info, nullptr, image.rgb.data(), 0, nullptr), 0);
  return image;
}

// The division maps each block of scale x scale image pixels to one frame pixel: at scale 3 the
// columns 6, 7 and 8 all give 2. The image must be no larger than scale times the frame, or the
// lookup leaves it; the caller asserts the size first.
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
  // The second area has 200 x 10 = 2000 by 60 x 20 = 1200 pixels. The width would allow three
  // times 640 but the height only twice 480, so the scale is 2. The 1280 x 960 pixels take 128 x
  // 48 cells, which puts the origin at row (60 - 48) / 2 + 1 = 7 and column (200 - 128) / 2 + 1 =
  // 37.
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
  // As raw RGB the same picture would be 640 x 480 x 3 = 921600 bytes.
  EXPECT_LT(image.pngBytes, 8000u);
}

// The bytes an image protocol sends, the images taken out: what is left is text and cursor addresses.
std::string withoutImages(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes.compare(i, 2, "\x1b_") == 0 || bytes.compare(i, 2, "\x1bP") == 0) {
      // Skips past the closing ESC \, so each image must have one. Kitty's images open with ESC _
      // and sixel's with ESC P.
      i = bytes.find("\x1b\\", i) + 2;
      continue;
    }
    out += bytes[i++];
  }
  return out;
}

// Where even one whole multiple does not fit: the drawing shrunk by one factor above the last row
// (kept for the status line), at its own size under the text; the text the terminal's own.
TEST(ImageEncoderKitty, ShrunkThePanelsAreTextOverAPictureOfTheDrawingAlone) {
  const TestFrame& plot = realPlot();
  struct Case {
    ImageArea area;
    int width, height;  // the picture: 640 x 480 at height / 480 (the rows above the last limit it)
  };
  const std::array<Case, 3> cases{{
      {{80, 30, 6, 12, {}}, 464, 348},
      {{80, 25, 7, 15, {}}, 480, 360},  // kitty at a small font size
      {{80, 20, 6, 13, {}}, 330, 247},
  }};
  for (const auto& c : cases) {
    const EncodedFrame encoded = encodePlot(GraphicsProtocol::Kitty, plot.frame(), c.area, &theFont());
    ASSERT_TRUE(encoded.fits);
    EXPECT_LT(encoded.lastRow, c.area.rows) << "the last row is the status line's";
    const DecodedImage image = decodeKitty(encoded.bytes);
    EXPECT_EQ(image.cols, -1) << "at its own size";
    EXPECT_TRUE(image.underText);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // The text is the terminal's own, every run of it verbatim, each row of text on a row of its own.
    expectRunsInOrder(SymbolScreen(withoutImages(encoded.bytes)), plot.text, "kitty");
    // Nothing of the frame's text is in the picture: where the Alt panel stands in the frame, it is dark.
    const Ratio ratio{c.height, kHeight};
    for (int y = ratio.unitOf(2 * 16); y < ratio.unitOf(7 * 16); ++y)
      for (int x = 0; x < ratio.unitOf(19 * 8); ++x) ASSERT_EQ(image.grey(x, y), 0) << x << "," << y;
    // The axes show at every pixel along them.
    const auto lit = [&image](int x, int y) { return image.grey(x, y) >= 255 / 3; };
    for (int x = ratio.unitOf(78); x <= ratio.unitOf(561); ++x)
      EXPECT_TRUE(lit(x, ratio.unitOf(239)) || lit(x, ratio.unitOf(240))) << "horizontal axis, column " << x;
    for (int y = ratio.unitOf(49); y <= ratio.unitOf(430); ++y)
      EXPECT_TRUE(lit(ratio.unitOf(319), y) || lit(ratio.unitOf(320), y)) << "vertical axis, row " << y;
  }
}

TEST(ImageEncoderKitty, ClearDeletesEveryImageQuietly) {
  // a=d deletes, and the capital A takes all images on the screen and frees their data too. Kitty
  // keeps images apart from the text, so only it needs a command; the other two protocols must
  // give nothing to send.
  EXPECT_EQ(clearImages(GraphicsProtocol::Kitty), "\x1b_Ga=d,d=A,q=2\x1b\\");
  EXPECT_EQ(clearImages(GraphicsProtocol::Sixel), "");
  EXPECT_EQ(clearImages(GraphicsProtocol::Symbols), "");
}

// The backdrop gives every cell of the terminal opaque black under the picture and the text: one
// black pixel stretched over all the cells, below everything else.
TEST(ImageEncoderKitty, BackdropIsOneBlackPixelOverEveryCellUnderEverything) {
  const std::string bytes = kittyBackdrop(97, 23);
  const DecodedImage image = decodeKitty(bytes);
  EXPECT_EQ(image.cols, 97);
  EXPECT_EQ(image.rows, 23);
  EXPECT_TRUE(hasKey(kittyChunks(bytes).front().keys, "z=-2"));
  ASSERT_EQ(image.width, 1);
  ASSERT_EQ(image.height, 1);
  EXPECT_EQ(image.grey(0, 0), 0);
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
        // Two numbers for the pixel's shape, then width and height. The index is handed over by
        // reference, so numbers() leaves it on the byte after the last digit.
        const std::vector<int> v = numbers(bytes, ++i);
        EXPECT_EQ(v.size(), 4u);
        width = v.at(2);
        height = v.at(3);
        grey.assign(static_cast<std::size_t>(width) * height, 0);
      } else if (c == '#') {
        const std::vector<int> v = numbers(bytes, ++i);
        colour = v.at(0);
        // A register number alone only selects that colour; five numbers define it as well. The 2
        // stands for RGB, given in percent: 100 becomes 100 x 255 / 100 = 255.
        if (v.size() == 5) {
          EXPECT_EQ(v[1], 2);
          registers.at(static_cast<std::size_t>(colour)) = v[2] * 255 / 100;
        }
      } else if (c == '!') {
        // A count and the character to repeat: in !12~ the index is on the ~ once the number is
        // read, and it is passed only after the twelve columns are painted.
        const int count = numbers(bytes, ++i).at(0);
        for (int k = 0; k < count; ++k) put(bytes[i], x++, band, registers[static_cast<std::size_t>(colour)]);
        ++i;
      } else if (c == '$') {
        // Back to the left edge of the same band, so that another colour can be painted over it.
        x = 0;
        ++i;
      } else if (c == '-') {
        x = 0;
        // A band is six pixel rows high; this starts the next one.
        band += 6;
        ++i;
      } else {
        EXPECT_TRUE(c >= '?' && c <= '~') << "byte " << int(c);
        put(c, x++, band, registers[static_cast<std::size_t>(colour)]);
        ++i;
      }
    }
  }

  // Reads numbers parted by semicolons and moves i past them. The result has at least one element,
  // and an empty place counts as 0: 1;;640 gives 1, 0, 640.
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
    // One character is a column of six pixels, the lowest bit on top: @ is 1 and paints the top
    // pixel, ~ is 63 and paints all six. A zero bit leaves the pixel as an earlier colour made it.
    const int bits = c - '?';
    for (int r = 0; r < 6; ++r) {
      if (!(bits & (1 << r))) continue;
      EXPECT_TRUE(px < width && top + r < height) << "pixel " << px << "," << top + r << " outside the raster";
      // A pixel outside the raster has failed the test already; this keeps it from being written
      // beyond the picture.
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
                                   {{80, 25, 8, 16, {}}, "\x1b[1;9H", 512, 384},    // shrunk into 24 rows
                                   {{80, 30, 6, 13, {}}, "\x1b[1;1H", 480, 360}}};  // into 80 columns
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
  // Stops here on a wrong width, since the halved coordinates below would then point at other
  // pixels or outside the frame.
  ASSERT_EQ(image.width, 2 * kWidth);
  int mismatches = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) mismatches += (image.at(x, y) == 255) != (frame.at(x / 2, y / 2) == kWhite);
  EXPECT_EQ(mismatches, 0);
}

TEST(ImageEncoderSixel, XtermsSmallFontGetsThePanelsAsTextOverTheDrawing) {
  const TestFrame& plot = realPlot();
  const EncodedFrame encoded =
      encodePlot(GraphicsProtocol::Sixel, plot.frame(), ImageArea{80, 25, 6, 13, {}}, &theFont());
  ASSERT_TRUE(encoded.fits);
  EXPECT_EQ(encoded.lastRow, 24);
  const SixelImage image(encoded.bytes);
  ASSERT_EQ(image.width, 416);  // 640 x 480 at 312 / 480: 70 columns of 6 pixels, centred from column 6
  ASSERT_EQ(image.height, 24 * 13);
  const SymbolScreen screen(withoutImages(encoded.bytes));
  expectRunsInOrder(screen, plot.text, "sixel");
  // The cells of the terminal's text are dark in the picture.
  const Pos alt = screen.find("Alt   =  1234.56 km");
  ASSERT_GT(alt.row, 0);
  for (int x = (alt.col - 6) * 6; x < (alt.col - 6 + 19) * 6; ++x)
    for (int y = (alt.row - 1) * 13; y < alt.row * 13; ++y) ASSERT_EQ(image.at(x, y), 0) << "the Alt panel's cells";
}

// Never larger than the terminal takes: xterm's 1000 x 1000 gets the plot once, centred.
TEST(ImageEncoderSixel, NeverExceedsTheLargestImageTheTerminalTakes) {
  const TestFrame& plot = realPlot();
  struct Case {
    ImageArea area;
    int width, height;
  };
  // The second terminal has room for the plot twice, 1584 x 984 pixels, but 1280 is wider than the
  // 1000 it takes, so the scale falls to 1. In the third case the limit is exactly 1280 x 960 and
  // must still allow scale 2. In the last, scale 3 would need 1920 x 1440.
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
  // The 80 columns need 480 pixels of width and only 300 are allowed, so no sixel string may be
  // sent and the title must arrive as characters.
  EXPECT_EQ(bytes.find("\x1bP"), std::string::npos);
  EXPECT_NE(bytes.find("Relative Motion Between Two Satellites"), std::string::npos);
}

// Encoding must depend on its arguments alone, with nothing carried over from the call before.
TEST(ImageEncoderSixel, SameFrameGivesSameBytes) {
  const TestFrame frame = randomDots(3);
  const ImageArea area{80, 25, 8, 16, {}};
  EXPECT_EQ(encodeFrame(GraphicsProtocol::Sixel, frame.frame(), area),
            encodeFrame(GraphicsProtocol::Sixel, frame.frame(), area));
}

// --- symbols -------------------------------------------------------------------------------------

TEST(ImageEncoderSymbols, EveryTextOfThePlotIsSentVerbatim) {
  const TestFrame& plot = realPlot();
  for (const int rows : {20, 24, 25, 26, 29, 30, 40}) {
    const std::string bytes =
        encodeFrame(GraphicsProtocol::Symbols, plot.frame(), ImageArea{80, rows, 8, 16, {}}, &theFont());
    EXPECT_FALSE(hasBareLineBreak(bytes));
    if (rows < kGraphicsRows) {
      const SymbolScreen screen(bytes);
      EXPECT_LT(screen.lastRow, rows) << "the last row is the status line's";
      expectRunsInOrder(screen, plot.text, std::to_string(rows) + " rows");
      continue;
    }
    // On the frame's own grid, every character at its own cell.
    const SymbolScreen screen(bytes, Pos{(rows - kGraphicsRows) / 2 + 1, 1});  // centred
    EXPECT_LE(screen.lastRow, kGraphicsRows);
    for (int r = 1; r <= kGraphicsRows; ++r)
      for (int c = 1; c <= kColumns; ++c) {
        const std::uint8_t code = plot.text.at(Pos{r, c});
        if (code == ' ') continue;
        EXPECT_EQ(screen.at(r, c), cp437ToUnicode(code)) << rows << " rows: text row " << r << " col " << c;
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
  // Gives the first row holding the text, or 0 if none does, so a missing text also fails the
  // comparisons with an earlier row below.
  const auto rowHolding = [&](std::string_view text) {
    for (int r = 1; r <= 25; ++r)
      if (row(r).find(text) != std::string::npos) return r;
    return 0;
  };
  EXPECT_EQ(rowHolding("Relative Motion Between Two Satellites"), 1);
  int previous = 1;
  // Each panel row must lie below the one before, with its left part (columns 1 to 19) and right
  // part (from column 62) still side by side.
  for (int r = 3; r <= 7; ++r) {
    const std::string left = gridRow(plot.text, r).substr(0, 19);
    const std::string right = gridRow(plot.text, r).substr(61);
    const int at = rowHolding(left);
    EXPECT_GT(at, previous) << left;
    EXPECT_EQ(rowHolding(right), at) << right;
    previous = at;
  }
  EXPECT_GT(rowHolding("-X"), previous);
  // Two missing labels would both give 0 and be equal; the line before has already made sure that
  // -X is there.
  EXPECT_EQ(rowHolding("+X"), rowHolding("-X"));
  EXPECT_GT(rowHolding("-Y"), rowHolding("-X"));
  EXPECT_EQ(rowHolding("+Y"), rowHolding("Alt   ="));
}

TEST(ImageEncoderSymbols, TheAxesAreBrailleInEveryCellTheyCross) {
  const TestFrame& plot = realPlot();
  for (const int rows : {30, 40}) {
    const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, plot.frame(), ImageArea{80, rows, 8, 16, {}}),
                              Pos{(rows - kGraphicsRows) / 2 + 1, 1});
    // Pixel row 239 or 240: text row 15 or 16. Pixel columns 77 to 562: text columns 10 to 71.
    for (int c = 11; c <= 70; ++c) {
      EXPECT_TRUE(SymbolScreen::isBraille(screen.at(15, c)) || SymbolScreen::isBraille(screen.at(16, c)))
          << rows << " rows, column " << c;
    }
    // Pixel rows 48 to 431: text rows 4 to 27; column 319 or 320: text column 40 or 41.
    for (int r = 5; r <= 26; ++r) {
      EXPECT_TRUE(SymbolScreen::isBraille(screen.at(r, 40)) || SymbolScreen::isBraille(screen.at(r, 41)))
          << rows << " rows, text row " << r;
    }
  }
}

TEST(ImageEncoderSymbols, OnePixelLinesShowInEveryCellTheyCross) {
  for (const ImageArea area : {ImageArea{80, 30, 8, 16, {}}, ImageArea{200, 60, 10, 20, {}}}) {
    const Pos origin{(area.rows - kGraphicsRows) / 2 + 1, (area.cols - kColumns) / 2 + 1};  // centred
    // The step of 23 shares no factor with the cell height of 16, so the lines fall on every
    // height within a cell: 3, then 26 - 16 = 10, and so on.
    for (int y = 3; y < kHeight; y += 23) {
      const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, horizontalLine(y).frame(), area), origin);
      for (int c = 1; c <= kColumns; ++c) {
        ASSERT_TRUE(SymbolScreen::isBraille(screen.at(y / 16 + 1, c))) << "line y=" << y << " column " << c;
        // Looks half the grid away, where nothing may be drawn: the line y = 3 is in row 1 and row
        // (0 + 15) % 30 + 1 = 16 must be blank.
        EXPECT_EQ(screen.at((y / 16 + 15) % 30 + 1, c), U' ');
      }
    }
    // Likewise 41 is one more than five cells of 8 pixels, so each line sits one pixel further
    // into its cell than the last.
    for (int x = 5; x < kWidth; x += 41) {
      const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, verticalLine(x).frame(), area), origin);
      for (int r = 1; r <= kGraphicsRows; ++r)
        ASSERT_TRUE(SymbolScreen::isBraille(screen.at(r, x / 8 + 1))) << "line x=" << x << " row " << r;
    }
  }
}

// Each dot stands for 4 x 4 pixels of an 8 x 16 cell. Pixel 12,5 lies 4 to the right in its cell,
// hence the right column, and 5 / 4 = 1 gives the second dot row.
TEST(ImageEncoderSymbols, DotsSitWhereThePixelsAre) {
  TestFrame frame;
  frame.at(0, 0) = kWhite;   // cell 1,1: left column, top dot row: dot 1
  frame.at(7, 15) = kWhite;  // cell 1,1: right column, bottom dot row: dot 8
  frame.at(12, 5) = kWhite;  // cell 1,2: right column, second dot row: dot 5
  const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, frame.frame(), ImageArea{80, 30, 8, 16, {}}));
  // Dot n sets bit n - 1 above U+2800: dots 1 and 8 are 0x01 + 0x80 = 0x81.
  EXPECT_EQ(screen.at(1, 1), U'\u2881');
  EXPECT_EQ(screen.at(1, 2), U'\u2810');
  EXPECT_EQ(screen.at(1, 3), U' ');
}

// The runs of random grids: every row of text on a row of its own, in order, within the rows and
// columns given; the runs of a row apart; none where the rows of text outnumber the rows.
TEST(PlotLayout, EveryRowOfTextKeepsARowOfItsOwnInOrder) {
  std::mt19937 rng(8);
  for (int i = 0; i < 200; ++i) {
    TextGrid grid(kGraphicsRows);
    for (int r = 1; r <= kGraphicsRows; ++r)
      for (int c = 1; c <= kColumns; ++c)
        if (std::bernoulli_distribution(0.03)(rng)) grid.set(Pos{r, c}, 'x');
    const int rows = std::uniform_int_distribution<int>(5, 29)(rng);
    const Ratio ratio{rows * 4, kHeight};
    PictureCells cells{2, 4, Pos{1, 10}, 5, 76, 1, rows};
    const LitUnits dark{160, rows * 4, std::vector<std::uint8_t>(static_cast<std::size_t>(160 * rows * 4), 0)};
    const auto placed = placeRuns(grid, {kWidth, kHeight}, ratio, cells, dark);
    std::vector<int> textRows;
    for (const TextRun& run : textRuns(grid))
      if (textRows.empty() || textRows.back() != run.row) textRows.push_back(run.row);
    ASSERT_EQ(placed.has_value(), static_cast<int>(textRows.size()) <= rows);
    if (!placed) continue;
    for (std::size_t k = 0; k < placed->size(); ++k) {
      const PlacedRun& p = (*placed)[k];
      EXPECT_GE(p.at.row, 1);
      EXPECT_LE(p.at.row, rows);
      EXPECT_GE(p.at.col, cells.firstCol);
      if (k == 0) continue;
      const PlacedRun& before = (*placed)[k - 1];
      if (before.run.row == p.run.row) {
        EXPECT_EQ(p.at.row, before.at.row);
        EXPECT_GT(p.at.col, before.at.col + before.run.length()) << "one blank between";
      } else {
        EXPECT_GT(p.at.row, before.at.row);
      }
    }
  }
}

// A label that would stand on the end of an axis goes to the row beside it; panels go to the
// picture's edges, the title to its middle.
TEST(PlotLayout, LabelsKeepClearOfTheDrawingAndPanelsGoToThePicturesEdges) {
  TextGrid grid(kGraphicsRows);
  const auto put = [&grid](int row, int col, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) grid.set(Pos{row, col + static_cast<int>(i)}, text[i]);
  };
  put(1, 21, "Relative Motion Between Two Satellites");
  put(3, 1, "Alt   =   400.00 km");
  put(3, 62, "Xmin =    -2.00 km");
  put(28, 40, "-Y");
  const Ratio ratio{76, kHeight};  // 19 rows of 4 dots: 102 dots across, 51 cells
  const PictureCells cells{2, 4, Pos{1, 10}, 1, 80, 1, 19};
  LitUnits axis{102, 76, std::vector<std::uint8_t>(102 * 76, 0)};
  for (int y = ratio.unitOf(48); y <= ratio.unitOf(432); ++y) axis.lit[static_cast<std::size_t>(y) * 102 + 51] = 1;
  const auto placed = placeRuns(grid, {kWidth, kHeight}, ratio, cells, axis);
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->size(), 4u);
  const double dotsPerPixel = 76.0 / kHeight;
  EXPECT_EQ((*placed)[0].at, (Pos{1, 10 + static_cast<int>(std::lround(312 * dotsPerPixel / 2 - 19))}))
      << "the title centred where the picture has its middle";
  EXPECT_EQ((*placed)[1].at.col, 10) << "the left panel at the picture's left edge";
  EXPECT_EQ((*placed)[2].at.col + 18 - 1, 10 + static_cast<int>(std::ceil(79 * 8 * dotsPerPixel / 2)) - 1)
      << "the right panel's end where the picture has its column 79";
  const int axisEndRow = 1 + ratio.unitOf(432) / 4;
  EXPECT_EQ(axisEndRow, 1 + ratio.unitOf(440) / 4) << "the label's middle on the axis end's row";
  EXPECT_EQ((*placed)[3].at.row, axisEndRow + 1) << "-Y below the axis's end, not on it";
  const LitUnits dark{102, 76, std::vector<std::uint8_t>(102 * 76, 0)};
  EXPECT_EQ((*placeRuns(grid, {kWidth, kHeight}, ratio, cells, dark))[3].at.row, axisEndRow)
      << "at the nearest row where nothing is under it";
}

// --- to scale, in colour, the start marked ------------------------------------------------------

// What a terminal shows of the picture in its own units (pixels; braille dots), as linear light.
struct Units {
  int width = 0;
  int height = 0;
  std::vector<double> light;
  double at(int x, int y) const { return light[static_cast<std::size_t>(y) * width + x]; }
};

// area: where the bytes went (braille is read from the cell where its grid starts).
Units unitsOf(GraphicsProtocol protocol, const std::string& bytes, const ImageArea& area = {}) {
  Units u;
  if (protocol == GraphicsProtocol::Kitty) {
    const DecodedImage image = decodeKitty(bytes);
    u = {image.width, image.height, std::vector<double>(image.rgb.size() / 3)};
    for (std::size_t i = 0; i < u.light.size(); ++i)
      u.light[i] = std::pow(std::max({image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2]}) / 255.0, 2.2);
  } else if (protocol == GraphicsProtocol::Sixel) {
    const SixelImage image(bytes);
    u = {image.width, image.height, std::vector<double>(image.grey.size())};
    for (std::size_t i = 0; i < u.light.size(); ++i) u.light[i] = std::pow(image.grey[i] / 255.0, 2.2);
  } else {
    const SymbolScreen screen(bytes, Pos{area.rows >= kGraphicsRows ? (area.rows - kGraphicsRows) / 2 + 1 : 1,
                                         (area.cols - kColumns) / 2 + 1});
    u = {2 * kColumns, 4 * 60, std::vector<double>(static_cast<std::size_t>(2 * kColumns * 4 * 60))};
    constexpr int kBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
    for (int r = 1; r <= 60; ++r)
      for (int c = 1; c <= kColumns; ++c) {
        const char32_t ch = screen.at(r, c);
        if (!SymbolScreen::isBraille(ch)) continue;
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 2; ++i)
            if ((ch - U'\u2800') & (1u << kBit[j][i]))
              u.light[static_cast<std::size_t>((r - 1) * 4 + j) * u.width + (c - 1) * 2 + i] = 1;
      }
  }
  return u;
}

Units unitsOfFrame(const TestFrame& f) {
  return Units{kWidth, kHeight, std::vector<double>(f.indices.begin(), f.indices.end())};
}

// The frame's row (across) or column with the most lit pixels: an axis.
int busiest(const TestFrame& frame, bool across) {
  int best = 0, bestCount = -1;
  for (int i = 0; i < (across ? kHeight : kWidth); ++i) {
    int count = 0;
    for (int j = 0; j < (across ? kWidth : kHeight); ++j) count += (across ? frame.at(j, i) : frame.at(i, j)) != 0;
    if (count > bestCount) {
      best = i;
      bestCount = count;
    }
  }
  return best;
}

// The plot's ticks along one axis alone (across: the horizontal axis's), without the axes and the text.
TestFrame ticksOf(const TestFrame& plot, bool across) {
  TestFrame drawn;
  drawn.indices = drawingWithoutText(plot.frame(), &theFont()).indices;
  const int axisRow = busiest(drawn, true), axisCol = busiest(drawn, false);
  TestFrame ticks;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool band = across ? std::abs(y - axisRow) <= 3 && y != axisRow && std::abs(x - axisCol) > 3
                               : std::abs(x - axisCol) <= 3 && x != axisCol && std::abs(y - axisRow) > 3;
      if (band) ticks.at(x, y) = drawn.at(x, y);
    }
  return ticks;
}

// The light-weighted centre of each run of units with light, along x (across) or y.
std::vector<double> tickCentres(const Units& u, bool across) {
  std::vector<double> profile(static_cast<std::size_t>(across ? u.width : u.height), 0.0);
  for (int y = 0; y < u.height; ++y)
    for (int x = 0; x < u.width; ++x) profile[static_cast<std::size_t>(across ? x : y)] += u.at(x, y);
  std::vector<double> centres;
  for (std::size_t i = 0; i < profile.size();) {
    if (profile[i] <= 0) {
      ++i;
      continue;
    }
    double sum = 0, moment = 0;
    for (; i < profile.size() && profile[i] > 0; ++i) {
      sum += profile[i];
      moment += profile[i] * static_cast<double>(i);
    }
    centres.push_back(moment / sum);
  }
  return centres;
}

// The scale of the picture's ticks against the frame's: every tick where one scale from the frame's
// puts it, within one unit (a pixel, a dot), so that the gaps between them are even.
double expectOneScale(const std::vector<double>& centres, const std::vector<double>& frameCentres,
                      const std::string& what) {
  EXPECT_EQ(centres.size(), frameCentres.size()) << what;
  if (centres.size() != frameCentres.size() || centres.size() < 2) return 0;
  const double n = static_cast<double>(centres.size());
  double sf = 0, sc = 0, sff = 0, sfc = 0;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    sf += frameCentres[i];
    sc += centres[i];
    sff += frameCentres[i] * frameCentres[i];
    sfc += frameCentres[i] * centres[i];
  }
  const double scale = (n * sfc - sf * sc) / (n * sff - sf * sf), offset = (sc - scale * sf) / n;
  for (std::size_t i = 0; i < centres.size(); ++i)
    EXPECT_NEAR(centres[i], offset + scale * frameCentres[i], 1.0) << what << ", tick " << i;
  return scale;
}

// A plot whose path is two dots in a corner, far from the axes.
const TestFrame& cornerPlot() {
  static const TestFrame plot = plotOf(test::mode1(400, 10, 10, 0, 0, 60, 60));
  return plot;
}

struct Size {
  int cols, rows;
};
constexpr std::array<Size, 4> kSizes{{{80, 20}, {80, 24}, {80, 29}, {100, 40}}};
constexpr std::array<PixelSize, 4> kCells{{{8, 16}, {6, 13}, {7, 15}, {10, 20}}};

std::string nameOf(GraphicsProtocol protocol, Size size, PixelSize cell) {
  return std::string(kGraphicsProtocolNames[static_cast<std::size_t>(protocol)].name) + " " +
         std::to_string(size.cols) + "x" + std::to_string(size.rows) + ", cells " + std::to_string(cell.width) + "x" +
         std::to_string(cell.height);
}

// In every mode and at every size from 80 x 20: the ticks of the picture where one scale puts them
// (so their gaps are even within one pixel, or one dot), the same scale across and down.
TEST(ImageEncoderToScale, TheTicksLieAtOneScaleAcrossAndDown) {
  const TestFrame across = ticksOf(cornerPlot(), true), down = ticksOf(cornerPlot(), false);
  const std::vector<double> frameAcross = tickCentres(unitsOfFrame(across), true);
  const std::vector<double> frameDown = tickCentres(unitsOfFrame(down), false);
  ASSERT_EQ(frameAcross.size(), 10u);
  ASSERT_EQ(frameDown.size(), 8u);
  for (const auto protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel, GraphicsProtocol::Symbols}) {
    for (const Size size : kSizes)
      for (const PixelSize cell : kCells) {
        if (protocol == GraphicsProtocol::Symbols && cell.width != 8) continue;  // braille takes no pixels
        const ImageArea area{size.cols, size.rows, cell.width, cell.height, {}};
        const std::string what = nameOf(protocol, size, cell);
        const double scaleAcross =
            expectOneScale(tickCentres(unitsOf(protocol, encodeFrame(protocol, across.frame(), area), area), true),
                           frameAcross, what + ", across");
        const double scaleDown =
            expectOneScale(tickCentres(unitsOf(protocol, encodeFrame(protocol, down.frame(), area), area), false),
                           frameDown, what + ", down");
        EXPECT_NEAR(scaleAcross * 240, scaleDown * 240, 1.0) << what << ": one unit over the half-range";
      }
  }
}

// Mode 2's ellipse (twice as wide as high) keeps in every mode the ratio of its axes that the
// frame, and so the PNG, has.
TEST(ImageEncoderToScale, TheEllipseKeepsTheRatioOfItsAxes) {
  GraphicsScreen screen(theFont());
  screen.setWorldWindow(-2.64f, -2.0f, 2.64f, 2.0f);
  for (int i = 0; i < 4000; ++i) screen.plotPoint(2 * std::sin(i * 0.0016), std::cos(i * 0.0016));
  TestFrame ellipse;
  ellipse.indices = screen.pixels();
  const auto extent = [](const Units& u) {
    int x0 = u.width, x1 = -1, y0 = u.height, y1 = -1;
    for (int y = 0; y < u.height; ++y)
      for (int x = 0; x < u.width; ++x)
        if (u.at(x, y) > 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    return std::pair<double, double>(x1 - x0, y1 - y0);
  };
  const auto [frameWide, frameHigh] = extent(unitsOfFrame(ellipse));
  const double ratio = frameWide / frameHigh;
  ASSERT_NEAR(ratio, 2.0, 0.05);
  for (const auto protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel, GraphicsProtocol::Symbols})
    for (const Size size : kSizes)
      for (const PixelSize cell : kCells) {
        if (protocol == GraphicsProtocol::Symbols && cell.width != 8) continue;
        const ImageArea area{size.cols, size.rows, cell.width, cell.height, {}};
        const auto [wide, high] = extent(unitsOf(protocol, encodeFrame(protocol, ellipse.frame(), area), area));
        // One unit more or less at each end across and down.
        EXPECT_NEAR(wide / high, ratio, 2 * (1 + ratio) / high)
            << nameOf(protocol, size, cell) << ": " << wide << " x " << high;
      }
}

// The two-body path (light red) stays light red in the shrunk picture and in braille, a cell with
// both paths white on red; a plot without it has neither.
TEST(ImageEncoderColour, TheTruthKeepsItsColourInTheShrunkPictureAndInBraille) {
  const TestFrame withTruth = plotOf(test::mode3(400, 10, 0, 1800, 10), PlotTruth{TruthFrame::Cartesian, true, {}});
  const TestFrame& without = realPlot();
  ASSERT_NE(std::count(withTruth.indices.begin(), withTruth.indices.end(), kColourLightRed), 0);
  const ImageArea small{80, 24, 7, 15, {}};
  for (const TestFrame* frame : {&withTruth, &without}) {
    const bool truth = frame == &withTruth;
    // kitty: pixels of a red hue, and white ones.
    const DecodedImage kitty = decodeKitty(encodeFrame(GraphicsProtocol::Kitty, frame->frame(), small, &theFont()));
    int reddish = 0, white = 0;
    for (std::size_t i = 0; i < kitty.rgb.size(); i += 3) {
      const int r = kitty.rgb[i], g = kitty.rgb[i + 1], b = kitty.rgb[i + 2];
      reddish += r > g + 40 && g == b;
      white += r > 100 && r == g && g == b;
    }
    EXPECT_EQ(reddish > 0, truth) << reddish;
    EXPECT_GT(white, 0);
    // sixel: a colour register of a red hue.
    const std::string sixel = encodeFrame(GraphicsProtocol::Sixel, frame->frame(), small, &theFont());
    bool redRegister = false;
    for (std::size_t at = sixel.find(";2;"); at != std::string::npos; at = sixel.find(";2;", at + 1)) {
      int r = 0, g = 0, b = 0;
      if (std::sscanf(sixel.c_str() + at, ";2;%d;%d;%d", &r, &g, &b) == 3) redRegister = redRegister || r > g + 15;
    }
    EXPECT_EQ(redRegister, truth);
    // braille, shrunk and on the frame's own grid.
    for (const int rows : {24, 30}) {
      const std::string bytes =
          encodeFrame(GraphicsProtocol::Symbols, frame->frame(), ImageArea{80, rows, 8, 16, {}}, &theFont());
      EXPECT_EQ(bytes.find("\x1b[0;91;40m") != std::string::npos, truth) << rows;
      EXPECT_EQ(bytes.find("\x1b[0;97;41m") != std::string::npos, truth) << rows;
    }
  }
}

TEST(ImageEncoderColour, EachBrailleCellInTheColoursOfWhatItHolds) {
  TestFrame frame;
  frame.at(1, 1) = kWhite;           // cell 1,1: white alone
  frame.at(9, 2) = kColourLightRed;  // cell 1,2: the truth alone
  frame.at(17, 3) = kWhite;          // cell 1,3: both
  frame.at(18, 3) = kColourLightRed;
  frame.at(33, 1) = kColourLightRed;  // cell 1,5, after a blank cell
  const std::string bytes = encodeFrame(GraphicsProtocol::Symbols, frame.frame(), ImageArea{80, 30, 8, 16, {}});
  const SymbolScreen screen(bytes);
  EXPECT_EQ(screen.colourAt(1, 1), "0;97;40");
  EXPECT_EQ(screen.colourAt(1, 2), "0;91;40");
  EXPECT_EQ(screen.colourAt(1, 3), "0;97;41");
  EXPECT_EQ(screen.colourAt(1, 4), "0;97;40") << "a blank sent between them has the plain colours";
  EXPECT_EQ(screen.colourAt(1, 5), "0;91;40");
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "\x1b[0;97;40m") << "left in the plain colours";
}

// The start circle (5 pixels across, a dot or two of braille) shows as ○ in its cell.
TEST(ImageEncoderSymbols, TheStartCircleIsMarked) {
  const TestFrame& plot = realPlot();
  const Drawing drawing = drawingWithoutText(plot.frame(), &theFont());
  const auto start = findStartCircle(drawing.view(), &plot.text);
  ASSERT_TRUE(start);
  // Where the plot put it: X(0) = 78.90 km, Y(0) = 0, in the window of the plot's half-range.
  Scenario s = test::orbitAt(1234.56, 78.9);
  s.vy0KmS = 0.012;
  s.runTimeSec = 5400;
  s.stepSec = 60;
  const auto r = static_cast<float>(test::scalePath(s).scale.halfRangeKm);
  GraphicsScreen screen(theFont());
  screen.setWorldWindow(-1.32f * r, -r, 1.32f * r, r);
  EXPECT_EQ(start, screen.toPixel(78.9, 0));
  for (const int rows : {20, 24, 30}) {
    const SymbolScreen symbols(
        encodeFrame(GraphicsProtocol::Symbols, plot.frame(), ImageArea{80, rows, 8, 16, {}}, &theFont()));
    int marks = 0;
    for (int row = 1; row <= rows; ++row)
      for (int c = 1; c <= kColumns; ++c) marks += symbols.at(row, c) == U'\u25CB';
    EXPECT_EQ(marks, 1) << rows;
    if (rows == 30) {
      EXPECT_EQ(symbols.at(start->row / 16 + 1, start->col / 8 + 1), U'\u25CB');
    }
  }
  // None where no circle is: a filled area is none.
  TestFrame filled;
  for (int y = 100; y < 140; ++y)
    for (int x = 100; x < 140; ++x) filled.at(x, y) = kWhite;
  EXPECT_EQ(findStartCircle(filled.frame().pixels, &filled.text), std::nullopt);
}

// The frame's own text leaves the drawing: with the font, its glyph strokes alone (a line through
// the cell stays around them); without, the whole cell.
TEST(PlotDrawing, TheTextLeavesTheDrawing) {
  TestFrame frame;
  frame.text.set(Pos{2, 2}, 'A');
  const Font& font = theFont();
  const auto stroke = [&font](int x, int y) {
    return (font.glyph('A')[static_cast<std::size_t>(y - 16)] & (0x80u >> (x - 8))) != 0;
  };
  for (int y = 16; y < 32; ++y)
    for (int x = 8; x < 16; ++x)
      if (stroke(x, y)) frame.at(x, y) = kWhite;
  for (int x = 0; x < kWidth; ++x) frame.at(x, 20) = kWhite;  // a line through the cell
  const Drawing withFont = drawingWithoutText(frame.frame(), &font);
  const Drawing withoutFont = drawingWithoutText(frame.frame(), nullptr);
  for (int y = 16; y < 32; ++y)
    for (int x = 8; x < 16; ++x) {
      EXPECT_EQ(withFont.indices[static_cast<std::size_t>(y) * kWidth + x], y == 20 && !stroke(x, y) ? kWhite : 0)
          << x << "," << y;
      EXPECT_EQ(withoutFont.indices[static_cast<std::size_t>(y) * kWidth + x], 0);
    }
  EXPECT_EQ(withFont.indices[20 * kWidth + 100], kWhite) << "outside the text, as it was";
}

// --- every protocol ------------------------------------------------------------------------------

TEST(ImageEncoder, BadFramesAndAreasNeverCrash) {
  const TestFrame frame = randomDots(1);
  // Holds indices far above 15, the highest the other frames use, in a picture of only 3 x 2
  // pixels.
  const std::uint8_t odd[] = {200, 0, 255, 15, 7, 1};
  TextGrid oddText(3);
  oddText.set(Pos{2, 80}, 'x');
  struct Case {
    PixelView view;
    const TextGrid* text;
    ImageArea area;
  };
  // Covers missing pixels, zero and negative sizes, an area of a single one-pixel cell, and sides
  // of 1000000 x 1000000 pixels, a product that overflows a 32-bit int. The last two pair a tiny
  // picture with a three-row grid or with no text.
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
      // An area or a view that cannot be drawn must give no bytes. The reverse is not asked for,
      // since a drawable one may still be too small for the plot.
      const bool drawable =
          c.view.indices && c.area.cols > 0 && c.area.rows > 0 && c.area.cellWidthPx > 0 && c.area.cellHeightPx > 0;
      EXPECT_TRUE(drawable || bytes.empty());
    }
  }
}

// The program's screens take 80 columns; shown as text, the plot's rows of text need a row each.
TEST(ImageEncoder, NarrowerThan80OrFewerThan20RowsDoesNotFit) {
  const TestFrame& plot = realPlot();
  for (const auto protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel, GraphicsProtocol::Symbols}) {
    EXPECT_FALSE(encodePlot(protocol, plot.frame(), ImageArea{79, 60, 10, 20, {}}).fits);
    EXPECT_TRUE(encodePlot(protocol, plot.frame(), ImageArea{80, 60, 10, 20, {}}).fits);
    for (const int rows : {5, 8, kLeastPlotRows - 1}) {
      EXPECT_FALSE(encodePlot(protocol, plot.frame(), ImageArea{80, rows, 8, 16, {}}).fits) << rows;
      EXPECT_EQ(encodePlot(protocol, plot.frame(), ImageArea{80, rows, 8, 16, {}}).bytes, "") << rows;
    }
    EXPECT_TRUE(encodePlot(protocol, plot.frame(), ImageArea{80, kLeastPlotRows, 6, 13, {}}).fits);
    EXPECT_TRUE(encodePlot(protocol, plot.frame(), ImageArea{80, kLeastPlotRows, 8, 16, {}}).fits);
  }
}

TEST(ImageEncoder, ParsesProtocolNames) {
  EXPECT_EQ(parseGraphicsProtocol("kitty"), GraphicsProtocol::Kitty);
  EXPECT_EQ(parseGraphicsProtocol("sixel"), GraphicsProtocol::Sixel);
  EXPECT_EQ(parseGraphicsProtocol("symbols"), GraphicsProtocol::Symbols);
  // Names must match exactly: capitals, a letter too many or too few and a trailing blank are all
  // refused.
  for (const char* bad : {"", "Kitty", "sixels", "symbol", "kitty "}) {
    EXPECT_EQ(parseGraphicsProtocol(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace cw
