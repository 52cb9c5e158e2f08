// Runs the program headless: reads and checks the whole key script before anything runs.
#include <unistd.h>

#include <iostream>

#include "app/driver.h"
#include "cli/front_ends.h"
#include "console/console.h"
#include "platform/headless/headless_host.h"
#include "platform/notation/exit_status.h"

namespace cw {
namespace {

// Far above any session typed or pasted; a larger script is taken for a mistake (/dev/zero, a
// wrong file) rather than read into memory.
constexpr std::size_t kMaxKeyScriptBytes = std::size_t{64} << 20;

struct LoadedScript {
  std::optional<KeyScript> keys;     // nullopt after a usage error, told on stderr
  std::optional<FileIdentity> file;  // the file the keys came from
};

LoadedScript loadKeyScript(const std::string& name) {
  const bool fromStdin = name == "-";
  auto refuse = [&](const std::string& reason) {
    std::cerr << "cwtracer: cannot read the key script " << (fromStdin ? "from stdin" : quotedForMessage(name)) << ": "
              << reason << '\n';
    return LoadedScript{};
  };
  UniqueFd owned;
  if (!fromStdin) {
    OpenedInput opened = openInput(name, kMaxKeyScriptBytes, Pipes::Take);
    if (!opened.fd) return refuse(opened.reason);
    owned = std::move(opened.fd);
  }
  const int fd = fromStdin ? STDIN_FILENO : owned.get();
  const InputBytes text = readAtMost(fd, kMaxKeyScriptBytes);
  if (!text.bytes) return refuse(text.reason);
  ParsedScript script = parseKeyScript(*text.bytes);
  if (script.error) {
    // file:line:column as compilers write it; a name that needs escapes is quoted.
    std::cerr << "cwtracer: " << (fromStdin ? "stdin" : plainOrQuoted(name)) << ":" << script.error->line << ":"
              << script.error->column << ": " << script.error->message << '\n';
    return {};
  }
  return LoadedScript{std::move(script.keys), identityOf(fd)};
}

}  // namespace

int runHeadless(const Options& options, const Font* font, const std::string& fontError) {
  LoadedScript script = loadKeyScript(options.keysPath.value_or("-"));
  if (!script.keys) return kExitUsage;
  const auto outputs = RunOutputs::open(options, DefaultTranscript::Stdout, script.file);
  if (!outputs) return kExitUsage;
  HeadlessHost host(std::move(*script.keys), outputs->record());
  Console console(host);
  Program program(console, font, threadCountFor(options), outputs->plotData(), options.truth, options.axes,
                  options.target.orbit(), options.target.motionModel(), options.safety);
  return outputs->runProgram(
      program, [] {}, font, fontError);
}

}  // namespace cw
