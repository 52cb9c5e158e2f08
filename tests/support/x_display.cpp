// Reading a window's pixels and asking it to close, through Xlib (kept out of the header: its
// macros, None among them, would clash with the program's names).
#include "support/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace cw::test {

// Opens a connection of its own for each call. Gives nullopt when the display cannot be opened,
// the window's attributes cannot be read or its image cannot be fetched.
std::optional<WindowPixels> readWindow(const std::string& display, unsigned long window) {
  // Xlib's default handler ends the process on a protocol error, such as a window that is already
  // gone. With this one the calls below report failure by their return value. The handler is
  // process-wide and stays set after the return.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return std::nullopt;
  XWindowAttributes attrs{};
  std::optional<WindowPixels> result;
  if (XGetWindowAttributes(dpy, window, &attrs) != 0) {
    if (XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attrs.width),
                                  static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap)) {
      WindowPixels px{attrs.width, attrs.height, {}};
      px.indices.reserve(static_cast<std::size_t>(attrs.width) * static_cast<std::size_t>(attrs.height));
      for (int y = 0; y < attrs.height; ++y) {
        for (int x = 0; x < attrs.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          // The shifts fit a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
          // 7: 0xAA5500 gives AA, 55, 00.
          const Rgb rgb{static_cast<std::uint8_t>((p & image->red_mask) >> 16),
                        static_cast<std::uint8_t>((p & image->green_mask) >> 8),
                        static_cast<std::uint8_t>(p & image->blue_mask)};
          // Only an exact colour match counts; any other colour keeps kNotInPalette. Were a colour
          // in the palette twice, the higher index would win.
          std::uint8_t index = kNotInPalette;
          for (std::size_t i = 0; i < kVgaPalette.size(); ++i)
            if (kVgaPalette[i] == rgb) index = static_cast<std::uint8_t>(i);
          px.indices.push_back(index);
        }
      }
      XDestroyImage(image);
      result = std::move(px);
    }
  }
  XCloseDisplay(dpy);
  return result;
}

// Sends the message a window manager sends when the user closes a window, so the program can end
// in its own way. Returns without waiting for the window to go.
void requestClose(const std::string& display, unsigned long window) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &ev);
  XFlush(dpy);
  XCloseDisplay(dpy);
}

// Binds the keysym to a key code that has none, searching from the highest code down. False when
// the display cannot be opened, the name is unknown or no code is free.
bool addKeysym(const std::string& display, const std::string& keysymName) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  bool added = false;
  for (int code = maxCode; code >= minCode && !added && sym != NoSymbol; --code) {
    // The map holds perCode entries for each code, starting at minCode: with codes from 8, code 10
    // begins at entry 2 * perCode.
    const KeySym* syms = map + (code - minCode) * perCode;
    if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; })) {
      KeySym one = sym;
      XChangeKeyboardMapping(dpy, code, 1, &one, 1);
      added = true;
    }
  }
  XFree(map);
  // Waits until the server has handled the new mapping, so the caller can use the key as soon as
  // this returns.
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return added;
}

}  // namespace cw::test
