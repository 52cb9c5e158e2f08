// The page's front-end: frames to the canvas through the page's script, key events from it, and
// sleeps (ASYNCIFY) until a key event or a moment for the page to breathe.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/abandon_key.h"
#include "console/cp437.h"
#include "console/geometry.h"
#include "platform/notation/exit_status.h"
#include "platform/notation/key_script.h"
#include "platform/notation/transcript.h"
#include "plot/graphics_screen.h"
#include "plot/vga_palette.h"

// The page's side (web/cwtracer_page.js defines the CW object these call).
// Takes the oldest key event the page holds into out (usage, letter or -1, modifier bits, text code
// point or 0): 1; 2 when the page starts another session; 0 when nothing waits.
EM_JS(int, cw_js_take_raw_key, (int* out), {
  const e = CW.rawKeys.shift();
  if (!e) return 0;
  if (e.restart) return 2;
  HEAP32[(out >> 2) + 0] = e.usage;
  HEAP32[(out >> 2) + 1] = e.letter;
  HEAP32[(out >> 2) + 2] = e.mods;
  HEAP32[(out >> 2) + 3] = e.text;
  return 1;
});
// Sleeps until the page has a key event.
EM_ASYNC_JS(void, cw_js_wait_raw_key, (), { await CW.waitRawKey(); });
// Lets the page run its events and paint, then goes on.
EM_ASYNC_JS(void, cw_js_yield, (), { await CW.yieldToPage(); });
EM_JS(void, cw_js_present,
      (const std::uint8_t* rgba, int heightPx, int cursorOn, int cursorX, int cursorY, int cursorRgb, int plotNumber), {
        CW.present(HEAPU8.subarray(rgba, rgba + 640 * heightPx * 4), heightPx, cursorOn, cursorX, cursorY, cursorRgb,
                   plotNumber);
      });
EM_JS(void, cw_js_screen, (const char* text, const char* hint, const char* wait),
      { CW.screenText(UTF8ToString(text), UTF8ToString(hint), UTF8ToString(wait)); });
EM_JS(void, cw_js_cursor_shape, (int widthPx, int lines, int blinkHalfMs),
      { CW.setCursorShape(widthPx, lines, blinkHalfMs); });
EM_JS(void, cw_js_state, (const char* state, int exitStatus), { CW.setState(UTF8ToString(state), exitStatus); });
EM_JS(void, cw_js_ended, (const char* how, const char* report), { CW.ended(UTF8ToString(how), UTF8ToString(report)); });
EM_JS(void, cw_js_transcript, (const char* text, int length), { CW.addTranscript(UTF8ToString(text, length)); });
EM_JS(void, cw_js_progress, (const char* text), { CW.showProgress(UTF8ToString(text)); });
EM_JS(void, cw_js_keys_taken, (const char* notation, int length), { CW.keysTaken(UTF8ToString(notation, length)); });
EM_JS(void, cw_js_answer_starts, (const char* wait), { CW.answerStarts(UTF8ToString(wait)); });
EM_JS(void, cw_js_plot_data, (const char* csv, double csvLength, const char* json, double jsonLength, int plotNumber), {
  CW.setPlotData(csv ? UTF8ToString(csv, csvLength) : null, json ? UTF8ToString(json, jsonLength) : null, plotNumber);
});
EM_JS(double, cw_js_now_sec, (), { return performance.now() / 1000; });

