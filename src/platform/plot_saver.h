// Saves every plot shown as DIR/plot-001.png, plot-002.png, ... when a folder was asked for,
// numbering on after the plots already there and never replacing a file.
#pragma once

#include <optional>
#include <string>

#include "console/host.h"
#include "platform/run_report.h"

namespace cw {

class PlotSaver {
 public:
  // dir empty: no plots are saved. Otherwise the folder exists; its plot files are counted now.
  PlotSaver(std::string dir, RunReport& report);
  bool enabled() const { return !dir_.empty(); }
  // Writes the next file; its name (without the folder), or nullopt after a failure, which goes
  // to the report.
  std::optional<std::string> save(PixelView frame);

 private:
  std::string dir_;
  RunReport& report_;
  long long last_ = 0;  // the number of the last plot file in the folder
};

// The highest N of the files named plot-N.png (N decimal digits) in dir; 0 when there is none.
long long highestPlotNumber(const std::string& dir);

}  // namespace cw
