// The program's exit statuses: what a run's report gives at its end and the command line returns.
#pragma once

#include <string_view>

namespace cw {

constexpr int kExitOk = 0;
constexpr int kExitFatal = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutputLost = 3;  // the run finished, but a plot, its data or the transcript could not be written

// What a run that runs out of memory tells (after "cwtracer: "): before any work (status 2), and
// once its work has begun, whose output is then lost (status 3).
constexpr std::string_view kOutOfMemoryBefore = "out of memory: the run could not begin";
constexpr std::string_view kOutOfMemoryInRun = "out of memory: the run stopped before its end";

}  // namespace cw
