// A plot's CSV streamed into a temporary file beside its name and synced once complete, renamed
// into place when the plot is shown; its JSON held and written whole then, the two both or neither.
#include "platform/run/plot_data_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/files/folder_lock.h"

namespace cw {
namespace {

enum class Rounding { Up, Down };

// A size in bytes as people read it, in decimal units: "900 B", "1.3 TB", "71 GB"; rounded up or
// down to what is shown.
std::string sizeWords(std::uint64_t bytes, Rounding rounding) {
  static constexpr std::array<const char*, 7> kUnits = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
  std::size_t unit = 0;
  std::uint64_t scale = 1;
  while (unit + 1 < kUnits.size() && bytes / 1000 >= scale) {
    scale *= 1000;
    ++unit;
  }
  if (unit == 0) return std::to_string(bytes) + " B";
  const auto shown = [&](std::uint64_t per) {  // bytes in units of per, rounded
    const std::uint64_t whole = bytes / per;
    return rounding == Rounding::Up && bytes % per != 0 ? whole + 1 : whole;
  };
  const std::uint64_t tenths = shown(scale / 10);
  if (tenths >= 100) return std::to_string(shown(scale)) + " " + kUnits[unit];
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

// The JSON of another plot under a number whose new CSV has none: a file or a link is removed (a
// stream there, a device or a FIFO, is the user's and stays).
void removeLeftJson(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) ::unlink(path.c_str());
}

}  // namespace

PlotDataWriter::PlotDataWriter(std::string dir, const PlotSaver& plots, RunReport& report, Room room)
    : dir_(std::move(dir)), plots_(plots), report_(report), room_(std::move(room)) {}

std::string PlotDataWriter::pathOf(long long number, std::string_view suffix) const {
  return dir_ + "/" + plotFileName(number, suffix);
}

void PlotDataWriter::failWith(const std::string& reason) {
  if (failure_.empty()) failure_ = reason;
}

long long PlotDataWriter::likelyNumber() const { return plots_.enabled() ? plots_.lastNumber() + 1 : committed_ + 1; }

bool PlotDataWriter::wants(std::int64_t, std::uint64_t bytesAtMost) {
  dropPlot();
  if (!enabled()) return true;
  const std::optional<std::uint64_t> room = room_(pathOf(likelyNumber(), ".csv"));
  if (!room || *room >= bytesAtMost) return true;
  state_ = State::Refused;
  refusal_ = "up to " + sizeWords(bytesAtMost, Rounding::Up) + " would not fit in the " +
             sizeWords(*room, Rounding::Down) + " free in " + dir_ + (dir_.back() == '/' ? "" : "/");
  return false;
}

void PlotDataWriter::beginPlot() {
  if (!enabled()) return;
  state_ = State::Writing;
  json_.reset();
  failure_.clear();
  refusal_.clear();
  csv_ = std::make_unique<AtomicFile>();  // drops the file of a plot that was not shown
  // Named after the number the plot will most likely take; the name is settled when it is shown.
  std::string error;
  if (!csv_->open(pathOf(likelyNumber(), ".csv"), &error)) failWith(error);
}

void PlotDataWriter::dropPlot() {
  state_ = State::None;
  csv_.reset();
  json_.reset();
  failure_.clear();
  refusal_.clear();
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
// are complete are they renamed into place, the CSV first. The renames are made under the folder's
// lock: runs writing into one folder at once put their pairs in place in turn, so that a number's
// CSV and JSON always come from one run (the one that showed its plot last), and the CSV removed
// after a JSON that failed is this run's own. A plot without a JSON removes one left under its
// number (by an earlier rendezvous), which would pass for the JSON of its CSV.
std::string PlotDataWriter::commit() {
  if (state_ == State::Refused) {
    state_ = State::None;
    ++committed_;
    report_.lost(Output::PlotData, refusal_);
    return "";
  }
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
  {
    const FolderLock lock(dir_);
    if (failure_.empty() && !csv_->commitAs(pathOf(number, ".csv"), &error)) failWith(error);
    if (failure_.empty() && json_ && !json.commit(&error)) {
      failWith(error);
      if (!csvIsStream) ::unlink(pathOf(number, ".csv").c_str());  // a CSV without its JSON would pass for a whole pair
    }
    if (failure_.empty() && !json_) removeLeftJson(pathOf(number, ".json"));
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
