// What the front-ends share: exit statuses, the plots folder, the transcript file, the font hint.
#include "platform/front_ends.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

#include "plot/path_work.h"

namespace cw {

// Turns the options and the way a run ended into what the front-ends share: a thread count, the
// plots folder and transcript made ready, an exit status. Problems are told on stderr here, so a
// false result carries no reason of its own.
int threadCountFor(const Options& options) {
  if (options.threads > 0) return options.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() gives 0 when the number is unknown; one thread is used then.
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxThreads));
}

int exitStatusFor(EndReason reason) { return reason == EndReason::Fatal ? kExitFatal : kExitOk; }

void explainMissingFont(EndReason reason, const Font* font, const std::string& fontError) {
  if (reason == EndReason::Fatal && font == nullptr) std::cerr << "cwtracer: " << fontError << '\n';
}

bool preparePlotsDir(const std::string& dir) {
  if (dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The second test catches a path that gave no error and still is no folder.
  if (ec || !std::filesystem::is_directory(dir)) {
    std::cerr << "cwtracer: cannot use '" << dir << "' for plots: " << (ec ? ec.message() : "not a folder") << '\n';
    return false;
  }
  return true;
}

bool openTranscript(const Options& options, std::ofstream& file) {
  if (!options.transcriptPath) return true;
  file.open(*options.transcriptPath, std::ios::binary | std::ios::trunc);
  if (file) return true;
  std::cerr << "cwtracer: cannot write the transcript '" << *options.transcriptPath << "'\n";
  return false;
}

}  // namespace cw
