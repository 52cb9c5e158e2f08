// Reading the font file (gzip or plain) through zlib and handing its bytes to the font parser.
#include "platform/files/font_file.h"

#include <zlib.h>
#include <cstdlib>

#include <array>
#include <cerrno>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/error_text.h"
#include "platform/files/file_system.h"
#include "platform/files/input_file.h"

namespace cw {
namespace {

// The system fonts, tried in this order after any override.
constexpr std::array<std::string_view, 3> kDefaultFontPaths = {
    "/usr/share/consolefonts/default8x16.psf.gz",  // Debian console-data
    "/usr/share/unifont/unifont.hex",              // GNU Unifont, the fallback
    "/usr/share/unifont/unifont.hex.gz",
};

constexpr std::size_t kMaxFontBytes = std::size_t{32} << 20;  // far above any 8 x 16 font file, packed or not
constexpr unsigned kReadChunkBytes = 1U << 16;

struct GzCloser {
  void operator()(gzFile f) const { gzclose(f); }
};
using GzHandle = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

// The whole (decompressed) content of a file, or nullopt with the reason in *reason. Only a
// regular file is read: a FIFO or a device named as the font would wait or never end.
std::optional<std::string> readFileBytes(const std::string& path, std::string* reason) {
  OpenedInput opened = openInput(path, kMaxFontBytes, Pipes::Refuse);
  if (!opened.fd) {
    *reason = opened.reason;
    return std::nullopt;
  }
  errno = 0;
  const GzHandle file(gzdopen(opened.fd.get(), "rb"));
  if (!file) {
    *reason = errno != 0 ? systemReason() : "cannot open";
    return std::nullopt;
  }
  opened.fd.release();  // gzclose closes it
  std::string bytes;
  std::array<char, kReadChunkBytes> chunk;
  for (;;) {
    const int got = gzread(file.get(), chunk.data(), kReadChunkBytes);
    if (got < 0) {
      int code = 0;
      const char* message = gzerror(file.get(), &code);
      *reason = code == Z_ERRNO ? systemReason() : std::string(message);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
    if (bytes.size() > kMaxFontBytes) {
      *reason = "too large for a font file";
      return std::nullopt;
    }
  }
  return bytes;
}

bool looksLikePsf1(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x36 &&
         static_cast<unsigned char>(bytes[1]) == 0x04;
}

std::optional<Font> loadOne(const std::string& path, std::string* reason) {
  const auto bytes = readFileBytes(path, reason);
  if (!bytes) return std::nullopt;
  return looksLikePsf1(*bytes) ? Font::fromPsf(*bytes, reason) : Font::fromUnifontHex(*bytes, reason);
}

}  // namespace

std::optional<Font> loadFirstFont(const std::vector<std::string>& paths, std::string* error) {
  std::string tried;
  for (const std::string& path : paths) {
    std::string reason;
    if (auto font = loadOne(path, &reason)) return font;
    tried += (tried.empty() ? "" : "; ") + path + ": " + reason;
  }
  setError(error, "no usable 8x16 font (tried " + (tried.empty() ? std::string("nothing") : tried) +
                      "; install console-data)");
  return std::nullopt;
}

std::string namedFontPath(const std::string& optionValue) {
  if (!optionValue.empty()) return optionValue;
  const char* env = std::getenv("CWTRACER_FONT");
  return env != nullptr ? env : "";
}

std::optional<std::string> namedFontRefusal(const std::string& path) {
  const OpenedInput opened = openInput(path, kMaxFontBytes, Pipes::Refuse);
  if (opened.problem == InputProblem::WrongKind || opened.problem == InputProblem::TooLarge) return opened.reason;
  return std::nullopt;
}

RunFont loadRunFont(const std::string& optionValue) {
  RunFont run;
  const std::string named = namedFontPath(optionValue);
  if (const auto refusal = named.empty() ? std::nullopt : namedFontRefusal(named)) {
    run.error = "cannot use the font " + quotedForMessage(named) + ": " + *refusal;
    run.refused = true;
    return run;
  }
  run.font = loadFont(named, &run.error);
  return run;
}

std::optional<Font> loadFont(const std::string& overridePath, std::string* error) {
  // A font asked for by name is the only one tried: falling back would hide that it is unusable.
  if (!overridePath.empty()) return loadFirstFont({overridePath}, error);
  return loadFirstFont(std::vector<std::string>(kDefaultFontPaths.begin(), kDefaultFontPaths.end()), error);
}

}  // namespace cw
