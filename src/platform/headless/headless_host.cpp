// Feeds scripted keys to the program and records the run; when the keys run out the program
// ends as after Ctrl+Break.
#include "platform/headless/headless_host.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/terminal/terminal_sequences.h"

namespace cw {

KeyEvent HeadlessHost::next() { return keys_.next(nextOffset_).value_or(KeyEvent::brk()); }

KeyEvent HeadlessHost::waitKey(const Frame& frame, WaitReason reason) {
  record_.atWait(frame, reason);
  return next();
}

KeyEvent HeadlessHost::pollKey(const Frame&) { return next(); }

double HeadlessHost::steadySec() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One line on stderr, written over in place ("\r", then erase to its end).
void HeadlessHost::showProgress(std::string_view note) {
  if (!progressShown_ && (note.empty() || !isatty(STDERR_FILENO))) return;
  const std::string line = (note.empty() ? "\r" : "\rcwtracer: " + std::string(note)) + seq::kEraseToLineEnd;
  [[maybe_unused]] const auto n = ::write(STDERR_FILENO, line.data(), line.size());
  progressShown_ = !note.empty();
}

void HeadlessHost::finish(const Frame& frame, EndReason reason, std::string_view) { record_.atEnd(frame, reason); }

}  // namespace cw
