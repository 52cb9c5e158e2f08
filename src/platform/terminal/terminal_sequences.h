// Every control sequence the terminal front-end writes, and the bytes that open and close the
// terminal's replies: fixed ones by name, cursor addressing built from numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/geometry.h"

namespace cw {
namespace seq {

// The introducers and the terminator that every sequence here is made of.
inline constexpr char kEsc = '\x1b';
inline constexpr char kCsi[] = "\x1b[";  // control sequence: CSI parameters final
inline constexpr char kDcs[] = "\x1bP";  // device control string (sixel images), ended by kSt
inline constexpr char kApc[] = "\x1b_";  // application program command (kitty graphics), ended by kSt
inline constexpr char kSt[] = "\x1b\\";  // string terminator

// Colours: all attributes off; light grey on black (the text screen); bright white on black.
inline constexpr char kResetAttributes[] = "\x1b[0m";
inline constexpr char kGreyOnBlack[] = "\x1b[0;37;40m";
inline constexpr char kBrightWhiteOnBlack[] = "\x1b[0;97;40m";
// The plot's braille where the two-body path is: light red on black where it is alone, bright
// white on red where the other path (or an axis) shares the cell.
inline constexpr char kLightRedOnBlack[] = "\x1b[0;91;40m";
inline constexpr char kBrightWhiteOnRed[] = "\x1b[0;97;41m";
// Bright white on the terminal's own background: kitty shows an image placed under the text
// through such cells only.
inline constexpr char kBrightWhiteOnDefault[] = "\x1b[0;97m";
// Dark grey on black: words beside the screen that are not part of it.
inline constexpr char kDimOnBlack[] = "\x1b[0;90;40m";

inline constexpr char kClearScreen[] = "\x1b[2J";
inline constexpr char kEraseToLineEnd[] = "\x1b[K";
inline constexpr char kHideCursor[] = "\x1b[?25l";
inline constexpr char kShowCursor[] = "\x1b[?25h";
inline constexpr char kAutowrapOff[] = "\x1b[?7l";
inline constexpr char kAutowrapOn[] = "\x1b[?7h";
inline constexpr char kAlternateScreenOn[] = "\x1b[?1049h";
inline constexpr char kAlternateScreenOff[] = "\x1b[?1049l";
// xterm's Meta (1036) and Alt (1039) sending ESC before the key: saved, set, and put back as saved.
inline constexpr char kSaveAltSendsEsc[] = "\x1b[?1036;1039s";
inline constexpr char kSetAltSendsEsc[] = "\x1b[?1036;1039h";
inline constexpr char kRestoreAltSendsEsc[] = "\x1b[?1036;1039r";

// Questions: the cell size in pixels (answered CSI 6 ; height ; width t) and the primary device
// attributes (answered CSI ? ... c, by every terminal).
inline constexpr char kAskCellSize[] = "\x1b[16t";
inline constexpr char kAskDeviceAttributes[] = "\x1b[c";
// XTSMGRAPHICS, read the largest sixel geometry: answered CSI ? 2 ; 0 ; width ; height S (status
// 0), an error status, or nothing.
inline constexpr char kAskLargestSixel[] = "\x1b[?2;1;0S";

// Every kitty graphics command, and its replies, opens with this; it ends with kSt.
inline constexpr char kKittyGraphics[] = "\x1b_G";

// Sequences joined into one constant at compile time: static bytes, which even a signal handler
// may write.
template <std::size_t N>
struct Joined {
  char bytes[N + 1]{};
  constexpr std::string_view view() const { return {bytes, N}; }
};

template <const auto&... Parts>
constexpr auto join() {
  Joined<((sizeof Parts - 1) + ...)> out;
  std::size_t at = 0;
  const auto append = [&](std::string_view part) {
    for (const char c : part) out.bytes[at++] = c;
  };
  (append(Parts), ...);
  return out;
}

}  // namespace seq

// CSI row ; col H: the cursor to a cell, both counted from 1.
inline void appendCursorTo(std::string& out, Pos p) {
  out += seq::kCsi;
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
