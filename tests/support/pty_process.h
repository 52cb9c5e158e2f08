// Starting the real cwtracer in a pseudo-terminal of its own, and sending it a paste, for the
// end-to-end tests and the terminal benchmarks.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::test {

// More of how the program is started.
struct PtyStart {
  std::vector<std::string> env;  // extra NAME=VALUE settings
  std::string stdoutPath;        // stdout to this file instead of the terminal
  std::vector<int> ignored;      // signals ignored when it starts, as nohup leaves SIGHUP
  bool stdoutClosed = false;     // starts with no stdout at all (`cwtracer >&-`)
};

struct PtyProcess {
  pid_t pid = -1;
  int master = -1;
};

namespace detail {

// Every signal as a fresh program gets it (whatever the runner set), but for `ignored`; no core files.
inline void resetSignals(const std::vector<int>& ignored) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig <= SIGRTMAX; ++sig) signal(sig, SIG_DFL);
  for (int sig : ignored) signal(sig, SIG_IGN);
  const struct rlimit noCore { 0, 0 };
  setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace detail

// Starts binary with args in a new rows × cols pseudo-terminal, as xterm would run it.
inline PtyProcess startInPty(const std::string& binary, const std::vector<std::string>& args, int rows, int cols,
                             const PtyStart& start = {}) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  PtyProcess p;
  p.pid = forkpty(&p.master, nullptr, nullptr, &ws);
  if (p.pid != 0) return p;
  setenv("TERM", "xterm-256color", 1);
  for (const char* name : {"KONSOLE_VERSION", "TMUX", "STY"}) unsetenv(name);
  for (const std::string& e : start.env) putenv(strdup(e.c_str()));
  detail::resetSignals(start.ignored);
  if (!start.stdoutPath.empty()) {
    const int fd = open(start.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    close(fd);
  }
  if (start.stdoutClosed) close(STDOUT_FILENO);
  std::vector<std::string> copy = args;
  std::string bin = binary;
  std::vector<char*> argv{bin.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(bin.c_str(), argv.data());
  _exit(127);
}

// Sends many bytes to the terminal as a paste does, calling takeOutput whenever the program may
// have written, so that neither side waits for the other.
inline void pasteInto(int master, std::string_view bytes, const std::function<void()>& takeOutput) {
  constexpr std::size_t kChunk = 4096;
  while (!bytes.empty()) {
    struct pollfd p = {master, POLLOUT, 0};
    if (poll(&p, 1, 50) > 0 && (p.revents & POLLOUT)) {
      const int flags = fcntl(master, F_GETFL);
      fcntl(master, F_SETFL, flags | O_NONBLOCK);
      const ssize_t n = ::write(master, bytes.data(), std::min(bytes.size(), kChunk));
      fcntl(master, F_SETFL, flags);
      if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    takeOutput();
  }
}

// Fills the way from the program to the terminal (as a stalled connection leaves it) with blanks:
// what the program writes next finds no room while nobody reads the master. False when the
// terminal could not be opened.
inline bool fillOutput(int master) {
  const int slave = open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) return false;
  // The kernel moves what waits on to the reading side's own buffer meanwhile, which makes room
  // again: filled until a whole round finds none, to the last byte (no short sequence fits either).
  const std::string blanks(4096, ' ');
  for (bool wrote = true; wrote;) {
    wrote = false;
    while (::write(slave, blanks.data(), blanks.size()) > 0) wrote = true;
    while (::write(slave, blanks.data(), 1) > 0) wrote = true;
    usleep(10 * 1000);
  }
  close(slave);
  return true;
}

}  // namespace cw::test
