// The handlers of the ending signals: the temporary files removed, then the default action.
#include "platform/files/ending_signals.h"

#include <signal.h>

#include <array>
#include <cstring>

#include "platform/files/temp_files.h"

namespace cw::signals {
namespace {

// Signals whose default action ends the process, besides the faults, SIGPIPE and SIGXFSZ.
constexpr std::array<int, 15> kEndSignals = {SIGHUP,    SIGINT,  SIGQUIT,   SIGTRAP, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                             SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
// The faults: handled whatever was set before (a sanitizer's handler would end without cleaning up).
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void (*gBeforeEnd)() = nullptr;

// What the user sees first (the terminal given back, within its bound), then the files.
void onEnd(int sig) {
  if (gBeforeEnd != nullptr) gBeforeEnd();
  removeTemporaryFiles();
  takeDefaultAction(sig);
}

void install(int sig) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onEnd;
  sigfillset(&sa.sa_mask);  // one ending signal at a time
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// Neither ignored nor handled by someone else: a handler of ours goes there (again, when called twice).
bool freeToHandle(int sig) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) != 0) return false;
  if ((old.sa_flags & SA_SIGINFO) != 0) return false;
  return old.sa_handler == SIG_DFL || old.sa_handler == onEnd;
}

}  // namespace

void installEndingHandlers(BrokenPipe pipe, void (*beforeEnd)()) {
  gBeforeEnd = beforeEnd;
  for (int sig : kEndSignals)
    if (freeToHandle(sig)) install(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    if (freeToHandle(sig)) install(sig);
  for (int sig : kCrashSignals) install(sig);
  if (pipe == BrokenPipe::Ignored) {
    signal(SIGPIPE, SIG_IGN);
  } else if (freeToHandle(SIGPIPE)) {
    install(SIGPIPE);
  }
  signal(SIGXFSZ, SIG_IGN);
}

void leaveToLibrary(std::initializer_list<int> sigs) {
  for (int sig : sigs) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == onEnd)
      signal(sig, SIG_DFL);
  }
}

void takeDefaultAction(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace cw::signals
