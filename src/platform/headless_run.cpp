// Runs the program headless: reads and checks the whole key script before anything runs.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/driver.h"
#include "console/console.h"
#include "platform/front_ends.h"
#include "platform/headless_host.h"

namespace cw {

int exitStatusFor(EndReason reason) { return reason == EndReason::Fatal ? kExitFatal : kExitOk; }

void explainMissingFont(EndReason reason, const Font* font, const std::string& fontError) {
  if (reason == EndReason::Fatal && font == nullptr) std::cerr << "cwtracer: " << fontError << '\n';
}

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

int runHeadless(const Options& options, const Font* font, const std::string& fontError) {
  const std::string keysName = options.keysPath.value_or("-");
  std::string text;
  if (keysName == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(keysName, std::ios::binary);
    if (!in) {
      std::cerr << "cwtracer: cannot read the key script '" << keysName << "'\n";
      return kExitUsage;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ParsedScript script = parseKeyScript(text);
  if (script.error) {
    std::cerr << "cwtracer: " << (keysName == "-" ? "stdin" : keysName) << ":" << script.error->line << ":"
              << script.error->column << ": " << script.error->message << '\n';
    return kExitUsage;
  }
  std::ofstream transcriptFile;
  if (options.transcriptPath) {
    transcriptFile.open(*options.transcriptPath, std::ios::binary | std::ios::trunc);
    if (!transcriptFile) {
      std::cerr << "cwtracer: cannot write the transcript '" << *options.transcriptPath << "'\n";
      return kExitUsage;
    }
  }
  if (!preparePlotsDir(options.plotsDir)) return kExitUsage;
  std::ostream& transcript = options.transcriptPath ? static_cast<std::ostream&>(transcriptFile) : std::cout;

  PlotSaver plots(options.plotsDir);
  HeadlessHost host(std::move(script.keys), transcript, plots);
  Console console(host);
  Program program(console, font);
  const EndReason end = program.run();
  explainMissingFont(end, font, fontError);
  return exitStatusFor(end);
}

}  // namespace cw
