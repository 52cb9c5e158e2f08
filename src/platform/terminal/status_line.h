// The words the terminal shows outside the program's screen: the message that the terminal is too
// small, and the status line below or beside the screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace cw {

// "Enlarge the terminal to 80 × 20 (now 79 × 25), or run cwtracer --window. Ctrl+C quits.", with
// neededRows for the 20.
std::string tooSmallMessage(int cols, int rows, int neededRows);

// Text broken into lines of at most width characters (of UTF-8), at blanks where it can.
std::vector<std::string> wrapWords(std::string_view text, int width);

// The status line's parts: the keys that matter while the program waits for reason (none: it
// works, and the abandon key is named); then its notes on the input: why it is asked again
// (hint), why the data of the plot is not written (dataRefusal), how the last entry was read
// (readAs) and a caution, each where there is one; then where the last plot went.
std::vector<std::string> statusParts(std::optional<WaitReason> reason, std::string_view hint,
                                     std::string_view lastWritten, std::string_view dataRefusal = {},
                                     std::string_view readAs = {}, std::string_view caution = {});
// How many notes statusParts gives for them.
int statusNotes(std::string_view hint, std::string_view dataRefusal, std::string_view readAs, std::string_view caution);

// Where the status words go: the row below the rows the screen takes (from column firstCol), else
// a band of columns beside the screen's 80 columns (from its first row); row 0 where there is no room.
struct StatusPlace {
  int row = 0;
  int col = 0;
};
StatusPlace statusPlace(int cols, int rows, int usedRows, int firstCol = 1, int firstRow = 1);

// The lines of the status words at place: below the screen a part a row where the rows suffice,
// else one row (the notes, the parts after the keys, first); beside it each part wrapped to the
// band, a blank line between parts. Each line fits the terminal's cols.
std::vector<std::string> statusLines(const std::vector<std::string>& parts, int notes, StatusPlace place, int cols,
                                     int rows, int usedRows);

}  // namespace cw
