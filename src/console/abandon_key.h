// The key that abandons the long work of a plot (Esc twice), as the interactive front-ends find it among the keys typed
// meanwhile and name it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/key.h"

namespace cw {

// How the front-ends name the key while the work runs.
inline constexpr std::string_view kAbandonKeyWords = "Esc twice abandons the plot";

// The progress note as the interactive front-ends show it, the key named after it (ASCII, for a
// row of code page 437 cells too); the empty note stays empty.
inline std::string withAbandonKey(std::string_view note) {
  if (note.empty()) return {};
  return std::string(note) + "; " + std::string(kAbandonKeyWords);
}

namespace abandon_detail {
inline bool isEsc(const Key& k) { return k.code == code::kEsc; }
inline bool isEsc(const KeyEvent& e) { return e.kind == KeyEvent::Kind::Key && isEsc(e.key); }
}  // namespace abandon_detail

// Looks at the keys queued from `from` on (those typed since the work began) for two Esc keys in a
// row: when found, takes those two out of the queue, leaves every other key where it stands and
// gives true. `from` moves on past what was looked at, so that each key is looked at about once
// however often this is asked (an Esc at the end stays to be paired with the next key).
template <class Queued>
bool takeAbandonKeys(std::deque<Queued>& queue, std::size_t& from) {
  using abandon_detail::isEsc;
  if (from > queue.size()) from = 0;  // the queue was cleared meanwhile: what it holds came since
  for (std::size_t i = from; i + 1 < queue.size(); ++i) {
    if (isEsc(queue[i]) && isEsc(queue[i + 1])) {
      queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i), queue.begin() + static_cast<std::ptrdiff_t>(i + 2));
      from = i;
      return true;
    }
  }
  from = !queue.empty() && isEsc(queue.back()) ? queue.size() - 1 : queue.size();
  return false;
}

}  // namespace cw
