// The window front-end: the 80 x 25 text screen and the 640 x 480 graphics screen in a desktop window
// (SDL2), scaled by whole multiples, keys from SDL's key and text events.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "console/host.h"
#include "platform/run/run_record.h"
#include "platform/window/window_canvas.h"
#include "plot/font.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace cw {

// The window cannot be opened; what() names the cause.
struct WindowUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class WindowHost final : public Host {
 public:
  // Opens the window (X11 or Wayland only, never an invisible one); throws WindowUnavailable.
  WindowHost(const Font& font, RunRecord& record);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void show(const Frame& frame) override;
  KeyEvent waitKey(const Frame& frame, WaitReason reason) override;
  KeyEvent pollKey(const Frame& frame) override;
  bool breakRequested() override;
  // Esc twice among the keys typed since the work's screen was shown (breakRequested takes them in).
  bool abandonRequested() override;
  double steadySec() override;
  // The note goes in the window's title, and under "Working ...." on the text screen, each with the
  // abandon key named after it.
  void showProgress(std::string_view note) override;
  // After a fatal error the report stays in the window until a key comes or the window is closed.
  void finish(const Frame& frame, EndReason reason, std::string_view report) override;

 private:
  void release();
  // Draws the frame and shows it.
  void draw(const Frame& frame);
  // The screen as shown: the frame, with the cursor when it is in the lit half of its blink.
  void compose();
  bool cursorLit() const;
  // Paints the whole window anew (after a new frame, a resize, an exposure).
  void repaint();
  // Paints a rectangle of the screen (all of the window when none) and shows those pixels.
  void paint(std::optional<PixelRect> region);
  // Paints and shows only the cursor's cell (the blink).
  void repaintCursor();
  // The 32-bit pixels to paint into: the window's own, or a shadow when the window's are not 32-bit.
  SDL_Surface* canvasSurface();
  void handle(const SDL_Event& event);
  // Takes every event that waits, without waiting.
  void pump();
  // Blocks until an event comes, or (while the cursor blinks) until its next change.
  void waitForEvents();
  std::optional<KeyEvent> takeQueued();
  void enqueue(Key key);

  const Font& font_;
  RunRecord& record_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* shadow_ = nullptr;
  std::vector<std::uint8_t> frame_;  // the frame's pixels (640 x heightPx_), one colour index each
  std::vector<std::uint8_t> shown_;  // the same with the cursor drawn in when lit
  int heightPx_ = 0;
  bool cursorShown_ = false;  // the frame has a cursor: it blinks
  bool cursorLitShown_ = false;
  Pos cursor_;
  std::uint8_t cursorColour_ = 0;
  std::uint32_t blinkStartMs_ = 0;
  std::deque<Key> queue_;
  std::size_t workKeysFrom_ = 0;  // the first key of queue_ typed while the program works
  bool breakSeen_ = false;
  bool closed_ = false;     // the window was closed: the program ends as after Ctrl+Break
  bool textOwned_ = false;  // the last event was a key press that gave its key; its text is no key
};

}  // namespace cw
