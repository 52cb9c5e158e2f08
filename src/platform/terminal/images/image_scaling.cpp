// Image sizes for the terminal encoders, and area averaging (readable) beside plot's whole-multiple
// enlarging (crisp).
#include "platform/terminal/images/image_scaling.h"

#include <algorithm>
#include <cmath>

#include "base/portable_math.h"

namespace cw {
namespace {

constexpr double kDisplayGamma = 2.2;  // light is averaged linearly, then encoded for the screen
constexpr int kGreyLevels = kPaletteSize;
constexpr double kFullChannel = 255.0;

double linearLight(std::uint8_t channel) { return libm::pow(channel / kFullChannel, kDisplayGamma); }

// Linear luminance (Rec. 709 weights) of each palette colour.
std::array<double, kPaletteSize> paletteLight(const Palette& palette) {
  std::array<double, kPaletteSize> light{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb c = palette[i];
    light[i] = 0.2126 * linearLight(c.red) + 0.7152 * linearLight(c.green) + 0.0722 * linearLight(c.blue);
  }
  return light;
}

Palette greyPalette() {
  Palette p{};
  for (int k = 0; k < kGreyLevels; ++k) {
    const auto v = static_cast<std::uint8_t>(std::lround(k * kFullChannel / (kGreyLevels - 1)));
    p[static_cast<std::size_t>(k)] = {v, v, v};
  }
  return p;
}

// For one axis: the source pixels each destination pixel covers, with the share of each.
struct Cover {
  int first = 0;
  std::vector<double> weights;  // of source pixels first, first + 1, ...; they sum to 1
};

std::vector<Cover> covers(int sourceLength, int targetLength) {
  std::vector<Cover> out(static_cast<std::size_t>(targetLength));
  const double step = static_cast<double>(sourceLength) / targetLength;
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

// Each row of the frame averaged across to width pixels, in linear light.
std::vector<double> averageAcross(PixelView frame, int width) {
  const std::array<double, kPaletteSize> light = paletteLight(kVgaPalette);
  const std::vector<Cover> across = covers(frame.width, width);
  std::vector<double> rows(static_cast<std::size_t>(frame.height) * static_cast<std::size_t>(width));
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* src = frame.indices + pixelIndex(0, y, frame.width);
    for (int x = 0; x < width; ++x) {
      const Cover& c = across[static_cast<std::size_t>(x)];
      double sum = 0;
      for (std::size_t k = 0; k < c.weights.size(); ++k)
        sum += c.weights[k] * light[paletteIndex(src[c.first + static_cast<int>(k)])];
      rows[pixelIndex(x, y, width)] = sum;
    }
  }
  return rows;
}

// The grey level that shows a linear light.
std::uint8_t greyLevel(double light) {
  const double shown = libm::pow(std::clamp(light, 0.0, 1.0), 1.0 / kDisplayGamma);
  return static_cast<std::uint8_t>(std::lround(shown * (kGreyLevels - 1)));
}

}  // namespace

const Palette kGreyPalette = greyPalette();

IndexImage averageToGreys(PixelView frame, PixelSize size) {
  const std::vector<double> rows = averageAcross(frame, size.width);
  const std::vector<Cover> down = covers(frame.height, size.height);
  IndexImage out{
      size, std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height))};
  for (int y = 0; y < size.height; ++y) {
    const Cover& c = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < size.width; ++x) {
      double sum = 0;
      for (std::size_t k = 0; k < c.weights.size(); ++k)
        sum += c.weights[k] * rows[pixelIndex(x, c.first + static_cast<int>(k), size.width)];
      out.indices[pixelIndex(x, y, size.width)] = greyLevel(sum);
    }
  }
  return out;
}

int wholeScale(PixelSize image, PixelSize box) { return std::min(box.width / image.width, box.height / image.height); }

}  // namespace cw
