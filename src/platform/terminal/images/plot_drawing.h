// The plot's drawing apart from its text: the strokes of the frame's own characters taken out, and
// the start circle found, for the encoders that show the text as the terminal's own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/host.h"
#include "plot/font.h"
#include "plot/graphics_screen.h"

namespace cw {

// The frame's pixels without its text: where the frame's font is known, the pixels of each
// character's glyph strokes are cleared (a line drawn through a text cell stays around them);
// without it, the whole cell of every character that is not blank.
struct Drawing {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // row-major colour indices
  PixelView view() const { return {indices.data(), width, height}; }
};
Drawing drawingWithoutText(const Frame& frame, const Font* font);

// The radius of the plot's start circle in pixels: the plot draws it 1 % of the half-range across,
// and the half-range always takes 240 pixels.
constexpr int kStartCircleRadiusPx = 2;

// The centre of the start circle: an outline of that radius whose every pixel is lit, in no text
// cell, with few of its inside and corner pixels lit (a filled area is no circle; of several
// outlines, the least filled, the first of equals). None when there is no such outline.
std::optional<PixelPoint> findStartCircle(PixelView drawing, const TextGrid* text);

}  // namespace cw
