// The key-script notation of the headless front-end: characters one key each, a line end = Enter,
// and <Name> for the keys without a printable character.
#pragma once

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
};

struct ScriptError {
  int line = 0;    // from 1
  int column = 0;  // from 1, in characters
  std::string message;
};

struct ParsedScript {
  std::vector<ScriptKey> keys;
  std::optional<ScriptError> error;  // set when the script is not valid; keys is then empty
};

ParsedScript parseKeyScript(std::string_view text);

// The names that may stand between < and >, for --help.
std::string keyScriptNames();

}  // namespace cw
