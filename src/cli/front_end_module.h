// What the program and its front-end modules (the terminal's, the window's: loaded only for the run
// that needs them, with their libraries) hand each other.
#pragma once

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "base/error_text.h"
#include "cli/build_id.h"
#include "cli/module_file.h"
#include "cli/options.h"
#include "platform/notation/exit_status.h"
#include "plot/font.h"

namespace cw {

// Everything a front-end's run takes from the program. A module keeps no state of the program's:
// the run's outputs, report and threads are made inside it from these.
struct FrontEndCall {
  const char* build;  // the program's build (CW_BUILD_ID): a module of another build refuses to run
  const Options* options;
  const Font* font;  // nullptr when no font was found
  const std::string* fontError;
};

// A module's one entry point: runs the whole program under its front-end and gives the exit
// status; no exception leaves it.
using FrontEndEntry = int (*)(const FrontEndCall* call) noexcept;

struct FrontEndModule {
  const char* file;   // the module's file name
  const char* entry;  // its entry point's name
  const char* what;   // as messages name the front-end
};
inline constexpr FrontEndModule kTerminalModule{"cwtracer-terminal.so", "cwtracer_terminal_run", "the terminal"};
inline constexpr FrontEndModule kWindowModule{"cwtracer-window.so", "cwtracer_window_run", "a window"};

// The runs themselves, inside their modules.
int runTerminalInModule(const Options& options, const Font* font, const std::string& fontError);
int runWindowInModule(const Options& options, const Font* font, const std::string& fontError);

// The body of an entry point: the build checked once more (the program compares the module's
// note before it loads the module), and every exception caught on this side.
inline int enterModule(const FrontEndCall* call, int (*run)(const Options&, const Font*, const std::string&)) noexcept {
  try {
    if (std::strcmp(call->build, CW_BUILD_ID) != 0) {
      std::cerr << "cwtracer: a front-end module of build " CW_BUILD_ID " with a program of build "
                << plainOrQuoted(call->build) << ": install the program and its modules from one build\n";
      return kExitFatal;
    }
    return run(*call->options, call->font, *call->fontError);
  } catch (const std::bad_alloc&) {
    std::cerr << "cwtracer: " << kOutOfMemoryBefore << '\n';
    return kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "cwtracer: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "cwtracer: the front-end failed\n";
  }
  return kExitFatal;
}

}  // namespace cw

#define CW_FRONT_END_ENTRY extern "C" __attribute__((visibility("default"))) int

// The note that names the module's build (src/cli/module_file.h), read by the program before it
// loads the module: written once in each module, beside its entry point.
#define CW_FRONT_END_STRING_(x) #x
#define CW_FRONT_END_STRING(x) CW_FRONT_END_STRING_(x)
#define CW_FRONT_END_BUILD_NOTE \
  asm(".pushsection .note.cwtracer.build, \"a\", %note\n"           \
      ".balign 4\n"                                                   \
      ".long 2f - 1f\n"                                               \
      ".long 4f - 3f\n"                                               \
      ".long " CW_FRONT_END_STRING(CW_BUILD_NOTE_TYPE) "\n"           \
      "1: .asciz \"" CW_BUILD_NOTE_NAME "\"\n"                      \
      "2: .balign 4\n"                                                \
      "3: .ascii \"" CW_BUILD_ID "\"\n"                             \
      "4: .balign 4\n"                                                \
      ".popsection\n")
