// PNG files written with zlib directly: a 16-colour palette, two pixels a byte.
#include "platform/files/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "base/error_text.h"
#include "platform/files/atomic_file.h"

namespace cw {
namespace {

std::string checkFrame(PixelView frame) {
  if (frame.indices == nullptr || frame.width <= 0 || frame.height <= 0 || frame.width > kMaxPngSidePx ||
      frame.height > kMaxPngSidePx) {
    return "no frame to write";
  }
  const std::size_t count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  const auto* bad =
      std::find_if(frame.indices, frame.indices + count, [](std::uint8_t c) { return c >= kVgaPalette.size(); });
  if (bad != frame.indices + count) return "colour index " + std::to_string(*bad) + " outside the 16-colour palette";
  return {};
}

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kBitsPerPixel = 4;  // 16 colours
constexpr std::uint8_t kColourTypePalette = 3;
constexpr std::uint8_t kRenderingIntentPerceptual = 0;
// zlib's default level, window and memory: on these pictures (long runs of one colour, text and
// one-pixel lines) no other setting is both faster and as small. Run-length only (Z_RLE) takes a
// third of the time but gives files 15-45 % larger; level 9 files 15 % smaller in four times the time.
constexpr int kZlibLevel = Z_DEFAULT_COMPRESSION;
constexpr int kZlibWindowBits = 15;
constexpr int kZlibMemLevel = 8;
constexpr std::size_t kDeflateOutputStepBytes = std::size_t{16} << 10;  // a plot's PNG is 3 to 6 kB

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: its length, type, data and the CRC of type and data.
void appendChunk(std::vector<std::uint8_t>& png, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
  appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// The frame's rows as one zlib stream, or nullopt when zlib fails. Each row is filter type 0 (none:
// the right choice for palette pixels), then two pixels a byte; rows go to zlib one at a time, so
// no copy of the whole picture is made.
std::optional<std::vector<std::uint8_t>> deflateRows(PixelView frame) {
  z_stream stream{};
  if (deflateInit2(&stream, kZlibLevel, Z_DEFLATED, kZlibWindowBits, kZlibMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  const auto width = static_cast<std::size_t>(frame.width);
  std::vector<std::uint8_t> row(1 + (width + 1) / 2);
  std::vector<std::uint8_t> out(kDeflateOutputStepBytes);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  int status = Z_OK;
  for (int y = 0; y < frame.height && status == Z_OK; ++y) {
    const std::uint8_t* in = frame.indices + static_cast<std::size_t>(y) * width;
    row[0] = 0;
    for (std::size_t x = 0; x < width; x += 2) {
      row[1 + x / 2] = static_cast<std::uint8_t>(in[x] << 4 | (x + 1 < width ? in[x + 1] : 0));
    }
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == frame.height ? Z_FINISH : Z_NO_FLUSH;
    do {
      if (stream.avail_out == 0) {
        const std::size_t used = out.size();
        out.resize(used + kDeflateOutputStepBytes);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(kDeflateOutputStepBytes);
      }
      status = deflate(&stream, flush);
    } while (status == Z_OK && (stream.avail_in > 0 || flush == Z_FINISH));  // Z_STREAM_END at the end
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(PixelView frame, const Palette& colours, std::string* error) {
  if (const std::string reason = checkFrame(frame); !reason.empty()) {
    setError(error, reason);
    return std::nullopt;
  }
  const auto width = static_cast<std::uint32_t>(frame.width);
  const auto height = static_cast<std::uint32_t>(frame.height);
  std::vector<std::uint8_t> png(kPngSignature.begin(), kPngSignature.end());

  std::vector<std::uint8_t> header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  header.insert(header.end(), {kBitsPerPixel, kColourTypePalette, 0, 0, 0});  // deflate, no filter method, no interlace
  appendChunk(png, "IHDR", header);
  appendChunk(png, "sRGB", {kRenderingIntentPerceptual});  // the palette's colours are sRGB

  std::vector<std::uint8_t> palette;
  for (const Rgb& colour : colours) palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
  appendChunk(png, "PLTE", palette);

  const std::optional<std::vector<std::uint8_t>> compressed = deflateRows(frame);
  if (!compressed) {
    setError(error, "PNG encoding failed: zlib could not compress the pixels");
    return std::nullopt;
  }
  appendChunk(png, "IDAT", *compressed);
  appendChunk(png, "IEND", {});
  return png;
}

bool writePng(const std::string& path, PixelView frame, std::string* error) {
  if (path.empty()) {
    setError(error, "no file name for the PNG");
    return false;
  }
  const auto bytes = encodePng(frame, error);
  if (!bytes) return false;
  const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return writeFileAtomically(path, data, error);
}

}  // namespace cw
