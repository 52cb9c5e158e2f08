// Loads the module of the terminal or the window, found beside the running program or in its
// installation, and runs the program in it: a run maps only the libraries of its own front-end.
#include <dlfcn.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "cli/build_id.h"
#include "cli/front_end_module.h"
#include "cli/front_ends.h"
#include "cli/module_search.h"
#include "platform/notation/exit_status.h"

#ifndef CW_INSTALL_MODULE_DIR
#error "the installation's folders are set by the build"
#endif

namespace cw {
namespace {

namespace fs = std::filesystem;

std::string placesText(const std::vector<fs::path>& places) {
  std::string text;
  for (std::size_t i = 0; i < places.size(); ++i) {
    text += i == 0 ? "" : i + 1 == places.size() ? " and " : ", ";
    text += plainOrQuoted(places[i].string());
  }
  return text;
}

// Where the module is, checked before it is loaded: the text of the failure, told in one line.
struct FoundModule {
  std::optional<fs::path> path;
  std::string failure;
};

FoundModule findModule(const FrontEndModule& module) {
  const std::string named = std::string("its module ") + module.file;
  std::string reason;
  const std::optional<ProgramFile> program = findProgramFile(&reason);
  if (!program) return {std::nullopt, named + " cannot be found: " + reason};
  const std::vector<fs::path> places =
      modulePlaces(program->path, module.file, CW_INSTALL_BINDIR, CW_INSTALL_MODULE_DIR);
  const std::optional<fs::path> found = firstModuleFound(places);
  if (!found) return {std::nullopt, named + " is not installed (looked for " + placesText(places) + ")"};
  std::string error;
  std::optional<fs::path> checked = checkedModule(*found, program->owner, CW_BUILD_ID, &error);
  return {std::move(checked), std::move(error)};
}

// libraryHint follows a module that cannot be loaded, advice every failure (all on one line).
int runInModule(const FrontEndModule& module, const char* libraryHint, const char* advice, const Options& options,
                const Font* font, const std::string& fontError) {
  auto cannot = [&](const std::string& why) {
    std::cerr << "cwtracer: cannot open " << module.what << ": " << why << advice << '\n';
    return kExitFatal;
  };
  const FoundModule found = findModule(module);
  if (!found.path) return cannot(found.failure);
  // Kept loaded until the program ends: the libraries it brings may leave handlers behind.
  void* handle = dlopen(found.path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    return cannot(plainOrQuoted(error != nullptr ? error : "cannot load " + found.path->string()) + libraryHint);
  }
  const auto entry = reinterpret_cast<FrontEndEntry>(dlsym(handle, module.entry));
  if (entry == nullptr) return cannot(plainOrQuoted(found.path->string()) + " is no module of cwtracer's");
  const FrontEndCall call{CW_BUILD_ID, &options, font, &fontError};
  return entry(&call);
}

}  // namespace

int runTerminal(const Options& options, const Font* font, const std::string& fontError) {
  return runInModule(kTerminalModule, "", "", options, font, fontError);
}

int runWindow(const Options& options, const Font* font, const std::string& fontError) {
  return runInModule(kWindowModule, " (the window needs SDL2: apt-get install libsdl2-2.0-0)",
                     "; start cwtracer without --window to use the terminal", options, font, fontError);
}

}  // namespace cw
