// cwtracer's entry point: reads the options, loads the font and starts the chosen front-end.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/front_ends.h"
#include "cli/options.h"
#include "cli/sweep_command.h"
#include "platform/run/exit_status.h"
#include "platform/files/font_file.h"

#ifndef CW_VERSION
#define CW_VERSION "1.0.0"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "sweep") return cw::runSweepCommand({args.begin() + 1, args.end()});
  const cw::OptionsResult parsed = cw::parseOptions(args);
  if (parsed.error) {
    std::cerr << "cwtracer: " << *parsed.error << "\nTry 'cwtracer --help' for more information.\n";
    return cw::kExitUsage;
  }
  const cw::Options& options = parsed.options;
  if (options.action == cw::Options::Action::Help) {
    std::cout << cw::usageText();
    return cw::kExitOk;
  }
  if (options.action == cw::Options::Action::Version) {
    std::cout << "cwtracer " CW_VERSION "\n";
    return cw::kExitOk;
  }

  const cw::RunFont font = cw::loadRunFont(options.fontPath);
  if (font.refused) {
    std::cerr << "cwtracer: " << font.error << '\n';
    return cw::kExitUsage;
  }
  const cw::Font* fontPtr = font.font ? &*font.font : nullptr;
  const std::string& fontError = font.error;

  if (options.frontEnd == cw::Options::FrontEnd::Window) return cw::runWindow(options, fontPtr, fontError);
  // Keys typed at a terminal make the run interactive, wherever stdout goes.
  const bool headless = options.keysPath.has_value() || !isatty(STDIN_FILENO);
  return headless ? cw::runHeadless(options, fontPtr, fontError) : cw::runTerminal(options, fontPtr, fontError);
}
