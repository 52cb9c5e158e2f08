// Running the real cwtracer binary for a test: arguments, stdin, and what it wrote and returned.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cw::test {

// The whole content of a file ("" when it cannot be read).
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct ProgramResult {
  int status = -1;  // the exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs cwtracer through the shell with args (quoted by the caller) and keys on stdin; its
// stdin, stdout and stderr pass through files in dir.
inline ProgramResult runProgram(const std::filesystem::path& dir, const std::string& args,
                                const std::string& keys = "") {
  const std::filesystem::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
  std::ofstream(in, std::ios::binary) << keys;
  const std::string cmd =
      std::string(CW_BINARY) + " " + args + " <" + in.string() + " >" + out.string() + " 2>" + err.string();
  const int raw = std::system(cmd.c_str());
  return ProgramResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// Runs the shell command `script` in dir, where $CW names the binary; stdin is `keys`. stdout and
// stderr are kept in dir/.stdout and dir/.stderr unless the script sends them elsewhere. A run
// that takes more than a minute is ended (status 124): a hang shows as a failure, not a stuck test.
inline ProgramResult runInShell(const std::filesystem::path& dir, const std::string& script,
                                const std::string& keys = "") {
  const auto in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
  std::ofstream(in, std::ios::binary) << keys;
  std::ofstream(dir / ".script", std::ios::binary) << script;
  const std::string cmd = "cd '" + dir.string() + "' && CW='" + CW_BINARY + "' timeout 60 sh .script <'" + in.string() +
                          "' >'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  return ProgramResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

}  // namespace cw::test
