// Kitty graphics: a palette PNG in base64, chunked, with its placement; and the delete request.
#include "platform/terminal/images/kitty_encoder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/png_writer.h"
#include "platform/terminal/terminal_sequences.h"

namespace cw {
namespace {

// A multiple of 4, so each chunk but the last holds whole base64 groups, as kitty requires.
constexpr std::size_t kKittyChunkBytes = 4096;  // base64 bytes per escape (kitty's graphics protocol)

// Packs up to three bytes into 24 bits and emits four 6-bit digits; n input bytes give n + 1
// digits, the rest '='. The single byte 0xFF becomes "/w==".
std::string base64(const std::uint8_t* data, std::size_t length) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  for (std::size_t i = 0; i < length; i += 3) {
    const std::size_t n = std::min<std::size_t>(3, length - i);
    std::uint32_t bits = std::uint32_t{data[i]} << 16;
    if (n > 1) bits |= std::uint32_t{data[i + 1]} << 8;
    if (n > 2) bits |= data[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= n ? kAlphabet[(bits >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

std::string kittyEscapes(const std::string& payload, const KittyPlacement& placement) {
  std::string out;
  // The start == 0 test lets an empty payload still produce one closing escape. 5000 bytes go out
  // as 4096 with m=1, then 904 with m=0.
  for (std::size_t start = 0; start == 0 || start < payload.size(); start += kKittyChunkBytes) {
    const bool more = start + kKittyChunkBytes < payload.size();
    out += seq::kKittyGraphics;
    // Only the first chunk carries the image's keys; later ones continue it with m and q alone.
    if (start == 0) {
      out += "a=T,f=100,C=1,";
      // cols alone decides: at 0, rows is ignored too.
      if (placement.cols > 0)
        out += "c=" + std::to_string(placement.cols) + ",r=" + std::to_string(placement.rows) + ",";
      // OverText writes no z and so gets kitty's default, 0.
      if (placement.layer == KittyLayer::UnderText) out += "z=-1,";
      if (placement.layer == KittyLayer::Backdrop) out += "z=-2,";
    }
    out += more ? "m=1,q=2;" : "m=0,q=2;";
    // append stops at the payload's end, which makes the last chunk short.
    out.append(payload, start, kKittyChunkBytes);
    out += seq::kSt;
  }
  return out;
}

}  // namespace

std::string kittyImage(const IndexImage& image, const Palette& palette, const KittyPlacement& placement) {
  const auto png = encodePng(PixelView{image.indices.data(), image.size.width, image.size.height}, palette, nullptr);
  if (!png) return {};
  return kittyEscapes(base64(png->data(), png->size()), placement);
}

std::string kittyBackdrop(int cols, int rows) {
  // One pixel is enough, since c and r stretch it over the cells; this needs cols above 0.
  const IndexImage black{{1, 1}, {0}};
  return kittyImage(black, kVgaPalette, {cols, rows, KittyLayer::Backdrop});
}

std::string kittyDeleteImages() {
  // d=A: every placement on screen, and the image data they held.
  return seq::kKittyGraphics + std::string("a=d,d=A,q=2") + seq::kSt;
}

}  // namespace cw
