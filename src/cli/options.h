// The command line: which front-end, where keys, transcript, plots and their data go, and the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cw {

struct Options {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  // Where the program runs: Auto is the terminal, or headless with --keys or without a terminal.
  enum class FrontEnd { Auto, Window };
  FrontEnd frontEnd = FrontEnd::Auto;  // --window
  std::optional<std::string> keysPath;        // --keys FILE ("-" = stdin)
  std::optional<std::string> transcriptPath;  // --transcript FILE
  std::string plotsDir;                       // --plots DIR
  std::string dataDir;                        // --data DIR
  std::string graphics = "auto";              // --graphics auto|kitty|sixel|symbols
  std::string fontPath;                       // --font FILE
  int threads = 0;                            // --threads N: 0 for one per core, -1 when N is no count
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

std::string usageText();

}  // namespace cw
