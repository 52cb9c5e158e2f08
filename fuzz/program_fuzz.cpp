// Fuzzes the whole program in process: menus and entries made of extreme values (the largest and
// smallest doubles, infinities typed as huge numbers, zero altitudes, subnormal positions) and
// raw bytes, run to the end. Every frame must stay within the screen and the palette. The host's
// clock moves half a second at every look, so a long path shows its progress note at once,
// and the note is answered with Ctrl+Break, or with the abandon key (the session goes on): every
// run stays short.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/driver.h"
#include "console/console.h"
#include "platform/files/font_file.h"
#include "platform/notation/transcript.h"

namespace {

constexpr double kClockStepSec = 0.5;  // what every look at the host's clock finds passed
constexpr std::size_t kMaxRawEntryBytes = 24;

const std::array<const char*, 40> kExtremes = {
    "0",
    "-0",
    "1",
    "-1",
    "2",
    "3",
    "10",
    "400",
    "0.5",
    "-0.001",
    "1e-10",
    "5e-324",
    "-5e-324",
    "4.9e-324",
    "2.2250738585072014e-308",
    "1e-300",
    "1e-200",
    "1e10",
    "1e100",
    "1e300",
    "-1e300",
    "1.7976931348623157e308",
    "-1.7976931348623157e308",
    "1d308",
    "1e309",
    "-1e309",
    "&HFFFFFFFFFFFFFFFF",
    "&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
    "FFFF",
    "32765",
    "32766",
    "32767",
    "32768",
    "-32768",
    "-32769",
    "65536",
    "-6378",
    "-6378.137",
    "-6378.1363",
    "99999999999999999999",
    "y",
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "program: %s\n", what);
  std::abort();
}

// The keys of one run: the title's pause, then entries of extreme values, random doubles and
// raw bytes, and single keys for the plot's key wait and the closing question.
std::vector<cw::KeyEvent> keysFrom(FuzzedDataProvider& in) {
  std::vector<cw::KeyEvent> keys;
  auto type = [&](const std::string& text) {
    for (char c : text)
      if (c != '\0') keys.push_back(cw::KeyEvent::of(cw::Key::ch(static_cast<std::uint8_t>(c))));
  };
  type(" ");
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0:
      case 1:
        type(kExtremes[in.ConsumeIntegralInRange<std::size_t>(0, kExtremes.size() - 1)]);
        break;
      case 2: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", in.ConsumeFloatingPoint<double>());
        type(buf);
        break;
      }
      case 3:
        type(in.ConsumeRandomLengthString(kMaxRawEntryBytes));
        break;
      case 4:
        type(std::string(1, "123knyNY"[in.ConsumeIntegralInRange<int>(0, 7)]));
        continue;  // a single key, no Enter
      default:
        keys.push_back(cw::KeyEvent::of(cw::Key::extended(in.ConsumeIntegral<std::uint8_t>())));
        continue;
    }
    type("\r");
  }
  return keys;
}

// What any frame must be; snapshot: also written out as the transcript would (at the end only:
// at every wait it would cost more than the run).
void checkFrame(const cw::Frame& frame, bool snapshot) {
  const int rows = frame.mode == cw::ScreenMode::Graphics ? 30 : 25;
  if (frame.text == nullptr || frame.text->rows() != rows) fail("a frame of the wrong size");
  if (frame.cursor.row < 1 || frame.cursor.row > rows || frame.cursor.col < 1 || frame.cursor.col > 80)
    fail("cursor off the screen");
  if (frame.mode == cw::ScreenMode::Graphics) {
    const std::size_t n = static_cast<std::size_t>(frame.pixels.width) * static_cast<std::size_t>(frame.pixels.height);
    if (frame.pixels.indices == nullptr || n == 0) fail("a graphics frame without pixels");
    for (std::size_t i = 0; i < n; ++i)
      if (frame.pixels.indices[i] > 15) fail("a colour outside the palette");
  }
  if (snapshot) (void)cw::formatSnapshot(frame, "fuzz");
}

class FuzzHost final : public cw::Host {
 public:
  // A long path is broken off as Ctrl+Break would, or abandoned as Esc twice would.
  enum class LongPath { Break, Abandon };
  FuzzHost(std::vector<cw::KeyEvent> keys, LongPath longPath) : keys_(std::move(keys)), longPath_(longPath) {}
  void show(const cw::Frame& frame) override { checkFrame(frame, false); }
  cw::KeyEvent waitKey(const cw::Frame& frame, cw::WaitReason) override {
    checkFrame(frame, false);
    return next();
  }
  cw::KeyEvent pollKey(const cw::Frame&) override { return next(); }
  bool breakRequested() override { return breakPending_; }
  bool abandonRequested() override { return std::exchange(abandonPending_, false); }
  double steadySec() override { return clockSec_ += kClockStepSec; }
  void showProgress(std::string_view note) override {
    if (note.empty()) return;
    if (longPath_ == LongPath::Abandon)
      abandonPending_ = true;
    else
      breakPending_ = true;
  }
  void finish(const cw::Frame& frame, cw::EndReason, std::string_view) override {
    checkFrame(frame, true);
    finished_ = true;
  }
  bool finished() const { return finished_; }

 private:
  cw::KeyEvent next() { return next_ < keys_.size() ? keys_[next_++] : cw::KeyEvent::brk(); }
  std::vector<cw::KeyEvent> keys_;
  std::size_t next_ = 0;
  LongPath longPath_;
  double clockSec_ = 0.0;
  bool breakPending_ = false;
  bool abandonPending_ = false;
  bool finished_ = false;
};

const cw::Font* font() {
  static const std::optional<cw::Font> loaded = [] {
    std::string error;
    auto f = cw::loadFont("", &error);
    if (!f) std::fprintf(stderr, "program fuzz without a font (%s): plots end in fatal error 5\n", error.c_str());
    return f;
  }();
  return loaded ? &*loaded : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto how = in.ConsumeIntegral<std::uint8_t>();
  const int threads = (how & 1) != 0 ? 2 : 1;  // a path's passes split over threads or not
  const auto longPath = (how & 2) != 0 ? FuzzHost::LongPath::Abandon : FuzzHost::LongPath::Break;
  const auto axes = (how & 4) != 0 ? cw::Axes::WithCrossTrack : cw::Axes::InPlane;  // --3d or not
  FuzzHost host(keysFrom(in), longPath);
  cw::Console console(host);
  cw::Program program(console, font(), threads, nullptr, std::nullopt, axes);
  program.run();
  if (!host.finished()) fail("the program ended without closing the console");
  return 0;
}
