// Presents frames in a real terminal and reads its keys without ever spinning.
#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

#include "console/abandon_key.h"
#include "console/progress_note.h"
#include "platform/terminal/images/kitty_encoder.h"
#include "platform/terminal/status_line.h"
#include "platform/terminal/terminal_sequences.h"
#include "platform/terminal/terminal_state.h"

namespace cw {
namespace {

constexpr int kEscWaitMs = 40;  // a lone Esc is told from a sequence by this pause after it
constexpr std::size_t kReadChunkBytes = 4096;
constexpr int kProbeWaitMs = 300;  // how long the first plot waits for the terminal's answers
// How long the fatal error's report may wait for a terminal that does not read, after the terminal
// is given back: one that reads at all takes its 2 kB at once.
constexpr int kReportWaitMs = 1000;
// Where the hidden cursor rests while the plot is shown: a resize cannot push the screen away from
// row 1, as it can from a row near the bottom.
constexpr Pos kCursorAtPlot{1, 1};
// Between two looks at the terminal for a Ctrl+C while the program works or writes its screen: often
// enough that the key acts at once, seldom enough that a redraw per key typed ahead costs no system calls.
constexpr auto kBreakLookInterval = std::chrono::milliseconds(1);
// Before the plot, and before the notice that the terminal is too small: the screen cleared, no cursor.
constexpr auto kPlotScreen = seq::join<seq::kGreyOnBlack, seq::kClearScreen, seq::kHideCursor>();
constexpr auto kNoticeScreen = seq::join<seq::kResetAttributes, seq::kClearScreen, seq::kHideCursor>();

}  // namespace

TerminalHost::TerminalHost(int inFd, int screenFd, const GraphicsChoice& graphics, RunRecord& record, const Font* font)
    : in_(inFd), graphics_(graphics), protocol_(graphics.forced), record_(record), font_(font) {
  if (!terminal::take(inFd, screenFd)) throw TerminalUnavailable("stdin is not a terminal");
  screen_ = terminal::screenFd();
  write(std::string(terminal::enterSequence()) + probeQuestionsFor(graphics));  // the answers come back with the keys
  sixelAsked_ = graphics.forced == GraphicsProtocol::Sixel;                     // with the questions above
  refreshSize();
}

GraphicsProtocol TerminalHost::protocol() {
  if (protocol_) return *protocol_;
  awaitAnswers(1);
  protocol_ = protocolFromAnswers(probe_, graphics_);
  if (*protocol_ == GraphicsProtocol::Sixel && probe_.sixel()) {
    // Only a terminal that speaks sixel is asked how large an image it takes (others may not know
    // the question).
    write(TerminalProbe::query(ProbeQuestions::LargestSixel));
    awaitAnswers(probe_.attributeReplies() + 1);
    sixelAsked_ = true;
  }
  return *protocol_;
}

void TerminalHost::askLargestSixel() {
  if (sixelAsked_ || protocol_ != GraphicsProtocol::Sixel) return;
  sixelAsked_ = true;
  probe_.forgetLargestImage();  // an answer that is no size leaves it unknown, not as it was
  write(TerminalProbe::query(ProbeQuestions::LargestSixel));
  awaitAnswers(probe_.attributeReplies() + 1);
}

void TerminalHost::awaitAnswers(int replies) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeWaitMs);
  while (probe_.attributeReplies() < replies && !inputClosed_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    readInput(static_cast<int>(left));
  }
}

TerminalHost::~TerminalHost() { terminal::giveBack(); }

// Waits in poll() while the terminal takes no more, reading its keys meanwhile: a Break (or the
// terminal hanging up) gives up the rest, which would only delay the end.
void TerminalHost::write(std::string_view bytes) {
  struct KeysMeanwhile final : terminal::WhileWriting {
    explicit KeysMeanwhile(TerminalHost& h) : host(h) {}
    int keysFd() const override { return host.in_; }
    void readKeys() override { host.readOnce(0); }
    bool giveUp() const override { return host.breakSeen_ || host.inputClosed_; }
    TerminalHost& host;
  } meanwhile(*this);
  if (!terminal::writeWithin(screen_, bytes, kForever, &meanwhile)) renderer_.invalidate();  // it shows only part
}

