// Feeds scripted keys to the program and writes the transcript; when the keys run out the program
// ends as after Ctrl+Break.
#include "platform/headless_host.h"

#include "platform/transcript.h"

namespace cw {

KeyEvent HeadlessHost::next() {
  if (nextKey_ >= keys_.size()) return KeyEvent::brk();
  const ScriptKey k = keys_[nextKey_++];
  return k.kind == ScriptKey::Kind::Break ? KeyEvent::brk() : KeyEvent::of(k.key);
}

KeyEvent HeadlessHost::waitKey(const Frame& frame, WaitReason reason) {
  if (reason == WaitReason::EntryKey) return next();
  std::string extra = "wait " + std::string(waitName(reason));
  if (frame.mode == ScreenMode::Graphics) {
    if (const auto name = plots_.save(frame.pixels)) extra += " png " + *name;
  }
  out_ << formatSnapshot(frame, frame.mode == ScreenMode::Graphics ? "graphics" : "text", extra);
  out_.flush();
  return next();
}

KeyEvent HeadlessHost::pollKey(const Frame&) { return next(); }

void HeadlessHost::finish(const Frame& frame, EndReason reason, std::string_view) {
  static constexpr std::string_view kEndNames[] = {"normal", "break", "fatal"};
  out_ << formatSnapshot(frame, "end", kEndNames[static_cast<int>(reason)]);
  out_.flush();
}

}  // namespace cw
