// cwtracer's entry point: reads the options, loads the font and starts the chosen front-end.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/front_ends.h"
#include "cli/options.h"
#include "cli/sweep_command.h"
#include "platform/files/ending_signals.h"
#include "platform/files/font_file.h"
#include "platform/notation/exit_status.h"

#ifndef CW_VERSION
#define CW_VERSION "1.0.0"
#endif

namespace {

// The program's own descriptors never take 0, 1 or 2: a closed one is opened on /dev/null the wrong
// way round, so that using it fails (a closed stdout loses the transcript, told as lost output,
// instead of the terminal's descriptor landing there and taking it).
void holdStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

int runMain(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Every ending signal removes the temporary files first. The front-end modules install the same
  // handlers for their own files (the terminal's also give the terminal back).
  const auto removeTemporaryFilesAtEveryEnd = [] { cw::signals::installEndingHandlers(cw::signals::BrokenPipe::Ends); };
  if (!args.empty() && args.front() == "sweep") {
    removeTemporaryFilesAtEveryEnd();
    return cw::runSweepCommand({args.begin() + 1, args.end()});
  }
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
  // Every selection ends in a plot, drawn in the font: without one, the run ends now, before any
  // question, rather than at the first plot (the window tells its own need of it).
  if (fontPtr == nullptr) {
    std::cerr << "cwtracer: " << fontError << '\n';
    return cw::kExitFatal;
  }
  // Keys typed at a terminal make the run interactive, wherever stdout goes.
  const bool headless = options.keysPath.has_value() || !isatty(STDIN_FILENO);
  if (!headless) return cw::runTerminal(options, fontPtr, fontError);
  removeTemporaryFilesAtEveryEnd();
  return cw::runHeadless(options, fontPtr, fontError);
}

}  // namespace

// Memory that runs out before the run begins is told in one line (a run tells its own).
int main(int argc, char** argv) {
  // The helper threads allocate little, and seldom: one heap for all the threads, so that each
  // adds no heap reserve of its own (64 MB of address space, which a limit set by ulimit -v counts).
  mallopt(M_ARENA_MAX, 1);
  holdStandardDescriptors();
  try {
    return runMain(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "cwtracer: " << cw::kOutOfMemoryBefore << '\n';
    return cw::kExitUsage;
  }
}
