// Tests the terminal image encoder: kitty decodes back to the frame, sixel and symbols stay in place.
#include "platform/image_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace cw {
namespace {

// Encodes test frames with encodeFrame for each of the three protocols and reads the resulting
// bytes back the way a terminal would. For kitty the chunks are joined, decoded from base64 and
// inflated, and the pixels compared with the frame; for symbols SymbolScreen replays cursor moves
// and colours into a grid of cells; for sixel only the framing and the declared size are checked.
// The frames are black with white dots or one-pixel lines, so a test need only ask whether a spot
// is bright. Expected sizes follow from fitting the frame into the area's columns and rows times
// the cell size, with the aspect kept. The last tests cover unusable input and the choice of
// protocol.
constexpr int kWidth = kPixelWidth;
constexpr int kHeight = kPixelHeight;
constexpr std::uint8_t kWhite = 15;

// Owns the pixels, row by row, all black at first. view() points into them, so it is valid only as
// long as the frame; a temporary frame lasts to the end of the statement that encodes it.
struct TestFrame {
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  PixelView view() const { return {indices.data(), kWidth, kHeight}; }
  std::uint8_t& at(int x, int y) { return indices[static_cast<std::size_t>(y) * kWidth + x]; }
  std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y) * kWidth + x]; }
};

// About one pixel in twenty is white, at places fixed by the seed.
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

// An image is placed by cursor addresses alone. A raw line break would move the cursor, and on the
// last row it could scroll the screen.
bool hasBareLineBreak(const std::string& bytes) {
  return bytes.find('\n') != std::string::npos || bytes.find('\r') != std::string::npos;
}

// --- kitty ---------------------------------------------------------------------------------------

struct KittyChunk {
  // The comma-separated control data between the opening ESC _ G and the semicolon; the payload is
  // what follows, up to ESC \.
  std::string keys;
  std::string payload;
};

std::vector<KittyChunk> kittyChunks(const std::string& bytes) {
  std::vector<KittyChunk> chunks;
  std::size_t at = 0;
  while ((at = bytes.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t semi = bytes.find(';', at);
    const std::size_t end = bytes.find("\x1b\\", at);
    // A chunk without an end, or without a semicolon before its end, stops the reading; the chunks
    // found before it are still returned.
    if (semi == std::string::npos || end == std::string::npos || semi > end) break;
    chunks.push_back({bytes.substr(at + 3, semi - at - 3), bytes.substr(semi + 1, end - semi - 1)});
    at = end + 2;
  }
  return chunks;
}

bool hasKey(const std::string& keys, const std::string& pair) {
  // The added commas make the pair match as a whole and at either end of the list: "m=1" is not
  // found in "m=10".
  return ("," + keys + ",").find("," + pair + ",") != std::string::npos;
}

int keyValue(const std::string& keys, const std::string& name) {
  const std::size_t at = ("," + keys).find("," + name + "=");
  // The comma put in front shifts positions by one, so the place found is also where the name
  // begins in keys. In "a=T,s=640" the search for ",s=" gives 4, and skipping the name and '='
  // leaves "640". A missing key gives -1.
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
    // Each character adds six bits, and a byte is taken off the top once eight are waiting. Four
    // characters leave 6, 4, 2 and then 0 bits over, giving three bytes. Older bits run off the
    // top of the unsigned value and do no harm.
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
  std::vector<std::uint8_t> rgb;
  // Looks at red alone, which is enough because these frames hold only black and white; a shade
  // from scaling counts as lit above 128.
  bool lit(int x, int y) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3] > 128; }
};

