// Numbered PNG files of the plots, written through the PNG writer.
#include "platform/plot_saver.h"

#include <cstdio>
#include <iostream>

#include "platform/png_writer.h"

namespace cw {

std::optional<std::string> PlotSaver::save(PixelView frame) {
  if (!enabled()) return std::nullopt;
  char name[32];
  std::snprintf(name, sizeof name, "plot-%03d.png", ++count_);
  std::string error;
  if (!writePng(dir_ + "/" + name, frame, &error)) {
    std::cerr << "cwtracer: cannot save the plot: " << error << '\n';
    return std::nullopt;
  }
  return std::string(name);
}

}  // namespace cw
