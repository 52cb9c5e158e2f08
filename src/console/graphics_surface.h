// What the console needs of the graphics screen to write text on its 80 x 30 grid.
#pragma once

#include <cstdint>

#include "console/geometry.h"
#include "console/host.h"

namespace cw {

class GraphicsSurface {
 public:
  virtual ~GraphicsSurface() = default;
  // A character replaces its whole 8 x 16 cell.
  virtual void drawCell(Pos cell, std::uint8_t code) = 0;
  // The pixels move up one text row; the bottom text row becomes black.
  virtual void scrollTextUp() = 0;
  virtual PixelView pixelView() const = 0;
};

}  // namespace cw
