// Presents frames in a real terminal and reads its keys without ever spinning.
#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/terminal/terminal_sequences.h"
#include "platform/terminal/terminal_state.h"

namespace cw {
namespace {

constexpr int kEscWaitMs = 40;  // a lone Esc is told from a sequence by this pause after it
constexpr std::size_t kReadChunkBytes = 4096;
constexpr int kProbeWaitMs = 300;  // how long the first plot waits for the terminal's answers
// Where the hidden cursor rests while the plot is shown: a resize cannot push the screen away from
// row 1, as it can from a row near the bottom.
constexpr Pos kCursorAtPlot{1, 1};
// Between two looks at the terminal for a Ctrl+C while the program works or writes its screen: often
// enough that the key acts at once, seldom enough that a redraw per key typed ahead costs no system calls.
constexpr auto kBreakLookInterval = std::chrono::milliseconds(1);
constexpr int kProgressRow = 7;    // the progress note's place: under "Working ...." (row 5, column 5)
constexpr int kProgressCol = 5;
// Before the plot, and before the notice that the terminal is too small: the screen cleared, no cursor.
constexpr auto kPlotScreen = seq::join<seq::kGreyOnBlack, seq::kClearScreen, seq::kHideCursor>();
constexpr auto kNoticeScreen = seq::join<seq::kResetAttributes, seq::kClearScreen, seq::kHideCursor>();

}  // namespace

TerminalHost::TerminalHost(int inFd, int screenFd, const GraphicsChoice& graphics, RunRecord& record)
    : in_(inFd), graphics_(graphics), protocol_(graphics.forced), record_(record) {
  if (!terminal::take(inFd, screenFd)) throw TerminalUnavailable("stdin is not a terminal");
  screen_ = terminal::screenFd();
  write(probeQuestionsFor(graphics));  // the answers come back with the keys
  refreshSize();
}

GraphicsProtocol TerminalHost::protocol() {
  if (protocol_) return *protocol_;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeWaitMs);
  while (!probe_.answered() && !inputClosed_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    readInput(static_cast<int>(left));
  }
  protocol_ = protocolFromAnswers(probe_, graphics_);
  return *protocol_;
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
}

bool TerminalHost::largeEnough() const { return cols_ >= kColumns && rows_ >= kTextRows; }

void TerminalHost::presentImage(const Frame& frame) {
  if (imageShown_) return;
  const GraphicsProtocol chosen = protocol();
  refreshSize();
  ImageArea area;
  area.cols = cols_;
  area.rows = rows_;
  area.cellWidthPx = cellWidthPx_;
  area.cellHeightPx = cellHeightPx_;
  write(clearImages(chosen) + std::string(kPlotScreen.view()) + encodeFrame(chosen, frame, area) + cursorTo(kCursorAtPlot));
  renderer_.invalidate();
  imageShown_ = true;
}

void TerminalHost::present(const Frame& frame) {
  const bool resized = terminal::takeResized();
  const bool resumed = terminal::takeResumed();  // both taken: neither may linger for the next frame
  if (resized || resumed) refreshSize();
  if (!largeEnough()) {
    if (!noticeShown_) {
      const std::string lines[] = {"cwtracer needs 80 x 25;",
                                   "this terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) + "."};
      std::string notice(kNoticeScreen.view());
      for (int r = 0; r < 2 && r < rows_; ++r)
        notice += cursorTo(Pos{r + 1, 1}) + lines[r].substr(0, static_cast<std::size_t>(cols_));
      write(notice);
      noticeShown_ = true;
    }
    return;
  }
  noticeShown_ = false;
  if (frame.mode == ScreenMode::Graphics) {
    presentImage(frame);
    return;
  }
  if (imageShown_) {
    write(clearImages(protocol()));
    imageShown_ = false;
    renderer_.invalidate();
  }
  write(renderer_.render(*frame.text, frame.cursor, frame.cursorVisible));
}

void TerminalHost::take(const std::vector<TerminalInput>& inputs) {
  for (const TerminalInput& in : inputs) {
    switch (in.kind) {
      case TerminalInput::Kind::Key:
        if (!breakSeen_) queue_.push_back(in.key);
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
  terminal::takeResumed();
  refreshSize();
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
  if (!largeEnough() || queue_.empty()) return std::nullopt;
  const Key k = queue_.front();
  queue_.pop_front();
  return KeyEvent::of(k);
}

void TerminalHost::show(const Frame& frame) { present(frame); }

// Keys already sent are taken without presenting the screen for each: it is presented when no key
// waits, so a paste costs one frame, not one a key.
KeyEvent TerminalHost::waitKey(const Frame& frame, WaitReason reason) {
  record_.atWait(frame, reason);
  if (queue_.empty()) readInput(0);
  for (;;) {
    if (const auto ev = takeQueued()) return *ev;
    present(frame);
    if (const auto ev = takeQueued()) return *ev;
    readInput(kForever);
  }
}

KeyEvent TerminalHost::pollKey(const Frame& frame) {
  if (queue_.empty()) readInput(0);
  if (const auto ev = takeQueued()) return *ev;
  present(frame);
  return takeQueued().value_or(KeyEvent::none());
}

bool TerminalHost::breakRequested() {
  if (std::chrono::steady_clock::now() - lastLook_ >= kBreakLookInterval) readInput(0);
  return breakSeen_ || inputClosed_;
}

double TerminalHost::steadySec() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TerminalHost::showProgress(std::string_view note) {
  if (!largeEnough() || imageShown_) return;
  write(seq::kGreyOnBlack + cursorTo(Pos{kProgressRow, kProgressCol}) + std::string(note.substr(0, kColumns - kProgressCol + 1)) +
        seq::kEraseToLineEnd);
  renderer_.invalidate();  // the note is not in the frame: the next one is drawn whole
}

void TerminalHost::finish(const Frame& frame, EndReason reason, std::string_view report) {
  record_.atEnd(frame, reason);
  terminal::giveBack(imageShown_ ? clearImages(protocol()) : std::string{});
  // The screen that led to the error goes with the alternate screen: its text is told again.
  if (reason == EndReason::Fatal && !report.empty()) terminal::writeWithin(screen_, textWithReport(*frame.text, report), kForever);
}

}  // namespace cw
