// Shows frames in an SDL window and reads its keys, waiting in SDL_WaitEvent (no polling loop).
#include "platform/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "console/abandon_key.h"
#include "console/progress_note.h"
#include "platform/window/sdl_keys.h"
#include "platform/window/window_canvas.h"
#include "platform/window/x11_errors.h"
#include "plot/graphics_screen.h"
#include "plot/vga_palette.h"

namespace cw {
namespace {

constexpr const char* kTitle = "cwtracer";
constexpr const char* kEndedTitle = "cwtracer - ended: press a key or close the window";
// Room left for a title bar and panels when the first window size is chosen.
constexpr int kDesktopMarginPx = 64;
// Unsigned, so that it divides SDL's unsigned tick counts without a signed mix.
constexpr auto kBlinkHalfMs = static_cast<std::uint32_t>(kCursorBlinkHalfMs);

// The window events after which its pixels must be painted again: uncovered, resized, restored.
constexpr std::array<std::uint8_t, 5> kRepaintEvents = {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED,
                                                        SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED,
                                                        SDL_WINDOWEVENT_MAXIMIZED};
// The mouse plays no part: its events would only wake the program.
constexpr std::array<std::uint32_t, 4> kIgnoredEvents = {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                                                         SDL_MOUSEWHEEL};

// The displays the environment names: X11 by DISPLAY, Wayland by WAYLAND_DISPLAY.
struct Displays {
  std::string x11;
  std::string wayland;

  // An unset variable and an empty one come out the same, as an empty string, which the other
  // methods read as no such display.
  static Displays fromEnvironment() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return Displays{x != nullptr ? x : "", w != nullptr ? w : ""};
  }
  // SDL's video drivers for them, X11 first. Never the off-screen or dummy ones: no invisible window.
  std::string drivers() const {
    // With both variables set this gives "x11,wayland", a list SDL tries from left to right; an
    // empty result makes the constructor give up before it starts SDL.
    if (x11.empty()) return wayland.empty() ? "" : "wayland";
    return wayland.empty() ? "x11" : "x11,wayland";
  }
  // Why none of them could be opened.
  std::string failure(const char* sdlError) const {
    if (x11.empty() && wayland.empty()) return "no X11 or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    const std::string sdl = std::string(" (SDL: ") + sdlError + ")";
    if (wayland.empty()) return "the X11 display DISPLAY=" + x11 + " cannot be opened" + sdl;
    if (x11.empty()) return "the Wayland display WAYLAND_DISPLAY=" + wayland + " cannot be opened" + sdl;
    return "neither DISPLAY=" + x11 + " nor WAYLAND_DISPLAY=" + wayland + " can be opened" + sdl;
  }
};

// The whole character cell, not just the cursor's lines: a repaint of it serves both the lit and
// the dark state.
PixelRect cursorCell(Pos cursor) {
  const PixelOffset origin = cellOrigin(cursor);
  return PixelRect{origin.x, origin.y, kCellWidthPx, kCellHeightPx};
}

// The largest whole multiple of 640 x 480 that fits the desktop, at least 1.
int initialScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // A usable desktop of 1920 x 1080 gives min(1920 / 640, 1016 / 480) = min(3, 2) = 2, a window of
  // 1280 x 960. A desktop too small for one multiple divides to 0, which the max lifts to 1.
  return std::max(1, std::min(usable.w / kPixelWidth, (usable.h - kDesktopMarginPx) / kPixelHeight));
}

}  // namespace

