// The web page's front-end: the 80 x 25 text screen and the 640 x 480 graphics screen on one canvas,
// keys from the page's key events, the transcript and the last plot's data kept for the page's
// buttons. Waiting sleeps until a key event wakes it; long work yields to the page often.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/pc_keyboard.h"
#include "plot/font.h"
#include "plot/path_data.h"

namespace cw {

// The last plot's data, as --data writes it, kept whole in memory for a path of up to a million dots.
class WebPlotData final : public PlotDataSink {
 public:
  bool wants(std::int64_t dots, std::uint64_t bytesAtMost) override;
  void beginPlot() override;
  void writeCsv(std::string_view text) override;
  void writeJson(std::string_view text) override;
  void endPlot() override;
  // The abandoned plot's data is dropped at once; the page keeps the last plot shown.
  void dropPlot() override;
  // At the plot's key wait: hands a complete plot's data to the page.
  void publish();

 private:
  std::string csv_;
  std::string json_;
  bool complete_ = false;
  bool declined_ = false;  // the last plot was too long to keep
};

class WebHost final : public Host {
 public:
  // keys: typed first, as if by the user (a #keys= link), then the page's own key events.
  WebHost(const Font& font, std::vector<KeyEvent> scripted, WebPlotData& data);

  void show(const Frame& frame) override;
  KeyEvent waitKey(const Frame& frame, WaitReason reason) override;
  KeyEvent pollKey(const Frame& frame) override;
  bool breakRequested() override;
  // Esc twice among the page's key events taken since the work's screen was shown.
  bool abandonRequested() override;
  double steadySec() override;
  // The note, with the abandon key named after it.
  void showProgress(std::string_view note) override;
  void finish(const Frame& frame, EndReason reason, std::string_view report) override;

 private:
  // Draws the frame onto the page's canvas.
  void present(const Frame& frame);
  // Takes the page's key events that wait, without waiting.
  void pump();
  void enqueue(KeyEvent key);
  std::optional<KeyEvent> takeQueued();

  const Font& font_;
  WebPlotData& data_;
  std::vector<std::uint8_t> indices_;  // the screen, one colour index a pixel
  std::vector<std::uint8_t> rgba_;     // the same as the canvas takes it
  std::deque<KeyEvent> queue_;
  std::size_t workKeysFrom_ = 0;  // the first key of queue_ typed while the program works
  bool breakSeen_ = false;
  double lastYieldSec_ = 0.0;
};

}  // namespace cw
