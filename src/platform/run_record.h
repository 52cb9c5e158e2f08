// What every front-end keeps of a run: the plots saved as PNG files and, when asked for, the transcript.
#pragma once

#include <ostream>

#include "console/host.h"
#include "platform/plot_saver.h"

namespace cw {

class RunRecord {
 public:
  // transcript may be null: no snapshots are written.
  RunRecord(PlotSaver& plots, std::ostream* transcript) : plots_(plots), transcript_(transcript) {}

  // The program starts to wait: the plot is saved at its key wait, and a snapshot is written.
  void atWait(const Frame& frame, WaitReason reason);
  // The program ends: the last snapshot.
  void atEnd(const Frame& frame, EndReason reason);

 private:
  PlotSaver& plots_;
  std::ostream* transcript_;
};

}  // namespace cw
