// Whole processes timed side by side: commands run in turn, once each per benchmark iteration, and
// the kernel's accounting of each finished child (wall and processor time); their ratios are taken
// iteration by iteration, so that a ratio holds while the machine's speed drifts. Also a command's
// peak memory, and busy processes to run beside them, for figures under a known load.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace cw::bench {

struct Command {
  std::vector<std::string> argv;
  std::string stdinPath = "/dev/null";
};

struct Took {
  double wallSec = -1;  // negative when the command did not exit with status 0
  double cpuSec = -1;   // user + system, the kernel's accounting of the finished child
};

// Runs the command to its end, stdout and stderr to /dev/null.
inline Took timeRun(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, command.stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The command's own peak resident memory, KB, as GNU time reports it (its child's is counted from
// time's small start, where a child of this process would count this process's memory too); -1
// when it cannot be read.
inline long peakKbOf(const Command& command, const std::string& scratchFile) {
  Command timed = command;
  timed.argv.insert(timed.argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", scratchFile});
  if (timeRun(timed).wallSec <= 0) return -1;
  long kb = -1;
  if (FILE* f = std::fopen(scratchFile.c_str(), "r")) {
    if (std::fscanf(f, "%ld", &kb) != 1) kb = -1;
    std::fclose(f);
  }
  return kb;
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What commands run in turn gave: each one's times, iteration by iteration.
struct InTurn {
  std::vector<std::vector<Took>> took;  // took[command][iteration]
  double medianWallSec(std::size_t a) const {
    std::vector<double> v;
    for (const Took& t : took[a]) v.push_back(t.wallSec);
    return median(v);
  }
  double medianCpuSec(std::size_t a) const {
    std::vector<double> v;
    for (const Took& t : took[a]) v.push_back(t.cpuSec);
    return median(v);
  }
  // The median of a's time over b's, iteration by iteration; processor times of zero (a very short
  // run counted in whole ticks) are left out.
  double wallRatio(std::size_t a, std::size_t b) const { return ratio(a, b, &Took::wallSec); }
  double cpuRatio(std::size_t a, std::size_t b) const { return ratio(a, b, &Took::cpuSec); }

 private:
  double ratio(std::size_t a, std::size_t b, double Took::*field) const {
    std::vector<double> v;
    for (std::size_t i = 0; i < took[a].size(); ++i)
      if (took[a][i].*field > 0 && took[b][i].*field > 0) v.push_back(took[a][i].*field / took[b][i].*field);
    return median(v);
  }
};

// Runs the commands in turn once per iteration; before(k), if set, runs (untimed) before command k.
// Skips with an error when one fails.
inline InTurn runInTurn(benchmark::State& state, const std::vector<Command>& commands,
                        const std::function<void(std::size_t)>& before = {}) {
  InTurn out;
  out.took.resize(commands.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      if (before) {
        state.PauseTiming();
        before(k);
        state.ResumeTiming();
      }
      const Took t = timeRun(commands[k]);
      if (t.wallSec <= 0) {
        state.SkipWithError(("cannot run " + commands[k].argv.front()).c_str());
        return out;
      }
      out.took[k].push_back(t);
    }
  }
  return out;
}

// Processes that keep a processor each busy while they live: the load a figure is taken under.
class BusyProcesses {
 public:
  explicit BusyProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        for (;;) asm volatile("");
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyProcesses() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;

 private:
  std::vector<pid_t> pids_;
};

}  // namespace cw::bench
