// The key-script notation of the headless front-end: characters one key each, a line end = Enter,
// and <Name> for the keys without a printable character; scripts held compactly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace cw {

struct ScriptKey {
  enum class Kind { Key, Break };
  Kind kind = Kind::Key;
  Key key;
  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
  static constexpr ScriptKey of(Key k) { return ScriptKey{Kind::Key, k}; }
  static constexpr ScriptKey brk() { return ScriptKey{Kind::Break, {}}; }
};

// A sequence of script keys in about a byte each: a key with a character code is that code; a key
// without one is 0 and its scan code; Ctrl+Break is 0 and 0.
class KeyScript {
 public:
  // key is a Break, or a key with a code or a scan code (never both 0).
  void push(ScriptKey key);
  std::size_t size() const { return count_; }
  std::size_t storedBytes() const { return bytes_.size(); }
  void reserveBytes(std::size_t bytes) { bytes_.reserve(bytes); }
  void shrinkToFit() { bytes_.shrink_to_fit(); }

  // Reads the key at offset and moves offset past it; nullopt at the end.
  std::optional<ScriptKey> next(std::size_t& offset) const;
  std::vector<ScriptKey> all() const;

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
std::string keyScriptNotation(const std::vector<ScriptKey>& keys);

// The names that may stand between < and >, for --help.
std::string keyScriptNames();

}  // namespace cw
