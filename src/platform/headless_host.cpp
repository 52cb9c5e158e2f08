// Feeds scripted keys to the program and records the run; when the keys run out the program
// ends as after Ctrl+Break.
#include "platform/headless_host.h"

namespace cw {

KeyEvent HeadlessHost::next() {
  const auto k = keys_.next(nextOffset_);
  return !k || k->kind == ScriptKey::Kind::Break ? KeyEvent::brk() : KeyEvent::of(k->key);
}

KeyEvent HeadlessHost::waitKey(const Frame& frame, WaitReason reason) {
  record_.atWait(frame, reason);
  return next();
}

KeyEvent HeadlessHost::pollKey(const Frame&) { return next(); }

void HeadlessHost::finish(const Frame& frame, EndReason reason, std::string_view) { record_.atEnd(frame, reason); }

}  // namespace cw
