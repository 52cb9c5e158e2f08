// Saves plots and writes snapshots at the moments the transcript names, noting what is lost.
#include "platform/run/run_record.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/file_system.h"
#include "platform/files/output_file.h"
#include "platform/notation/transcript.h"

namespace cw {

// fd_ is read from owned_, not from the moved-from parameter; this works because owned_ is
// declared before fd_ and so is initialised first.
TranscriptSink::TranscriptSink(UniqueFd file, std::string name, RunReport& report)
    : owned_(std::move(file)), fd_(owned_.get()), name_(std::move(name)), report_(report) {}

// owned_ stays empty here, so close() only stops further writes and leaves the borrowed descriptor
// open.
TranscriptSink::TranscriptSink(int borrowedFd, std::string name, RunReport& report)
    : fd_(borrowedFd), name_(std::move(name)), report_(report) {}

void TranscriptSink::fail(const std::string& reason) {
  if (failed_) return;
  failed_ = true;
  report_.lost(Output::Transcript, "cannot write " + name_ + ": " + reason);
}

void TranscriptSink::write(std::string_view text) {
  if (failed_ || fd_ < 0) return;
  std::string reason;
  if (!writeAllTo(fd_, text, &reason)) fail(reason);
}

void TranscriptSink::close() {
  // Released first so that the descriptor is closed once, here, where the result can be checked;
  // with fd_ at -1 a later write() does nothing.
  const int fd = owned_.release();
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) fail(systemReason());
}

// Setting failed_ also silences write() and a later close error, so the transcript is reported
// lost at most once.
void TranscriptSink::abandon(const std::string& reason) {
  if (failed_) return;
  failed_ = true;
  report_.lost(Output::Transcript, reason);
}

void RunRecord::atWait(const Frame& frame, WaitReason reason) {
  if (reason == WaitReason::EntryKey) return;
  std::string files;
  if (frame.mode == ScreenMode::Graphics) {
    // The PNG must be saved before commit(), which names the data files after plots_.lastNumber()
    // when plots are saved.
    if (const auto name = plots_.save(frame.pixels)) {
      files += " png " + *name;
      plotNames_.add(*name);
    }
    if (data_ != nullptr) {
      const std::string names = data_->commit();
      files += names;
      const auto csv = names.find(" csv ");
      lastPlotHasData_ = csv != std::string::npos;
      // In " csv plot-001.csv json plot-001.json" csv is 0, the name starts at 5 and the next
      // space is at 17, giving 12 characters. Without a JSON the second find gives npos, and the
      // huge count makes substr run to the end.
      if (lastPlotHasData_) dataNames_.add(names.substr(csv + 5, names.find(' ', csv + 5) - csv - 5));
    }
  }
  // Checked only after the saving above, so plots and data are kept even when no transcript was
  // asked for.
  if (transcript_ == nullptr) return;
  transcript_->write(waitSnapshot(frame, reason, files));
}

void RunRecord::atEnd(const Frame& frame, EndReason reason) {
  if (transcript_ == nullptr) return;
  transcript_->write(endSnapshot(frame, reason));
}

namespace {

// A folder as the end line names it: with a slash after it.
std::string folderWords(const std::string& dir) { return dir.empty() || dir.back() == '/' ? dir : dir + "/"; }

}  // namespace

void RunRecord::Names::add(std::string name) {
  // Copied before the move below; after a single add, first and last are the same name.
  if (count++ == 0) first = name;
  last = std::move(name);
}

std::string RunRecord::Names::range() const {
  if (count == 1) return "(" + first + ")";
  // Two names are joined by a comma, three or more show only the ends; callers make sure count is
  // not 0.
  return "(" + first + (count == 2 ? ", " : " … ") + last + ")";
}

std::string RunRecord::lastWritten() const {
  const bool data = dataNames_.count > 0 && data_ != nullptr;
  if (plotNames_.count == 0)
    return data ? "the plot's data: " + dataNames_.last + " in " + folderWords(data_->dir()) : std::string{};
  return plotNames_.last + " in " + folderWords(plots_.dir()) +
         (data && lastPlotHasData_ ? ", its data in " + folderWords(data_->dir()) : "");
}

std::string RunRecord::filesWritten() const {
  const bool data = dataNames_.count > 0 && data_ != nullptr;
  if (plotNames_.count == 0) {
    if (!data) return {};
    const std::string plots = dataNames_.count == 1 ? "1 plot" : std::to_string(dataNames_.count) + " plots";
    return "the data of " + plots + " in " + folderWords(data_->dir()) + " " + dataNames_.range();
  }
  const bool one = plotNames_.count == 1;
  std::string line = (one ? "1 plot" : std::to_string(plotNames_.count) + " plots") + " in " +
                     folderWords(plots_.dir()) + " " + plotNames_.range();
  if (data) line += (one ? ", its data in " : ", their data in ") + folderWords(data_->dir());
  return line;
}

}  // namespace cw
