// What every front-end keeps of a run: the plots saved as PNG files, their data and, when asked
// for, the transcript.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "platform/files/input_file.h"
#include "platform/run/plot_data_writer.h"
#include "platform/run/plot_saver.h"
#include "platform/run/run_report.h"

namespace cw {

// Where the snapshots go: a file of the run's own, or a descriptor it borrows (stdout). Every write
// is checked; after the first failure nothing more is written and the loss goes to the report.
class TranscriptSink {
 public:
  TranscriptSink(UniqueFd file, std::string name, RunReport& report);
  TranscriptSink(int borrowedFd, std::string name, RunReport& report);
  void write(std::string_view text);
  // Closes a file of the run's own, checking the close too; the sink takes no more.
  void close();

 private:
  void fail(const std::string& reason);

  UniqueFd owned_;
  int fd_;
  std::string name_;
  RunReport& report_;
  bool failed_ = false;
};

class RunRecord {
 public:
  // transcript may be null: no snapshots are written; data may be null: no plot data is kept.
  RunRecord(PlotSaver& plots, TranscriptSink* transcript, PlotDataWriter* data = nullptr)
      : plots_(plots), transcript_(transcript), data_(data) {}

  // The program starts to wait: the plot and its data are saved at its key wait, and a snapshot
  // is written.
  void atWait(const Frame& frame, WaitReason reason);
  // The program ends: the last snapshot.
  void atEnd(const Frame& frame, EndReason reason);

 private:
  PlotSaver& plots_;
  TranscriptSink* transcript_;
  PlotDataWriter* data_;
};

}  // namespace cw
