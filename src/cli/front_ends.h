// Starting the program under one of its front-ends; each returns the exit status.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/driver.h"
#include "cli/options.h"
#include "console/host.h"
#include "platform/files/input_file.h"
#include "platform/run/run_record.h"
#include "platform/run/run_report.h"
#include "plot/font.h"

namespace cw {

// Keys from a script (or stdin), snapshots to the transcript.
int runHeadless(const Options& options, const Font* font, const std::string& fontError);
// The interactive terminal on stdin: the screen on stdout, or on stdin's terminal when stdout is
// none (which then takes the transcript). The terminal lives in a module loaded only now (chafa
// with it); when it cannot be loaded, stderr says why in one line and the status is 1.
int runTerminal(const Options& options, const Font* font, const std::string& fontError);
// A desktop window of its own (X11 or Wayland); needs the font for its text screen. The window
// lives in a module loaded only now (SDL2 with it): when it cannot be loaded, stderr says why in
// one line and the status is 1.
int runWindow(const Options& options, const Font* font, const std::string& fontError);

// The threads a plot's path is computed on: --threads, else one per core.
int threadCountFor(const Options& options);

// Where the transcript goes when no --transcript is given.
enum class DefaultTranscript { Stdout, None };

// The outputs of one run (the plots folder, the transcript) and what the run tells at its end.
// Every front-end builds its run on it.
class RunOutputs {
 public:
  // Opens the outputs the options ask for; nullptr after a usage error told on stderr (a plots
  // folder that cannot be made, a transcript that cannot be opened or is the key script itself).
  static std::unique_ptr<RunOutputs> open(const Options& options, DefaultTranscript byDefault,
                                          const std::optional<FileIdentity>& keyScript);

  RunRecord& record() { return record_; }
  // Where the plots' data goes: nullptr without --data.
  PlotDataSink* plotData() { return data_.enabled() ? &data_ : nullptr; }
  // Messages for stderr that must wait until the terminal is given back.
  RunReport& report() { return report_; }

  // After the run, with the terminal given back: closes the transcript, tells on stderr what was
  // held back (why the plot could not be shown, what was lost; with FilesLine::Told, the files
  // written) and gives the exit status.
  enum class FilesLine { Untold, Told };
  int finish(EndReason end, const Font* font, const std::string& fontError, FilesLine files = FilesLine::Untold);
  // Runs the program, then giveBack() (the terminal or the window given back), then finish(). Where
  // memory runs out on the way, the run stops there as at Ctrl+Break: the data of a plot not yet
  // shown is dropped, the transcript kept as far as it got, and with what finish tells, one line
  // says why; the status is 3 (output lost).
  int runProgram(Program& program, const std::function<void()>& giveBack, const Font* font,
                 const std::string& fontError, FilesLine files = FilesLine::Untold);
  // The run is cut short (the window's display went away) and the process is about to end: the
  // temporary files are removed, and what is lost told on stderr with why.
  void abandon(const std::string& why);

  // Where the snapshots go: a file of the run's own, or a borrowed descriptor (fd, or -1 for none).
  struct TranscriptTarget {
    UniqueFd file;
    int borrowedFd = -1;
    std::string name;  // as messages name it
  };
  RunOutputs(const std::string& plotsDir, const std::string& dataDir, TranscriptTarget transcript);
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

 private:
  RunReport report_;
  PlotSaver plots_;
  PlotDataWriter data_;
  std::optional<TranscriptSink> transcript_;
  RunRecord record_;
};

}  // namespace cw
