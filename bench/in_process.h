// What the benchmarks that run the program's passes in their own process share: a clock, a host
// that never waits, the run's thread count and the font the plots are drawn in.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "console/host.h"
#include "platform/files/font_file.h"
#include "plot/font.h"

namespace cw::bench {

inline double nowSec() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A host that answers every wait with a key at once; Ctrl+Break comes once breakAtSec has passed.
class InstantHost final : public Host {
 public:
  void show(const Frame&) override {}
  KeyEvent waitKey(const Frame&, WaitReason) override { return KeyEvent::of(Key::ch(' ')); }
  KeyEvent pollKey(const Frame&) override { return KeyEvent::of(Key::ch(' ')); }
  bool breakRequested() override { return nowSec() >= breakAtSec; }
  double steadySec() override { return nowSec(); }
  void showProgress(std::string_view) override {}
  void finish(const Frame&, EndReason, std::string_view) override {}
  double breakAtSec = INFINITY;
};

inline int allThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// The font found as the program finds it; null when there is none.
inline const Font* benchFont() {
  static const std::optional<Font> font = [] {
    std::string error;
    return loadFont("", &error);
  }();
  return font ? &*font : nullptr;
}

}  // namespace cw::bench
