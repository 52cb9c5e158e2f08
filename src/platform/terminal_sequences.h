// The terminal control sequences the front-end builds from numbers.
#pragma once

#include <string>

#include "console/geometry.h"

namespace cw {

// CSI row ; col H: the cursor to a cell, both counted from 1.
inline void appendCursorTo(std::string& out, Pos p) {
  out += "\x1b[";
  out += std::to_string(p.row);
  out += ';';
  out += std::to_string(p.col);
  out += 'H';
}

inline std::string cursorTo(Pos p) {
  std::string out;
  appendCursorTo(out, p);
  return out;
}

}  // namespace cw
