// Process-wide terminal state for the signal handlers: the saved settings, the screen's own
// descriptor and a self-pipe.
#include "platform/terminal/terminal_state.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/ending_signals.h"
#include "platform/terminal/terminal_sequences.h"

namespace cw::terminal {
namespace {

// The alternate screen, the cursor hidden, and xterm's Alt and Meta made to send ESC before the key
// (as other terminals do) instead of setting the eighth bit; xterm's own settings are saved first
// and put back on leaving (other terminals ignore both).
constexpr auto kEnterSeq =
    seq::join<seq::kAlternateScreenOn, seq::kHideCursor, seq::kSaveAltSendsEsc, seq::kSetAltSendsEsc>();
constexpr auto kLeaveSeq = seq::join<seq::kResetAttributes, seq::kAutowrapOn, seq::kShowCursor,
                                     seq::kRestoreAltSendsEsc, seq::kAlternateScreenOff>();
// String Terminator, sent before anything else on leaving: it ends a string (an image) that a write
// cut off left open, so what follows is read as sequences again; in the ground state it does nothing.
constexpr std::string_view kEndOfString = seq::kSt;

int gKeys = -1;
int gScreen = -1;
int gBorrowedFlags = -1;  // the flags to put back when gScreen is the caller's own descriptor
struct termios gSaved;
struct termios gRaw;
std::atomic<int> gActive{0};
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gResumed = 0;
std::array<int, 2> gWake = {-1, -1};

long long nowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void poke() {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(gWake[1], &c, 1);
}

// Opens path for writing, non-blocking, when it is the very terminal of fd; -1 otherwise.
int openSameTerminal(const char* path, int fd) {
  struct stat want {};
  struct stat got {};
  const int own = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  if (isatty(own) && fstat(fd, &want) == 0 && fstat(own, &got) == 0 && want.st_rdev == got.st_rdev) return own;
  ::close(own);
  return -1;
}

// A description of screenFd's terminal of the program's own (through /proc, or the controlling
// terminal when it is that one), so that it can be made non-blocking without touching the shell's;
// failing both, screenFd itself, its flags put back on leaving.
void openScreen(int screenFd) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", screenFd);
  int own = openSameTerminal(path, screenFd);
  if (own < 0) own = openSameTerminal("/dev/tty", screenFd);
  gScreen = own >= 0 ? own : screenFd;
  gBorrowedFlags = own >= 0 ? -1 : fcntl(screenFd, F_GETFL);
}

void setScreenNonBlocking() {
  if (gBorrowedFlags >= 0) fcntl(gScreen, F_SETFL, gBorrowedFlags | O_NONBLOCK);
}

// Raw mode on; the sequences that enter the alternate screen are the host's to write (enterSequence),
// where a Ctrl+C ends a wait for a terminal that does not read.
void enterRaw() {
  tcsetattr(gKeys, TCSANOW, &gRaw);
  setScreenNonBlocking();
  gActive = 1;
}

void giveBackAtEnd() { giveBack(); }

void onWinch(int) {
  const int saved = errno;
  gResized = 1;
  poke();
  errno = saved;
}

// A continue after a stop the program did not see coming (SIGSTOP): the shell may have put its own
// settings back meanwhile, and the screen may show anything. Raw mode again, and a redraw.
void onCont(int) {
  const int saved = errno;
  if (gActive != 0) tcsetattr(gKeys, TCSANOW, &gRaw);
  gResumed = 1;
  poke();
  errno = saved;
}

// The handlers of a resize, a suspend and a continue, which return to the program.
void install(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void onStop(int sig) {
  const int saved = errno;
  const bool wasActive = gActive != 0;
  giveBack();
  signals::takeDefaultAction(sig);  // stops here until SIGCONT
  install(SIGTSTP, onStop);
  if (wasActive) enterRaw();
  gResumed = 1;
  poke();
  errno = saved;
}

}  // namespace

bool writeWithin(int fd, std::string_view bytes, int timeoutMs, WhileWriting* meanwhile) {
  assert(timeoutMs >= 0 || meanwhile != nullptr);
  const long long end = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  while (!bytes.empty()) {
    if (meanwhile != nullptr && meanwhile->giveUp()) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;  // the terminal is gone
    int waitMs = -1;
    if (end >= 0) {
      waitMs = static_cast<int>(end - nowMs());
      if (waitMs <= 0) return false;
    }
    struct pollfd p[2] = {{fd, POLLOUT, 0}, {meanwhile != nullptr ? meanwhile->keysFd() : -1, POLLIN, 0}};
    if (::poll(p, meanwhile != nullptr ? 2 : 1, waitMs) < 0 && errno != EINTR) return false;
    if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    if (meanwhile != nullptr && p[1].revents != 0) meanwhile->readKeys();
  }
  return true;
}

bool take(int keysFd, int screenFd) {
  if (!isatty(keysFd) || tcgetattr(keysFd, &gSaved) != 0) return false;
  gKeys = keysFd;
  openScreen(screenFd);
  gRaw = gSaved;
  gRaw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | BRKINT | INPCK | ISTRIP);
  gRaw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
  gRaw.c_cflag |= CS8;
  gRaw.c_cc[VMIN] = 1;
  gRaw.c_cc[VTIME] = 0;
  if (gWake[0] < 0 && pipe(gWake.data()) == 0) {
    for (int fd : gWake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : gWake) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Every ending signal gives the terminal back first; a write to a closed pipe fails instead.
  signals::installEndingHandlers(signals::BrokenPipe::Ignored, giveBackAtEnd);
  install(SIGWINCH, onWinch);
  install(SIGTSTP, onStop);
  install(SIGCONT, onCont);
  enterRaw();
  return true;
}

int screenFd() { return gScreen; }

std::string_view enterSequence() { return kEnterSeq.view(); }

void giveBack(std::string_view first) {
  if (gActive.exchange(0) == 0) return;
  const long long end = nowMs() + kGiveBackMs;
  tcsetattr(gKeys, TCSANOW, &gSaved);  // first: it never waits for the terminal
  const auto left = [end] { return std::max(0, static_cast<int>(end - nowMs())); };
  for (std::string_view part : {kEndOfString, first, kLeaveSeq.view()}) writeWithin(gScreen, part, left());
  if (gBorrowedFlags >= 0) fcntl(gScreen, F_SETFL, gBorrowedFlags);
}

void suspendSelf() { raise(SIGTSTP); }

int wakeFd() { return gWake[0]; }

void drainWake() {
  char buf[64];
  while (::read(gWake[0], buf, sizeof buf) > 0) {
  }
}

bool takeResized() {
  const bool r = gResized != 0;
  gResized = 0;
  return r;
}

bool takeResumed() {
  const bool r = gResumed != 0;
  gResumed = 0;
  return r;
}

}  // namespace cw::terminal
