// A plot's CSV streamed into a temporary file beside its name and synced once complete, renamed
// into place when the plot is shown; its JSON held and written whole then.
#include "platform/run/plot_data_writer.h"

namespace cw {

PlotDataWriter::PlotDataWriter(std::string dir, const PlotSaver& plots, RunReport& report)
    : dir_(std::move(dir)), plots_(plots), report_(report) {}

std::string PlotDataWriter::pathOf(long long number, std::string_view suffix) const {
  return dir_ + "/" + plotFileName(number, suffix);
}

void PlotDataWriter::failWith(const std::string& reason) {
  if (failure_.empty()) failure_ = reason;
}

void PlotDataWriter::beginPlot() {
  if (!enabled()) return;
  state_ = State::Writing;
  json_.reset();
  failure_.clear();
  csv_ = std::make_unique<AtomicFile>();  // drops the file of a plot that was not shown
  // Named after the number the plot will most likely take; the name is settled when it is shown.
  const long long likely = plots_.enabled() ? plots_.lastNumber() + 1 : committed_ + 1;
  std::string error;
  if (!csv_->open(pathOf(likely, ".csv"), &error)) failWith(error);
}

void PlotDataWriter::writeCsv(std::string_view text) {
  if (state_ != State::Writing || !failure_.empty()) return;
  std::string error;
  if (!csv_->write(text, &error)) failWith(error);
}

void PlotDataWriter::writeJson(std::string_view text) {
  if (state_ == State::Writing) json_ = std::string(text);
}

// The CSV goes to disk now, while the plot is computed: when it is shown, it is only renamed.
void PlotDataWriter::endPlot() {
  if (state_ != State::Writing) return;
  state_ = State::Complete;
  std::string error;
  if (failure_.empty() && !csv_->finish(&error)) failWith(error);
}

std::string PlotDataWriter::commit() {
  if (state_ != State::Complete) return "";
  state_ = State::None;
  const long long number = plots_.enabled() ? plots_.lastNumber() : committed_ + 1;
  ++committed_;
  std::string names;
  std::string error;
  if (failure_.empty() && csv_->commitAs(pathOf(number, ".csv"), &error))
    names += " csv " + plotFileName(number, ".csv");
  else
    failWith(error);
  if (json_) {
    if (writeFileAtomically(pathOf(number, ".json"), *json_, &error))
      names += " json " + plotFileName(number, ".json");
    else
      failWith(error);
  }
  csv_.reset();
  json_.reset();
  if (!failure_.empty()) report_.lost(Output::PlotData, failure_);
  return names;
}

}  // namespace cw
