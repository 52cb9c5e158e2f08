// Saves every plot shown as DIR/plot-001.png, plot-002.png, ... when a folder was asked for.
#pragma once

#include <optional>
#include <string>

#include "console/host.h"

namespace cw {

class PlotSaver {
 public:
  explicit PlotSaver(std::string dir) : dir_(std::move(dir)) {}
  bool enabled() const { return !dir_.empty(); }
  // Writes the next file; its name (without the folder), or nullopt after a failure told on stderr.
  std::optional<std::string> save(PixelView frame);

 private:
  std::string dir_;
  int count_ = 0;
};

}  // namespace cw
