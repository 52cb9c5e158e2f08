// The X11 error handlers: SDL's late wake-up events let pass, a lost display told (see x11_errors.h).
#include "platform/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace cw {
namespace {

// Two Xlib handlers, each keeping the one it replaces so it can hand on what it does not settle.
// Protocol errors go through ignoreLateWakeups, a broken connection through onConnectionLost. Xlib
// holds one handler of each kind per process, hence the plain globals.
XErrorHandler previousHandler = nullptr;
bool installed = false;
XIOErrorHandler previousIoHandler = nullptr;
void (*tellLost)() = nullptr;

int onConnectionLost(Display* display) {
  if (tellLost != nullptr) tellLost();
  return previousIoHandler != nullptr ? previousIoHandler(display) : 0;
}

int ignoreLateWakeups(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void tolerateLateWakeups() {
  if (installed) return;
  previousHandler = XSetErrorHandler(ignoreLateWakeups);
  installed = true;
}

void whenDisplayLost(void (*tell)()) {
  tellLost = tell;
  const XIOErrorHandler previous = XSetIOErrorHandler(onConnectionLost);
  // On a second call Xlib returns onConnectionLost itself; storing that would make the handler
  // call itself without end.
  if (previous != onConnectionLost) previousIoHandler = previous;
}

}  // namespace cw
