// Numbered PNG files of the plots, each a new file under the next free number.
#include "platform/run/plot_saver.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/files/atomic_file.h"
#include "platform/files/png_writer.h"

namespace cw {
namespace {

constexpr std::string_view kPrefix = "plot-";
constexpr std::string_view kSuffix = ".png";
constexpr std::size_t kMaxNumberDigits = 15;  // numbers beyond are not counted (and never reached)
constexpr int kNamesTriedAtMost = 1000;       // names found taken in a row before giving up

std::optional<long long> plotNumberOf(std::string_view name) {
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.size() > kMaxNumberDigits) return std::nullopt;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string plotFileName(long long number, std::string_view suffix) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%03lld", number);
  return std::string(kPrefix) + digits + std::string(suffix);
}

long long highestPlotNumber(const std::string& dir) {
  long long highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (const auto n = plotNumberOf(it->path().filename().string()); n && *n > highest) highest = *n;
  }
  return highest;
}

PlotSaver::PlotSaver(std::string dir, RunReport& report, FailedPlotNumber failed)
    : dir_(std::move(dir)), report_(report), failed_(failed) {
  if (enabled()) last_ = highestPlotNumber(dir_);
}

std::optional<std::string> PlotSaver::save(PixelView frame) {
  if (!enabled()) return std::nullopt;
  std::string error;
  const auto bytes = encodePng(frame, &error);
  if (!bytes) {
    if (failed_ == FailedPlotNumber::Kept) ++last_;
    report_.lost(Output::Plot, error);
    return std::nullopt;
  }
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (int tried = 0; tried < kNamesTriedAtMost; ++tried) {
    const std::string name = plotFileName(++last_, kSuffix);
    switch (writeNewFileAtomically(dir_ + "/" + name, view, &error)) {
      case AtomicFile::Outcome::Written:
        return name;
      case AtomicFile::Outcome::NameTaken:
        continue;  // a file appeared under that name meanwhile: it stays, the plot takes the next
      case AtomicFile::Outcome::Failed:
        if (failed_ == FailedPlotNumber::Freed) --last_;  // the number stays free for the next plot
        report_.lost(Output::Plot, error);
        return std::nullopt;
    }
  }
  report_.lost(Output::Plot, "no free plot-NNN.png name in " + dir_);
  return std::nullopt;
}

}  // namespace cw