// Checks the chunk framing and returns the image the terminal would show.
DecodedImage decodeKitty(const std::string& bytes) {
  const std::vector<KittyChunk> chunks = kittyChunks(bytes);
  EXPECT_FALSE(chunks.empty());
  if (chunks.empty()) return {};
  const std::string& first = chunks.front().keys;
  // Transmit and show at once, 24-bit RGB, zlib-compressed, and leave the cursor where it is.
  EXPECT_TRUE(hasKey(first, "a=T") && hasKey(first, "f=24") && hasKey(first, "o=z") && hasKey(first, "C=1")) << first;
  std::string payload;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // The kitty protocol allows at most 4096 bytes of payload in a chunk.
    EXPECT_LE(chunks[i].payload.size(), 4096u);
    // Tells the terminal not to answer; a reply would arrive among the program's keyboard input.
    EXPECT_TRUE(hasKey(chunks[i].keys, "q=2")) << "chunk " << i;
    // m=1 announces that another chunk follows, and only the last carries m=0. A wrong mark would
    // leave the terminal waiting or end the image early.
    EXPECT_TRUE(hasKey(chunks[i].keys, i + 1 < chunks.size() ? "m=1" : "m=0")) << "chunk " << i;
    if (i + 1 < chunks.size()) {
      // Base64 works in groups of four characters, so no chunk but the last may split a group.
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
    }
    payload += chunks[i].payload;
  }
  DecodedImage image{keyValue(first, "s"), keyValue(first, "v"), {}};
  const std::vector<std::uint8_t> compressed = base64Decode(payload);
  // Goes in as the room available and comes out as the bytes really produced. Too much data fails
  // the call, and too little is caught by the length check after it.
  uLongf length = static_cast<uLongf>(image.width) * image.height * 3;
  image.rgb.resize(length);
  EXPECT_EQ(uncompress(image.rgb.data(), &length, compressed.data(), compressed.size()), Z_OK);
  EXPECT_EQ(length, image.rgb.size());
  return image;
}

struct KittyScaleCase {
  ImageArea area;
  int scale;
};

TEST(ImageEncoderKitty, DecodesToTheFrameAtTheLargestIntegerScale) {
  const TestFrame frame = randomDots(7);
  // Columns times cell width and rows times cell height give the room in pixels. 200 by 60 cells
  // of 10 by 20 make 2000 by 1200: twice the 640 by 480 frame fits, but three times would need a
  // height of 1440.
  const std::array<KittyScaleCase, 3> cases{{
      {{80, 30, 8, 16}, 1},
      {{200, 60, 10, 20}, 2},
      {{240, 100, 8, 16}, 3},
  }};
  for (const auto& c : cases) {
    const std::string bytes = encodeFrame(GraphicsProtocol::Kitty, frame.view(), c.area);
    ASSERT_EQ(bytes.rfind("\x1b[1;1H", 0), 0u);
    EXPECT_FALSE(hasBareLineBreak(bytes));
    const DecodedImage image = decodeKitty(bytes);
    ASSERT_EQ(image.width, kWidth * c.scale);
    ASSERT_EQ(image.height, kHeight * c.scale);
    int mismatches = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Each frame pixel must fill a whole scale by scale block, so dividing the image position
        // by the scale finds its source.
        mismatches += image.lit(x, y) != (frame.at(x / c.scale, y / c.scale) == kWhite);
      }
    }
    EXPECT_EQ(mismatches, 0) << "scale " << c.scale;
  }
}

TEST(ImageEncoderKitty, ShrinksToFitKeepingAspectAndOnePixelLines) {
  TestFrame frame = horizontalLine(301);
  for (int y = 0; y < kHeight; ++y) frame.at(333, y) = kWhite;
  // 25 rows of 16 pixels give a height of 400, so the frame shrinks by 400/480 and its width of
  // 640 becomes 533. Simply picking pixels at that scale would drop one source line in six.
  const DecodedImage image = decodeKitty(encodeFrame(GraphicsProtocol::Kitty, frame.view(), ImageArea{80, 25, 8, 16}));
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(image.width, 533);
  for (int x = 0; x < image.width; ++x) {
    // 301 · 400 / 480 is 250.8, cut to 250, so the line may show in row 250 or 251. The vertical
    // line is given the same freedom of one pixel.
    const int y = 301 * 400 / kHeight;
    EXPECT_TRUE(image.lit(x, y) || image.lit(x, y + 1)) << "column " << x;
  }
  for (int y = 0; y < image.height; ++y) {
    const int x = 333 * 533 / kWidth;
    EXPECT_TRUE(image.lit(x, y) || image.lit(x + 1, y)) << "row " << y;
  }
}

TEST(ImageEncoderKitty, ClearDeletesEveryImageQuietly) {
  EXPECT_EQ(clearImages(GraphicsProtocol::Kitty), "\x1b_Ga=d,d=A,q=2\x1b\\");
  EXPECT_EQ(clearImages(GraphicsProtocol::Sixel), "");
  EXPECT_EQ(clearImages(GraphicsProtocol::Symbols), "");
}

