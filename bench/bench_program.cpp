// Benchmarks of the program's hot paths: echoing a key, whole headless sessions (long paths: bench_path).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_renderer.h"

namespace cw {
namespace {

// Bytes sent to the terminal when one typed character is echoed.
void BM_EchoOneKeyBytes(benchmark::State& state) {
  TextGrid grid(kTextRows);
  for (int c = 1; c <= 40; ++c) grid.set(Pos{5, c}, 'a');
  TerminalRenderer renderer;
  renderer.render(grid, Pos{16, 3}, true);
  std::size_t bytes = 0;
  std::uint8_t ch = 'a';
  int col = 3;
  for (auto _ : state) {
    grid.set(Pos{16, col}, ch);
    bytes = renderer.render(grid, Pos{16, col + 1}, true).size();
    col = col < 79 ? col + 1 : 3;
    ch = ch == 'z' ? 'a' : static_cast<std::uint8_t>(ch + 1);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EchoOneKeyBytes);

void runBinary(benchmark::State& state, const std::string& keys) {
  const std::string cmd = "printf '" + keys +
                          "' | " CW_BINARY
                          " --keys - --transcript /dev/null --plots /tmp/cwtracer-bench-plots >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cwtracer failed");
}

// Start to the title screen (the script ends there).
void BM_StartToTitle(benchmark::State& state) { runBinary(state, ""); }
BENCHMARK(BM_StartToTitle)->Unit(benchmark::kMillisecond);

// A whole headless mode-3 session with its PNG, start to end.
void BM_HeadlessMode3Session(benchmark::State& state) { runBinary(state, " 3\\n400\\n10\\n0\\n30\\n0.1\\n kn\\n"); }
BENCHMARK(BM_HeadlessMode3Session)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
