// Process-wide terminal state for the signal handlers: the saved settings and a self-pipe.
#include "platform/terminal_state.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/terminal_sequences.h"

namespace cw::terminal {
namespace {

// The alternate screen, the cursor hidden, and xterm's Alt and Meta made to send ESC before the key
// (as other terminals do) instead of setting the eighth bit; xterm's own settings are saved first
// and put back on leaving (other terminals ignore both).
constexpr auto kEnterSeq = seq::join<seq::kAlternateScreenOn, seq::kHideCursor, seq::kSaveAltSendsEsc, seq::kSetAltSendsEsc>();
constexpr auto kLeaveSeq = seq::join<seq::kResetAttributes, seq::kAutowrapOn, seq::kShowCursor, seq::kRestoreAltSendsEsc,
                                     seq::kAlternateScreenOff>();

int gIn = -1;
int gOut = -1;
// File-scope because a signal handler gets no argument but the signal number. gRaw is prepared in
// take(), so a handler only has to apply it.
struct termios gSaved;
struct termios gRaw;
// volatile sig_atomic_t is what a handler may write while the interrupted code reads it.
volatile sig_atomic_t gActive = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gResumed = 0;
std::array<int, 2> gWake = {-1, -1};

constexpr std::array<int, 4> kEndSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// A failed write is ignored: when the pipe is full it is already readable, so the wake-up isn't
// lost.
void poke() {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(gWake[1], &c, 1);
}

void enterRaw() {
  tcsetattr(gIn, TCSANOW, &gRaw);
  writeAll(gOut, kEnterSeq.view().data(), kEnterSeq.view().size());
  gActive = 1;
}

// Restores the default action, then raises again, so the parent sees a death by that signal. The
// signal is blocked while its handler runs; without the unblocking, raise() would only leave it
// pending.
void reraise(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void onEnd(int sig) {
  giveBack();
  reraise(sig);
}

// errno is put back because the handler may run between a failed call and the test of its errno.
void onWinch(int) {
  const int saved = errno;
  gResized = 1;
  poke();
  errno = saved;
}

void onStop(int sig);

void install(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // An interrupted read is restarted, so the main code learns of the signal through the pipe.
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void onStop(int sig) {
  const int saved = errno;
  const bool wasActive = gActive != 0;
  giveBack();
  reraise(sig);  // stops here until SIGCONT
  // reraise() left the default action in place; without this the next suspend would bypass
  // giveBack().
  install(SIGTSTP, onStop);
  if (wasActive) enterRaw();
  gResumed = 1;
  poke();
  errno = saved;
}

}  // namespace

// A short write goes on from where it stopped: 4 of 10 bytes taken leaves 6 at data + 4. An error
// other than EINTR ends it silently.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool take(int inFd, int outFd) {
  if (!isatty(inFd) || tcgetattr(inFd, &gSaved) != 0) return false;
  gIn = inFd;
  gOut = outFd;
  gRaw = gSaved;
  gRaw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | BRKINT | INPCK | ISTRIP);
  // Without ISIG, Ctrl+C and Ctrl+Z arrive as bytes, not signals; suspendSelf() raises the stop
  // itself.
  gRaw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
  gRaw.c_cflag |= CS8;
  gRaw.c_cc[VMIN] = 1;
  gRaw.c_cc[VTIME] = 0;
  // Made once and kept over later calls. Non-blocking, so poke() can't hang in a handler and
  // drainWake() ends when the pipe is empty.
  if (gWake[0] < 0 && pipe(gWake.data()) == 0) {
    for (int fd : gWake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : gWake) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  for (int sig : kEndSignals) install(sig, onEnd);
  for (int sig : kCrashSignals) install(sig, onEnd);
  install(SIGWINCH, onWinch);
  install(SIGTSTP, onStop);
  signal(SIGPIPE, SIG_IGN);
  enterRaw();
  return true;
}

void giveBack() {
  if (gActive == 0) return;
  // Cleared before the writing, so a second signal arriving meanwhile returns at once.
  gActive = 0;
  writeAll(gOut, kLeaveSeq.view().data(), kLeaveSeq.view().size());
  tcsetattr(gIn, TCSANOW, &gSaved);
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
