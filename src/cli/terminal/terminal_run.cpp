// Runs the program in the terminal on stdin and stdout: the terminal module, loaded for that run only.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "app/driver.h"
#include "cli/front_end_module.h"
#include "cli/front_ends.h"
#include "console/console.h"
#include "platform/files/ending_signals.h"
#include "platform/notation/exit_status.h"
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

int runTerminalInModule(const Options& options, const Font* font, const std::string& fontError) {
  // A dumb terminal cannot place the cursor: the screen could not be drawn, and a query would show as text.
  if (const char* term = std::getenv("TERM"); term != nullptr && std::string_view(term) == "dumb") {
    std::cerr << "cwtracer: this terminal (TERM=dumb) cannot place the cursor: run cwtracer in one that can, or "
                 "headless with --keys FILE\n";
    return kExitUsage;
  }
  // This module's temporary files (its own copy of their table) are removed by its own handlers;
  // taking the terminal adds giving it back.
  signals::installEndingHandlers(signals::BrokenPipe::Ignored);
  // The screen goes to the terminal the keys come from when stdout is none; stdout then takes the transcript.
  const bool stdoutIsTerminal = isatty(STDOUT_FILENO) != 0;
  const auto outputs =
      RunOutputs::open(options, stdoutIsTerminal ? DefaultTranscript::None : DefaultTranscript::Stdout, std::nullopt);
  if (!outputs) return kExitUsage;
  const GraphicsChoice graphics = chooseGraphics(parseGraphicsProtocol(options.graphics), environmentMap());
  std::optional<TerminalHost> host;
  try {
    host.emplace(STDIN_FILENO, stdoutIsTerminal ? STDOUT_FILENO : STDIN_FILENO, graphics, outputs->record(), font);
  } catch (const TerminalUnavailable& e) {
    std::cerr << "cwtracer: " << e.what() << '\n';
    return kExitUsage;
  }
  Console console(*host);
  Program program(console, font, threadCountFor(options), outputs->plotData(), options.truth, options.axes,
                  options.target.orbit(), options.target.motionModel(), options.safety);
  // The terminal is given back before what was lost is told.
  return outputs->runProgram(
      program, [&] { host.reset(); }, font, fontError, RunOutputs::FilesLine::Told);
}

}  // namespace cw

CW_FRONT_END_BUILD_NOTE;

CW_FRONT_END_ENTRY cwtracer_terminal_run(const cw::FrontEndCall* call) noexcept {
  static_assert(std::is_same_v<decltype(&cwtracer_terminal_run), cw::FrontEndEntry>);
  return cw::enterModule(call, cw::runTerminalInModule);
}