// --- sixel ---------------------------------------------------------------------------------------

TEST(ImageEncoderSixel, IsOneDcsStringAtTheTopLeftThatLeavesTheLastRowFree) {
  const TestFrame frame = randomDots(11);
  struct Case {
    ImageArea area;
    int width, height;  // raster size: whole cells, above the area's last row
  };
  // One row is kept free, so 24 rows of 16 pixels leave 384 for the height and 512 for the width,
  // which is 64 whole cells. In the second area 59 rows of 20 leave 1180, enough for twice the
  // frame but not three times.
  const std::array<Case, 2> cases{{{{80, 25, 8, 16}, 512, 384}, {{200, 60, 10, 20}, 1280, 960}}};
  for (const auto& c : cases) {
    const std::string bytes = encodeFrame(GraphicsProtocol::Sixel, frame.view(), c.area);
    ASSERT_EQ(bytes.rfind("\x1b[1;1H\x1bP", 0), 0u);
    const std::size_t introducer = bytes.find('q');
    ASSERT_NE(introducer, std::string::npos);
    // The cursor address takes six bytes and ESC P two, so from byte 8 to the 'q' there may be
    // only numeric parameters.
    EXPECT_EQ(bytes.find_first_not_of("0123456789;", 8), introducer);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x1b\\");
    // The next ESC after the opening is the one that closes the string, so nothing interrupts the
    // image data.
    EXPECT_EQ(bytes.find('\x1b', 8), bytes.size() - 2);
    EXPECT_FALSE(hasBareLineBreak(bytes));
    // Sixel raster attributes: a pixel aspect of 1:1, then the width and height, straight after
    // the 'q'.
    const std::string raster = "\"1;1;" + std::to_string(c.width) + ";" + std::to_string(c.height);
    EXPECT_EQ(bytes.compare(introducer + 1, raster.size(), raster), 0) << bytes.substr(introducer, 20);
  }
}

TEST(ImageEncoderSixel, SameFrameGivesSameBytes) {
  const TestFrame frame = randomDots(3);
  const ImageArea area{80, 25, 8, 16};
  EXPECT_EQ(encodeFrame(GraphicsProtocol::Sixel, frame.view(), area),
            encodeFrame(GraphicsProtocol::Sixel, frame.view(), area));
}

// --- symbols -------------------------------------------------------------------------------------

struct Colour {
  int r = 0, g = 0, b = 0;
  bool bright() const { return std::max({r, g, b}) >= 128; }
};

struct Cell {
  char32_t symbol = U' ';
  Colour shown;  // what the cell's glyph shows
  Colour behind;  // its background
  // A bright background always shows, while a bright glyph colour counts only if there is a glyph:
  // a space in white on black is still dark. A glyph that is not a space counts as showing its
  // colour, however little of the cell it fills.
  bool visible() const { return behind.bright() || (symbol != U' ' && shown.bright()); }
};

// A small reader of the symbol output: cursor addresses, SGR colours, UTF-8 text.
struct SymbolScreen {
  std::vector<std::vector<Cell>> rows;
  // Counts cursor addresses, not distinct rows. If it equals the number of rows in the grid, and
  // the highest row does too, no row is addressed twice.
  int addressedRows = 0;

