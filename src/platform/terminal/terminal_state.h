// Raw mode and the alternate screen, taken and given back safely even from a signal handler.
#pragma once

#include <cstddef>
#include <string_view>

namespace cw::terminal {

// How long giving the terminal back may wait for a terminal that does not read: its settings are
// put back at once, the sequences that leave the alternate screen as far as it takes them by then.
constexpr int kGiveBackMs = 100;

// Saves the settings of the terminal on keysFd, switches it to raw mode, and installs the handlers
// that give the terminal back first on every signal whose default action ends the process, and on a
// suspend. False when keysFd is not a terminal. The caller then writes enterSequence() to the
// screen, and again after every resume (takeResumed).
bool take(int keysFd, int screenFd);
// The alternate screen, the cursor hidden, xterm's Alt keys sending ESC.
std::string_view enterSequence();
// Where the screen is written: a description of screenFd's terminal of the program's own, which
// never blocks (its flags are not the shell's).
int screenFd();
// Gives the terminal back as it was: its settings, then `first` (what the screen still needs, such
// as clearing an image) and the leaving sequences, as far as the terminal takes them within
// kGiveBackMs. Safe to call twice, and from a signal handler with `first` empty.
void giveBack(std::string_view first = {});
// What a write does while it waits for the terminal: reads the keys that come meanwhile, and gives
// up the rest when they say so (a Break, or the terminal hanging up).
class WhileWriting {
 public:
  virtual int keysFd() const = 0;
  virtual void readKeys() = 0;  // keysFd() is readable
  virtual bool giveUp() const = 0;

 protected:
  ~WhileWriting() = default;
};
// Writes bytes to fd, waiting in poll() while it takes no more, for at most timeoutMs; safe in a
// signal handler when `meanwhile` is null. False when not all of them were written. No write waits
// without a bound: a negative timeoutMs (until the terminal takes them) needs `meanwhile`, whose
// keys (a Ctrl+C) can end the wait.
bool writeWithin(int fd, std::string_view bytes, int timeoutMs, WhileWriting* meanwhile = nullptr);
// Stops the program like Ctrl+Z in a shell; on resume the terminal is taken again.
void suspendSelf();
// Readable when a resize or a resume happened; read it empty with drainWake().
int wakeFd();
void drainWake();
// Whether a resize or a resume happened since the last call.
bool takeResized();
bool takeResumed();

}  // namespace cw::terminal
