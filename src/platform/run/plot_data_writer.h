// Writes each plot's data, when a folder was asked for, as DIR/plot-NNN.csv (and DIR/plot-NNN.json
// for a rendezvous, and for every plot with --safety): numbered as the plot's PNG when plots are
// saved too, else by the plot's place in the run (001 for the first); a file of that name is
// replaced, a symlink there too (never followed), and a number's CSV and JSON always come from one
// run, runs writing into the folder at once too.
#pragma once

#include <cstdint>
#include <functional>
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
  // The bytes a file at a path may still take (roomBeside), nullopt for no bound.
  using Room = std::function<std::optional<std::uint64_t>(const std::string& path)>;
  // dir empty: nothing is written. Otherwise the folder exists. plots numbers the PNG files; when
  // it saves them, a plot whose PNG could not be saved must keep its number (FailedPlotNumber::Kept).
  // room tells the free space the data may take (the folder's, unless a test says otherwise).
  PlotDataWriter(std::string dir, const PlotSaver& plots, RunReport& report, Room room = roomBeside);
  bool enabled() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }

  // Not when the data could take more than the room its folder has: then no file is started, the
  // refusal is told (refusal()) and, once the plot is shown, its data is lost for that reason.
  bool wants(std::int64_t dots, std::uint64_t bytesAtMost) override;
  void beginPlot() override;
  void writeCsv(std::string_view text) override;
  void writeJson(std::string_view text) override;
  void endPlot() override;
  // The abandoned plot's temporary file goes at once; nothing is told.
  void dropPlot() override;
  // Why the data of the plot asked about last is not written ("up to 1.3 TB would not fit in the
  // 71 GB free in data/"); empty when it is.
  const std::string& refusal() const { return refusal_; }

  // The plot whose data was given is shown, and its PNG (if plots are saved) was just saved or
  // failed: its data files take their names now, under the folder's lock (runs writing into the
  // folder at once do it in turn), and a JSON left under the number goes where this plot has none.
  // Their names as the transcript tells them (" csv plot-001.csv json plot-001.json"), empty when no
  // data waited; a failure goes to the report.
  std::string commit();
  // The run ends before the plot whose data waits is shown: nothing of it is kept, and it is told as lost.
  void abandon(const std::string& reason);

 private:
  enum class State { None, Refused, Writing, Complete };
  std::string pathOf(long long number, std::string_view suffix) const;
  // The number the plot whose data is given will most likely take; settled when it is shown.
  long long likelyNumber() const;
  void failWith(const std::string& reason);

  std::string dir_;
  const PlotSaver& plots_;
  RunReport& report_;
  State state_ = State::None;
  std::unique_ptr<AtomicFile> csv_;
  std::optional<std::string> json_;
  Room room_;
  std::string failure_;      // the first reason the waiting data cannot be written whole
  std::string refusal_;      // why the data of the plot asked about last is not written at all
  long long committed_ = 0;  // plots whose data was committed
};

}  // namespace cw
