// Turns the bytes a terminal sends into keys: UTF-8 to code page 437, escape sequences to scan codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace cw {

struct TerminalInput {
  enum class Kind { Key, Break, Suspend };
  Kind kind = Kind::Key;
  Key key;
  friend bool operator==(const TerminalInput&, const TerminalInput&) = default;
};

class KeyDecoder {
 public:
  // Decodes bytes, appending complete inputs to out; an unfinished sequence waits for the next feed.
  void feed(std::string_view bytes, std::vector<TerminalInput>& out);
  // True when an Esc or an unfinished sequence is held back, waiting for more bytes.
  bool pending() const { return !held_.empty(); }
  // The wait after an Esc is over: a lone Esc becomes key 27; an unfinished sequence is dropped.
  void flush(std::vector<TerminalInput>& out);

 private:
  std::string held_;
};

}  // namespace cw
