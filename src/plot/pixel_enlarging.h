// Frames of colour indices enlarged by a whole multiple, each pixel repeated scale x scale times:
// crisp, for the terminal's images and the sweep's larger chart alike.
#pragma once

#include <cstdint>
#include <vector>

#include "console/host.h"
#include "plot/vga_palette.h"

namespace cw {

// A frame colour index as a palette index (anything above 15 shows as 15).
inline std::uint8_t paletteIndex(std::uint8_t index) { return index < kPaletteSize ? index : kPaletteSize - 1; }

// Row y of frame enlarged scale times (each pixel repeated), as frame.width * scale palette indices.
void enlargedRow(PixelView frame, int scale, int y, std::uint8_t* out);
// The whole frame so enlarged: frame.width * scale by frame.height * scale palette indices, row-major.
std::vector<std::uint8_t> enlargedFrame(PixelView frame, int scale);

}  // namespace cw
