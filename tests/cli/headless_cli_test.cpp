// The real program run headless: transcripts, exit statuses, usage errors, saved plots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using Result = cw::test::ProgramResult;
using cw::test::slurp;

// GoogleTest builds a new fixture for every TEST_F, so each test gets a temporary folder of its
// own and no plot or transcript carries over to the next.
class HeadlessCli : public ::testing::Test {
 protected:
  // Runs cwtracer with the arguments; keys (if any) go to stdin.
  Result run(const std::string& args, const std::string& keys = "") { return cw::test::runProgram(dir_, args, keys); }
  // Must stay declared before dir_: members are initialised in declaration order, and dir_ is a
  // reference into this object.
  cw::test::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

// Stops at the question that follows the plot, so each test appends its own answer: "n\n" ends the
// run, "y\n" goes on to another selection. The 30 and the 1 are the length of the run and its
// step.
const std::string kMode3 = " 3\n400\n10\n0\n30\n1\n k";

TEST_F(HeadlessCli, StdinScriptRunsToTheEndAndWritesSnapshots) {
  const Result r = run("", kMode3 + "n\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can match only at the start, so this checks that the transcript opens
  // with that line, not merely that it holds it.
  EXPECT_EQ(r.out.rfind("=== text cursor 25,54 wait pause\n", 0), 0u) << r.out.substr(0, 200);
  EXPECT_NE(r.out.find("\n                               Program CWTRACER\n"), std::string::npos);
  EXPECT_NE(r.out.find("=== graphics cursor "), std::string::npos);
  EXPECT_NE(r.out.find("                    Relative Motion Between Two Satellites"), std::string::npos);
  EXPECT_NE(r.out.find("X'(0) =    -1.65 mps"), std::string::npos);
  EXPECT_NE(r.out.find("Y'(0) =     5.35 mps"), std::string::npos);
  const auto end = r.out.rfind("=== end ");
  ASSERT_NE(end, std::string::npos);
  // The "=== end " line brings one newline and the 25 rows of the final text screen the other 25,
  // so nothing may follow that screen.
  EXPECT_EQ(std::count(r.out.begin() + static_cast<long>(end), r.out.end(), '\n'), 26);
}

// Two selections in one run, joined by "y\n", must give two plots numbered in order. With
// --transcript the screens go to the file, so stdout has to stay empty. The plots folder is not
// made here; the program has to make it.
TEST_F(HeadlessCli, KeysFileTranscriptFileAndPlots) {
  std::ofstream(dir_ / "keys.txt") << kMode3 << "y\n2\n400\n0\n1\n2\n10\nk"
                                   << "n\n";
  const Result r = run("--keys " + (dir_ / "keys.txt").string() + " --transcript " + (dir_ / "t.txt").string() +
                       " --plots " + (dir_ / "plots").string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  const std::string t = slurp(dir_ / "t.txt");
  EXPECT_NE(t.find("png plot-001.png"), std::string::npos);
  EXPECT_NE(t.find("png plot-002.png"), std::string::npos);
  int w = 0, h = 0;
  const auto pixels = cw::readPngIndices((dir_ / "plots" / "plot-002.png").string(), &w, &h);
  // Asserted first, because w and h are still 0 when the picture could not be read.
  ASSERT_TRUE(pixels);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// The script stops in the middle of a number, with no Enter after "40". That counts as a normal
// end: status 0, and a final screen marked as a break.
TEST_F(HeadlessCli, KeysRunningOutEndLikeCtrlBreak) {
  const Result r = run("--keys -", " 1\n40");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("=== end cursor "), std::string::npos);
  EXPECT_NE(r.out.find(" break\n"), std::string::npos);
}

TEST_F(HeadlessCli, UsageErrors) {
  struct Case {
    std::string args;
    std::string keys;
    std::string message;
  };
  for (const Case& c : {Case{"--bogus", "", "unknown option '--bogus'"}, Case{"--keys", "", "needs a value"},
                        Case{"--graphics pixels", "", "--graphics takes"},
                        Case{"--threads 0", "", "--threads takes a whole number from 1 to 1024"},
                        Case{"--threads=2x", "", "--threads takes a whole number"},
                        Case{"--truth=polar", "", "--truth takes cartesian or curvilinear, not 'polar'"},
                        Case{"--keys -", " 1\n<Enter><Nope>", "stdin:2:8: unknown key name <Nope>"},
                        Case{"--keys /nonexistent/keys", "", "cannot read the key script"}}) {
    const Result r = run(c.args, c.keys);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    // Holds for the <Nope> script too, although its first keys are good: the whole script has to
    // be checked before the first screen is written.
    EXPECT_TRUE(r.out.empty()) << c.args << " ran: " << r.out.substr(0, 100);
  }
}

TEST_F(HeadlessCli, HelpAndVersion) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--keys FILE"), std::string::npos);
  EXPECT_NE(help.out.find("<Break>"), std::string::npos);
  EXPECT_NE(help.out.find("--window"), std::string::npos);
  EXPECT_NE(help.out.find("--threads N"), std::string::npos);
  EXPECT_NE(help.out.find("'man cwtracer'"), std::string::npos);
  // 23 newlines take rows 1 to 23 and leave row 24 to the prompt, so a line added to the help may
  // need another taken out.
  EXPECT_LE(std::count(help.out.begin(), help.out.end(), '\n'), 23) << "an 80 x 24 terminal holds it and a prompt";
  const Result version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("cwtracer ", 0), 0u);
}

// The two failures differ in status: options that exclude each other are a usage error, 2, while a
// font that cannot be read is a failure of the run, 1.
TEST_F(HeadlessCli, WindowNeedsNoKeyScriptButTheFont) {
  const Result both = run("--window --keys -");
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--window and --keys"), std::string::npos) << both.err;
  const Result noFont = run("--window --font /nonexistent/font.psf");
  EXPECT_EQ(noFont.status, 1);
  EXPECT_NE(noFont.err.find("/nonexistent/font.psf"), std::string::npos) << noFont.err;
}

// A path of 1.4 million dots: the same transcript and the same plot on any number of threads.
TEST_F(HeadlessCli, ThreadsChangeNeitherTranscriptNorPlot) {
  // 700 in steps of 0.0005 makes the 1,400,000 dots.
  const std::string keys = " 1\n400\n0\n-1\n0.3\n0\n1\n700\n0.0005\nkn\n";
  const Result one = run("--threads 1 --plots " + (dir_ / "one").string(), keys);
  const Result many = run("--threads 7 --plots " + (dir_ / "many").string(), keys);
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(slurp(dir_ / "many" / "plot-001.png"), slurp(dir_ / "one" / "plot-001.png"));
  // Two empty results would also compare equal, so one plot is checked to hold something.
  EXPECT_FALSE(slurp(dir_ / "one" / "plot-001.png").empty());
}

// With the truth beside it too: its dots, its panel rows and its data, the same on any number of threads.
TEST_F(HeadlessCli, ThreadsChangeNothingOfTheTruth) {
  // Two selections: 700 / 0.005 is 140,000 steps, then 40 / 0.001 is 40,000.
  const std::string keys = " 1\n400\n0\n-1\n0.3\n0\n1\n700\n0.005\nky\n3\n400\n10\n0\n40\n0.001\n kn\n";
  for (const std::string frame : {"cartesian", "curvilinear"}) {
    // Each frame and thread count has its own folder, shared by plots and data, so no run
    // overwrites the files it is compared with.
    const fs::path one = dir_ / (frame + "-one"), many = dir_ / (frame + "-many");
    const Result a = run("--truth=" + frame + " --threads 1 --plots " + one.string() + " --data " + one.string(), keys);
    const Result b =
        run("--truth=" + frame + " --threads 7 --plots " + many.string() + " --data " + many.string(), keys);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.out, a.out);
    // Shows that the truth was really worked out; runs that both left it out would agree as well.
    EXPECT_NE(a.out.find("Err  ="), std::string::npos);
    EXPECT_NE(a.out.find("Miss ="), std::string::npos);
    for (const char* file : {"plot-001.png", "plot-002.png", "plot-002.json"})
      EXPECT_EQ(slurp(many / file), slurp(one / file)) << frame << " " << file;
  }
}