namespace cw {
namespace {

// Long work, and a long replay of scripted keys, let the page handle its events and paint this
// often (a frame or so).
constexpr double kYieldEverySec = 0.03;
// A replay shows how far it has got once it has run this long.
constexpr double kReplayNoteAfterSec = 0.5;
// The clock is read once in this many scripted keys.
constexpr unsigned kKeysPerClockReading = 32;
// The data of a longer path is not kept for the page: a million dots make about 90 MB of CSV (and
// forming the rows of 10^8 would take as long as the plot).
constexpr std::int64_t kMaxKeptDots = 1'000'000;
// The modifier bits of the page's key events.
constexpr int kModShift = 1, kModCtrl = 2, kModLeftAlt = 4, kModAnyAlt = 8, kModNumLock = 16;

// The palette as the canvas takes its pixels: red, green, blue and an opaque alpha in memory order
// (WebAssembly is little-endian), one 32-bit store a pixel.
constexpr std::array<std::uint32_t, 16> kCanvasColours = [] {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb& c = kVgaPalette[i];
    colours[i] = std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16 | 0xFF000000u;
  }
  return colours;
}();

int rgbOf(std::uint8_t index) {
  const Rgb& c = kVgaPalette[index & 0x0F];
  return (c.red << 16) | (c.green << 8) | c.blue;
}

}  // namespace

bool WebPlotData::wants(std::int64_t dots, std::uint64_t) {
  declined_ = dots > kMaxKeptDots;
  return !declined_;
}

void WebPlotData::beginPlot() {
  if (beforeData_) beforeData_();
  csv_.clear();
  json_.clear();
  complete_ = false;
}

void WebPlotData::writeCsv(std::string_view text) { csv_ += text; }

void WebPlotData::writeJson(std::string_view text) { json_ = text; }

void WebPlotData::endPlot() { complete_ = true; }

void WebPlotData::dropPlot() {
  csv_ = {};
  json_ = {};
  complete_ = false;
}

void WebPlotData::publish(int plotNumber) {
  if (declined_) {
    cw_js_plot_data(nullptr, 0, nullptr, 0, plotNumber);
    declined_ = false;
  }
  if (!complete_) return;
  cw_js_plot_data(csv_.c_str(), static_cast<double>(csv_.size()), json_.empty() ? nullptr : json_.c_str(),
                  static_cast<double>(json_.size()), plotNumber);
  complete_ = false;
}

WebHost::WebHost(const Font& font, KeyScript scripted, WebPlotData& data)
    : font_(font),
      data_(data),
      indices_(static_cast<std::size_t>(kPixelWidth) * kPixelHeight, kColourBlack),
      rgba_(indices_.size(), 0),
      scripted_(std::move(scripted)),
      scriptedEnd_(scripted_.storedBytes()) {
  lastYieldSec_ = replayStartSec_ = cw_js_now_sec();
  cw_js_cursor_shape(kCellWidthPx, kCursorLines, kCursorBlinkHalfMs);
  cw_js_state("busy", 0);
}

void WebHost::draw(const Frame& frame, int plotNumber) {
  const bool graphics = frame.mode == ScreenMode::Graphics && frame.pixels.indices != nullptr;
  if (graphics)
    std::copy_n(frame.pixels.indices, static_cast<std::size_t>(kPixelWidth) * kPixelHeight, indices_.begin());
  else
    font_.drawTextGrid(*frame.text, indices_.data(), kColourLightGrey, kColourBlack);
  const PixelOffset cursor = cellOrigin(frame.cursor);
  drawn_ = Drawn{graphics ? kPixelHeight : kTextHeightPx, frame.cursorVisible,
                 PixelOffset{cursor.x, cursor.y + kCursorTopLine}, rgbOf(graphics ? kColourWhite : kColourLightGrey),
                 graphics ? plotNumber : 0};
  paintDue_ = true;
}

void WebHost::paint() {
  if (!paintDue_) return;
  paintDue_ = false;
  const std::size_t pixels = static_cast<std::size_t>(kPixelWidth) * static_cast<std::size_t>(drawn_.heightPx);
  for (std::size_t i = 0; i < pixels; ++i) rgba_[i] = kCanvasColours[indices_[i] & 0x0F];
  cw_js_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()), drawn_.heightPx, drawn_.cursorOn ? 1 : 0,
                drawn_.cursor.x, drawn_.cursor.y, drawn_.cursorRgb, drawn_.plotNumber);
}

void WebHost::present(const Frame& frame, int plotNumber) {
  draw(frame, plotNumber);
  paint();
}

