// The web page's front-end: the 80 x 25 text screen and the 640 x 480 graphics screen on one canvas,
// keys from the page's key events, the transcript and the last plot's data kept for the page's
// buttons. Waiting sleeps until a key event wakes it; long work yields to the page often.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/pc_keyboard.h"
#include "platform/notation/key_script.h"
#include "plot/font.h"
#include "plot/path_data.h"

namespace cw {

// The last plot's data, as --data writes it, kept whole in memory for a path of up to a million dots.
class WebPlotData final : public PlotDataSink {
 public:
  // beforeData runs as a plot's data begins to be formed: the plot is drawn by then.
  void setBeforeData(std::function<void()> beforeData) { beforeData_ = std::move(beforeData); }
  bool wants(std::int64_t dots, std::uint64_t bytesAtMost) override;
  void beginPlot() override;
  void writeCsv(std::string_view text) override;
  void writeJson(std::string_view text) override;
  void endPlot() override;
  // The abandoned plot's data is dropped at once; the page keeps the last plot shown.
  void dropPlot() override;
  // At the plot's key wait: hands a complete plot's data to the page, under the plot's number.
  void publish(int plotNumber);

 private:
  std::function<void()> beforeData_;
  std::string csv_;
  std::string json_;
  bool complete_ = false;
  bool declined_ = false;  // the last plot was too long to keep
};

// One session of the page: the program from its title to its end, or until the page starts another.
class WebHost final : public Host {
 public:
  // keys: typed first, as if by the user (a link's or the parameter panel's), then the page's own
  // key events.
  WebHost(const Font& font, KeyScript scripted, WebPlotData& data);

  // The page paints only while the program yields: the frame goes to the canvas at the next yield,
  // and not at all where the work ends before one.
  void show(const Frame& frame) override;
  KeyEvent waitKey(const Frame& frame, WaitReason reason) override;
  // The link's or the panel's keys that wait: the page's own key events go one at a time.
  std::size_t takeTypedAhead(const Frame& frame, std::span<KeyEvent> keys) override;
  KeyEvent pollKey(const Frame& frame) override;
  bool breakRequested() override;
  // Esc twice among the page's key events taken since the work's screen was shown.
  bool abandonRequested() override;
  double steadySec() override;
  // The note, with the abandon key named after it.
  void showProgress(std::string_view note) override;
  void finish(const Frame& frame, EndReason reason, std::string_view report) override;

  // Shows a finished plot at once and lets the page paint it, before its data is formed (which
  // takes longer than the drawing).
  void showPlot(const Frame& frame);

 private:
  // Draws the frame for the page's canvas; plotNumber names a plot's place in the session (0: none).
  void draw(const Frame& frame, int plotNumber = 0);
  // Hands what was drawn last to the canvas, unless it has it already.
  void paint();
  void present(const Frame& frame, int plotNumber = 0);
  // The screen's text, its hint and the wait, for the page's text of the screen.
  void tellScreen(const Frame& frame, std::string_view wait);
  // Takes the page's key events that wait, without waiting: the events come only while the page
  // runs (a yield, a sleep), so after one of those.
  void pump();
  std::optional<KeyEvent> takeQueued();
  // The notation of the keys taken since the last call, to the page (its links type them again).
  void flushTaken();
  // Lets the page run its events and paint, then goes on.
  void yieldToPage();
  // As keys typed ahead (a link's, a paste's) are taken, keys more at a time: lets the page paint
  // and take its events now and then, and tells how far a link's keys have got.
  void breather(const Frame& frame, std::size_t keys);

  const Font& font_;
  WebPlotData& data_;
  std::vector<std::uint8_t> indices_;  // the screen, one colour index a pixel
  std::vector<std::uint32_t> rgba_;    // the same as the canvas takes it, a pixel in 32 bits
  struct Drawn {                       // the rest of what was drawn in indices_
    int heightPx = 0;
    bool cursorOn = false;
    PixelOffset cursor;  // the cursor's top left pixel
    int cursorRgb = 0;
    int plotNumber = 0;
  } drawn_;
  bool paintDue_ = false;  // the canvas has not been given what was drawn
  // The scripted keys, taken before any of the page's key events: where the next is, where they
  // stop (their end, or where a Break dropped them) and up to where their notation went to the page.
  KeyScript scripted_;
  std::size_t scriptedAt_ = 0;
  std::size_t scriptedEnd_ = 0;
  std::size_t scriptedToldTo_ = 0;
  std::deque<KeyEvent> queue_;    // the page's key events, to be taken
  std::size_t workKeysFrom_ = 0;  // the first key of queue_ typed while the program works
  KeyScript taken_;               // the page's key events taken, not yet handed to the page as notation
  bool pageRan_ = true;           // the page has run since the last look at its key events (they come only then)
  bool breakSeen_ = false;
  bool restart_ = false;      // the page starts another session: this one ends without a word
  int plots_ = 0;             // plots shown in the session
  bool plotShown_ = false;    // the current plot is on the page already (showPlot)
  bool replayNoted_ = false;  // the page shows how far the scripted keys have got
  double lastYieldSec_ = 0.0;
  double replayStartSec_ = 0.0;
  std::size_t keysSinceClock_ = 0;
};

}  // namespace cw
