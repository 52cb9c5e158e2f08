// Runs the program headless: reads and checks the whole key script before anything runs.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/driver.h"
#include "console/console.h"
#include "platform/front_ends.h"
#include "platform/headless_host.h"

namespace cw {

// Reads the key script from a file, or from standard input when the path is "-" or not given,
// parses it whole, prepares the outputs and then plays the keys through the program. A script or
// output that fails returns kExitUsage before the program is built; otherwise the end reason of
// the run picks the exit status.
int runHeadless(const Options& options, const Font* font, const std::string& fontError) {
  const std::string keysName = options.keysPath.value_or("-");
  std::string text;
  if (keysName == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    // Binary mode leaves line ends as they are; the parser itself takes CR LF as one Enter.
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
  if (!openTranscript(options, transcriptFile) || !preparePlotsDir(options.plotsDir)) return kExitUsage;
  std::ostream& transcript = options.transcriptPath ? static_cast<std::ostream&>(transcriptFile) : std::cout;

  // Each later object is given the one before it, so destruction in reverse order ends the users
  // first.
  PlotSaver plots(options.plotsDir);
  RunRecord record(plots, &transcript);
  HeadlessHost host(std::move(script.keys), record);
  Console console(host);
  Program program(console, font, threadCountFor(options));
  const EndReason end = program.run();
  explainMissingFont(end, font, fontError);
  return exitStatusFor(end);
}

}  // namespace cw
