// One plot per mode, made by the real program headless, compared pixel by pixel with its golden PNG.
// CW_UPDATE_GOLDEN=1 writes the goldens anew (look at them before committing).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/golden_png.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The name serves twice, as the file name of the golden picture and, with its hyphens changed, as
// the name of the test.
struct GoldenCase {
  const char* name;
  const char* keys;
};

class GoldenPlot : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenPlot, MatchesPixelByPixel) {
  const GoldenCase& c = GetParam();
  const cw::test::TempDir temp;
  const fs::path& dir = temp.path();
  // The temporary stream closes at the end of the statement, so the keys are on disk before the
  // program reads them.
  std::ofstream(dir / "keys") << c.keys;
  const std::string cmd = std::string(CW_BINARY) + " --keys " + (dir / "keys").string() +
                          " --transcript /dev/null --plots " + (dir / "plots").string();
  // system returns the shell's wait status, and 0 means a normal exit with status 0. The scripts
  // stop at k without answering the next question; running out of keys there counts as a regular
  // end.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The plots folder is new for each case, so the single plot is number 1.
  const fs::path made = dir / "plots" / "plot-001.png";
  const fs::path golden = fs::path(CW_SOURCE_DIR) / "tests" / "golden" / (std::string(c.name) + ".png");
  cw::test::expectMatchesGolden(made, golden);
}

INSTANTIATE_TEST_SUITE_P(Modes, GoldenPlot,
                         ::testing::Values(GoldenCase{"mode1-drift", " 1\n400\n0\n-1\n0\n0\n2\n1\nk"},
                                           GoldenCase{"mode2-synchronous", " 2\n400\n0\n1\n2\n2\nk"},
                                           GoldenCase{"mode3-rendezvous", " 3\n400\n10\n0\n30\n0.5\n k"}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           // GoogleTest does not accept a hyphen in a parameter's name, so
                           // mode1-drift becomes mode1_drift.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace
