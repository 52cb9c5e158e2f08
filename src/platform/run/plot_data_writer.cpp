// A plot's CSV streamed into a temporary file beside its name and synced once complete, renamed
// into place when the plot is shown; its JSON held and written whole then, the two both or neither.
#include "platform/run/plot_data_writer.h"

#include <unistd.h>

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

// Both files or neither: the JSON is written and synced beside its name first, and only when both
// are complete are they renamed into place, the CSV first.
std::string PlotDataWriter::commit() {
  if (state_ != State::Complete) return "";
  state_ = State::None;
  const long long number = plots_.enabled() ? plots_.lastNumber() : committed_ + 1;
  ++committed_;
  std::string error;
  AtomicFile json;
  if (failure_.empty() && json_ &&
      !(json.open(pathOf(number, ".json"), &error) && json.write(*json_, &error) && json.finish(&error)))
    failWith(error);
  const bool csvIsStream = csv_->isStream();
  if (failure_.empty() && !csv_->commitAs(pathOf(number, ".csv"), &error)) failWith(error);
  if (failure_.empty() && json_ && !json.commit(&error)) {
    failWith(error);
    if (!csvIsStream) ::unlink(pathOf(number, ".csv").c_str());  // a CSV without its JSON would pass for a whole pair
  }
  std::string names;
  if (failure_.empty()) {
    names = " csv " + plotFileName(number, ".csv");
    if (json_) names += " json " + plotFileName(number, ".json");
  }
  csv_.reset();
  json_.reset();
  if (!failure_.empty()) report_.lost(Output::PlotData, failure_);
  return names;
}

void PlotDataWriter::abandon(const std::string& reason) {
  if (state_ == State::None) return;
  state_ = State::None;
  csv_.reset();
  json_.reset();
  report_.lost(Output::PlotData, reason);
}

}  // namespace cw
