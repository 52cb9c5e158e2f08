// Saves plots and writes snapshots at the moments the transcript names.
#include "platform/run_record.h"

#include <array>
#include <string>

#include "platform/transcript.h"

namespace cw {

// Records a wait and the end of a run as transcript snapshots, flushed one by one. At a graphics
// wait the plot is saved first, so that the heading can carry its file name; an entry-key wait
// leaves neither plot nor snapshot.
void RunRecord::atWait(const Frame& frame, WaitReason reason) {
  if (reason == WaitReason::EntryKey) return;
  std::string extra = "wait " + std::string(waitName(reason));
  if (frame.mode == ScreenMode::Graphics) {
    if (const auto name = plots_.save(frame.pixels)) extra += " png " + *name;
  }
  // Tested only after the save, so plots are kept without a transcript too.
  if (transcript_ == nullptr) return;
  *transcript_ << formatSnapshot(frame, frame.mode == ScreenMode::Graphics ? "graphics" : "text", extra);
  transcript_->flush();
}

void RunRecord::atEnd(const Frame& frame, EndReason reason) {
  // Indexed by the value of EndReason, so the order here must follow the enum's.
  static constexpr std::array<std::string_view, 3> kEndNames = {"normal", "break", "fatal"};
  if (transcript_ == nullptr) return;
  *transcript_ << formatSnapshot(frame, "end", kEndNames[static_cast<std::size_t>(reason)]);
  transcript_->flush();
}

}  // namespace cw
