// What the front-ends share: the threads, the plots folder, the transcript, the messages held for
// the end and the exit status.
#include "cli/front_ends.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/output_file.h"
#include "plot/path_work.h"

namespace cw {
namespace {

// Makes the plots folder if it is missing; false (told on stderr) when it cannot be made.
bool preparePlotsDir(const std::string& dir) {
  if (dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::cerr << "cwtracer: cannot use '" << dir << "' for plots: " << (ec ? ec.message() : "not a folder") << '\n';
    return false;
  }
  return true;
}

std::optional<TranscriptSink> makeSink(RunOutputs::TranscriptTarget& target, RunReport& report) {
  if (target.file) return TranscriptSink(std::move(target.file), target.name, report);
  if (target.borrowedFd >= 0) return TranscriptSink(target.borrowedFd, target.name, report);
  return std::nullopt;
}

}  // namespace

int threadCountFor(const Options& options) {
  if (options.threads > 0) return options.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxThreads));
}

RunOutputs::RunOutputs(const std::string& plotsDir, TranscriptTarget transcript)
    : plots_(plotsDir, report_),
      transcript_(makeSink(transcript, report_)),
      record_(plots_, transcript_ ? &*transcript_ : nullptr) {}

std::unique_ptr<RunOutputs> RunOutputs::open(const Options& options, DefaultTranscript byDefault,
                                             const std::optional<FileIdentity>& keyScript) {
  if (!preparePlotsDir(options.plotsDir)) return nullptr;
  TranscriptTarget target;
  if (options.transcriptPath) {
    const std::string& path = *options.transcriptPath;
    OpenedOutput opened = openOutputStream(path, keyScript, "the same file as the key script");
    if (!opened.fd) {
      std::cerr << "cwtracer: cannot write the transcript to '" << path << "': " << opened.problem << '\n';
      return nullptr;
    }
    target.file = std::move(opened.fd);
    target.name = "'" + path + "'";
  } else if (byDefault == DefaultTranscript::Stdout) {
    target.borrowedFd = STDOUT_FILENO;
    target.name = "stdout";
  }
  return std::make_unique<RunOutputs>(options.plotsDir, std::move(target));
}

int RunOutputs::finish(EndReason end, const Font* font, const std::string& fontError) {
  if (transcript_) transcript_->close();
  if (end == EndReason::Fatal && font == nullptr) report_.tell(fontError);
  report_.print(std::cerr);
  return report_.exitStatus(end);
}

}  // namespace cw
