// Loads the window module, found beside the running program, and runs the window in it.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "cli/front_ends.h"
#include "cli/window_module.h"
#include "platform/run/exit_status.h"

#ifndef CW_WINDOW_MODULE_DIR
#error "the module's folder relative to the program's is set by the build"
#endif

namespace cw {
namespace {

namespace fs = std::filesystem;

// Where the module is looked for: where the installation puts it relative to the program, then
// beside the program (as in the build tree). Never a path of the machine the program was built on.
std::vector<fs::path> moduleCandidates() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = program.parent_path();
  return {(dir / CW_WINDOW_MODULE_DIR / kWindowModuleFile).lexically_normal(), dir / kWindowModuleFile};
}

}  // namespace

int runWindow(const Options& options, const Font* font, const std::string& fontError) {
  auto cannot = [](const std::string& why) {
    std::cerr << "cwtracer: cannot open a window: " << why << "; start cwtracer without --window to use the terminal\n";
    return kExitFatal;
  };
  const std::vector<fs::path> candidates = moduleCandidates();
  const fs::path* found = nullptr;
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) {
      found = &candidate;
      break;
    }
  }
  if (found == nullptr) {
    return cannot(std::string("its module ") + kWindowModuleFile + " is not installed" +
                  (candidates.empty() ? "" : " (looked for " + candidates.front().string() + ")"));
  }
  // Kept loaded until the program ends: SDL and the libraries it brings may leave handlers behind.
  void* module = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = dlerror();
    return cannot(std::string(error != nullptr ? error : "cannot load " + found->string()) +
                  " (the window needs SDL2: apt-get install libsdl2-2.0-0)");
  }
  const auto entry = reinterpret_cast<WindowEntry>(dlsym(module, kWindowEntryName));
  if (entry == nullptr) return cannot(found->string() + " is no window module of cwtracer");
  const WindowCall call{CW_VERSION, &options, font, &fontError};
  return entry(&call);
}

}  // namespace cw
