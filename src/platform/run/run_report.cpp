// Holds the run's messages for stderr until the end and turns what was lost into the exit status.
#include "platform/run/run_report.h"

#include "platform/notation/exit_status.h"

namespace cw {
namespace {

// How a loss of each kind is told: the words for one, and for several.
struct LossWords {
  const char* one;
  const char* several;
};
constexpr std::array<LossWords, kOutputKinds> kLossWords = {{
    {"a plot was not saved", " plots were not saved"},
    {"the transcript is incomplete", " writes of the transcript failed"},
    {"the data of a plot was not saved", " plots' data were not saved"},
}};

}  // namespace

void RunReport::tell(std::string line) { lines_.push_back(std::move(line)); }

void RunReport::lost(Output what, std::string reason) {
  Loss& loss = losses_[static_cast<std::size_t>(what)];
  if (loss.count++ == 0) loss.firstReason = std::move(reason);
}

bool RunReport::outputLost() const {
  for (const Loss& loss : losses_)
    if (loss.count > 0) return true;
  return false;
}

void RunReport::print(std::ostream& err) {
  if (printed_) return;
  printed_ = true;
  for (const std::string& line : lines_) err << "cwtracer: " << line << '\n';
  for (std::size_t k = 0; k < losses_.size(); ++k) {
    const Loss& loss = losses_[k];
    if (loss.count == 0) continue;
    const std::string what = loss.count == 1 ? kLossWords[k].one : std::to_string(loss.count) + kLossWords[k].several;
    err << "cwtracer: output lost: " << what << " (" << loss.firstReason << ")\n";
  }
  err.flush();
}

int RunReport::exitStatus(EndReason reason) const {
  if (reason == EndReason::Fatal) return kExitFatal;
  return outputLost() ? kExitOutputLost : kExitOk;
}

}  // namespace cw
