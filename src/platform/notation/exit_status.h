// The program's exit statuses: what a run's report gives at its end and the command line returns.
#pragma once

namespace cw {

constexpr int kExitOk = 0;
constexpr int kExitFatal = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutputLost = 3;  // the run finished, but a plot, its data or the transcript could not be written

}  // namespace cw
