// Saves plots and writes snapshots at the moments the transcript names, noting what is lost.
#include "platform/run/run_record.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/file_system.h"
#include "platform/files/output_file.h"
#include "platform/run/transcript.h"

namespace cw {

TranscriptSink::TranscriptSink(UniqueFd file, std::string name, RunReport& report)
    : owned_(std::move(file)), fd_(owned_.get()), name_(std::move(name)), report_(report) {}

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
  const int fd = owned_.release();
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) fail(systemReason());
}

void RunRecord::atWait(const Frame& frame, WaitReason reason) {
  if (reason == WaitReason::EntryKey) return;
  std::string extra = "wait " + std::string(waitName(reason));
  if (frame.mode == ScreenMode::Graphics) {
    if (const auto name = plots_.save(frame.pixels)) extra += " png " + *name;
    if (data_ != nullptr) extra += data_->commit();
  }
  if (transcript_ == nullptr) return;
  transcript_->write(formatSnapshot(frame, frame.mode == ScreenMode::Graphics ? "graphics" : "text", extra));
}

void RunRecord::atEnd(const Frame& frame, EndReason reason) {
  static constexpr std::array<std::string_view, 3> kEndNames = {"normal", "break", "fatal"};
  if (transcript_ == nullptr) return;
  transcript_->write(formatSnapshot(frame, "end", kEndNames[static_cast<std::size_t>(reason)]));
}

}  // namespace cw