void TerminalHost::refreshSize() {
  struct winsize ws {};
  if (ioctl(screen_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    const std::array<int, 4> size{ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
    if (windowSize_ && *windowSize_ != size) sixelAsked_ = false;
    windowSize_ = size;
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
    const bool pixelsKnown = ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row;
    const auto told = probe_.cellPixels();
    cellWidthPx_ = pixelsKnown ? ws.ws_xpixel / ws.ws_col : told ? told->first : 8;
    cellHeightPx_ = pixelsKnown ? ws.ws_ypixel / ws.ws_row : told ? told->second : 16;
  }
  renderer_.invalidate();
  imageShown_ = false;
  noticeShown_ = false;
  status_.clear();
}

void TerminalHost::presentTooSmall(int neededRows) {
  tooSmall_ = true;
  queue_.clear();  // typed before the message: for a screen nobody saw
  workKeysFrom_ = 0;
  if (noticeShown_) return;
  // A kitty image outlives a cleared screen: it goes too (the request is harmless where none is).
  std::string notice = protocol_ ? clearImages(*protocol_) : std::string{};
  notice += kNoticeScreen.view();
  // Where the screen would go: centred as it is on a wider terminal.
  const Pos origin = screenOrigin(cols_, rows_);
  int row = origin.row;
  for (const std::string& line : wrapWords(tooSmallMessage(cols_, rows_, neededRows), std::min(cols_, kColumns))) {
    if (row > rows_) break;
    notice += cursorTo(Pos{row++, origin.col}) + line;
  }
  write(notice);
  noticeShown_ = true;
  imageShown_ = false;
  renderer_.invalidate();
}

void TerminalHost::presentImage(const Frame& frame) {
  if (imageShown_) return;
  const GraphicsProtocol chosen = protocol();
  refreshSize();
  askLargestSixel();
  ImageArea area;
  area.cols = cols_;
  area.rows = rows_;
  area.cellWidthPx = cellWidthPx_;
  area.cellHeightPx = cellHeightPx_;
  area.largestImage = probe_.largestImage();
  const EncodedFrame image = encodePlot(chosen, frame, area, font_);
  if (!image.fits) {
    presentTooSmall(kLeastPlotRows);
    return;
  }
  tooSmall_ = false;
  std::string out = clearImages(chosen) + std::string(kPlotScreen.view()) + image.bytes;
  // After the picture's own clearing of the screen, which would take the backdrop with it.
  if (chosen == GraphicsProtocol::Kitty) out += cursorTo(Pos{1, 1}) + kittyBackdrop(cols_, rows_);
  if (image.lastRow < rows_)
    out += statusBytes(frame, image.lastRow, image.firstCol);  // below it only: beside may be the picture
  write(out + cursorTo(kCursorAtPlot));
  renderer_.invalidate();
  imageShown_ = true;
}

void TerminalHost::presentText(const Frame& frame) {
  const TextGrid& grid = *frame.text;
  std::optional<int> keep;
  if (frame.cursorVisible) keep = std::clamp(frame.cursor.row, 1, grid.rows());
  const Pos origin = screenOrigin(cols_, rows_);
  // Rows below the screen for the status words, given up by its blank rows where the terminal has
  // too few: a row a part, else one, else none (the words then go beside it where there is room).
  const int parts = static_cast<int>(statusPartsOf(frame).size());
  std::optional<RowFit> fit;
  for (const int spare : {parts, 1, 0})
    if ((fit = RowFit::leaving(grid, rows_ - origin.row + 1, spare, keep))) break;
  if (cols_ < kColumns || rows_ < kLeastPlotRows || !fit) {
    presentTooSmall(rows_ < kLeastPlotRows || cols_ < kColumns ? kLeastPlotRows
                                                               : grid.rows());  // the plot's least, else all
    return;
  }
  tooSmall_ = false;
  if (noticeShown_) {
    noticeShown_ = false;
    renderer_.invalidate();
  }
  if (imageShown_) {
    write(clearImages(protocol()));
    imageShown_ = false;
    renderer_.invalidate();
  }
  textOrigin_ = origin;
  Pos cursor = frame.cursor;
  if (keep) cursor.row = fit->rowOf(*keep).value_or(1);
  std::string out = renderer_.render(fit->shown(grid), cursor, frame.cursorVisible, origin);
  if (renderer_.redrewAll()) status_.clear();
  noteRow_ = fit->rowOf(kProgressNoteAt.row);
  if (noteRow_) *noteRow_ += origin.row - 1;
  const std::string status = statusBytes(frame, origin.row - 1 + fit->shownRows(), origin.col, origin.row);
  if (!status.empty()) {
    out += status;
    out += seq::kGreyOnBlack;
    if (frame.cursorVisible)
      appendCursorTo(out, Pos{origin.row - 1 + cursor.row, origin.col - 1 + std::clamp(cursor.col, 1, kColumns)});
  }
  write(out);
}

std::vector<std::string> TerminalHost::statusPartsOf(const Frame& frame) const {
  return statusParts(reason_, frame.hint, record_.lastWritten(), record_.dataRefusal(), frame.readAs, frame.caution);
}

std::string TerminalHost::statusBytes(const Frame& frame, int usedRows, int firstCol, int firstRow) {
  const std::vector<std::string> parts = statusPartsOf(frame);
  const StatusPlace place = statusPlace(cols_, rows_, usedRows, firstCol, firstRow);
  const bool below = place.row > usedRows;
  std::string out;
  if (place.row == 0) return out;
  // The notes on the input come first on one row (the refusal of the data stands where a hint would).
  const int notes = statusNotes(frame.hint, record_.dataRefusal(), frame.readAs, frame.caution);
  const std::vector<std::string> lines = statusLines(parts, notes, place, cols_, rows_, usedRows);
  std::string wanted;
  for (const std::string& line : lines) wanted += line + '\n';
  if (wanted == status_) return out;
  const int lastRow = below ? rows_ : std::max(usedRows, place.row + static_cast<int>(lines.size()) - 1);
  out += seq::kDimOnBlack;
  for (int r = place.row, i = 0; r <= lastRow && r <= rows_; ++r, ++i) {
    appendCursorTo(out, Pos{r, place.col});
    out += seq::kEraseToLineEnd;
    if (static_cast<std::size_t>(i) < lines.size()) out += lines[static_cast<std::size_t>(i)];
  }
  out += seq::kGreyOnBlack;
  status_ = std::move(wanted);
  return out;
}

void TerminalHost::present(const Frame& frame) {
  const bool resized = terminal::takeResized();
  const bool resumed = terminal::takeResumed();  // both taken: neither may linger for the next frame
  if (resumed) write(terminal::enterSequence());
  if (resized || resumed || stale_) refreshSize();
  stale_ = false;
  if (frame.mode == ScreenMode::Graphics) {
    presentImage(frame);
    return;
  }
  presentText(frame);
}

void TerminalHost::take(const std::vector<TerminalInput>& inputs) {
  for (const TerminalInput& in : inputs) {
    switch (in.kind) {
      case TerminalInput::Kind::Key:
        if (!breakSeen_ && !tooSmall_) queue_.push_back(in.key);  // dropped while the screen does not fit
        break;
      case TerminalInput::Kind::Break:
        breakSeen_ = true;
        queue_.clear();
        break;
      case TerminalInput::Kind::Suspend:
        suspendWanted_ = true;  // once the screen's bytes are written whole
        break;
    }
  }
}

void TerminalHost::suspend() {
  suspendWanted_ = false;
  terminal::suspendSelf();
  stale_ = true;  // the next frame, or the work's screen, is drawn again whole
}

void TerminalHost::readInput(int waitMs) {
  readOnce(waitMs);
  if (suspendWanted_) suspend();
}

// Waits in poll(), never spinning; a held Esc shortens the wait to what is left of its pause.
void TerminalHost::readOnce(int waitMs) {
  lastLook_ = std::chrono::steady_clock::now();
  std::vector<TerminalInput> inputs;
  for (;;) {
    const auto sinceByte = std::chrono::steady_clock::now() - lastByte_;
    const int escLeftMs =
        kEscWaitMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceByte).count());
    if (decoder_.pending() && escLeftMs <= 0) {
      decoder_.flush(inputs);
      take(inputs);
      return;
    }
    int timeout = waitMs;
    if (decoder_.pending() && (timeout == kForever || timeout > escLeftMs)) timeout = escLeftMs;
    struct pollfd fds[2] = {{in_, POLLIN, 0}, {terminal::wakeFd(), POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0 && decoder_.pending() && timeout == escLeftMs) continue;  // the Esc pause is over: flushed above
      return;
    }
    if (fds[1].revents & POLLIN) {
      terminal::drainWake();
      return;  // a resize or a resume: the caller presents again
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[kReadChunkBytes];
      const ssize_t got = ::read(in_, buf, sizeof buf);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        inputClosed_ = true;  // the terminal hung up: no key can come
        return;
      }
      lastByte_ = std::chrono::steady_clock::now();
      probe_.scan(std::string_view(buf, static_cast<std::size_t>(got)));
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), inputs);
      take(inputs);
      return;
    }
  }
}

