// Writes each plot's data, when a folder was asked for, as DIR/plot-NNN.csv (and DIR/plot-NNN.json
// for a rendezvous): numbered as the plot's PNG when plots are saved too, else by the plot's place
// in the run (001 for the first); a file of that name is replaced, a symlink there too (never
// followed).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"
#include "platform/run/plot_saver.h"
#include "platform/run/run_report.h"
#include "plot/path_data.h"

namespace cw {

class PlotDataWriter final : public PlotDataSink {
 public:
  // dir empty: nothing is written. Otherwise the folder exists. plots numbers the PNG files; when
  // it saves them, a plot whose PNG could not be saved must keep its number (FailedPlotNumber::Kept).
  PlotDataWriter(std::string dir, const PlotSaver& plots, RunReport& report);
  bool enabled() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }

  void beginPlot() override;
  void writeCsv(std::string_view text) override;
  void writeJson(std::string_view text) override;
  void endPlot() override;

  // The plot whose data was given is shown, and its PNG (if plots are saved) was just saved or
  // failed: its data files take their names now. Their names as the transcript tells them
  // (" csv plot-001.csv json plot-001.json"), empty when no data waited; a failure goes to the report.
  std::string commit();
  // The run ends before the plot whose data waits is shown: nothing of it is kept, and it is told as lost.
  void abandon(const std::string& reason);

 private:
  enum class State { None, Writing, Complete };
  std::string pathOf(long long number, std::string_view suffix) const;
  void failWith(const std::string& reason);

  std::string dir_;
  const PlotSaver& plots_;
  RunReport& report_;
  State state_ = State::None;
  std::unique_ptr<AtomicFile> csv_;
  std::optional<std::string> json_;
  std::string failure_;      // the first reason the waiting data cannot be written whole
  long long committed_ = 0;  // plots whose data was committed
};

}  // namespace cw
