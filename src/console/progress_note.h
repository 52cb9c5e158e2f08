// The progress note of long work, timed by the host's clock: once the work has run for half a
// second, the share done and the time left, renewed a few times a second; short work shows nothing.
#pragma once

#include <string>

#include "console/console.h"

namespace cw {

constexpr double kProgressDelaySec = 0.5;   // work shorter than this shows no note
constexpr double kProgressEverySec = 0.25;  // how often a shown note is renewed
// Where a front-end shows the note on its text screen: under "Working ...." (row 5, column 5).
constexpr Pos kProgressNoteAt{7, 5};

// "42 % done, about 12 s left": the share rounded down, the time left in s, min, h or days.
std::string progressText(double fractionDone, double secondsLeft);

class ProgressNote {
 public:
  // The work starts now.
  explicit ProgressNote(Console& console);
  ~ProgressNote() { clear(); }
  ProgressNote(const ProgressNote&) = delete;
  ProgressNote& operator=(const ProgressNote&) = delete;

  // fractionDone of the work is done (0 to 1).
  void update(double fractionDone);
  // Takes the note away, if one is shown.
  void clear();

 private:
  Console& console_;
  double startSec_;
  double shownSec_ = 0.0;
  bool shown_ = false;
};

}  // namespace cw
