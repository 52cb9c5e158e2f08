// The command line: which front-end, where keys, transcript, plots and their data go, and the usage text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/safety_args.h"
#include "app/safety_pass.h"
#include "app/target_args.h"
#include "base/error_text.h"
#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"

namespace cw {

struct Options {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  // Where the program runs: Auto is the terminal, or headless with --keys or without a terminal.
  enum class FrontEnd { Auto, Window };
  FrontEnd frontEnd = FrontEnd::Auto;         // --window
  std::optional<std::string> keysPath;        // --keys FILE ("-" = stdin)
  std::optional<std::string> transcriptPath;  // --transcript FILE
  std::string plotsDir;                       // --plots DIR
  std::string dataDir;                        // --data DIR
  std::string graphics = "auto";              // --graphics auto|kitty|sixel|symbols
  std::string fontPath;                       // --font FILE
  int threads = 0;                            // --threads N: 0 for one per core, -1 when N is no count
  std::optional<TruthFrame> truth;            // --truth[=cartesian|curvilinear]
  Axes axes = Axes::InPlane;                  // --3d: the cross-track axis too
  SafetyRequest safety;                       // --safety[=KM], --drift-hours H, --aim X,Y[,Z]
  TargetArgs target;                          // --ecc E, --nu0 DEG, --model cw|ya
};

struct OptionsResult {
  Options options;
  std::optional<std::string> error;  // a usage error
};

OptionsResult parseOptions(const std::vector<std::string>& args);

// One option with a value, as the program and `cwtracer sweep` both take it: "--name=value"
// (split at the first '='), or "--name" with the value in the next argument.
struct NamedArg {
  std::string name;
  std::optional<std::string> value;  // nullopt when no argument follows
};
// The option at args[i]; i moves past a value taken from the next argument.
NamedArg readNamedArg(const std::vector<std::string>& args, std::size_t& i);

// --truth or --truth=FRAME, whose value only ever follows '=' (a bare --truth reads cartesian):
// nullopt when arg is some other option; else the frame, or the reason it is none.
struct TruthOption {
  std::optional<TruthFrame> frame;
  std::string error;
};
std::optional<TruthOption> readTruthOption(const std::string& arg);

// --threads N's value: a whole number from 1 to kMaxThreads, else -1.
int threadCountOf(const std::string& v);
// One thread per core the program may run on (its affinity; at least 1, at most kMaxThreads).
int coreCount();
// The threads of a run asked for asked threads (0: not asked): one per core, and never more, since
// more gain nothing and each costs its stack and buffers.
int threadsToUse(int asked);

std::string usageText();

}  // namespace cw
