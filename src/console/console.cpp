// The console services on a pure cell model; the outside is reached only through the Host.
#include "console/console.h"

#include <array>
#include <cassert>

#include "base/shortest_number.h"
#include "console/cp437.h"
#include "console/entry_parse.h"

namespace cw {
namespace {

// Keeps the screen as a grid of cells with a cursor and hands it to the Host as a Frame whenever
// it shows something or asks for a key. Output ends in putCell, which writes the active grid and,
// while graphics are open, the same cell on the surface, so the two stay alike. Wrapping is put
// off: a full row leaves the column at 81 until something needs the next cell. A break or a fatal
// error unwinds by throwing ProgramEnd, and closeConsole then gives the Host the last frame.
constexpr int kPastEnd = kColumns + 1;              // column after a text that filled its row
constexpr std::size_t kKeysTypedAheadAtOnce = 512;  // keys an entry takes from the host in one go

// Faults of the program's own arithmetic are taken before a console operation; whatever the
// operation itself raises (formatting, the front-ends) is dropped when it ends.
class OperationScope {
 public:
  explicit OperationScope(FaultRecorder& faults) { faults.collectFloatingPoint(); }
  ~OperationScope() { discardFloatingPointFaults(); }
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;
};

bool isErase(Key k) { return k.code == code::kBackspace || (k.code == 0 && k.scan == scan::kLeft); }

constexpr std::size_t kToldEntryCodes = 24;  // a longer entry is told by its first codes and "…"

// How an entry was read, where that was otherwise than typed: "“1,5” read as 1".
std::string readingNote(std::string_view entry, std::string_view read) {
  // Code page 437 has one byte per character, so the cut cannot split one: an entry of 30 codes is
  // told by its first 24 and the ellipsis.
  if (entry.empty()) return "nothing typed: read as " + std::string(read);
  std::string note = "“" + cp437ToUtf8(entry.substr(0, kToldEntryCodes));
  if (entry.size() > kToldEntryCodes) note += "…";
  return note + "” read as " + std::string(read);
}

}  // namespace

Console::Console(Host& host) : host_(host) {}

void Console::clearScreen() {
  OperationScope scope(faults_);
  activeGrid().clear();
  if (surface_ != nullptr)
    for (int r = 1; r <= lastRow(); ++r)
      for (int c = 1; c <= kColumns; ++c) surface_->drawCell(Pos{r, c}, kBlank);
  row_ = 1;
  col_ = 1;
}

void Console::locate(int row, int col, ReportPlace place) {
  OperationScope scope(faults_);
  // reportFatalError does not return, so the assignments below only ever take a cell of the screen
  // shown.
  if (row < 1 || row > lastRow() || col < 1 || col > kColumns) reportFatalError(kFatalError, placeNumber(place));
  row_ = row;
  col_ = col;
}

void Console::advanceRow() {
  col_ = 1;
  if (row_ < lastRow()) {
    ++row_;
    return;
  }
  // The row number stays at the last row; what moves is the content, in the grid and on the
  // surface alike.
  activeGrid().scrollUp();
  if (surface_ != nullptr) surface_->scrollTextUp();
}

void Console::settlePendingWrap() {
  if (col_ == kPastEnd) advanceRow();
}

// Filling column 80 leaves the column at 81 and scrolls nothing, so a text may end in the bottom
// right corner without losing the top row.
void Console::putCell(std::uint8_t code) {
  settlePendingWrap();
  const Pos at{row_, col_};
  activeGrid().set(at, code);
  if (surface_ != nullptr) surface_->drawCell(at, code);
  ++col_;
}

void Console::printText(std::string_view text) {
  OperationScope scope(faults_);
  // Stands before the test for empty text, so that printing nothing also notices a waiting break.
  takeBreakIfPending();
  if (text.empty()) return;
  settlePendingWrap();
  const int length = static_cast<int>(text.size());
  // From column 75, 6 characters end at 75 + 6 - 1 = 80 and stay; 7 would end at 81 and move to
  // the next row. A text over 80 long starts at the cursor and is wrapped by putCell.
  if (col_ + length - 1 > kColumns && length <= kColumns) advanceRow();
  for (char c : text) putCell(static_cast<std::uint8_t>(c));
}

void Console::endLine() {
  OperationScope scope(faults_);
  // After a full row this already moves to the next one, and advanceRow moves once more, which
  // leaves an empty row between.
  settlePendingWrap();
  advanceRow();
}

void Console::printTab(int column) {
  OperationScope scope(faults_);
  // Column 100 gives (99 mod 80) + 1 = 20; 0 and 257 both give 1.
  const int target = (column >= 1 && column <= 256) ? ((column - 1) % kColumns) + 1 : 1;
  settlePendingWrap();
  if (target < col_) advanceRow();
  while (col_ < target) putCell(kBlank);
}

void Console::printNumberField(NumberField field, double value) {
  std::string text;
  {
    OperationScope scope(faults_);  // the program's faults are taken first; the formatting's are dropped
    text = formatNumberField(field, value);
  }
  // Called after the scope above has closed: printText opens its own, which would otherwise
  // collect the flags raised by the formatting as faults of the program.
  printText(text);
}

// Undoes one putCell. At the pending column 81 it steps to 80, the cell last written; from column
// 1 it goes back to the end of the row above; at row 1, column 1 it does nothing.
void Console::eraseBack() {
  if (col_ > 1) {
    --col_;
  } else if (row_ > 1) {
    --row_;
    col_ = kColumns;
  } else {
    return;
  }
  const Pos at{row_, col_};
  activeGrid().set(at, kBlank);
  if (surface_ != nullptr) surface_->drawCell(at, kBlank);
}

std::string Console::readEntry() {
  // The line as typed, in a plain array: nothing is then to be destroyed should a key read throw,
  // so that a key costs no more than its call (the page's build would otherwise route each call
  // through a handler). Keys typed ahead come a stretch at a time, a replayed entry of thousands of
  // keys in a few calls.
  std::array<char, kMaxEntryLength> typed{};
  std::size_t length = 0;
  std::array<KeyEvent, kKeysTypedAheadAtOnce> ahead{};
  std::size_t aheadCount = 0;
  std::size_t aheadNext = 0;
  cursorVisible_ = true;
  for (WaitReason reason = WaitReason::Entry;; reason = WaitReason::EntryKey) {
    if (reason == WaitReason::EntryKey && aheadNext == aheadCount) {
      aheadCount = host_.takeTypedAhead(frame(), ahead);
      aheadNext = 0;
    }
    const KeyEvent ev = aheadNext < aheadCount ? ahead[aheadNext++] : host_.waitKey(frame(), reason);
    if (ev.kind == KeyEvent::Kind::Break) endByBreak();
    if (ev.kind != KeyEvent::Kind::Key) continue;
    const Key key = ev.key;
    if (key.code == code::kEnter) break;
    if (isErase(key)) {
      if (length > 0) {
        --length;
        eraseBack();
      }
    } else if (key.code == code::kEsc) {
      // Esc empties the line but does not end the entry.
      for (; length > 0; --length) eraseBack();
    } else if (length < typed.size()) {
      // A key without a code is stored too and takes a blank cell, so the length always equals the
      // number of cells to erase. Once 255 are held further keys are dropped without echo, while
      // Enter and the erasing keys still work.
      typed[length++] = static_cast<char>(key.code);
      putCell(key.hasCode() ? key.code : kBlank);
    }
  }
  cursorVisible_ = false;
  settlePendingWrap();
  advanceRow();
  return std::string(typed.data(), length);
}

double Console::inputNumber() {
  printText("? ");
  OperationScope scope(faults_);
  const std::string entry = readEntry();
  const ParsedNumber n = parseEntryNumber(entry);
  // An overflow does not end the program here; it is recorded, and a later fatal report may show
  // its number.
  if (n.overflowed) faults_.record(kFaultOverflow);
  readAs_ = n.reading == EntryReading::AsTyped ? std::string() : readingNote(entry, shortestText(n.value));
  return n.value;
}

std::string Console::inputString() {
  printText("? ");
  OperationScope scope(faults_);
  const std::string entry = readEntry();
  std::string text = parseEntryText(entry);
  readAs_ = entryTextReading(entry) == EntryReading::AsTyped ? std::string()
                                                             : readingNote(entry, "“" + cp437ToUtf8(text) + "”");
  return text;
}

std::string Console::pollKey() {
  OperationScope scope(faults_);
  const KeyEvent ev = host_.pollKey(frame());
  if (ev.kind == KeyEvent::Kind::Break) endByBreak();
  if (ev.kind == KeyEvent::Kind::None) return {};
  if (ev.key.hasCode()) return std::string(1, static_cast<char>(ev.key.code));
  // The braces build a string of two characters, so the leading zero code is kept and the caller
  // can tell such a key by its length.
  return std::string{'\0', static_cast<char>(ev.key.scan)};
}

void Console::waitAnyKey(WaitReason reason) {
  OperationScope scope(faults_);
  for (;;) {
    const KeyEvent ev = host_.waitKey(frame(), reason);
    if (ev.kind == KeyEvent::Kind::Break) endByBreak();
    if (ev.kind == KeyEvent::Kind::Key) return;
  }
}

void Console::show() {
  OperationScope scope(faults_);
  host_.show(frame());
}

void Console::checkBreak() {
  FloatingPointFlagsGuard keep;
  if (host_.breakRequested()) endByBreak();
}

void Console::checkAbandon() {
  FloatingPointFlagsGuard keep;
  if (host_.abandonRequested()) throw WorkAbandoned{};
}

double Console::steadySec() {
  FloatingPointFlagsGuard keep;
  return host_.steadySec();
}

void Console::showProgress(std::string_view note) {
  FloatingPointFlagsGuard keep;
  host_.showProgress(note);
}

void Console::takeBreakIfPending() {
  if (host_.breakRequested()) endByBreak();
}

void Console::endByBreak() {
  cursorVisible_ = false;
  throw ProgramEnd{EndReason::Break};
}

// Only the surface's address is kept: it must live until closeGraphics.
void Console::openGraphics(GraphicsSurface& surface) {
  surface_ = &surface;
  graphicsGrid_.clear();
  row_ = 1;
  col_ = 1;
  cursorVisible_ = false;
}

void Console::closeGraphics() {
  surface_ = nullptr;
  text_.clear();
  row_ = 1;
  col_ = 1;
  cursorVisible_ = false;
}

// Leaving graphics blanks the text screen and homes the cursor, so the report then stands on row
// 2. With no fault recorded, locate's call shows 5; otherwise the first recorded fault is shown
// instead.
void Console::reportFatalError(int number, int location) {
  if (surface_ != nullptr) closeGraphics();
  cursorVisible_ = false;
  settlePendingWrap();
  advanceRow();
  const int shown = faults_.first() != 0 ? faults_.first() : number;
  std::string report = "Error " + std::to_string(shown);
  if (location != 0) report += " at pgm-ctr: " + std::to_string(location);
  for (char c : report) putCell(static_cast<std::uint8_t>(c));
  // Kept in a member because closeConsole passes it on only after the throw has unwound this call.
  pendingReport_ = report;
  throw ProgramEnd{EndReason::Fatal};
}

void Console::closeConsole(EndReason reason) {
  FloatingPointFlagsGuard keep;
  // A break during graphics therefore ends on a blank text screen; after a fatal error the surface
  // is already gone, and the report stays visible.
  if (surface_ != nullptr) closeGraphics();
  cursorVisible_ = false;
  host_.finish(frame(), reason, reason == EndReason::Fatal ? pendingReport_ : std::string_view{});
}

Pos Console::cursor() const {
  if (col_ != kPastEnd) return Pos{row_, col_};
  // A full row 10 shows the cursor at row 11, column 1. On the last row that cell exists only
  // after a scroll, so column 80 is given.
  return row_ < lastRow() ? Pos{row_ + 1, 1} : Pos{row_, kColumns};
}

Frame Console::frame() const {
  Frame f;
  f.mode = surface_ != nullptr ? ScreenMode::Graphics : ScreenMode::Text;
  // Points at the console's own grid, so the frame shows later changes and must not outlive the
  // console.
  f.text = &grid();
  if (surface_ != nullptr) f.pixels = surface_->pixelView();
  f.cursor = cursor();
  f.cursorVisible = cursorVisible_;
  f.hint = hint_;
  f.readAs = readAs_;
  f.caution = caution_;
  return f;
}

}  // namespace cw
