// Runs the program in a desktop window of its own.
#include <iostream>
#include <optional>

#include "app/driver.h"
#include "console/console.h"
#include "platform/front_ends.h"
#include "platform/window_host.h"

namespace cw {

// Checks the font, the transcript and the plots directory before a window is opened, each failure
// returning its own exit status, then runs the program on the window host and turns its result
// into the exit status.
int runWindow(const Options& options, const Font* font, const std::string& fontError) {
  if (font == nullptr) {
    std::cerr << "cwtracer: the window needs the font for its text: " << fontError << '\n';
    return kExitFatal;
  }
  std::ofstream transcript;
  if (!openTranscript(options, transcript) || !preparePlotsDir(options.plotsDir)) return kExitUsage;
  PlotSaver plots(options.plotsDir);
  RunRecord record(plots, options.transcriptPath ? &transcript : nullptr);
  // An optional lets the host be built inside the try and outlive it. Declared after record, it is
  // destroyed before the record it refers to.
  std::optional<WindowHost> host;
  try {
    host.emplace(*font, record);
  } catch (const WindowUnavailable& e) {
    std::cerr << "cwtracer: cannot open a window: " << e.what() << ".\n"
              << "To run in this terminal instead, start cwtracer without --window.\n";
    return kExitFatal;
  }
  Console console(*host);
  Program program(console, font);
  return exitStatusFor(program.run());
}

}  // namespace cw
