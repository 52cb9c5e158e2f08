// Raw mode and the alternate screen, taken and given back safely even from a signal handler.
#pragma once

#include <cstddef>

namespace cw::terminal {

// Saves the terminal's settings, switches to raw mode and the alternate screen, and installs the
// handlers that give the terminal back on SIGTERM, SIGHUP, SIGINT, SIGQUIT, a crash and a suspend.
// False when inFd is not a terminal.
bool take(int inFd, int outFd);
// Gives the terminal back as it was; safe to call twice and from a signal handler.
void giveBack();
// Stops the program like Ctrl+Z in a shell; on resume the terminal is taken again.
void suspendSelf();
// Readable when a resize or a resume happened; read it empty with drainWake().
int wakeFd();
void drainWake();
// Writes all of size bytes to fd, going on after interruptions; safe in a signal handler.
void writeAll(int fd, const char* data, std::size_t size);
// Whether a resize or a resume happened since the last call.
bool takeResized();
bool takeResumed();

}  // namespace cw::terminal
