// Image sizes for the terminal encoders, and area averaging (readable, colours kept) beside plot's
// whole-multiple enlarging (crisp).
#include "platform/terminal/images/image_scaling.h"

#include <algorithm>
#include <cmath>

#include "base/portable_math.h"

namespace cw {
namespace {

constexpr double kDisplayGamma = 2.2;  // light is averaged linearly, then encoded for the screen
constexpr int kShades = kPaletteSize - 1;

// For one axis: the source pixels each destination pixel covers, with the share of each.
struct Cover {
  int first = 0;
  std::vector<double> weights;  // of source pixels first, first + 1, ...; they sum to 1 inside the source
};

std::vector<Cover> covers(int sourceLength, int targetLength, Ratio ratio) {
  std::vector<Cover> out(static_cast<std::size_t>(targetLength));
  const double step = static_cast<double>(ratio.den) / static_cast<double>(ratio.num);
  for (int i = 0; i < targetLength; ++i) {
    const double from = i * step, to = (i + 1) * step;
    Cover& c = out[static_cast<std::size_t>(i)];
    c.first = static_cast<int>(from);
    for (int s = c.first; s < sourceLength && s < to; ++s) {
      c.weights.push_back((std::min<double>(s + 1, to) - std::max<double>(s, from)) / step);
    }
  }
  return out;
}

std::size_t pixelIndex(int x, int y, int width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// The shade (0 dark .. kShades full) that shows a linear light.
int shadeOf(double light) {
  const double shown = libm::pow(std::clamp(light, 0.0, 1.0), 1.0 / kDisplayGamma);
  return static_cast<int>(std::lround(shown * kShades));
}

}  // namespace

// Integer division drops the remainder, and the tighter axis decides: 640 x 480 in 1300 x 1000
// gives 2, in 700 x 400 gives 0, meaning not even one copy fits. Neither side of image may be
// zero.
int wholeScale(PixelSize image, PixelSize box) { return std::min(box.width / image.width, box.height / image.height); }

Ratio fittingRatio(PixelSize frame, PixelSize room) {
  if (static_cast<std::int64_t>(room.width) * frame.height <= static_cast<std::int64_t>(room.height) * frame.width)
    return {room.width, frame.width};
  return {room.height, frame.height};
}

PixelSize pictureSize(PixelSize frame, Ratio ratio) {
  return {ratio.unitsFor(frame.width), ratio.unitsFor(frame.height)};
}

ShadedImage shadesOf(PixelView drawing, Ratio ratio) {
  // The colours the drawing uses, each a slot of shades.
  std::array<int, kPaletteSize> slotOf{};
  slotOf.fill(-1);
  std::vector<std::uint8_t> colours;
  const std::size_t count = static_cast<std::size_t>(drawing.width) * static_cast<std::size_t>(drawing.height);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = paletteIndex(drawing.indices[i]);
    if (c != kColourBlack && slotOf[c] < 0) slotOf[c] = 0;
  }
  for (std::size_t c = 0; c < slotOf.size(); ++c)
    if (slotOf[c] == 0) {
      slotOf[c] = static_cast<int>(colours.size());
      colours.push_back(static_cast<std::uint8_t>(c));
    }
  const int slots = std::max<int>(1, static_cast<int>(colours.size()));
  const int shadesPerSlot = kShades / slots;

  ShadedImage out;
  out.image.size = pictureSize({drawing.width, drawing.height}, ratio);
  const PixelSize size = out.image.size;
  for (std::size_t k = 0; k < colours.size(); ++k)
    for (int j = 1; j <= shadesPerSlot; ++j) {
      const Rgb full = kVgaPalette[colours[k]];
      const auto part = [&](std::uint8_t channel) {
        return static_cast<std::uint8_t>(std::lround(channel * static_cast<double>(j) / shadesPerSlot));
      };
      out.palette[1 + k * static_cast<std::size_t>(shadesPerSlot) + static_cast<std::size_t>(j - 1)] = {
          part(full.red), part(full.green), part(full.blue)};
    }

  // Across: each source row's light per colour, averaged to the picture's width.
  const std::vector<Cover> across = covers(drawing.width, size.width, ratio);
  const auto slotsAt = [slots](std::size_t pixel) { return pixel * static_cast<std::size_t>(slots); };
  std::vector<double> rows(static_cast<std::size_t>(drawing.height) * static_cast<std::size_t>(size.width) *
                           static_cast<std::size_t>(slots));
  for (int y = 0; y < drawing.height; ++y) {
    const std::uint8_t* src = drawing.indices + pixelIndex(0, y, drawing.width);
    for (int x = 0; x < size.width; ++x) {
      const Cover& c = across[static_cast<std::size_t>(x)];
      double* sum = &rows[slotsAt(pixelIndex(x, y, size.width))];
      for (std::size_t k = 0; k < c.weights.size(); ++k) {
        const int slot = slotOf[paletteIndex(src[c.first + static_cast<int>(k)])];
        if (slot >= 0) sum[slot] += c.weights[k];
      }
    }
  }
  // Down: the light per colour under each pixel; its shade in the colour with most.
  const std::vector<Cover> down = covers(drawing.height, size.height, ratio);
  out.image.indices.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
  std::vector<double> sum(static_cast<std::size_t>(slots));
  for (int y = 0; y < size.height; ++y) {
    const Cover& c = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < size.width; ++x) {
      std::fill(sum.begin(), sum.end(), 0.0);
      for (std::size_t k = 0; k < c.weights.size(); ++k) {
        const double* part = &rows[slotsAt(pixelIndex(x, c.first + static_cast<int>(k), size.width))];
        for (int s = 0; s < slots; ++s) sum[static_cast<std::size_t>(s)] += c.weights[k] * part[s];
      }
      double light = 0;
      for (const double s : sum) light += s;
      const int shade = shadeOf(light);
      if (shade == 0) continue;
      const auto most = static_cast<int>(std::max_element(sum.begin(), sum.end()) - sum.begin());
      const int step = (shade * shadesPerSlot + kShades - 1) / kShades;  // 1 .. shadesPerSlot
      out.image.indices[pixelIndex(x, y, size.width)] = static_cast<std::uint8_t>(1 + most * shadesPerSlot + step - 1);
    }
  }
  return out;
}

}  // namespace cw
