// Runs the program in a desktop window of its own: the window module, loaded for --window only.
#include <signal.h>

#include <iostream>
#include <optional>
#include <type_traits>

#include "app/driver.h"
#include "cli/front_end_module.h"
#include "cli/front_ends.h"
#include "console/console.h"
#include "platform/files/ending_signals.h"
#include "platform/notation/exit_status.h"
#include "platform/window/window_host.h"
#include "platform/window/x11_errors.h"

namespace cw {
namespace {

RunOutputs* gCutShort = nullptr;  // the run a lost display cuts short

void tellDisplayLost() {
  if (gCutShort != nullptr) gCutShort->abandon("the connection to the window's display was lost");
}

}  // namespace

int runWindowInModule(const Options& options, const Font* font, const std::string& fontError) {
  if (font == nullptr) {
    std::cerr << "cwtracer: the window needs the font for its text: " << fontError << '\n';
    return kExitFatal;
  }
  // This module's temporary files (its own copy of their table) are removed by its own handlers.
  signals::installEndingHandlers(signals::BrokenPipe::Ends);
  const auto outputs = RunOutputs::open(options, DefaultTranscript::None, std::nullopt);
  if (!outputs) return kExitUsage;
  std::optional<WindowHost> host;
  try {
    // SDL turns SIGINT and SIGTERM into a request to quit, as Ctrl+Break, where it finds their default action.
    signals::leaveToLibrary({SIGINT, SIGTERM});
    host.emplace(*font, outputs->record());
    signals::installEndingHandlers(signals::BrokenPipe::Ends);
    gCutShort = outputs.get();
    whenDisplayLost(tellDisplayLost);
  } catch (const WindowUnavailable& e) {
    std::cerr << "cwtracer: cannot open a window: " << e.what() << ".\n"
              << "To run in this terminal instead, start cwtracer without --window.\n";
    return kExitFatal;
  }
  Console console(*host);
  Program program(console, font, threadCountFor(options), outputs->plotData(), options.truth, options.axes,
                  options.target.orbit(), options.target.motionModel(), options.safety);
  // The window closes before what was lost is told.
  return outputs->runProgram(
      program,
      [&] {
        host.reset();
        gCutShort = nullptr;
      },
      font, fontError, RunOutputs::FilesLine::Told);
}

}  // namespace cw

CW_FRONT_END_BUILD_NOTE;

CW_FRONT_END_ENTRY cwtracer_window_run(const cw::FrontEndCall* call) noexcept {
  static_assert(std::is_same_v<decltype(&cwtracer_window_run), cw::FrontEndEntry>);
  return cw::enterModule(call, cw::runWindowInModule);
}
