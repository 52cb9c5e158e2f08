// Encodes the 640 x 480 graphics frame for a terminal: kitty graphics, sixel, or Unicode symbols.
#include "platform/image_encoder.h"

#include <chafa.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cw {
namespace {

// Limits that keep absurd areas from costing unbounded time or memory.
constexpr int kMaxAreaCells = 500;
constexpr int kMaxCellPx = 128;
constexpr int kMaxBoxPx = 4096;

constexpr std::size_t kKittyChunkBytes = 4096;  // base64 bytes per kitty escape
constexpr int kSixelBandPx = 6;                 // pixel rows of one sixel band
constexpr int kZlibWindowBits = 15;             // zlib's defaults
constexpr int kZlibMemLevel = 8;
constexpr int kChafaThreads = 4;                // fixed, so chafa's output never depends on the machine
// Symbols are quadrant blocks: any 2 x 2 pattern of two colours is one exact glyph, so a cell
// pooled to 2 x 2 shows its lit pixels at full brightness. Chafa reads each cell as 8 x 8 pixels.
constexpr int kSymbolSubPx = 2;
constexpr int kChafaCellPx = CHAFA_SYMBOL_WIDTH_PIXELS;
constexpr auto kSymbolTags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                                          CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD);

struct Rgb {
  std::uint8_t r, g, b;
};

// The 16 VGA colours; index 0 black, 15 bright white.
constexpr std::array<Rgb, 16> kVgaPalette{{{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00},
                                           {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
                                           {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55},
                                           {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                                           {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55},
                                           {0xFF, 0xFF, 0xFF}}};

const std::array<std::pair<std::string_view, GraphicsProtocol>, 3> kProtocolNames{{
    {"kitty", GraphicsProtocol::Kitty},
    {"sixel", GraphicsProtocol::Sixel},
    {"symbols", GraphicsProtocol::Symbols},
}};

// The image protocols in order of preference, by the sequence that starts an image.
constexpr std::array<std::pair<ChafaTermSeq, GraphicsProtocol>, 2> kProtocolSequences{{
    {CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, GraphicsProtocol::Kitty},
    {CHAFA_TERM_SEQ_BEGIN_SIXELS, GraphicsProtocol::Sixel},
}};

struct PixelSize {
  int width = 0;
  int height = 0;
};

// An image of colour indices owned here: the frame after scaling.
struct IndexImage {
  PixelSize size;
  std::vector<std::uint8_t> indices;
};

// The area's cell counts and cell size, clamped to sane bounds; empty when unusable.
struct CellBox {
  int cols = 0;
  int rows = 0;
  int cellWidthPx = 0;
  int cellHeightPx = 0;
  bool empty() const { return cols <= 0 || rows <= 0 || cellWidthPx <= 0 || cellHeightPx <= 0; }
  PixelSize pixels() const {
    return {std::min(cols * cellWidthPx, kMaxBoxPx), std::min(rows * cellHeightPx, kMaxBoxPx)};
  }
};

CellBox clampArea(const ImageArea& area) {
  return {std::clamp(area.cols, 0, kMaxAreaCells), std::clamp(area.rows, 0, kMaxAreaCells),
          std::clamp(area.cellWidthPx, 0, kMaxCellPx), std::clamp(area.cellHeightPx, 0, kMaxCellPx)};
}

bool usable(PixelView frame) { return frame.indices != nullptr && frame.width > 0 && frame.height > 0; }

// The largest size of image that fits in box with the aspect kept (no integer constraint).
PixelSize fitKeepingAspect(PixelSize image, PixelSize box) {
  const std::int64_t widthLimited = std::int64_t{box.width} * image.height;
  const std::int64_t heightLimited = std::int64_t{box.height} * image.width;
  if (widthLimited <= heightLimited) {
    return {box.width, std::max(1, static_cast<int>(widthLimited / image.width))};
  }
  return {std::max(1, static_cast<int>(heightLimited / image.height)), box.height};
}

// Integer multiples of image where one fits in box (crisp pixels), else the largest aspect-kept fit.
PixelSize targetSize(PixelSize image, PixelSize box) {
  const int scale = std::min(box.width / image.width, box.height / image.height);
  if (scale >= 1) return {image.width * scale, image.height * scale};
  return fitKeepingAspect(image, box);
}

// For each destination index, the source range [first, last) it covers; never empty.
std::vector<std::pair<int, int>> sourceSpans(int sourceLength, int targetLength) {
  std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(targetLength));
  for (int i = 0; i < targetLength; ++i) {
    const int first = static_cast<int>(std::int64_t{i} * sourceLength / targetLength);
    const int last = static_cast<int>((std::int64_t{i + 1} * sourceLength + targetLength - 1) / targetLength);
    spans[static_cast<std::size_t>(i)] = {first, std::max(last, first + 1)};
  }
  return spans;
}

std::uint8_t paletteIndex(std::uint8_t index) { return std::min<std::uint8_t>(index, 15); }

// Scales frame to size a row at a time: nearest when enlarging, max-pooling when shrinking, so
// that one-pixel lines survive (any lit pixel beats black).
class MaxSampler {
 public:
  MaxSampler(PixelView frame, PixelSize size)
      : frame_(frame),
        size_(size),
        cols_(sourceSpans(frame.width, size.width)),
        rows_(sourceSpans(frame.height, size.height)),
        rowMax_(static_cast<std::size_t>(frame.width)) {}

  // Writes the size.width colour indices of row y to out.
  void row(int y, std::uint8_t* out) {
    const auto span = rows_[static_cast<std::size_t>(y)];
    if (span != pooledSpan_) poolRows(span);
    for (int x = 0; x < size_.width; ++x) {
      const auto [left, right] = cols_[static_cast<std::size_t>(x)];
      out[x] = paletteIndex(*std::max_element(rowMax_.begin() + left, rowMax_.begin() + right));
    }
  }

 private:
  void poolRows(std::pair<int, int> span) {
    std::fill(rowMax_.begin(), rowMax_.end(), std::uint8_t{0});
    for (int sy = span.first; sy < span.second; ++sy) {
      const std::uint8_t* src = frame_.indices + static_cast<std::size_t>(sy) * frame_.width;
      std::transform(rowMax_.begin(), rowMax_.end(), src, rowMax_.begin(),
                     [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); });
    }
    pooledSpan_ = span;
  }

  PixelView frame_;
  PixelSize size_;
  std::vector<std::pair<int, int>> cols_;
  std::vector<std::pair<int, int>> rows_;
  std::vector<std::uint8_t> rowMax_;  // the frame's rows of pooledSpan_, max-pooled
  std::pair<int, int> pooledSpan_{-1, -1};
};