WindowHost::WindowHost(const Font& font, RunRecord& record)
    : font_(font),
      record_(record),
      frame_(static_cast<std::size_t>(kPixelWidth) * kPixelHeight, kColourBlack),
      shown_(frame_) {
  const Displays displays = Displays::fromEnvironment();
  if (displays.drivers().empty()) throw WindowUnavailable(displays.failure(""));
  // The driver is chosen within SDL_Init, so this must come before it. The override priority makes
  // the list win over an SDL_VIDEODRIVER in the environment.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, displays.drivers().c_str(), SDL_HINT_OVERRIDE);
  tolerateLateWakeups();
  // SDL holds the screensaver off by default; this lets the desktop's own setting stand.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw WindowUnavailable(displays.failure(SDL_GetError()));
  // X11 shows a window's own pixels directly, so a blink sends only the cursor's cell.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const int scale = initialScale();
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPixelWidth * scale,
                             kPixelHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    // The message is built before release(), which shuts SDL down. The release is needed here
    // because a constructor that throws never gets its destructor run.
    const std::string cause = std::string("SDL could not open a window (") + SDL_GetError() + ")";
    release();
    throw WindowUnavailable(cause);
  }
  SDL_SetWindowMinimumSize(window_, kPixelWidth, kPixelHeight);
  // Ignored types are dropped before they reach SDL's queue, so they cannot end the sleep in
  // waitForEvents.
  for (std::uint32_t type : kIgnoredEvents) SDL_EventState(type, SDL_IGNORE);
}

WindowHost::~WindowHost() { release(); }

// Surface and window go before SDL_Quit, which ends the library they belong to. The window's own
// surface is SDL's and goes with the window, so only the shadow is freed by hand.
void WindowHost::release() {
  if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  shadow_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
}

// Copies the frame into frame_, so later blinks and exposures repaint without the caller's Frame.
// A graphics frame must hold the full 640 x 480 indices; one without pixels is drawn as text, so
// its text must then be there.
void WindowHost::draw(const Frame& frame) {
  if (frame.mode == ScreenMode::Graphics && frame.pixels.indices != nullptr) {
    heightPx_ = kPixelHeight;
    std::copy_n(frame.pixels.indices, frame_.size(), frame_.begin());
    cursorColour_ = kColourWhite;
  } else {
    heightPx_ = kTextHeightPx;
    font_.drawTextGrid(*frame.text, frame_.data(), kColourLightGrey, kColourBlack);
    cursorColour_ = kColourLightGrey;
  }
  cursorShown_ = frame.cursorVisible;
  cursor_ = frame.cursor;
  compose();
  repaint();
}

// Time since blinkStartMs_ is cut into half periods: the even ones are lit, the odd ones dark. One
// and a half periods in, the quotient is 1 and the cursor is dark.
bool WindowHost::cursorLit() const {
  return cursorShown_ && ((SDL_GetTicks() - blinkStartMs_) / kBlinkHalfMs) % 2 == 0;
}

// Starts from frame_, which never holds the cursor, so a dark phase brings back what was under it.
// cursorLitShown_ records the state drawn, for waitForEvents to tell when it is out of date.
void WindowHost::compose() {
  std::copy(frame_.begin(), frame_.end(), shown_.begin());
  cursorLitShown_ = cursorLit();
  if (!cursorLitShown_) return;
  const PixelRect cell = cursorCell(cursor_);
  for (int line = kCursorTopLine; line < kCursorTopLine + kCursorLines; ++line) {
    auto* at = shown_.data() + static_cast<std::size_t>(cell.y + line) * kPixelWidth + static_cast<std::size_t>(cell.x);
    std::fill(at, at + kCellWidthPx, cursorColour_);
  }
}

// Painting writes 32-bit pixels, so a window of another depth gets a 32-bit shadow surface of its
// size, remade after a resize. The window's surface is fetched anew at each call because a resize
// invalidates the old one. The result can be null.
SDL_Surface* WindowHost::canvasSurface() {
  SDL_Surface* window = SDL_GetWindowSurface(window_);
  if (window == nullptr || window->format->BytesPerPixel == sizeof(std::uint32_t)) return window;
  if (shadow_ == nullptr || shadow_->w != window->w || shadow_->h != window->h) {
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_XRGB8888);
  }
  return shadow_;
}

