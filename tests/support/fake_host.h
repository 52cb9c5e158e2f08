// A scripted Host for tests: keys given up front, snapshots of every wait kept for inspection.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/host.h"

namespace cw::test {

struct Snapshot {
  WaitReason reason;
  ScreenMode mode;
  std::vector<std::string> rows;  // UTF-8, trailing blanks kept
  Pos cursor;
  bool cursorVisible;
  std::string hint, readAs, caution;  // what the frame tells beside the screen
};

inline std::vector<std::string> rowsOf(const Frame& f) {
  std::vector<std::string> rows;
  for (int r = 1; r <= f.text->rows(); ++r) rows.push_back(cp437ToUtf8(f.text->row(r)));
  return rows;
}

class FakeHost final : public Host {
 public:
  // Each character of `typed` is one key; "\n" is Enter.
  void type(std::string_view typed) {
    for (char c : typed) keys.push_back(KeyEvent::of(Key::ch(c == '\n' ? 13 : static_cast<std::uint8_t>(c))));
  }
  void press(Key k) { keys.push_back(KeyEvent::of(k)); }
  void pressBreak() { keys.push_back(KeyEvent::brk()); }

  void show(const Frame& f) override { shown.push_back(rowsOf(f)); }
  KeyEvent waitKey(const Frame& f, WaitReason reason) override {
    if (reason != WaitReason::EntryKey)
      waits.push_back(Snapshot{reason, f.mode, rowsOf(f), f.cursor, f.cursorVisible, std::string(f.hint),
                               std::string(f.readAs), std::string(f.caution)});
    if (reason == WaitReason::PlotKey && f.pixels.indices != nullptr)
      plotPixels.assign(f.pixels.indices, f.pixels.indices + f.pixels.width * f.pixels.height);
    return next();
  }
  // With typedAheadAtMost set, the keys that wait go to an entry up to that many at a time.
  std::size_t takeTypedAhead(const Frame&, std::span<KeyEvent> out) override {
    std::size_t count = 0;
    while (count < std::min(out.size(), typedAheadAtMost) && nextKey < keys.size()) {
      const KeyEvent k = keys[nextKey++];
      out[count++] = k;
      if (k.kind == KeyEvent::Kind::Break || k.key.code == code::kEnter) break;
    }
    return count;
  }
  KeyEvent pollKey(const Frame&) override { return next(); }
  // Ctrl+Break during work when asked for, or once the clock has passed breakAfterSec (an
  // impatient user).
  bool breakRequested() override { return breakDuringWork || clockSec > breakAfterSec; }
  // The abandon key typed during work, once for each of abandonsDuringWork.
  bool abandonRequested() override {
    if (abandonsDuringWork == 0) return false;
    --abandonsDuringWork;
    return true;
  }
  // A clock that moves on by clockTickSec at every reading.
  double steadySec() override { return clockSec += clockTickSec; }
  void showProgress(std::string_view note) override { progress.emplace_back(note); }
  void finish(const Frame& f, EndReason reason, std::string_view report) override {
    endReason = reason;
    endReport = std::string(report);
    endRows = rowsOf(f);
    finished = true;
  }

  // The last snapshot's row (1-based), trailing blanks removed.
  std::string row(int r) const { return trimmed(waits.back().rows[static_cast<std::size_t>(r - 1)]); }
  static std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  std::vector<KeyEvent> keys;
  std::size_t nextKey = 0;
  std::size_t typedAheadAtMost = 0;
  std::vector<Snapshot> waits;
  std::vector<std::vector<std::string>> shown;
  std::vector<std::uint8_t> plotPixels;
  bool breakDuringWork = false;
  int abandonsDuringWork = 0;
  double clockSec = 0.0;
  double clockTickSec = 0.0;
  double breakAfterSec = INFINITY;
  std::vector<std::string> progress;  // every note shown, "" when taken away
  bool finished = false;
  EndReason endReason = EndReason::Normal;
  std::string endReport;
  std::vector<std::string> endRows;

 private:
  KeyEvent next() { return nextKey < keys.size() ? keys[nextKey++] : KeyEvent::brk(); }
};

}  // namespace cw::test
