// Formats screen snapshots for the headless transcript.
#include "platform/notation/transcript.h"

#include <array>

#include "console/cp437.h"

namespace cw {

// Builds text blocks that show a screen: a header line starting with ===, then the rows as UTF-8.
// waitSnapshot and endSnapshot choose the header's words, formatSnapshot writes it and
// snapshotRows adds the body.
std::string_view waitName(WaitReason reason) {
  switch (reason) {
    case WaitReason::Entry:
    case WaitReason::EntryKey:
      return "entry";
    case WaitReason::Pause:
      return "pause";
    case WaitReason::PlotKey:
      return "key";
  }
  return "key";
}

std::string formatSnapshot(const Frame& frame, std::string_view kind, std::string_view extra) {
  std::string out = "=== ";
  out += kind;
  out += " cursor " + std::to_string(frame.cursor.row) + "," + std::to_string(frame.cursor.col);
  if (!extra.empty()) {
    out += ' ';
    out += extra;
  }
  out += '\n';
  return out + snapshotRows(frame);
}

std::string snapshotRows(const Frame& frame) {
  std::string out;
  for (int r = 1; r <= frame.text->rows(); ++r) {
    std::string row = cp437ToUtf8(frame.text->row(r));
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row is emptied
    // but still gets its line.
    row.erase(row.find_last_not_of(' ') + 1);
    out += row;
    out += '\n';
  }
  return out;
}

std::string waitSnapshot(const Frame& frame, WaitReason reason, std::string_view files) {
  // files is joined on without a space, so a non-empty value must bring its own.
  const std::string extra = "wait " + std::string(waitName(reason)) + std::string(files);
  return formatSnapshot(frame, frame.mode == ScreenMode::Graphics ? "graphics" : "text", extra);
}

std::string endSnapshot(const Frame& frame, EndReason reason) {
  static constexpr std::array<std::string_view, 3> kEndNames = {"normal", "break", "fatal"};
  // The enum's number is the index, so kEndNames must follow the order of EndReason.
  return formatSnapshot(frame, "end", kEndNames[static_cast<std::size_t>(reason)]);
}

}  // namespace cw