// Every selection ends in a plot: a run without its font ends before the first screen, with the
// reason and status 1, and makes nothing (no transcript, no folders); a run that draws nothing
// does not look for it.
TEST_F(HeadlessCli, AMissingFontIsToldBeforeAnyScreen) {
  // The option and the environment variable must lead to the same message. The folder names are
  // relative, so they would appear under dir_, where the checks below look.
  for (const std::string script : {"$CW --font /nonexistent/font.psf --plots plots --data data",
                                   "CWTRACER_FONT=/nonexistent/font.psf $CW --plots plots --data data"}) {
    const Result r = cw::test::runInShell(dir_, script, kMode3 + "n\n");
    EXPECT_EQ(r.status, 1) << script;
    EXPECT_EQ(r.out, "") << script;
    EXPECT_EQ(r.err,
              "cwtracer: no usable 8x16 font (tried /nonexistent/font.psf: No such file or directory; install "
              "console-data)\n");
    EXPECT_FALSE(fs::exists(dir_ / "plots"));
    EXPECT_FALSE(fs::exists(dir_ / "data"));
  }
  EXPECT_EQ(run("--help --font /nonexistent/font.psf").status, 0);
  EXPECT_EQ(run("sweep --alt 400 --x0 10 --y0 0 --from 10 --to 20 --font /nonexistent/font.psf").status, 0);
}

}  // namespace
