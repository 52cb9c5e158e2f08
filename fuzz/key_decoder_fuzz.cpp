// Fuzzes the terminal key decoder: the same keys whether the bytes come in one read or split at any
// point, and every Ctrl+C a Break (every Ctrl+Z a suspend) wherever it stands.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using Inputs = std::vector<cw::TerminalInput>;

constexpr std::size_t kEverySplitUpTo = 256;  // longer inputs are split at this many places
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlZ = 0x1A;

[[noreturn]] void fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "key decoder: %s (split at %zu)\n", what, at);
  std::abort();
}

struct Decoded {
  Inputs beforeFlush;
  bool pending = false;
  Inputs all;  // after the wait for more is over
};

// Feeds the bytes in pieces of the given lengths (the rest in a last one), then flushes.
Decoded decode(std::string_view bytes, const std::vector<std::size_t>& pieces) {
  cw::KeyDecoder d;
  Decoded out;
  for (std::size_t n : pieces) {
    d.feed(bytes.substr(0, n), out.beforeFlush);
    bytes.remove_prefix(std::min(n, bytes.size()));
  }
  d.feed(bytes, out.beforeFlush);
  out.pending = d.pending();
  out.all = out.beforeFlush;
  d.flush(out.all);
  if (d.pending()) fail("still pending after the flush", 0);
  return out;
}

void expectSame(const Decoded& whole, const Decoded& split, std::size_t at) {
  if (split.beforeFlush != whole.beforeFlush) fail("other keys when split", at);
  if (split.pending != whole.pending) fail("another pending state when split", at);
  if (split.all != whole.all) fail("other keys after the flush when split", at);
}

std::size_t countKind(const Inputs& inputs, cw::TerminalInput::Kind kind) {
  return static_cast<std::size_t>(
      std::count_if(inputs.begin(), inputs.end(), [kind](const cw::TerminalInput& in) { return in.kind == kind; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Decoded whole = decode(bytes, {});
  if (whole.all.size() > size) fail("more keys than bytes", 0);
  const auto count = [&](std::uint8_t b) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), static_cast<char>(b)));
  };
  if (countKind(whole.all, cw::TerminalInput::Kind::Break) != count(kCtrlC)) fail("a Ctrl+C that is no Break", 0);
  if (countKind(whole.all, cw::TerminalInput::Kind::Suspend) != count(kCtrlZ)) fail("a Ctrl+Z that is no suspend", 0);

  const std::size_t step = size <= kEverySplitUpTo ? 1 : size / kEverySplitUpTo;
  for (std::size_t at = 1; at < size; at += step) expectSame(whole, decode(bytes, {at}), at);
  expectSame(whole, decode(bytes, std::vector<std::size_t>(size, 1)), 1);  // a byte a read
  return 0;
}