void WebHost::tellScreen(const Frame& frame, std::string_view wait) {
  cw_js_screen(snapshotRows(frame).c_str(), std::string(frame.hint).c_str(), std::string(wait).c_str());
}

void WebHost::pump() {
  if (!pageRan_) return;
  pageRan_ = false;
  int e[4] = {};
  for (int got; (got = cw_js_take_raw_key(e)) != 0;) {
    if (breakSeen_) continue;  // nothing more is taken: the session is over
    if (got == 2) {            // another session: this one ends at once, as by Ctrl+Break, without a word
      restart_ = breakSeen_ = true;
      queue_.clear();
      continue;
    }
    const PcModifiers mods{(e[2] & kModShift) != 0, (e[2] & kModCtrl) != 0, (e[2] & kModLeftAlt) != 0,
                           (e[2] & kModAnyAlt) != 0, (e[2] & kModNumLock) != 0};
    const std::optional<int> letter = e[1] >= 0 ? std::optional<int>(e[1]) : std::nullopt;
    const PressedKey pressed = translatePcKey(static_cast<std::uint16_t>(e[0]), letter, mods);
    switch (pressed.kind) {
      case PressedKey::Kind::Key:
        queue_.push_back(KeyEvent::of(pressed.key));
        break;
      case PressedKey::Kind::Break:  // taken at once: what waits is dropped, as Ctrl+Break does
        breakSeen_ = true;
        queue_.clear();
        break;
      case PressedKey::Kind::FromText:
        if (e[3] > 0) {
          std::string typed;
          appendUtf8(typed, static_cast<char32_t>(e[3]));
          for (Key k : keysOfText(typed)) queue_.push_back(KeyEvent::of(k));
        }
        break;
      case PressedKey::Kind::Nothing:
        break;
    }
  }
}

std::optional<KeyEvent> WebHost::takeQueued() {
  if (breakSeen_) {
    scriptedEnd_ = scriptedAt_;  // the scripted keys left are dropped
    return KeyEvent::brk();
  }
  if (scriptedAt_ < scriptedEnd_) {  // told as notation a stretch at a time (flushTaken)
    const std::size_t at = scriptedAt_;
    const std::optional<KeyEvent> k = scripted_.next(scriptedAt_);
    if (k->kind == KeyEvent::Kind::Break) scriptedAt_ = scriptedEnd_ = at;  // it ends the program, untold
    return k;
  }
  if (queue_.empty()) return std::nullopt;
  const KeyEvent k = queue_.front();
  queue_.pop_front();
  if (k.kind == KeyEvent::Kind::Key) taken_.push(k);
  return k;
}

void WebHost::flushTaken() {
  // The scripted keys come before any of the page's own, so their notation goes first.
  std::string notation = scripted_.notation(scriptedToldTo_, scriptedAt_);
  scriptedToldTo_ = scriptedAt_;
  if (taken_.size() > 0) {
    notation += taken_.notation();
    taken_ = KeyScript();
  }
  if (!notation.empty()) cw_js_keys_taken(notation.data(), static_cast<int>(notation.size()));
}

void WebHost::yieldToPage() {
  paint();
  flushTaken();
  cw_js_yield();
  pageRan_ = true;
  lastYieldSec_ = cw_js_now_sec();
}

void WebHost::breather(const Frame& frame, std::size_t keys) {
  keysSinceClock_ += keys;
  if (keysSinceClock_ < kKeysPerClockReading) return;
  keysSinceClock_ = 0;
  const double now = cw_js_now_sec();
  if (now - lastYieldSec_ < kYieldEverySec) return;
  if (scriptedAt_ < scriptedEnd_ && now - replayStartSec_ >= kReplayNoteAfterSec) {
    const double done = 100.0 * static_cast<double>(scriptedAt_) / static_cast<double>(scriptedEnd_);
    char note[64];
    std::snprintf(note, sizeof note, "Typing the link's keys: %.0f %% done", done);
    cw_js_progress(note);
    replayNoted_ = true;
  }
  present(frame);
  yieldToPage();
}

