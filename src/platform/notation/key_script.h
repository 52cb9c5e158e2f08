// The key-script notation of the headless front-end: characters one key each, a line end = Enter,
// and <Name> for the keys without a printable character; scripts held compactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace cw {

// A sequence of the host's key events (keys and Breaks) in about a byte each: a key with a
// character code is that code; a key without one is 0 and its scan code; Ctrl+Break is 0 and 0.
class KeyScript {
 public:
  // key is a Break, or a key with a code or a scan code (never both 0); never Kind::None.
  void push(KeyEvent key);
  // The keys with these character codes, one a byte, in one go (none of them 0).
  void pushCodes(std::string_view codes);
  std::size_t size() const { return count_; }
  std::size_t storedBytes() const { return bytes_.size(); }
  void reserveBytes(std::size_t bytes) { bytes_.reserve(bytes); }
  void shrinkToFit() { bytes_.shrink_to_fit(); }

  // Reads the key at offset and moves offset past it; nullopt at the end. (Inline: the loops that
  // take a script's keys call it for each.)
  std::optional<KeyEvent> next(std::size_t& offset) const {
    if (offset >= bytes_.size()) return std::nullopt;
    const auto first = static_cast<std::uint8_t>(bytes_[offset++]);
    if (first != 0) return KeyEvent::of(Key::ch(first));
    const auto second = static_cast<std::uint8_t>(bytes_[offset++]);
    return second == 0 ? KeyEvent::brk() : KeyEvent::of(Key::extended(second));
  }
  std::vector<KeyEvent> all() const;
  // The notation of the keys stored from offset from to offset to (offsets as next() moves them).
  std::string notation(std::size_t from, std::size_t to) const;
  std::string notation() const { return notation(0, bytes_.size()); }

 private:
  std::string bytes_;
  std::size_t count_ = 0;
};

struct ScriptError {
  int line = 0;    // from 1
  int column = 0;  // from 1, in characters
  std::string message;
};

struct ParsedScript {
  KeyScript keys;
  std::optional<ScriptError> error;  // set when the script is not valid; keys is then empty
};

ParsedScript parseKeyScript(std::string_view text);

// The notation of keys: parsing it gives the same keys back.
std::string keyScriptNotation(const std::vector<KeyEvent>& keys);

}  // namespace cw
