// Starting the program under one of its front-ends; each returns the exit status.
#pragma once

#include <fstream>
#include <string>

#include "console/host.h"
#include "platform/options.h"
#include "plot/font.h"

namespace cw {

// Keys from a script (or stdin), snapshots to the transcript.
int runHeadless(const Options& options, const Font* font, const std::string& fontError);
// The interactive terminal on stdin/stdout.
int runTerminal(const Options& options, const Font* font, const std::string& fontError);
// A desktop window of its own (X11 or Wayland); needs the font for its text screen.
int runWindow(const Options& options, const Font* font, const std::string& fontError);

// The threads a plot's path is computed on: --threads, else one per core.
int threadCountFor(const Options& options);

// The exit status of an end.
int exitStatusFor(EndReason reason);
// Tells on stderr why the plot could not be shown, after a fatal error without a font.
void explainMissingFont(EndReason reason, const Font* font, const std::string& fontError);
// Makes the plots folder if it is missing; false (told on stderr) when it cannot be made.
bool preparePlotsDir(const std::string& dir);
// Opens the --transcript file when one is asked for; false (told on stderr) when it cannot be written.
bool openTranscript(const Options& options, std::ofstream& file);

}  // namespace cw
