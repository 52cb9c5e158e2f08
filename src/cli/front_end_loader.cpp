// Loads the module of the terminal or the window, found beside the running program, and runs the
// program in it: a run maps only the libraries of its own front-end.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "cli/front_end_module.h"
#include "cli/front_ends.h"
#include "platform/notation/exit_status.h"

#ifndef CW_MODULE_DIR
#error "the modules' folder relative to the program's is set by the build"
#endif

namespace cw {
namespace {

namespace fs = std::filesystem;

// Where a module is looked for: where the installation puts it relative to the program, then
// beside the program (as in the build tree). Never a path of the machine the program was built on.
std::vector<fs::path> moduleCandidates(const char* file) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = program.parent_path();
  return {(dir / CW_MODULE_DIR / file).lexically_normal(), dir / file};
}

// libraryHint follows a module that cannot be loaded, advice every failure (all on one line).
int runInModule(const FrontEndModule& module, const char* libraryHint, const char* advice, const Options& options,
                const Font* font, const std::string& fontError) {
  auto cannot = [&](const std::string& why) {
    std::cerr << "cwtracer: cannot open " << module.what << ": " << why << advice << '\n';
    return kExitFatal;
  };
  const std::vector<fs::path> candidates = moduleCandidates(module.file);
  const fs::path* found = nullptr;
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) {
      found = &candidate;
      break;
    }
  }
  if (found == nullptr) {
    return cannot(std::string("its module ") + module.file + " is not installed" +
                  (candidates.empty() ? "" : " (looked for " + candidates.front().string() + ")"));
  }
  // Kept loaded until the program ends: the libraries it brings may leave handlers behind.
  void* handle = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    return cannot(std::string(error != nullptr ? error : "cannot load " + found->string()) + libraryHint);
  }
  const auto entry = reinterpret_cast<FrontEndEntry>(dlsym(handle, module.entry));
  if (entry == nullptr) return cannot(found->string() + " is no module of cwtracer's");
  const FrontEndCall call{CW_VERSION, &options, font, &fontError};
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
