// Runs the program in the terminal on stdin and stdout.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>

#include "app/driver.h"
#include "cli/front_ends.h"
#include "console/console.h"
#include "platform/run/exit_status.h"
#include "platform/terminal/terminal_host.h"

extern char** environ;

namespace cw {
namespace {

std::map<std::string, std::string> environmentMap() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

}  // namespace

int runTerminal(const Options& options, const Font* font, const std::string& fontError) {
  // The screen goes to the terminal the keys come from when stdout is none; stdout then takes the transcript.
  const bool stdoutIsTerminal = isatty(STDOUT_FILENO) != 0;
  const auto outputs =
      RunOutputs::open(options, stdoutIsTerminal ? DefaultTranscript::None : DefaultTranscript::Stdout, std::nullopt);
  if (!outputs) return kExitUsage;
  EndReason end = EndReason::Normal;
  try {
    const GraphicsChoice graphics = chooseGraphics(parseGraphicsProtocol(options.graphics), environmentMap());
    TerminalHost host(STDIN_FILENO, stdoutIsTerminal ? STDOUT_FILENO : STDIN_FILENO, graphics, outputs->record());
    Console console(host);
    Program program(console, font, threadCountFor(options), outputs->plotData());
    end = program.run();
  } catch (const std::runtime_error& e) {
    std::cerr << "cwtracer: " << e.what() << '\n';
    return kExitUsage;
  }
  return outputs->finish(end, font, fontError);  // the host has given the terminal back
}

}  // namespace cw
