// What the program and its window module (loaded only for --window) hand each other.
#pragma once

#include <string>

#include "cli/options.h"
#include "plot/font.h"

namespace cw {

// The module's file name, and its one entry point's name.
inline constexpr const char* kWindowModuleFile = "cwtracer-window.so";
inline constexpr const char* kWindowEntryName = "cwtracer_window_run";

// Everything a window run takes from the program. The module keeps no state of the program's:
// the run's outputs, report and threads are made inside it from these.
struct WindowCall {
  const char* version;  // the program's version: a module of another build refuses to run
  const Options* options;
  const Font* font;  // nullptr when no font was found
  const std::string* fontError;
};

// Runs the whole program in the window and gives the exit status; no exception leaves it.
using WindowEntry = int (*)(const WindowCall* call) noexcept;

// The window run itself, inside the module: the window, the run's outputs and the program.
int runWindowInModule(const Options& options, const Font* font, const std::string& fontError);

}  // namespace cw
