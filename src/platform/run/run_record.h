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
  // The run is cut short: what was written stays, but the transcript is told as incomplete.
  void abandon(const std::string& reason);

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

  // Where the last plot and its data went ("plot-002.png in plots/, its data in data/"); empty
  // before any was written.
  std::string lastWritten() const;
  // Why the data of the plot being computed (or shown last) is not written, when it could not fit
  // ("up to 1.3 TB would not fit in the 71 GB free in data/"); empty otherwise.
  std::string dataRefusal() const { return data_ != nullptr ? data_->refusal() : std::string{}; }
  // The files the run wrote, for a line after the end ("3 plots in plots/ (plot-001.png …
  // plot-003.png), their data in data/"); empty when it wrote none.
  std::string filesWritten() const;

 private:
  // The plot files written, and the data files, by their names.
  struct Names {
    int count = 0;
    std::string first;
    std::string last;
    void add(std::string name);
    std::string range() const;  // "(plot-001.png … plot-003.png)"
  };
  Names plotNames_;
  Names dataNames_;
  bool lastPlotHasData_ = false;  // the data of the plot saved last was written
  PlotSaver& plots_;
  TranscriptSink* transcript_;
  PlotDataWriter* data_;
};

}  // namespace cw
