// Writes sixel images of palette indices (enlarged frames in the VGA palette, reduced ones in 16 greys), run-length
// coded.
#include "platform/terminal/images/sixel_encoder.h"

#include <algorithm>
#include <cmath>

#include "platform/terminal/terminal_sequences.h"

namespace cw {
namespace {

constexpr char kSixelZero = '?';  // sixel character of six unset pixels; the others follow it
constexpr int kShortestRun = 4;   // shorter runs are cheaper written out
constexpr double kPercent = 100.0;
constexpr double kFullChannel = 255.0;

// A sixel number: the decimal digits of n.
void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// Appends count copies of the sixel character c, run-length coded when that is shorter.
void appendRun(std::string& out, char c, int count) {
  if (count >= kShortestRun) {
    out += '!';
    appendNumber(out, count);
    out += c;
  } else {
    out.append(static_cast<std::size_t>(count), c);
  }
}

// One band's pixels of one colour, as sixel characters up to the last that sets a pixel.
void appendColourLine(std::string& out, const std::vector<std::uint8_t>& bits, int last) {
  int x = 0;
  while (x <= last) {
    int end = x + 1;
    while (end <= last && bits[static_cast<std::size_t>(end)] == bits[static_cast<std::size_t>(x)]) ++end;
    appendRun(out, static_cast<char>(kSixelZero + bits[static_cast<std::size_t>(x)]), end - x);
    x = end;
  }
}

using Registers = std::array<bool, kPaletteSize>;

// Defines the registers of the colours image uses, black left out; says which are painted.
Registers appendPalette(std::string& out, const IndexImage& image, const Palette& palette) {
  Registers painted{};
  for (std::uint8_t i : image.indices) painted[paletteIndex(i)] = true;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    if (palette[c] == Rgb{0, 0, 0}) painted[c] = false;
    if (!painted[c]) continue;
    out += '#';
    appendNumber(out, static_cast<int>(c));
    out += ";2";  // RGB, in percent
    for (const std::uint8_t channel : {palette[c].red, palette[c].green, palette[c].blue}) {
      out += ';';
      appendNumber(out, static_cast<int>(std::lround(channel * kPercent / kFullChannel)));
    }
  }
  return painted;
}

// The six pixel rows of one band, split by colour.
class BandBits {
 public:
  explicit BandBits(int width) : bits_(kPaletteSize, std::vector<std::uint8_t>(static_cast<std::size_t>(width))) {}

  void take(const IndexImage& image, int top, const Registers& painted) {
    for (auto& b : bits_) std::fill(b.begin(), b.end(), std::uint8_t{0});
    last_.fill(-1);
    const int width = image.size.width;
    for (int r = 0; r < kSixelBandPx && top + r < image.size.height; ++r) {
      const std::uint8_t* row =
          image.indices.data() + static_cast<std::size_t>(top + r) * static_cast<std::size_t>(width);
      for (int x = 0; x < width; ++x) {
        const std::uint8_t c = paletteIndex(row[x]);
        if (!painted[c]) continue;
        bits_[c][static_cast<std::size_t>(x)] |= static_cast<std::uint8_t>(1u << r);
        last_[c] = std::max(last_[c], x);
      }
    }
  }

  // Each colour of the band in turn, each from the band's left edge.
  void append(std::string& out) const {
    bool first = true;
    for (std::size_t c = 0; c < bits_.size(); ++c) {
      if (last_[c] < 0) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      appendNumber(out, static_cast<int>(c));
      appendColourLine(out, bits_[c], last_[c]);
    }
  }

 private:
  std::vector<std::vector<std::uint8_t>> bits_;
  std::array<int, kPaletteSize> last_{};
};

}  // namespace

std::string sixelImage(const IndexImage& image, const Palette& palette) {
  // P2 = 1: pixels left unset keep what the screen shows; "1;1: square pixels.
  std::string out = seq::kDcs + std::string("0;1;0q\"1;1;");
  appendNumber(out, image.size.width);
  out += ';';
  appendNumber(out, image.size.height);
  const Registers painted = appendPalette(out, image, palette);
  BandBits bits(image.size.width);
  for (int top = 0; top < image.size.height; top += kSixelBandPx) {
    if (top > 0) out += '-';  // the next band
    bits.take(image, top, painted);
    bits.append(out);
  }
  out += seq::kSt;
  return out;
}

}  // namespace cw