IndexImage resampleMax(PixelView frame, PixelSize size) {
  MaxSampler sampler(frame, size);
  IndexImage out{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) * size.height)};
  for (int y = 0; y < size.height; ++y) sampler.row(y, out.indices.data() + static_cast<std::size_t>(y) * size.width);
  return out;
}

// Opaque RGBA of canvas size with image in its top-left corner and black elsewhere, for chafa.
std::vector<std::uint8_t> toRgba(const IndexImage& image, PixelSize canvas) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(canvas.width) * canvas.height * 4, 0);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const bool inside = x < image.size.width && y < image.size.height;
      const Rgb c = inside ? kVgaPalette[image.indices[static_cast<std::size_t>(y) * image.size.width + x]]
                           : kVgaPalette[0];
      std::uint8_t* px = rgba.data() + (static_cast<std::size_t>(y) * canvas.width + x) * 4;
      px[0] = c.r;
      px[1] = c.g;
      px[2] = c.b;
      px[3] = 0xFF;
    }
  }
  return rgba;
}

std::string cursorTo(int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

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
std::string kittyEscapes(const std::string& payload, PixelSize size) {
  std::string out;
  for (std::size_t start = 0; start == 0 || start < payload.size(); start += kKittyChunkBytes) {
    const bool more = start + kKittyChunkBytes < payload.size();
    out += "\x1b_G";
    if (start == 0) {
      out += "a=T,f=24,s=" + std::to_string(size.width) + ",v=" + std::to_string(size.height) + ",o=z,C=1,";
    }
    out += more ? "m=1,q=2;" : "m=0,q=2;";
    out.append(payload, start, kKittyChunkBytes);
    out += "\x1b\\";
  }
  return out;
}

// Kitty gets the scaled pixels themselves, so the terminal resamples nothing; rows go to zlib as
// they are made, as packed RGB (f=24).
std::string encodeKitty(PixelView frame, const CellBox& box) {
  const PixelSize size = targetSize({frame.width, frame.height}, box.pixels());
  MaxSampler sampler(frame, size);
  ZlibWriter zlib;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(size.width));
  std::vector<std::uint8_t> rgb(indices.size() * 3);
  for (int y = 0; y < size.height; ++y) {
    sampler.row(y, indices.data());
    for (std::size_t x = 0; x < indices.size(); ++x) {
      const Rgb c = kVgaPalette[indices[x]];
      rgb[3 * x] = c.r;
      rgb[3 * x + 1] = c.g;
      rgb[3 * x + 2] = c.b;
    }
    zlib.write(rgb);
  }
  const std::vector<std::uint8_t> compressed = zlib.finish();
  if (compressed.empty()) return {};
  return cursorTo(1, 1) + kittyEscapes(base64(compressed.data(), compressed.size()), size);
}

