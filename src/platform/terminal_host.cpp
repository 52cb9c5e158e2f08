// Presents frames in a real terminal and reads its keys without ever spinning.
#include "platform/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/terminal_state.h"

namespace cw {
namespace {

constexpr int kEscWaitMs = 40;  // a lone Esc is told from a sequence by this pause after it
constexpr std::size_t kReadChunk = 4096;

std::string cursorTo(int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

}  // namespace

TerminalHost::TerminalHost(int inFd, int outFd, GraphicsProtocol protocol, PlotSaver& plots)
    : in_(inFd), out_(outFd), protocol_(protocol), plots_(plots) {
  // A throw here leaves no object, so the destructor does not run; refreshSize() is reached only
  // once the terminal is taken.
  if (!terminal::take(inFd, outFd)) throw std::runtime_error("stdin is not a terminal");
  refreshSize();
}

TerminalHost::~TerminalHost() { terminal::giveBack(); }

// Loops because one write may take only part of the bytes. An interrupted write is retried; on
// another error the rest is dropped without a report.
void TerminalHost::write(const std::string& bytes) const {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(out_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void TerminalHost::refreshSize() {
  struct winsize ws {};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
    // Requiring at least one pixel per cell rejects a size reported as 0 and keeps both divisions
    // from giving 0. With 160 x 50 cells, 1600 x 1000 pixels give cells of 10 x 20.
    const bool pixelsKnown = ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row;
    cellWidthPx_ = pixelsKnown ? ws.ws_xpixel / ws.ws_col : 8;
    cellHeightPx_ = pixelsKnown ? ws.ws_ypixel / ws.ws_row : 16;
  }
  renderer_.invalidate();
  imageShown_ = false;
}

bool TerminalHost::largeEnough() const { return cols_ >= kColumns && rows_ >= kTextRows; }

void TerminalHost::presentImage(const Frame& frame) {
  // present() runs on every pass of a key wait, so an image already up is not encoded and sent
  // again.
  if (imageShown_) return;
  ImageArea area;
  area.cols = cols_;
  area.rows = rows_;
  area.cellWidthPx = cellWidthPx_;
  area.cellHeightPx = cellHeightPx_;
  write(clearImages(protocol_) + "\x1b[0;37;40m\x1b[2J\x1b[?25l" + encodeFrame(protocol_, frame.pixels, area));
  // The clear wiped the text the renderer remembers, so a later text frame must be drawn whole.
  renderer_.invalidate();
  imageShown_ = true;
}

void TerminalHost::present(const Frame& frame) {
  // The single | calls both functions; with || a resize would leave the resume flag set and cause
  // a second full redraw.
  if (terminal::takeResized() | terminal::takeResumed()) refreshSize();
  if (!largeEnough()) {
    if (!noticeShown_) {
      const std::string notice = "cwtracer needs a terminal of at least 80 x 25; please enlarge this one.";
      // Cut to the width, which may be far below 80 columns here.
      write("\x1b[0m\x1b[2J\x1b[?25l" + cursorTo(1, 1) + notice.substr(0, static_cast<std::size_t>(cols_)));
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
    write(clearImages(protocol_));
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
        // Keys typed before the Break are dropped, and breakSeen_ stays set, so each later
        // takeQueued() reports the Break again.
        queue_.clear();
        break;
      case TerminalInput::Kind::Suspend:
        suspend();
        break;
    }
  }
}

void TerminalHost::suspend() {
  terminal::suspendSelf();
  // Uses up the resume flag, because refreshSize() below already forces the redraw that present()
  // would do for it.
  terminal::takeResumed();
  refreshSize();
}

// Reads what the terminal has sent; with Block::Yes waits (without spinning) until something comes.
void TerminalHost::readInput(Block block) {
  std::vector<TerminalInput> inputs;
  for (;;) {
    const auto sinceByte = std::chrono::steady_clock::now() - lastByte_;
    const int escLeftMs =
        kEscWaitMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceByte).count());
    // A held Esc is settled before polling. If its byte came 15 ms ago, a blocking call polls for
    // 25 ms more, then comes back here and flushes it.
    if (decoder_.pending() && escLeftMs <= 0) {
      decoder_.flush(inputs);
      take(inputs);
      return;
    }
    int timeout = block == Block::Yes ? -1 : 0;
    if (decoder_.pending() && block == Block::Yes) timeout = escLeftMs;
    struct pollfd fds[2] = {{in_, POLLIN, 0}, {terminal::wakeFd(), POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (block == Block::No) return;
      continue;  // the Esc wait ran out: flushed above
    }
    if (fds[1].revents & POLLIN) {
      // This empties only the pipe; the resize and resume flags stay set for present(). Keys that
      // arrived too wait for the next call.
      terminal::drainWake();
      return;  // a resize or a resume: the caller presents again
    }
    // A hang-up or error also goes on to read(), whose result ends the wait; otherwise poll()
    // would keep returning at once.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[kReadChunk];
      const ssize_t got = ::read(in_, buf, sizeof buf);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        inputClosed_ = true;  // the terminal hung up: no key can come
        return;
      }
      lastByte_ = std::chrono::steady_clock::now();
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), inputs);
      take(inputs);
      return;
    }
  }
}

std::optional<KeyEvent> TerminalHost::takeQueued() {
  // Tested before the size, so a Break or a closed input gets through even when the screen is too
  // small. Queued keys stay queued until it fits.
  if (breakSeen_ || inputClosed_) return KeyEvent::brk();
  if (!largeEnough() || queue_.empty()) return std::nullopt;
  const Key k = queue_.front();
  queue_.pop_front();
  return KeyEvent::of(k);
}

void TerminalHost::show(const Frame& frame) { present(frame); }

KeyEvent TerminalHost::waitKey(const Frame& frame, WaitReason reason) {
  // Outside the loop, so redraws during one wait do not save the plot again.
  if (reason == WaitReason::PlotKey) plots_.save(frame.pixels);
  for (;;) {
    present(frame);
    // Looks in the queue before blocking, so a key typed ahead is returned at once.
    if (const auto ev = takeQueued()) return *ev;
    readInput(Block::Yes);
  }
}

KeyEvent TerminalHost::pollKey(const Frame& frame) {
  present(frame);
  readInput(Block::No);
  return takeQueued().value_or(KeyEvent::none());
}

bool TerminalHost::breakRequested() {
  // Other keys read here stay queued for a later waitKey() or pollKey().
  readInput(Block::No);
  return breakSeen_ || inputClosed_;
}

void TerminalHost::finish(const Frame&, EndReason reason, std::string_view report) {
  if (imageShown_) write(clearImages(protocol_));
  // Comes after the image is cleared and before the report, which would otherwise vanish with the
  // alternate screen. The destructor's second call then does nothing.
  terminal::giveBack();
  if (reason == EndReason::Fatal && !report.empty()) write(std::string(report) + "\n");
}

}  // namespace cw
