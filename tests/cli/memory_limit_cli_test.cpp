// The program under a limit on its memory (ulimit -v): a run either ends whole or stops in one line
// with status 3, the files it would have replaced as they were, and never aborts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using cw::test::ProgramResult;
using cw::test::runInShell;
using cw::test::slurp;

// The files in dir, but for the shell's own (.stdin, .stdout, .stderr, .script).
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_regular_file() && name.rfind(".std", 0) != 0 && name != ".script") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// From a limit too low to begin to one that is enough, in steps: the sweep to a file, and a plot's
// data with the truth (whose passes run on every core). A CSV that was there stays, and a run that
// stops leaves no file of its own (a temporary one included).
TEST(MemoryLimit, ARunStopsInOneLineKeepingTheFilesItHad) {
  const cw::test::TempDir probe;
  if (runInShell(probe.path(), "ulimit -v 400000 && exec $CW --version").status != 0)
    GTEST_SKIP() << "this build cannot start under a limit on its address space (a sanitizer's runtime)";
  struct Case {
    std::string what;
    std::string command;  // run in a folder of its own, after "ulimit -v KB; exec "
    std::string message;  // what a run that stops tells on stderr
  };
  const std::string keys = " 1\n400\n0\n1\n2\n0\n1\n1000\n0.001\nkn\n";  // 10^6 dots
  const Case cases[] = {
      {"sweep", "$CW sweep --alt 400 --x0 10 --y0 0 --from 1 --to 3000 --step 0.01 --csv s.csv",
       "cwtracer sweep: out of memory: the run stopped before its end\n"},
      {"data", "$CW --truth --data D --transcript D/t.txt",
       "cwtracer: out of memory: the run stopped before its end\n"},
  };
  for (const Case& c : cases) {
    bool stopped = false;
    bool whole = false;
    for (const int limitKb : {10000, 20000, 40000, 60000, 100000, 200000, 600000}) {
      const cw::test::TempDir dir;
      fs::create_directory(dir.path() / "D");
      std::ofstream(dir.path() / "s.csv") << "what was there\n";
      const std::vector<std::string> before = filesIn(dir.path());
      const ProgramResult r =
          runInShell(dir.path(), "ulimit -v " + std::to_string(limitKb) + " && exec " + c.command, keys);
      const std::string at = c.what + " under " + std::to_string(limitKb) + " kB";
      ASSERT_TRUE(r.status == 0 || r.status == 3) << at << ": status " << r.status << "\n" << r.err;
      EXPECT_EQ(slurp(dir.path() / "s.csv") == "what was there\n", c.what != "sweep" || r.status == 3) << at;
      if (r.status == 3) {
        stopped = true;
        EXPECT_EQ(r.err, c.message) << at;
        std::vector<std::string> after = filesIn(dir.path());
        std::erase(after, "D/t.txt");  // the transcript, as far as it got
        EXPECT_EQ(after, before) << at;
      } else {
        whole = true;
        EXPECT_TRUE(c.what == "sweep" || fs::exists(dir.path() / "D" / "plot-001.csv")) << at;
      }
    }
    EXPECT_TRUE(stopped) << c.what << ": no limit was too low";
    EXPECT_TRUE(whole) << c.what << ": no limit was enough";
  }
}

}  // namespace
