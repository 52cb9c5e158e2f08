// The console services: the screen with its cursor, text output, number fields, line entry,
// key polling, Ctrl+Break, the fatal error report and the close-down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/faults.h"
#include "console/graphics_surface.h"
#include "console/host.h"
#include "console/number_field.h"
#include "console/report_places.h"
#include "console/text_grid.h"

namespace cw {

constexpr int kMaxEntryLength = 255;
constexpr int kFatalError = 5;

// Thrown to unwind to the driver when the program ends (Ctrl+Break, end of input, fatal error).
struct ProgramEnd {
  EndReason reason;
};

// Thrown to unwind to the driver when the user abandons the long work of a plot (the abandon key).
struct WorkAbandoned {};

class Console {
 public:
  explicit Console(Host& host);

  // All cells blank, cursor to row 1, column 1.
  void clearScreen();
  // Cursor to a cell of the screen shown; outside it is fatal error 5 at the caller's place.
  void locate(int row, int col, ReportPlace place);
  // Writes from the cursor on: a text that does not fit on the rest of the row (and is at most 80
  // long) starts on the next row; writing past column 80 goes on at column 1 of the next row.
  void printText(std::string_view text);
  // Cursor to column 1 of the next row; on the last row the screen scrolls up one row.
  void endLine();
  // Blanks up to column ((n - 1) mod 80) + 1 (1 for n outside 1..256), on the next row if it lies left.
  void printTab(int column);
  void printNumberField(NumberField field, double value);
  // "? ", an entry line, a line end; the number read from the entry. Where it was read otherwise
  // than typed, the frames tell how (Frame::readAs) until the next entry is read.
  double inputNumber();
  // "? ", an entry line, a line end; the text field read from the entry, told as inputNumber's.
  std::string inputString();
  // The oldest key as 1 character, or 2 (code 0 and scan code); empty when none waits. Never waits.
  std::string pollKey();
  // Waits, without using the processor, until a key comes, as polling again and again would.
  void waitAnyKey(WaitReason reason);
  // Why the next input is asked again, shown beside the screen where a front-end has room (not in
  // its cells, nor in a transcript); the empty text takes it away.
  void setHint(std::string_view why) { hint_ = why; }
  // A caution about what was entered, shown as the hint is until the empty text takes it away.
  void setCaution(std::string_view text) { caution_ = text; }
  const std::string& caution() const { return caution_; }
  // Presents the screen now (a notice shown during a computation).
  void show();
  // During long work: ends the program at once if Ctrl+Break is waiting.
  void checkBreak();
  // During long work: abandons it at once (throws WorkAbandoned) if its abandon key was typed.
  void checkAbandon();
  // During long work: the host's steady clock, and its progress note (empty: none).
  double steadySec();
  void showProgress(std::string_view note);

  // The graphics screen's 30-row grid takes the place of the text screen, blank, cursor at 1,1.
  void openGraphics(GraphicsSurface& surface);
  // Back to the 25-row text screen, blank, cursor at 1,1, cursor hidden.
  void closeGraphics();
  bool graphicsShown() const { return surface_ != nullptr; }

  // "Error N at pgm-ctr: L" on the text screen (a recorded fault's number takes N's place), then ends.
  [[noreturn]] void reportFatalError(int number, int location);
  // Hands the last screen to the front-end; runs at every end of the program.
  void closeConsole(EndReason reason);

  FaultRecorder& faults() { return faults_; }
  // Collects the floating-point faults the program's own arithmetic raised since the last call.
  void collectFaults() { faults_.collectFloatingPoint(); }

  const TextGrid& grid() const { return surface_ ? graphicsGrid_ : text_; }
  // The cursor as it will be used next (a row left full shows at column 1 of the next row).
  Pos cursor() const;
  Frame frame() const;

 private:
  TextGrid& activeGrid() { return surface_ ? graphicsGrid_ : text_; }
  int lastRow() const { return grid().rows(); }
  void settlePendingWrap();
  void advanceRow();
  void putCell(std::uint8_t code);
  void eraseBack();
  std::string readEntry();
  [[noreturn]] void endByBreak();
  void takeBreakIfPending();

  Host& host_;
  TextGrid text_{kTextRows};
  TextGrid graphicsGrid_{kGraphicsRows};
  GraphicsSurface* surface_ = nullptr;
  int row_ = 1;
  int col_ = 1;  // 81 after a text filled the row: the next character starts the next row
  bool cursorVisible_ = false;
  std::string pendingReport_;
  std::string hint_;
  std::string readAs_;
  std::string caution_;
  FaultRecorder faults_;
};

}  // namespace cw
