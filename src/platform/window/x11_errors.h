// Keeps a harmless X11 error that SDL can cause at the end of a run from ending the program, and
// has a lost display told before it ends it.
#pragma once

namespace cw {

// SDL wakes its waiting event loop with an event sent to the window over a second connection to
// the X server (it says itself that an error there is its own and cannot be helped). When the
// program ends right after a key or the window's close, that event can reach the server after the
// window is gone, and Xlib's default handler would end the program with status 1. Installs, once
// and before SDL starts, an error handler that ignores exactly that error (BadWindow for a
// SendEvent) and hands every other one to the handler that was in place.
void tolerateLateWakeups();

// When the connection to the X server breaks (the server ended), Xlib ends the program at once,
// running no destructor. Installs, once SDL has opened the display, a handler that first calls
// tell (which must clean up and say what is lost), then the handler that was in place (which ends
// the program, status 1).
void whenDisplayLost(void (*tell)());

}  // namespace cw
