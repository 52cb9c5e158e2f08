// Writing positioned lines and the key-press pause shared by the dialogs.
#include "app/screen_line.h"

namespace cw {

void writeLine(Console& console, const ScreenLine& line, LineEnd end) {
  console.locate(line.row, 1, ReportPlace::kLine);
  if (line.col != 1) console.printTab(line.col);
  console.printText(line.text);
  if (end == LineEnd::Yes) console.endLine();
}

void waitForKey(Console& console) {
  writeLine(console, {25, 25, "< Press any key to continue >"}, LineEnd::No);
  console.waitAnyKey(WaitReason::Pause);
}

}  // namespace cw