  explicit SymbolScreen(const std::string& bytes) {
    // The starting colours are the ones an SGR reset restores.
    Colour fg{170, 170, 170}, bg;
    bool reverse = false;
    // Counted from 1 as in the cursor address; 0 means no address has come yet, and text before
    // the first one is dropped.
    std::size_t row = 0;
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        // A control sequence runs up to its first byte from 0x40 to 0x7E, which says what it does.
        // Those other than 'H' and 'm' are skipped over.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        const std::string params = bytes.substr(i + 2, end - i - 2);
        if (end < bytes.size() && bytes[end] == 'H') {
          // stoi stops at the semicolon, so only the row is taken. The column is ignored, and
          // cells are appended in the order in which they come.
          row = static_cast<std::size_t>(std::stoi(params));
          ++addressedRows;
          if (rows.size() < row) rows.resize(row);
        } else if (end < bytes.size() && bytes[end] == 'm') {
          applySgr(params, fg, bg, reverse);
        }
        i = end + 1;
        continue;
      }
      const char32_t symbol = decodeUtf8(bytes, i);
      // Reverse video is resolved here, so a Cell holds the colours as seen and the tests need not
      // know how they were sent.
      if (row > 0) rows[row - 1].push_back({symbol, reverse ? bg : fg, reverse ? fg : bg});
    }
  }

  static void applySgr(const std::string& params, Colour& fg, Colour& bg, bool& reverse) {
    std::vector<int> v;
    std::size_t at = 0;
    // The <= lets an empty string give one value of 0, so a bare ESC [ m is a reset, as in a
    // terminal.
    while (at <= params.size()) {
      const std::size_t next = std::min(params.find(';', at), params.size());
      v.push_back(next > at ? std::stoi(params.substr(at, next - at)) : 0);
      at = next + 1;
    }
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (v[k] == 0) fg = {170, 170, 170}, bg = {}, reverse = false;
      if (v[k] == 7) reverse = true;
      if ((v[k] == 38 || v[k] == 48) && k + 4 < v.size() && v[k + 1] == 2) {
        (v[k] == 38 ? fg : bg) = {v[k + 2], v[k + 3], v[k + 4]};
        // Steps over the colour's own numbers; otherwise a component of 0 or 7 would be taken for
        // a reset or for reverse video.
        k += 4;
      }
    }
  }

  static char32_t decodeUtf8(const std::string& bytes, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's data bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
    // For E2 96 80 that leaves 2, and the two following bytes bring it to 0x2580, the upper half
    // block.
    char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < bytes.size(); ++k) value = (value << 6) | (bytes[i + k] & 0x3F);
    i += length;
    return value;
  }
};

struct SymbolGridCase {
  ImageArea area;
  int cols, rows;  // the aspect-kept grid
};

const std::array<SymbolGridCase, 3> kSymbolGrids{{
    {{80, 30, 8, 16}, 80, 30},
    {{80, 25, 8, 16}, 67, 25},
    {{200, 60, 10, 20}, 160, 60},
}};

TEST(ImageEncoderSymbols, AddressesEveryRowAndSendsNoLineBreak) {
  const TestFrame frame = randomDots(5);
  for (const auto& c : kSymbolGrids) {
    const std::string bytes = encodeFrame(GraphicsProtocol::Symbols, frame.view(), c.area);
    EXPECT_FALSE(hasBareLineBreak(bytes));
    const SymbolScreen screen(bytes);
    EXPECT_EQ(screen.addressedRows, c.rows);
    ASSERT_EQ(static_cast<int>(screen.rows.size()), c.rows);
    for (const auto& row : screen.rows) EXPECT_EQ(static_cast<int>(row.size()), c.cols);
  }
}

// The symbol row holding frame row y, when y is not at a row boundary (else -1).
int symbolRowOf(int y, int rows) {
  // The pixel's centre scaled to symbol rows. With 25 rows, y = 3 gives 0.18 and so row 0, while y
  // = 95 gives 4.97, too close to row 5 to say which row will show it.
  const double exact = (y + 0.5) * rows / kHeight;
  const double fraction = exact - static_cast<int>(exact);
  return fraction < 0.1 || fraction > 0.9 ? -1 : static_cast<int>(exact);
}

TEST(ImageEncoderSymbols, OnePixelHorizontalLineShowsBrightInEveryColumn) {
  for (const auto& c : kSymbolGrids) {
    for (int y = 3; y < kHeight; y += 23) {
      const int row = symbolRowOf(y, c.rows);
      if (row < 0) continue;
      const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, horizontalLine(y).view(), c.area));
      ASSERT_EQ(static_cast<int>(screen.rows.size()), c.rows);
      int dark = 0;
      for (const Cell& cell : screen.rows[static_cast<std::size_t>(row)]) dark += !cell.visible();
      EXPECT_EQ(dark, 0) << "line y=" << y << " in " << c.cols << "x" << c.rows;
      // Half the grid away, wrapping round at the bottom, nothing may be bright: the line must not
      // smear or be drawn twice.
      const std::size_t away = static_cast<std::size_t>((row + c.rows / 2) % c.rows);
      for (const Cell& cell : screen.rows[away]) EXPECT_FALSE(cell.visible());
    }
  }
}

