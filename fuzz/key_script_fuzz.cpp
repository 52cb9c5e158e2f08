// Fuzzes the key-script parser: arbitrary bytes give keys or an error with a place, never a crash;
// the notation of any keys reads back as the same keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/notation/key_script.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "key script: %s\n", what);
  std::abort();
}

void expectReadsBack(const std::vector<cw::KeyEvent>& keys) {
  const cw::ParsedScript again = cw::parseKeyScript(cw::keyScriptNotation(keys));
  if (again.error) fail("the notation of keys does not parse");
  if (again.keys.all() != keys) fail("the notation of keys reads back as other keys");
}

// The bytes read as keys: 0 then s is the key without a code of scan s (or a Break for s = 0),
// any other byte the key of that code.
std::vector<cw::KeyEvent> keysOf(std::string_view bytes) {
  std::vector<cw::KeyEvent> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b != 0) {
      keys.push_back(cw::KeyEvent::of(cw::Key::ch(b)));
    } else if (++i < bytes.size() && bytes[i] != 0) {
      keys.push_back(cw::KeyEvent::of(cw::Key::extended(static_cast<std::uint8_t>(bytes[i]))));
    } else {
      keys.push_back(cw::KeyEvent::brk());
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const cw::ParsedScript parsed = cw::parseKeyScript(bytes);
  if (parsed.error) {
    if (parsed.error->line < 1 || parsed.error->column < 1 || parsed.keys.size() != 0)
      fail("an error without its place");
  } else {
    if (parsed.keys.size() > size || parsed.keys.storedBytes() > size) fail("more keys than bytes");
    expectReadsBack(parsed.keys.all());
  }
  expectReadsBack(keysOf(bytes));
  return 0;
}
