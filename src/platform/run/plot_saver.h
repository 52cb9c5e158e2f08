// Saves every plot shown as DIR/plot-001.png, plot-002.png, ... when a folder was asked for,
// numbering on after the plots already there and never replacing a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"
#include "platform/run/run_report.h"

namespace cw {

// The number of a plot that could not be saved: free for the next plot, or kept by the plot (its
// data files carry it).
enum class FailedPlotNumber { Freed, Kept };

class PlotSaver {
 public:
  // dir empty: no plots are saved. Otherwise the folder exists; its plot files are counted now.
  PlotSaver(std::string dir, RunReport& report, FailedPlotNumber failed = FailedPlotNumber::Freed);
  bool enabled() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }
  // Writes the next file; its name (without the folder), or nullopt after a failure, which goes
  // to the report.
  std::optional<std::string> save(PixelView frame);
  // The number of the plot saved last (or, when failed plots keep theirs, tried last).
  long long lastNumber() const { return last_; }

 private:
  std::string dir_;
  RunReport& report_;
  FailedPlotNumber failed_;
  long long last_ = 0;  // the number of the last plot file in the folder
};

// "plot-001.png" and the like: the name of plot number's file with suffix (".png", ".csv").
std::string plotFileName(long long number, std::string_view suffix);

// The highest N of the files named plot-N.png (N decimal digits) in dir; 0 when there is none.
long long highestPlotNumber(const std::string& dir);

}  // namespace cw