std::optional<KeyEvent> TerminalHost::takeQueued() {
  if (breakSeen_ || inputClosed_) return KeyEvent::brk();
  if (tooSmall_ || queue_.empty()) return std::nullopt;
  const Key k = queue_.front();
  queue_.pop_front();
  return KeyEvent::of(k);
}

void TerminalHost::show(const Frame& frame) {
  reason_.reset();
  readInput(0);  // what was typed before the work began is no abandon key
  workKeysFrom_ = queue_.size();
  if (frame.mode == ScreenMode::Text) {
    workGrid_ = *frame.text;
    workFrame_ = frame;
    workFrame_.text = &*workGrid_;
    workFrame_.hint = {};
    workFrame_.readAs = {};
    workFrame_.caution = {};
  }
  present(frame);
}

void TerminalHost::redrawDuringWork() {
  if (!workGrid_) return;
  present(workFrame_);
  drawProgress();
}

// Keys already sent are taken without presenting the screen for each: it is presented when no key
// waits, so a paste costs one frame, not one a key.
KeyEvent TerminalHost::waitKey(const Frame& frame, WaitReason reason) {
  record_.atWait(frame, reason);
  reason_ = reason;
  workGrid_.reset();
  if (queue_.empty()) readInput(0);
  for (;;) {
    if (const auto ev = takeQueued()) return *ev;
    present(frame);
    if (const auto ev = takeQueued()) return *ev;
    readInput(kForever);
  }
}

