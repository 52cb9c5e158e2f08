// What every signal that ends the program does, in every mode: its temporary files are removed,
// then the signal takes its course (the exit status still tells it).
#pragma once

#include <initializer_list>

namespace cw::signals {

// SIGPIPE: in a terminal the write to a closed pipe fails instead and is told as lost output;
// elsewhere it ends the program as it always does (`cwtracer sweep | head`), after the clean-up.
enum class BrokenPipe { Ends, Ignored };

// Installs a handler on every signal whose default action ends the process, and on the faults
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT): it calls beforeEnd (if any; it must be
// async-signal-safe), removes the temporary files, and ends the process as the signal would have. A signal that
// was ignored, or that someone else handles (a window library's SIGINT), is left as it is; the
// faults are taken whatever was set. SIGXFSZ is ignored: a write past the file size limit fails,
// and is told as lost output.
void installEndingHandlers(BrokenPipe pipe, void (*beforeEnd)() = nullptr);

// Gives the signals back their default action where the handler is ours, for a library that takes
// them only then (SDL makes SIGINT and SIGTERM a request to quit).
void leaveToLibrary(std::initializer_list<int> sigs);

// Ends (or stops) the process as sig's default action does, from its handler.
void takeDefaultAction(int sig);

}  // namespace cw::signals
