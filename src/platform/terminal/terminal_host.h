// The terminal front-end: raw mode, the alternate screen, keys decoded from the terminal's bytes,
// the plot shown as an image, and the terminal restored at every end.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/host.h"
#include "platform/run/run_record.h"
#include "platform/terminal/graphics_detection.h"
#include "platform/terminal/images/image_encoder.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_fit.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal/terminal_renderer.h"
#include "plot/font.h"

namespace cw {

// The terminal cannot be taken (stdin is none); what() names the cause.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalHost final : public Host {
 public:
  // Takes over the terminal: keys from inFd, the screen on screenFd's terminal (the same one, or
  // another when stdout is no terminal); throws TerminalUnavailable when inFd is not a terminal.
  // Without a forced protocol the terminal is asked what it can show; the choice's fallback is what
  // its environment suggests when it does not say. font: the plot's, so that a shrunk plot keeps
  // what is drawn through its text cells (none: those cells are left dark).
  TerminalHost(int inFd, int screenFd, const GraphicsChoice& graphics, RunRecord& record, const Font* font = nullptr);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void show(const Frame& frame) override;
  KeyEvent waitKey(const Frame& frame, WaitReason reason) override;
  KeyEvent pollKey(const Frame& frame) override;
  bool breakRequested() override;
  // Esc twice among the keys read since the work's screen was shown (breakRequested reads them).
  bool abandonRequested() override;
  double steadySec() override;
  // On the row under "Working ....", which stays shown until the plot is complete; the abandon key
  // named after it.
  void showProgress(std::string_view note) override;
  void finish(const Frame& frame, EndReason reason, std::string_view report) override;

 private:
  static constexpr int kForever = -1;
  void present(const Frame& frame);
  void presentText(const Frame& frame);
  void presentImage(const Frame& frame);
  // The message that the screen does not fit (it names neededRows), once; keys typed while it is up
  // are dropped.
  void presentTooSmall(int neededRows);
  // The status line below the screen (or beside it) where the terminal has room: the keys that
  // matter, why an input is asked again, where the last plot went. shownRows: the rows the screen takes.
  void presentStatus(const Frame& frame, std::optional<WaitReason> reason, int shownRows);
  // During work: the "Working ...." screen again after a resize or a resume, its note too.
  void redrawDuringWork();
  // The status line's bytes when it differs from what the terminal shows; below usedRows, from
  // column firstCol on (or beside the screen whose first row is firstRow).
  std::string statusBytes(const Frame& frame, int usedRows, int firstCol = 1, int firstRow = 1);
  // The status line's parts for the frame, as the program waits now.
  std::vector<std::string> statusPartsOf(const Frame& frame) const;
  void drawProgress();
  // Reads what the terminal has sent, waiting up to waitMs (kForever: until something comes).
  // then suspends the program if Ctrl+Z came.
  void readInput(int waitMs);
  void readOnce(int waitMs);
  GraphicsProtocol protocol();
  // The largest sixel image asked again, where sixel is chosen and the size changed since it was
  // asked: a terminal such as xterm answers from its window's size at the time.
  void askLargestSixel();
  // Reads the terminal's bytes until the device attributes have come back `replies` times, for at
  // most the probe's wait.
  void awaitAnswers(int replies);
  void take(const std::vector<TerminalInput>& inputs);
  void suspend();
  void refreshSize();
  // Writes the screen's bytes whole, unless a Break comes first.
  void write(std::string_view bytes);
  std::optional<KeyEvent> takeQueued();

  int in_;
  int screen_ = -1;
  GraphicsChoice graphics_;
  std::optional<GraphicsProtocol> protocol_;  // once chosen
  TerminalProbe probe_;
  RunRecord& record_;
  KeyDecoder decoder_;
  TerminalRenderer renderer_;
  std::deque<Key> queue_;
  std::size_t workKeysFrom_ = 0;  // the first key of queue_ typed while the program works
  bool breakSeen_ = false;
  bool suspendWanted_ = false;
  bool inputClosed_ = false;
  int cols_ = 80;
  int rows_ = 25;
  int cellWidthPx_ = 8;
  int cellHeightPx_ = 16;
  bool noticeShown_ = false;  // the too-small message is on the screen
  bool tooSmall_ = false;     // the screen last presented did not fit: keys are dropped
  bool imageShown_ = false;
  bool stale_ = false;                            // resized or resumed since the last frame
  bool sixelAsked_ = false;                       // the largest sixel image was asked at the terminal's present size
  std::optional<std::array<int, 4>> windowSize_;  // cells and pixels across and down, as last taken
  const Font* font_ = nullptr;
  std::optional<WaitReason> reason_;  // why the program waits (none: it works)
  std::optional<TextGrid> workGrid_;  // the text screen shown while the program works
  Frame workFrame_;
  std::string note_;            // the progress note shown under "Working ...."
  std::optional<int> noteRow_;  // the terminal row it goes on
  Pos textOrigin_{1, 1};        // the terminal cell of the text screen's first cell
  std::string status_;          // the status line as last drawn
  std::chrono::steady_clock::time_point lastByte_{};
  std::chrono::steady_clock::time_point lastLook_{};  // the last look for keys
};

}  // namespace cw