// --- libchafa ---------------------------------------------------------------------------------

struct ChafaDeleter {
  void operator()(ChafaCanvasConfig* p) const { chafa_canvas_config_unref(p); }
  void operator()(ChafaCanvas* p) const { chafa_canvas_unref(p); }
  void operator()(ChafaSymbolMap* p) const { chafa_symbol_map_unref(p); }
  void operator()(ChafaTermInfo* p) const { chafa_term_info_unref(p); }
  void operator()(GString* p) const { g_string_free(p, TRUE); }
};
template <typename T>
using ChafaPtr = std::unique_ptr<T, ChafaDeleter>;

// Chafa's sixel output depends on its thread count; a fixed count makes every frame's bytes the
// same on every machine (chafa's setting is process-wide).
void fixChafaThreads() {
  static std::once_flag once;
  std::call_once(once, [] { chafa_set_n_threads(kChafaThreads); });
}

// What chafa draws: the output kind, its colours, its cells and the pixel size of one cell
// (0: chafa's default).
struct ChafaGrid {
  ChafaPixelMode pixelMode = CHAFA_PIXEL_MODE_SYMBOLS;
  ChafaCanvasMode canvasMode = CHAFA_CANVAS_MODE_TRUECOLOR;
  int cols = 0;
  int rows = 0;
  int cellWidthPx = 0;
  int cellHeightPx = 0;
};

// Runs chafa on an RGBA buffer of exactly the grid's pixel size, so it resamples nothing.
std::string chafaPrint(const ChafaGrid& grid, const std::vector<std::uint8_t>& rgba, PixelSize pixels) {
  fixChafaThreads();
  ChafaPtr<ChafaCanvasConfig> config{chafa_canvas_config_new()};
  chafa_canvas_config_set_pixel_mode(config.get(), grid.pixelMode);
  chafa_canvas_config_set_canvas_mode(config.get(), grid.canvasMode);
  chafa_canvas_config_set_geometry(config.get(), grid.cols, grid.rows);
  if (grid.cellWidthPx > 0) chafa_canvas_config_set_cell_geometry(config.get(), grid.cellWidthPx, grid.cellHeightPx);
  chafa_canvas_config_set_optimizations(config.get(), CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  ChafaPtr<ChafaSymbolMap> symbols{chafa_symbol_map_new()};
  chafa_symbol_map_add_by_tags(symbols.get(), kSymbolTags);
  chafa_canvas_config_set_symbol_map(config.get(), symbols.get());

  ChafaPtr<ChafaCanvas> canvas{chafa_canvas_new(config.get())};
  if (!canvas) return {};
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), pixels.width, pixels.height,
                               pixels.width * 4);
  // The fallback info carries every sequence, so forcing a pixel mode always prints something.
  ChafaPtr<ChafaTermInfo> info{chafa_term_db_get_fallback_info(chafa_term_db_get_default())};
  ChafaPtr<GString> printed{chafa_canvas_print(canvas.get(), info.get())};
  return printed ? std::string(printed->str, printed->len) : std::string{};
}

int roundUp(int value, int step) { return (value + step - 1) / step * step; }