void WindowHost::repaint() { paint(std::nullopt); }

void WindowHost::repaintCursor() {
  compose();
  paint(cursorCell(cursor_));
}

// Without a region the whole window is painted, bars included; with one, given in screen pixels,
// only the window pixels it covers.
void WindowHost::paint(std::optional<PixelRect> region) {
  if (heightPx_ == 0) return;  // nothing drawn yet
  SDL_Surface* canvas = canvasSurface();
  if (canvas == nullptr) return;
  std::array<std::uint32_t, kPaletteSize> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = SDL_MapRGB(canvas->format, kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue);
  const PixelView screen{shown_.data(), kPixelWidth, heightPx_};
  // SDL gives the pitch in bytes and Canvas wants pixels: 5120 bytes make 1280. Rows may be
  // padded, so the width cannot stand in for it.
  const Canvas pixels{static_cast<std::uint32_t*>(canvas->pixels), canvas->w, canvas->h,
                      canvas->pitch / static_cast<int>(sizeof(std::uint32_t))};
  const ScreenFit fit = fitScreen(canvas->w, canvas->h, kPixelWidth, heightPx_);
  const PixelRect changed = region ? scaledRect(*region, fit, pixels) : PixelRect{0, 0, canvas->w, canvas->h};
  SDL_LockSurface(canvas);
  if (region) {
    paintScaled(screen, *region, fit, colours, pixels);
  } else {
    paintWindow(screen, fit, colours, colours[kColourBlack], pixels);
  }
  SDL_UnlockSurface(canvas);
  SDL_Rect rect{changed.x, changed.y, changed.width, changed.height};
  // The blit converts the shadow's pixels to the window's own format.
  if (canvas == shadow_) SDL_BlitSurface(shadow_, &rect, SDL_GetWindowSurface(window_), &rect);
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

// After a Break, keys are dropped until finish clears breakSeen_.
void WindowHost::enqueue(Key key) {
  if (!breakSeen_) queue_.push_back(key);
}

void WindowHost::handle(const SDL_Event& event) {
  // SDL reports one press as a key event and then, for a character, a text event. The flag set by
  // a key press holds for the next event only, so a press already dealt with by its key event is
  // not queued again as text.
  const bool textOwned = textOwned_;
  textOwned_ = false;
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      const PressedKey pressed = translateKeyPress(k.scancode, k.sym, k.mod);
      textOwned_ = pressed.kind != PressedKey::Kind::FromText;
      if (pressed.kind == PressedKey::Kind::Key) enqueue(pressed.key);
      if (pressed.kind == PressedKey::Kind::Break) {
        breakSeen_ = true;
        // Keys typed before the Break go with it, so none is taken in its place.
        queue_.clear();
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (!textOwned)
        for (Key key : translateText(event.text.text)) enqueue(key);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (std::find(kRepaintEvents.begin(), kRepaintEvents.end(), event.window.event) != kRepaintEvents.end())
        repaint();
      break;
    default:
      break;
  }
}

void WindowHost::pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
}

// Sleeps until an event comes or, with a cursor shown, until its next change of phase. One call
// may return with no key queued, so callers loop.
void WindowHost::waitForEvents() {
  SDL_Event event;
  int got = 0;
  if (cursorShown_) {
    const std::uint32_t sinceStart = SDL_GetTicks() - blinkStartMs_;
    // The rest of the current half period: were that 250 ms and 620 had passed, 250 - 120 = 130.
    // It is at least 1, so the wait never turns into a busy poll. A timeout gives 0 here, which is
    // no error.
    got = SDL_WaitEventTimeout(&event, static_cast<int>(kBlinkHalfMs - sinceStart % kBlinkHalfMs));
  } else {
    got = SDL_WaitEvent(&event);
    if (got == 0) closed_ = true;  // SDL cannot deliver events: no key can come
  }
  if (got != 0) handle(event);
  pump();
  if (cursorShown_ && cursorLit() != cursorLitShown_) repaintCursor();
}

