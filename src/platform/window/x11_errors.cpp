// The X11 error handler that lets SDL's late wake-up events pass (see x11_errors.h).
#include "platform/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace cw {
namespace {

XErrorHandler previousHandler = nullptr;
bool installed = false;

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

}  // namespace cw
