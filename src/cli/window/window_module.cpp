// The window module's entry point: the program's window run, behind a boundary no exception crosses.
#include <cstring>
#include <exception>
#include <iostream>
#include <type_traits>

#include "cli/window_module.h"
#include "platform/run/exit_status.h"

#ifndef CW_VERSION
#error "the window module is built with the program's version"
#endif

// Compares the caller's version with the built-in one before it touches the call's other fields,
// then runs the window and returns its status. A mismatch or an exception is told on the error
// stream and gives kExitFatal, since noexcept would turn an escaping exception into
// std::terminate. Only font may be null.
extern "C" __attribute__((visibility("default"))) int cwtracer_window_run(const cw::WindowCall* call) noexcept {
  static_assert(std::is_same_v<decltype(&cwtracer_window_run), cw::WindowEntry>);
  try {
    if (std::strcmp(call->version, CW_VERSION) != 0) {
      std::cerr << "cwtracer: the window module is of version " CW_VERSION ", the program of version " << call->version
                << ": install them together\n";
      return cw::kExitFatal;
    }
    return cw::runWindowInModule(*call->options, call->font, *call->fontError);
  } catch (const std::exception& e) {
    std::cerr << "cwtracer: the window failed: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "cwtracer: the window failed\n";
  }
  return cw::kExitFatal;
}
