// The one small interface through which the console reaches the outside: show the screen, read keys, end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/geometry.h"
#include "console/key.h"
#include "console/text_grid.h"

namespace cw {

enum class ScreenMode { Text, Graphics };

// The graphics screen's pixels: one colour index (0..15) per pixel, row-major, 640 x 480.
struct PixelView {
  const std::uint8_t* indices = nullptr;
  int width = 0;
  int height = 0;
};

// The screen as it stands: what a front-end presents.
struct Frame {
  ScreenMode mode = ScreenMode::Text;
  const TextGrid* text = nullptr;  // 25 rows in text mode, 30 on the graphics screen
  PixelView pixels;                // set in graphics mode only
  Pos cursor;
  bool cursorVisible = false;
  // Why the input being read is asked again ("the altitude must be greater than 0"), for a front-end
  // with room beside the screen; never in its cells. Empty when the program has nothing to say.
  std::string_view hint;
  // How the last entry was read where that was otherwise than typed ("“1,5” read as 1"), and a
  // caution about what was entered ("near a singular transfer time: the delta-V grows without
  // bound"): UTF-8, for the same front-ends, never in the cells; empty when there is none.
  std::string_view readAs;
  std::string_view caution;
};

// Why the program waits: the start of an entry line, a further key of it, a pause, the plot's key wait.
enum class WaitReason { Entry, EntryKey, Pause, PlotKey };

// What a key read yields. Break is Ctrl+Break, and also the end of all input (no key can come).
struct KeyEvent {
  enum class Kind { Key, None, Break };
  Kind kind = Kind::None;
  Key key;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
  static constexpr KeyEvent of(Key k) { return KeyEvent{Kind::Key, k}; }
  static constexpr KeyEvent none() { return KeyEvent{Kind::None, {}}; }
  static constexpr KeyEvent brk() { return KeyEvent{Kind::Break, {}}; }
};

enum class EndReason { Normal, Break, Fatal };

class Host {
 public:
  virtual ~Host() = default;
  // Presents the frame now, without waiting (the "Working ...." notice, a screen switch).
  virtual void show(const Frame& frame) = 0;
  // Presents the frame and blocks until a key or a Break arrives; never yields Kind::None.
  virtual KeyEvent waitKey(const Frame& frame, WaitReason reason) = 0;
  // Keys typed ahead of an entry (a paste, a replayed script), for the entry to take in one go:
  // into keys, the keys that waitKey(frame, WaitReason::EntryKey) would give at once, up to and with
  // the first Enter or Break; how many. A front-end that leaves every key to its own wait gives none.
  virtual std::size_t takeTypedAhead(const Frame& /*frame*/, std::span<KeyEvent> /*keys*/) { return 0; }
  // Yields a waiting key, a Break, or Kind::None at once.
  virtual KeyEvent pollKey(const Frame& frame) = 0;
  // During long work: whether a Break waits. Keys typed meanwhile stay queued.
  virtual bool breakRequested() = 0;
  // During long work: whether the key that abandons it (src/console/abandon_key.h) was typed since
  // the work began; its keys are taken, every other key typed stays queued. A front-end whose keys
  // are not typed at a moment (the headless one's script) never abandons.
  virtual bool abandonRequested() { return false; }
  // Seconds on a clock that only moves forward, from any start: long work times its progress note
  // by it (the core keeps no clock of its own).
  virtual double steadySec() = 0;
  // During long work: how far it has got ("42 % done, about 12 s left"), shown beside the screen,
  // not in its cells; the empty text takes the note away.
  virtual void showProgress(std::string_view note) = 0;
  // The program ends; report is the fatal error line ("Error 5 at pgm-ctr: 12"), empty otherwise.
  virtual void finish(const Frame& frame, EndReason reason, std::string_view report) = 0;
};

}  // namespace cw
