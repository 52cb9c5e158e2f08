// What a run tells on stderr once it is over: messages held back while the terminal shows the
// program (the next redraw would wipe them), and the output that could not be written.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "console/host.h"

namespace cw {

// The outputs of a run that can be lost.
enum class Output { Plot, Transcript, PlotData };
constexpr std::size_t kOutputKinds = 3;

class RunReport {
 public:
  // A line for stderr after the run, without the leading "cwtracer: ".
  void tell(std::string line);
  // Output that could not be written, and why. Each kind of output is told once: the first
  // reason, and how many were lost.
  void lost(Output what, std::string reason);
  bool outputLost() const;

  // Writes what was held back to err (each line once, even if called again).
  void print(std::ostream& err);
  // The exit status of a run that ended for reason: a fatal error, else lost output, else success.
  int exitStatus(EndReason reason) const;

 private:
  struct Loss {
    std::size_t count = 0;
    std::string firstReason;
  };
  std::vector<std::string> lines_;
  std::array<Loss, kOutputKinds> losses_{};
  bool printed_ = false;
};

}  // namespace cw