KeyEvent TerminalHost::pollKey(const Frame& frame) {
  workGrid_.reset();
  if (queue_.empty()) readInput(0);
  if (const auto ev = takeQueued()) return *ev;
  present(frame);
  return takeQueued().value_or(KeyEvent::none());
}

bool TerminalHost::breakRequested() {
  if (std::chrono::steady_clock::now() - lastLook_ >= kBreakLookInterval) {
    readInput(0);
    const bool resumed = terminal::takeResumed();
    if (resumed) write(terminal::enterSequence());
    if (terminal::takeResized() || resumed) stale_ = true;  // both taken
    if (stale_ && !breakSeen_ && !inputClosed_) redrawDuringWork();
  }
  return breakSeen_ || inputClosed_;
}

bool TerminalHost::abandonRequested() { return !breakSeen_ && takeAbandonKeys(queue_, workKeysFrom_); }

double TerminalHost::steadySec() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TerminalHost::showProgress(std::string_view note) {
  note_ = withAbandonKey(note).substr(0, kColumns - kProgressNoteAt.col + 1);
  drawProgress();
}

void TerminalHost::drawProgress() {
  if (tooSmall_ || imageShown_ || !noteRow_ || !workGrid_) return;
  write(seq::kGreyOnBlack + cursorTo(Pos{*noteRow_, textOrigin_.col - 1 + kProgressNoteAt.col}) + note_ +
        seq::kEraseToLineEnd);
  renderer_.invalidate();  // the note is not in the frame: the next one is drawn whole
}

void TerminalHost::finish(const Frame& frame, EndReason reason, std::string_view report) {
  record_.atEnd(frame, reason);
  terminal::giveBack(imageShown_ ? clearImages(protocol()) : std::string{});
  // The screen that led to the error goes with the alternate screen: its text is told again.
  if (reason == EndReason::Fatal && !report.empty())
    terminal::writeWithin(screen_, textWithReport(*frame.text, report), kReportWaitMs);
}

}  // namespace cw