TEST(ImageEncoderSymbols, OnePixelVerticalLineShowsBrightInEveryRow) {
  for (const auto& c : kSymbolGrids) {
    for (int x = 5; x < kWidth; x += 41) {
      const SymbolScreen screen(encodeFrame(GraphicsProtocol::Symbols, verticalLine(x).view(), c.area));
      const double exact = (x + 0.5) * c.cols / kWidth;
      const int col = static_cast<int>(exact);
      for (const auto& row : screen.rows) {
        ASSERT_EQ(static_cast<int>(row.size()), c.cols);
        // Near a cell border the neighbouring column may show the line instead. Unlike the
        // horizontal test, such positions are kept and not skipped.
        const bool nearEdge = exact - col < 0.1 || exact - col > 0.9;
        const bool seen = row[static_cast<std::size_t>(col)].visible() ||
                          (nearEdge && ((col > 0 && row[static_cast<std::size_t>(col - 1)].visible()) ||
                                        (col + 1 < c.cols && row[static_cast<std::size_t>(col + 1)].visible())));
        EXPECT_TRUE(seen) << "line x=" << x << " in " << c.cols << "x" << c.rows;
      }
    }
  }
}

// --- every protocol ------------------------------------------------------------------------------

TEST(ImageEncoder, BadFramesAndAreasNeverCrash) {
  const TestFrame frame = randomDots(1);
  // Six pixels for the 3 by 2 view below, two of them (200 and 255) beyond the 16 palette colours.
  const std::uint8_t odd[] = {200, 0, 255, 15, 7, 1};
  struct Case {
    PixelView view;
    ImageArea area;
  };
  const std::array<Case, 7> cases{{
      {PixelView{}, ImageArea{}},
      {frame.view(), ImageArea{0, 25, 8, 16}},
      {frame.view(), ImageArea{80, -3, 8, 16}},
      {frame.view(), ImageArea{80, 25, 0, 16}},
      {frame.view(), ImageArea{1, 1, 1, 1}},
      {frame.view(), ImageArea{1000000, 1000000, 1000000, 1000000}},
      {PixelView{odd, 3, 2}, ImageArea{80, 25, 8, 16}},
  }};
  for (const auto protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel, GraphicsProtocol::Symbols}) {
    for (const auto& c : cases) {
      const std::string bytes = encodeFrame(protocol, c.view, c.area);
      EXPECT_FALSE(hasBareLineBreak(bytes));
      const bool drawable = c.view.indices && c.area.cols > 0 && c.area.rows > 0 && c.area.cellWidthPx > 0 &&
                            c.area.cellHeightPx > 0;
      // Input that cannot be drawn must give no bytes at all. The tiny, huge and odd-coloured
      // cases may give an image or nothing, as long as no line break is in it.
      EXPECT_TRUE(drawable || bytes.empty());
    }
  }
}

TEST(ImageEncoder, ParsesProtocolNames) {
  EXPECT_EQ(parseGraphicsProtocol("kitty"), GraphicsProtocol::Kitty);
  EXPECT_EQ(parseGraphicsProtocol("sixel"), GraphicsProtocol::Sixel);
  EXPECT_EQ(parseGraphicsProtocol("symbols"), GraphicsProtocol::Symbols);
  // Names must match in full and in lower case; a trailing space is enough to refuse one.
  for (const char* bad : {"", "Kitty", "sixels", "symbol", "kitty "}) {
    EXPECT_EQ(parseGraphicsProtocol(bad), std::nullopt) << bad;
  }
}

TEST(ImageEncoder, DetectsTheProtocolFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> environment;
    GraphicsProtocol expected;
  };
  // The environment comes in as a map, so the test does not depend on the terminal it runs in.
  // KONSOLE_VERSION decides for sixel although the TERM beside it alone would give symbols, which
  // is also the answer for an empty environment.
  const std::array<Case, 5> cases{{
      {{{"TERM", "xterm-kitty"}}, GraphicsProtocol::Kitty},
      {{{"TERM", "xterm-256color"}, {"KONSOLE_VERSION", "220400"}}, GraphicsProtocol::Sixel},
      {{{"TERM", "xterm-256color"}}, GraphicsProtocol::Symbols},
      {{{"TERM", "tmux-256color"}}, GraphicsProtocol::Symbols},
      {{}, GraphicsProtocol::Symbols},
  }};
  for (const auto& c : cases) EXPECT_EQ(detectGraphicsProtocol(c.environment), c.expected);
}

}  // namespace
}  // namespace cw