// A Break or a closed window comes before any queued key and is not used up: each later call
// reports it again.
std::optional<KeyEvent> WindowHost::takeQueued() {
  if (breakSeen_ || closed_) return KeyEvent::brk();
  if (queue_.empty()) return std::nullopt;
  const Key k = queue_.front();
  queue_.pop_front();
  return KeyEvent::of(k);
}

void WindowHost::show(const Frame& frame) {
  draw(frame);
  pump();
  // Counted after the pump, so that keys still waiting in SDL's queue also count as typed before
  // the work.
  workKeysFrom_ = queue_.size();  // what was typed before the work began is no abandon key
}

KeyEvent WindowHost::waitKey(const Frame& frame, WaitReason reason) {
  record_.atWait(frame, reason);
  // An entry starts with the cursor lit; other waits carry on the running blink.
  if (reason == WaitReason::Entry) blinkStartMs_ = SDL_GetTicks();
  draw(frame);
  for (;;) {
    // Events are taken before the first sleep, so a key typed ahead returns at once. A closed
    // window ends the loop too, as a Break.
    pump();
    if (const auto ev = takeQueued()) return *ev;
    waitForEvents();
  }
}

KeyEvent WindowHost::pollKey(const Frame& frame) {
  draw(frame);
  pump();
  return takeQueued().value_or(KeyEvent::none());
}

bool WindowHost::breakRequested() {
  pump();
  return breakSeen_ || closed_;
}

// Takes no events itself: it sees the keys that an earlier pump, such as breakRequested's, has
// queued. A Break takes precedence.
bool WindowHost::abandonRequested() { return !breakSeen_ && takeAbandonKeys(queue_, workKeysFrom_); }

double WindowHost::steadySec() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void WindowHost::showProgress(std::string_view note) {
  const std::string shown = withAbandonKey(note);
  const std::string title = note.empty() ? std::string(kTitle) : std::string(kTitle) + " - " + shown;
  SDL_SetWindowTitle(window_, title.c_str());
  if (heightPx_ != kTextHeightPx) return;  // only the text screen's "Working ...." has it under it
  // On the screen too, where the terminal shows it, for a window without a title bar: the rest of
  // the row blank. The next frame drawn takes it away.
  const Pos at = kProgressNoteAt;
  // Columns count from 1, so kColumns itself is included; a note too long for the row is cut at
  // its end.
  for (int c = at.col; c <= kColumns; ++c) {
    const auto i = static_cast<std::size_t>(c - at.col);
    const std::uint8_t code = i < shown.size() ? static_cast<std::uint8_t>(shown[i]) : kBlank;
    // Drawn into frame_, not shown_, so the note outlasts the compose of each blink.
    font_.drawCell(code, Pos{at.row, c}, frame_.data(), kPixelWidth, heightPx_, kColourLightGrey, kColourBlack);
  }
  compose();
  // Rows count from 1 as well: row 3 starts two cell heights down.
  paint(PixelRect{0, (at.row - 1) * kCellHeightPx, kPixelWidth, kCellHeightPx});
}

void WindowHost::finish(const Frame& frame, EndReason reason, std::string_view report) {
  record_.atEnd(frame, reason);
  if (reason != EndReason::Fatal) return;
  // Written before the window is drawn and waited on, so the report is out however the wait ends.
  if (!report.empty()) std::cerr << report << '\n';
  draw(frame);
  pump();
  if (closed_) return;
  // Keys typed before the report are not the answer to it.
  queue_.clear();
  // Left set, it would end the wait below at once and keep enqueue from taking the key that
  // answers the report.
  breakSeen_ = false;
  SDL_SetWindowTitle(window_, kEndedTitle);
  while (queue_.empty() && !breakSeen_ && !closed_) waitForEvents();
}

}  // namespace cw
