// What the front-ends share: the threads, the plots folder, the transcript, the messages held for
// the end and the exit status.
#include "cli/front_ends.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/files/output_file.h"
#include "platform/files/temp_files.h"
#include "platform/notation/exit_status.h"
#include "work/long_work.h"

namespace cw {
namespace {

// Makes the folder for plots or their data if it is missing; false (told on stderr) when it cannot be made.
bool prepareOutputDir(const std::string& dir, const char* what) {
  // An empty name means the folder was not asked for (no --data, for instance), which counts as
  // success.
  if (dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A folder that already exists leaves ec clear. The second test catches a path that exists but
  // is no folder, and then the message says "not a folder" if ec has no text.
  if (ec || !std::filesystem::is_directory(dir)) {
    std::cerr << "cwtracer: cannot use " << quotedForMessage(dir) << " for " << what << ": "
              << (ec ? ec.message() : "not a folder") << '\n';
    return false;
  }
  return true;
}

// An owned file wins over a borrowed descriptor, and its ownership moves out of target into the
// sink. With neither (file empty, borrowedFd -1) there is no sink, and the run keeps no
// transcript.
std::optional<TranscriptSink> makeSink(RunOutputs::TranscriptTarget& target, RunReport& report) {
  if (target.file) return TranscriptSink(std::move(target.file), target.name, report);
  if (target.borrowedFd >= 0) return TranscriptSink(target.borrowedFd, target.name, report);
  return std::nullopt;
}

}  // namespace

int threadCountFor(const Options& options) { return threadsToUse(options.threads); }

// With data files, a plot whose PNG fails keeps its number: its data carries it.
RunOutputs::RunOutputs(const std::string& plotsDir, const std::string& dataDir, TranscriptTarget transcript)
    : plots_(plotsDir, report_, dataDir.empty() ? FailedPlotNumber::Freed : FailedPlotNumber::Kept),
      data_(dataDir, plots_, report_),
      transcript_(makeSink(transcript, report_)),
      record_(plots_, transcript_ ? &*transcript_ : nullptr, data_.enabled() ? &data_ : nullptr) {}

std::unique_ptr<RunOutputs> RunOutputs::open(const Options& options, DefaultTranscript byDefault,
                                             const std::optional<FileIdentity>& keyScript) {
  // The folders come first, so one that cannot be made ends the start before the transcript's file
  // is opened.
  if (!prepareOutputDir(options.plotsDir, "plots") || !prepareOutputDir(options.dataDir, "plot data")) return nullptr;
  TranscriptTarget target;
  if (options.transcriptPath) {
    const std::string& path = *options.transcriptPath;
    OpenedOutput opened = openOutputStream(path, keyScript, "the same file as the key script");
    if (!opened.fd) {
      std::cerr << "cwtracer: cannot write the transcript to " << quotedForMessage(path) << ": " << opened.reason
                << '\n';
      return nullptr;
    }
    target.file = std::move(opened.fd);
    target.name = quotedForMessage(path);
  } else if (byDefault == DefaultTranscript::Stdout) {
    target.borrowedFd = STDOUT_FILENO;
    target.name = "stdout";
  }
  // Built in its final place, since the members are wired to each other: record_ gets pointers to
  // transcript_ and data_, which a copy would leave aimed at the old object.
  return std::make_unique<RunOutputs>(options.plotsDir, options.dataDir, std::move(target));
}

void RunOutputs::abandon(const std::string& why) {
  if (transcript_) transcript_->abandon(why);
  data_.abandon(why);
  removeTemporaryFiles();
  report_.tell(why);
  report_.print(std::cerr);
}

int RunOutputs::runProgram(Program& program, const std::function<void()>& giveBack, const Font* font,
                           const std::string& fontError, FilesLine files) {
  EndReason end = EndReason::Normal;
  try {
    end = program.run();
  } catch (const std::bad_alloc&) {
    // Given back before finish(), as on the normal path, because finish() prints to stderr.
    giveBack();
    data_.dropPlot();
    report_.tell(std::string(kOutOfMemoryInRun));
    // Break keeps finish() from telling fontError, which goes with Fatal alone. The status it
    // returns is dropped in favour of kExitOutputLost.
    finish(EndReason::Break, font, fontError, files);
    return kExitOutputLost;
  }
  giveBack();
  return finish(end, font, fontError, files);
}

int RunOutputs::finish(EndReason end, const Font* font, const std::string& fontError, FilesLine files) {
  // The sink was given report_, so it is closed before the report is printed and the exit status
  // worked out from it.
  if (transcript_) transcript_->close();
  if (end == EndReason::Fatal && font == nullptr) report_.tell(fontError);
  if (files == FilesLine::Told) {
    if (const std::string written = record_.filesWritten(); !written.empty()) report_.tell(written);
  }
  report_.print(std::cerr);
  return report_.exitStatus(end);
}

}  // namespace cw