// Sixel draws in bands of six pixel rows and chafa rescales any other height, which blurs one-pixel
// lines: the image is padded black to whole bands, as one chafa cell of exactly its size. It keeps
// off the area's last row, where the cursor lands below the image, so the terminal never scrolls.
// Chafa's fixed 16-colour palette holds every colour the frame has and spares it building one.
std::string encodeSixel(PixelView frame, const CellBox& box) {
  const PixelSize area = box.pixels();
  const PixelSize bandBox{area.width, (area.height - box.cellHeightPx) / kSixelBandPx * kSixelBandPx};
  if (bandBox.height <= 0) return {};
  const IndexImage image = resampleMax(frame, targetSize({frame.width, frame.height}, bandBox));
  const PixelSize canvas{image.size.width, roundUp(image.size.height, kSixelBandPx)};
  const ChafaGrid grid{CHAFA_PIXEL_MODE_SIXELS, CHAFA_CANVAS_MODE_INDEXED_16, 1, 1, canvas.width, canvas.height};
  return cursorTo(1, 1) + chafaPrint(grid, toRgba(image, canvas), canvas);
}

// Chafa ends each row with a bare "\n"; each row is addressed instead, so no line feed is sent.
std::string addressRows(const std::string& printed) {
  std::string out = cursorTo(1, 1);
  int row = 1;
  for (const char c : printed) {
    if (c == '\n') {
      out += cursorTo(++row, 1);
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Symbol cells are roughly twice as tall as wide: the grid takes the cells that keep the frame's
// aspect. The frame is max-pooled to 2 x 2 per cell, then enlarged without blending to chafa's
// 8 x 8 per cell, so chafa neither averages a thin line away nor blurs the quadrant edges.
std::string encodeSymbols(PixelView frame, const CellBox& box) {
  const PixelSize fit = fitKeepingAspect({frame.width, frame.height}, box.pixels());
  const ChafaGrid grid{CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_TRUECOLOR,
                       std::clamp((fit.width + box.cellWidthPx / 2) / box.cellWidthPx, 1, box.cols),
                       std::clamp((fit.height + box.cellHeightPx / 2) / box.cellHeightPx, 1, box.rows), 0, 0};
  const IndexImage pooled = resampleMax(frame, {grid.cols * kSymbolSubPx, grid.rows * kSymbolSubPx});
  const PixelSize cellPixels{grid.cols * kChafaCellPx, grid.rows * kChafaCellPx};
  const IndexImage blocks =
      resampleMax(PixelView{pooled.indices.data(), pooled.size.width, pooled.size.height}, cellPixels);
  return addressRows(chafaPrint(grid, toRgba(blocks, cellPixels), cellPixels));
}

}  // namespace

std::optional<GraphicsProtocol> parseGraphicsProtocol(std::string_view name) {
  for (const auto& [text, protocol] : kProtocolNames) {
    if (text == name) return protocol;
  }
  return std::nullopt;
}

std::string encodeFrame(GraphicsProtocol protocol, PixelView frame, const ImageArea& area) {
  const CellBox box = clampArea(area);
  if (!usable(frame) || box.empty()) return {};
  switch (protocol) {
    case GraphicsProtocol::Kitty: return encodeKitty(frame, box);
    case GraphicsProtocol::Sixel: return encodeSixel(frame, box);
    case GraphicsProtocol::Symbols: return encodeSymbols(frame, box);
  }
  return {};
}

std::string clearImages(GraphicsProtocol protocol) {
  // d=A: every placement on screen, and the image data they held.
  return protocol == GraphicsProtocol::Kitty ? std::string("\x1b_Ga=d,d=A,q=2\x1b\\") : std::string{};
}

GraphicsProtocol detectGraphicsProtocol(const std::map<std::string, std::string>& environment) {
  std::vector<std::string> entries;
  entries.reserve(environment.size());
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<gchar*> envp;
  envp.reserve(entries.size() + 1);
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ChafaPtr<ChafaTermInfo> info{chafa_term_db_detect(chafa_term_db_get_default(), envp.data())};
  for (const auto& [sequence, protocol] : kProtocolSequences) {
    if (info && chafa_term_info_have_seq(info.get(), sequence)) return protocol;
  }
  return GraphicsProtocol::Symbols;
}

}  // namespace cw