void WebHost::show(const Frame& frame) {
  draw(frame);  // the page paints it at the next yield, if the work takes that long
  pump();
  workKeysFrom_ = queue_.size();  // what was typed (or scripted) before the work began is no abandon key
}

KeyEvent WebHost::waitKey(const Frame& frame, WaitReason reason) {
  if (reason != WaitReason::EntryKey) {
    const std::string snapshot = waitSnapshot(frame, reason);
    cw_js_transcript(snapshot.data(), static_cast<int>(snapshot.size()));
    flushTaken();
    cw_js_answer_starts(std::string(waitName(reason)).c_str());
  }
  const bool plot = reason == WaitReason::PlotKey && frame.mode == ScreenMode::Graphics;
  if (plot) {  // every plot reaches the page, also one a replay passes
    if (!plotShown_) {
      ++plots_;
      present(frame, plots_);
      tellScreen(frame, "plot");
    }
    plotShown_ = false;
    data_.publish(plots_);
  }
  pump();
  if (const auto ev = takeQueued()) {  // typed ahead: taken without showing each screen
    breather(frame, 1);
    return *ev;
  }
  // The user's turn: the screen as it stands, then a sleep until a key event.
  if (replayNoted_) {
    cw_js_progress("");
    replayNoted_ = false;
  }
  flushTaken();
  if (!plot) {  // a plot is on the page already
    present(frame);
    tellScreen(frame, waitName(reason));
  }
  for (;;) {
    cw_js_state("key", 0);
    cw_js_wait_raw_key();
    pageRan_ = true;
    cw_js_state("busy", 0);
    pump();
    if (const auto ev = takeQueued()) {
      lastYieldSec_ = cw_js_now_sec();
      return *ev;
    }
  }
}

std::size_t WebHost::takeTypedAhead(const Frame& frame, std::span<KeyEvent> keys) {
  pump();
  if (breakSeen_) return 0;  // waitKey gives the Break
  std::size_t count = 0;
  while (count < keys.size() && scriptedAt_ < scriptedEnd_) {
    const std::size_t at = scriptedAt_;
    const KeyEvent k = *scripted_.next(scriptedAt_);
    if (k.kind == KeyEvent::Kind::Break) {  // left to waitKey, which ends the program with it
      scriptedAt_ = at;
      break;
    }
    keys[count++] = k;
    if (k.key.code == code::kEnter) break;
  }
  if (count > 0) breather(frame, count);
  return count;
}

KeyEvent WebHost::pollKey(const Frame& frame) {
  present(frame);
  pump();
  return takeQueued().value_or(KeyEvent::none());
}

bool WebHost::breakRequested() {
  if (cw_js_now_sec() - lastYieldSec_ >= kYieldEverySec) yieldToPage();
  pump();
  return breakSeen_;
}

bool WebHost::abandonRequested() { return !breakSeen_ && takeAbandonKeys(queue_, workKeysFrom_); }

double WebHost::steadySec() { return cw_js_now_sec(); }

void WebHost::showProgress(std::string_view note) { cw_js_progress(withAbandonKey(note).c_str()); }

void WebHost::showPlot(const Frame& frame) {
  ++plots_;
  plotShown_ = true;
  present(frame, plots_);
  flushTaken();
  tellScreen(frame, "plot");
  yieldToPage();
}

void WebHost::finish(const Frame& frame, EndReason reason, std::string_view report) {
  cw_js_progress("");
  if (restart_) return;
  const std::string snapshot = endSnapshot(frame, reason);
  cw_js_transcript(snapshot.data(), static_cast<int>(snapshot.size()));
  present(frame);
  tellScreen(frame, "");
  flushTaken();
  static constexpr const char* kHow[] = {"normal", "break", "fatal"};
  cw_js_ended(kHow[static_cast<int>(reason)], std::string(report).c_str());
  cw_js_state("ended", reason == EndReason::Fatal ? kExitFatal : kExitOk);
}

}  // namespace cw
