// Kitty graphics for the graphics frame: whole multiples where the frame fits, else greys over cells; zlib, chunked.
#include "platform/terminal/images/kitty_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/terminal_sequences.h"

namespace cw {
namespace {

constexpr std::size_t kKittyChunkBytes = 4096;  // base64 bytes per escape (kitty's graphics protocol)
constexpr int kZlibWindowBits = 15;             // zlib's defaults
constexpr int kZlibMemLevel = 8;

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

// Compresses rows as they come into one zlib stream (what kitty's o=z inflates). Run-length
// matching suits a line drawing on black: within a few KB of the default strategy's output, in a
// third of the time.
class ZlibWriter {
 public:
  ZlibWriter() {
    ok_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kZlibWindowBits, kZlibMemLevel, Z_RLE) == Z_OK;
  }
  ~ZlibWriter() {
    if (ok_) deflateEnd(&stream_);
  }
  ZlibWriter(const ZlibWriter&) = delete;
  ZlibWriter& operator=(const ZlibWriter&) = delete;

  void write(std::vector<std::uint8_t>& bytes) { run(bytes.data(), bytes.size(), Z_NO_FLUSH); }

  // The whole stream, or nothing when zlib failed.
  std::vector<std::uint8_t> finish() {
    run(nullptr, 0, Z_FINISH);
    return ok_ ? std::move(out_) : std::vector<std::uint8_t>{};
  }

 private:
  void run(std::uint8_t* bytes, std::size_t length, int flush) {
    if (!ok_) return;
    stream_.next_in = bytes;
    stream_.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    do {
      const std::size_t used = out_.size();
      out_.resize(used + kBlockBytes);
      stream_.next_out = out_.data() + used;
      stream_.avail_out = kBlockBytes;
      status = deflate(&stream_, flush);
      out_.resize(used + kBlockBytes - stream_.avail_out);
    } while (status == Z_OK && (stream_.avail_in > 0 || stream_.avail_out == 0 || flush == Z_FINISH));
    ok_ = flush == Z_FINISH ? status == Z_STREAM_END : (status == Z_OK || status == Z_BUF_ERROR);
  }

  static constexpr uInt kBlockBytes = 16384;
  z_stream stream_{};
  bool ok_ = false;
  std::vector<std::uint8_t> out_;
};

// Kitty's zlib form, sent in chunks; q=2 on every chunk (kitty reads it per chunk) so no reply
// ever reaches the keyboard stream, C=1 so the cursor stays put.

// What kitty is sent: the pixel size of the image, and the cells it is scaled over (0: its own size).
struct KittyPlacement {
  PixelSize pixels;
  int cols = 0;
  int rows = 0;
};

std::string kittyEscapes(const std::string& payload, const KittyPlacement& placement) {
  std::string out;
  for (std::size_t start = 0; start == 0 || start < payload.size(); start += kKittyChunkBytes) {
    const bool more = start + kKittyChunkBytes < payload.size();
    out += seq::kKittyGraphics;
    if (start == 0) {
      out += "a=T,f=24,s=" + std::to_string(placement.pixels.width) + ",v=" + std::to_string(placement.pixels.height) +
             ",o=z,C=1,";
      if (placement.cols > 0) out += "c=" + std::to_string(placement.cols) + ",r=" + std::to_string(placement.rows) + ",";
    }
    out += more ? "m=1,q=2;" : "m=0,q=2;";
    out.append(payload, start, kKittyChunkBytes);
    out += seq::kSt;
  }
  return out;
}

// A whole multiple of the frame where one fits the area's pixels. Else the most cells that keep
// the frame's aspect: the frame is averaged down to their pixels and placed over them, so a
// terminal whose cell size is not what it said still puts it there. (Kitty itself samples when it
// scales an image down, and a panel's digits would lose their strokes.)
KittyPlacement kittyPlacement(PixelSize frame, PixelSize area, PixelSize cell, int scale) {
  if (scale >= 1) return {{frame.width * scale, frame.height * scale}, 0, 0};
  const PixelSize fit = fitKeepingAspect(frame, area);
  const int cols = std::max(1, fit.width / cell.width), rows = std::max(1, fit.height / cell.height);
  return {{cols * cell.width, rows * cell.height}, cols, rows};
}

// Packed RGB rows (f=24) into one zlib stream.
template <typename RowSource>
std::vector<std::uint8_t> compressRgb(PixelSize size, const Palette& palette, RowSource row) {
  ZlibWriter zlib;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(size.width));
  std::vector<std::uint8_t> rgb(indices.size() * 3);
  for (int y = 0; y < size.height; ++y) {
    row(y, indices.data());
    for (std::size_t x = 0; x < indices.size(); ++x) {
      const Rgb c = palette[indices[x]];
      rgb[3 * x] = c.red;
      rgb[3 * x + 1] = c.green;
      rgb[3 * x + 2] = c.blue;
    }
    zlib.write(rgb);
  }
  return zlib.finish();
}

}  // namespace

// The cursor stays put (C=1) and q=2 on every chunk (kitty reads it per chunk) keeps replies out
// of the keyboard stream. Enlarged rows go to zlib as they are made.
std::string encodeKittyFrame(PixelView frame, PixelSize area, PixelSize cell) {
  const PixelSize source{frame.width, frame.height};
  const int scale = wholeScale(source, area);
  const KittyPlacement placement = kittyPlacement(source, area, cell, scale);
  std::vector<std::uint8_t> compressed;
  if (scale >= 1) {
    compressed = compressRgb(placement.pixels, kVgaPalette, [&](int y, std::uint8_t* out) { enlargedRow(frame, scale, y, out); });
  } else {
    const IndexImage image = averageToGreys(frame, placement.pixels);
    compressed = compressRgb(placement.pixels, kGreyPalette, [&](int y, std::uint8_t* out) {
      std::copy_n(image.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.size.width),
                  image.size.width, out);
    });
  }
  if (compressed.empty()) return {};
  return kittyEscapes(base64(compressed.data(), compressed.size()), placement);
}


std::string kittyDeleteImages() {
  // d=A: every placement on screen, and the image data they held.
  return seq::kKittyGraphics + std::string("a=d,d=A,q=2") + seq::kSt;
}

}  // namespace cw
