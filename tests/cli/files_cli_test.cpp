// The real binary against files of every kind: folders, FIFOs, devices, huge scripts, planted
// links, existing plots, a full disk and unwritable places. Each ends promptly with its status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/unwritable_folder.h"

namespace {

namespace fs = std::filesystem;
using cw::test::ProgramResult;
using cw::test::slurp;

// Keys of one session: a space leaves the opening screen, then mode 1 at 400 km with x0 = 1 km and
// the other entries zero. Time menu choice 2 asks for one orbital period, in steps of 10 minutes.
// The k leaves the plot and the n declines another selection, so exactly one plot is drawn.
const std::string kOnePlot = " 1\n400\n1\n0\n0\n0\n2\n10\nkn\n";
// The same selection twice: y in place of the first n asks for another one, so a folder that takes
// no files loses two plots and the message must count 2.
const std::string kTwoPlots = " 1\n400\n1\n0\n0\n0\n2\n10\nky\n1\n400\n1\n0\n0\n0\n2\n10\nkn\n";

// Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
// closed by the end of the statement, before a command can read it.
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A failed ASSERT returns from this helper only, not from the test that called it. The mode lets
// the owner read and write, so a refusal comes from the file being a FIFO and not from its
// permissions.
void fifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }

// Decodes the file, so a truncated or empty one does not pass on its name alone. The null pointers
// leave out the width and height.
bool isPng(const fs::path& p) { return cw::readPngIndices(p.string(), nullptr, nullptr).has_value(); }

// A directory iterator gives names in no fixed order, so they are sorted to be compared with an
// exact list. It also gives names that begin with a dot, so a temporary file left behind shows up
// in the list.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Counts line ends, not lines: a last line without one adds nothing, so a count of 1 also proves
// that the message was ended.
long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// One row of the table. The setup fills a fresh folder, the script runs there with the keys on
// stdin, then the status, the parts of stderr and finally the row's own check are compared.
struct Case {
  const char* name;
  std::function<void(const fs::path&)> setup;  // makes the files the command meets
  std::string script;                          // shell command; $CW is the binary
  std::string keys;                            // stdin
  // In the rows below, 0 is a session that ran in full, 2 a refusal before the session starts, and
  // 3 a session that ran but lost some output.
  int status;
  // Parts, not the whole text: an empty list asks nothing of stderr, so a row that cares how many
  // lines there are counts them in its check.
  std::vector<std::string> errHas;                                   // each must appear on stderr
  std::function<void(const fs::path&, const ProgramResult&)> check;  // anything else to look at
};

// The loop calls setup and check without testing them, and calling an empty std::function throws,
// so a row with nothing to do names one of these two.
auto none = [](const fs::path&) {};
auto nothingMore = [](const fs::path&, const ProgramResult&) {};

// A usage error: told in one line on stderr, before anything ran.
auto toldBeforeRunning = [](const fs::path&, const ProgramResult& r) {
  // The transcript goes to stdout unless an option sends it elsewhere, so an empty stdout shows
  // that no screen was drawn. The cut to 200 characters only keeps a failure's report short.
  EXPECT_EQ(lineCount(r.err), 1) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 200);
};

// The same, as the main options tell it: the error and the line that points to --help.
auto toldBeforeRunningInTwoLines = [](const fs::path&, const ProgramResult& r) {
  EXPECT_EQ(lineCount(r.err), 2) << r.err;
  EXPECT_NE(r.err.find("Try 'cwtracer --help'"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 200);
};

// The table is built on the first call and lives until the process ends, so the reference and the
// rows seen through it stay valid.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"key script is a folder",
       [](const fs::path& d) { fs::create_directory(d / "sub"); },
       "$CW --keys sub",
       "",
       2,
       {"cannot read the key script 'sub': a folder, not a file"},
       toldBeforeRunning},
      {"key script is the transcript",
       [](const fs::path& d) { write(d / "s.keys", kOnePlot); },
       "$CW --keys s.keys --transcript s.keys",
       "",
       2,
       {"'s.keys': the same file as the key script"},
       [](const fs::path& d, const ProgramResult& r) {
         // The script must keep its bytes: opening it as the transcript before comparing the two
         // files would have emptied it.
         toldBeforeRunning(d, r);
         EXPECT_EQ(slurp(d / "s.keys"), kOnePlot);
       }},
      {"transcript is a link to the key script on stdin",
       [](const fs::path& d) {
         write(d / "s.keys", kOnePlot);
         // A hard link gives one file two unrelated names, and the script arrives by redirection
         // without any name, so comparing paths could not find the clash; only the identity of the
         // open files can.
         fs::create_hard_link(d / "s.keys", d / "other.txt");
       },
       "$CW --transcript other.txt <s.keys",
       "",
       2,
       {"the same file as the key script"},
       [](const fs::path& d, const ProgramResult& r) {
         toldBeforeRunning(d, r);
         EXPECT_EQ(slurp(d / "s.keys"), kOnePlot);
       }},
      {"plots go on after the highest number",
       [](const fs::path& d) {
         fs::create_directory(d / "plots");
         write(d / "plots" / "plot-001.png", "old 1");
         write(d / "plots" / "plot-002.png", "old 2");
         // A name with no number takes no part in the count: the highest is 2, so the next plot is
         // 003. The old files hold plain text, so it is their names that count and not their
         // contents.
         write(d / "plots" / "plot-x.png", "not a plot number");
       },
       "$CW --plots plots",
       kOnePlot,
       0,
       {},
       [](const fs::path& d, const ProgramResult& r) {
         EXPECT_NE(r.out.find("png plot-003.png"), std::string::npos);
         EXPECT_EQ(slurp(d / "plots" / "plot-001.png"), "old 1");
         EXPECT_EQ(slurp(d / "plots" / "plot-002.png"), "old 2");
         EXPECT_TRUE(isPng(d / "plots" / "plot-003.png"));
       }},
      {"a planted link is never followed",
       [](const fs::path& d) {
         fs::create_directory(d / "plots");
         write(d / "victim", "keep");
         // Both links sit on temporary names that are easy to foresee. Writing through either
         // would overwrite the victim's text.
         fs::create_symlink(d / "victim", d / "plots" / "plot-001.png.tmp");
         fs::create_symlink(d / "victim", d / "plots" / ".plot-001.png.tmp");
       },
       "$CW --plots plots",
       kOnePlot,
       0,
       {},
       [](const fs::path& d, const ProgramResult& r) {
         EXPECT_EQ(slurp(d / "victim"), "keep");
         EXPECT_NE(r.out.find("png plot-001.png"), std::string::npos);
         // symlink_status looks at the name itself; plain status would follow a link and also
         // accept one that leads to a regular file.
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "plots" / "plot-001.png")));
         // Both planted links are still there, and no temporary file of the program's own remains
         // beside the plot.
         EXPECT_EQ(namesIn(d / "plots"),
                   (std::vector<std::string>{".plot-001.png.tmp", "plot-001.png", "plot-001.png.tmp"}));
       }},
      {"a full disk loses the plots and the transcript",
       [](const fs::path& d) { fs::create_directory(d / "plots"); },
       "ulimit -f 1; trap '' XFSZ; $CW --plots plots --transcript t.txt",
       kTwoPlots,
       3,
       {"output lost: 2 plots were not saved (cannot write plots/plot-001.png: File too large)",
        "output lost: the transcript is incomplete (cannot write 't.txt': File too large)"},
       [](const fs::path& d, const ProgramResult& r) {
         // A limit on file size plays the full disk. With SIGXFSZ ignored, a write past the limit
         // fails with an error instead of ending the process, so the program can still report. One
         // line covers both plots and the other the transcript.
         EXPECT_EQ(lineCount(r.err), 2) << r.err;
         EXPECT_TRUE(namesIn(d / "plots").empty());  // no part of a plot is left behind
       }},
      {"a full disk loses the plots' data",
       none,
       "ulimit -f 1; trap '' XFSZ; $CW --data d --transcript /dev/null",
       " 1\n400\n1\n0\n0\n0\n2\n0.1\nky\n1\n400\n1\n0\n0\n0\n2\n0.1\nkn\n",
       3,
       {"output lost: 2 plots' data were not saved (cannot write d/plot-001.csv: File too large)"},
       [](const fs::path& d, const ProgramResult& r) {
         // A step of 0.1 minute over an orbit of some 92 minutes gives more than 900 rows, enough
         // to pass the limit. The transcript goes to /dev/null and loses nothing, so one line is
         // left.
         EXPECT_EQ(lineCount(r.err), 1) << r.err;
         EXPECT_TRUE(namesIn(d / "d").empty());  // no part of a file is left behind
       }},
      {"data folder is a file",
       [](const fs::path& d) { write(d / "f", "a file"); },
       "$CW --data f",
       kOnePlot,
       2,
       {"cannot use 'f' for plot data: "},
       toldBeforeRunning},
      {"transcript to a full device",
       none,
       "$CW --transcript /dev/full",
       kOnePlot,
       3,
       {"output lost: the transcript is incomplete (cannot write '/dev/full': No space left on device)"},
       nothingMore},
      {"stdout to a full device",
       none,
       "$CW >/dev/full",
       kOnePlot,
       3,
       {"output lost: the transcript is incomplete (cannot write stdout: No space left on device)"},
       nothingMore},
      {"font is a FIFO",
       [](const fs::path& d) { fifo(d / "f.fifo"); },
       "$CW --font f.fifo",
       kOnePlot,
       2,
       {"cannot use the font 'f.fifo': a FIFO, not a file"},
       toldBeforeRunning},
      {"CWTRACER_FONT is a FIFO",
       [](const fs::path& d) { fifo(d / "f.fifo"); },
       "CWTRACER_FONT=f.fifo $CW",
       kOnePlot,
       2,
       {"cannot use the font 'f.fifo': a FIFO, not a file"},
       toldBeforeRunning},
      {"font is a device",
       none,
       "$CW --font /dev/zero",
       kOnePlot,
       2,
       {"cannot use the font '/dev/zero': a device, not a file"},
       toldBeforeRunning},
      {"key script is a FIFO with no writer",
       [](const fs::path& d) { fifo(d / "k.fifo"); },
       "$CW --keys k.fifo",
       "",
       2,
       {"cannot read the key script 'k.fifo': a FIFO, not a file"},
       toldBeforeRunning},
      {"transcript is a FIFO with no reader",
       [](const fs::path& d) { fifo(d / "t.fifo"); },
       "$CW --transcript t.fifo",
       kOnePlot,
       2,
       {"cannot write the transcript to 't.fifo': a FIFO with no reader"},
       toldBeforeRunning},
      {"transcript is a folder",
       none,
       "$CW --transcript .",
       kOnePlot,
       2,
       {"cannot write the transcript to '.': a folder, not a file"},
       toldBeforeRunning},
      {"key script is a device",
       none,
       "$CW --keys /dev/zero",
       "",
       2,
       {"cannot read the key script '/dev/zero': a device, not a file"},
       toldBeforeRunning},
      {"stdin never ends",
       none,
       "$CW </dev/zero",
       "",
       2,
       {"cannot read the key script from stdin: too large (more than 64 MiB)"},
       toldBeforeRunning},
      {"key script of 200 MB",
       none,
       "truncate -s 200M big.keys && $CW --keys big.keys",
       "",
       2,
       {"cannot read the key script 'big.keys': too large (more than 64 MiB)"},
       toldBeforeRunning},
      {"pipes are read to their end",
       none,
       "printf ' 1\\n' | $CW --keys /dev/stdin --transcript /dev/stdout | grep -c '^=== '",
       "",
       0,
       {},
       [](const fs::path&, const ProgramResult& r) { EXPECT_EQ(r.out, "4\n") << r.err; }},
      {"a full disk without SIGXFSZ ignored loses the data, leaving no temporary file",
       none,
       "ulimit -f 1; $CW --data d --transcript /dev/null",
       " 1\n400\n1\n0\n0\n0\n2\n0.1\nkn\n",
       3,
       {"output lost: the data of a plot was not saved (cannot write d/plot-001.csv: File too large)"},
       [](const fs::path& d, const ProgramResult&) { EXPECT_TRUE(namesIn(d / "d").empty()); }},
      {"a plot's JSON is not written without its CSV",
       [](const fs::path& d) { fs::create_directories(d / "d" / "plot-001.csv"); },
       "$CW --data d --transcript /dev/null",
       " 3\n400\n10\n0\n30\n0.5\n kn\n",
       3,
       {"output lost: the data of a plot was not saved (cannot write d/plot-001.csv: a folder, not a file)"},
       [](const fs::path& d, const ProgramResult&) {
         // A folder holds the CSV's name, so the CSV cannot be put in place. That it is the only
         // entry shows that neither the JSON nor a temporary file was left.
         EXPECT_EQ(namesIn(d / "d"), std::vector<std::string>{"plot-001.csv"});
       }},
      {"a device under a data file's name is written in place, never replaced",
       [](const fs::path& d) { fs::create_directory(d / "d"); },
       "mknod d/plot-001.csv c 1 3 || exit 0; $CW --data d --transcript /dev/null",
       " 3\n400\n10\n0\n30\n0.5\n kn\n",
       0,
       {},
       [](const fs::path& d, const ProgramResult&) {
         // Making a device needs privileges. Without them the script leaves with status 0 before
         // running the program, which meets the row's status, and there is nothing more to look
         // at.
         if (!fs::exists(d / "d" / "plot-001.csv")) return;  // mknod is not allowed here
         // Writing a temporary file and renaming it over this name would have left a regular file
         // here.
         EXPECT_TRUE(fs::is_character_file(d / "d" / "plot-001.csv"));
         EXPECT_NE(slurp(d / "d" / "plot-001.json").find("\"total_dv_mps\""), std::string::npos);
         EXPECT_EQ(namesIn(d / "d"), (std::vector<std::string>{"plot-001.csv", "plot-001.json"}));
       }},
      {"stdout closed loses the transcript",
       none,
       "$CW >&-",
       kOnePlot,
       3,
       {"output lost: the transcript is incomplete (cannot write stdout: Bad file descriptor)"},
       nothingMore},
      {"stdin closed is an unreadable key script",
       none,
       "$CW <&-",
       "",
       2,
       {"cannot read the key script from stdin: "},
       toldBeforeRunning},
      {"a value with a line end is one line, escaped",
       none,
       "$CW --graphics 'a\nb'",
       "",
       2,
       {"--graphics takes auto, kitty, sixel or symbols, not 'a\\nb'"},
       toldBeforeRunningInTwoLines},
      {"-- ends the options",
       none,
       "$CW --transcript /dev/null -- --window",
       "",
       2,
       {"unexpected argument '--window'"},
       toldBeforeRunningInTwoLines},
      {"stale temporary files of runs that are gone are removed, others kept",
       [](const fs::path& d) {
         const pid_t child = ::fork();
         // _exit skips the exit handlers and the flushing of buffers copied from the test process,
         // so its pending output is not printed twice.
         if (child == 0) ::_exit(0);
         ::waitpid(child, nullptr, 0);  // its PID now names no process
         fs::create_directory(d / "d");
         write(d / "d" / (".cw-" + std::to_string(child) + "-0.tmp"), "left by kill -9");
         // The test's own PID names a live process for as long as the row runs, so this file has
         // to be kept while the one above goes.
         write(d / "d" / (".cw-" + std::to_string(::getpid()) + "-0.tmp"), "of a run still going");
       },
       "$CW --data d --transcript /dev/null",
       kOnePlot,
       0,
       {},
       [](const fs::path& d, const ProgramResult&) {
         EXPECT_EQ(namesIn(d / "d"),
                   (std::vector<std::string>{".cw-" + std::to_string(::getpid()) + "-0.tmp", "plot-001.csv"}));
       }},
      {"every x within a few subnormals of zero",
       none,
       "$CW",
       " 1\n400\n5e-324\n0\n0\n0\n2\n10\nkn\n",
       0,
       {},
       [](const fs::path&, const ProgramResult& r) {
         // The start is the smallest positive double, so the path has almost no extent to scale
         // by. A grid step of 0.20 km is a fifth of the half range, which is therefore 1 km.
         EXPECT_NE(r.out.find("DX   =     0.20 km"), std::string::npos);
         EXPECT_EQ(r.out.find("NAN"), std::string::npos);
       }},
  };
  return all;
}

TEST(FilesCli, EveryKindOfFileEndsWithItsStatusAndMessage) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so no file of one row can change the plot numbers or listings of
    // the next.
    const cw::test::TempDir temp;
    c.setup(temp.path());
    // A real shell is needed for the redirections, pipes and ulimit in the rows. A limit set there
    // ends with that shell and does not reach the test process or later rows.
    const ProgramResult r = cw::test::runInShell(temp.path(), c.script, c.keys);
    // EXPECT and not ASSERT, so a wrong status still lets the messages and the row's own check
    // report, and the later rows run.
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& part : c.errHas)
      EXPECT_NE(r.err.find(part), std::string::npos) << "want: " << part << "\ngot: " << r.err;
    c.check(temp.path(), r);
  }
}

// Plots into a folder nobody may write: told once at the end, exit status 3, the run goes on.
TEST(FilesCli, UnwritablePlotsFolderIsToldOnceAtTheEnd) {
  const cw::test::TempDir temp;
  const fs::path ro = temp.path() / "ro";
  fs::create_directory(ro);
  // Read and search rights without write: the folder can be opened and listed, but no file can be
  // created in it.
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  // Root is not held back by permission bits, so the folder just made may still take files. The
  // helper's answer is used instead, and an empty one skips the test.
  const std::string folder = cw::test::folderNobodyMayWrite({ro.string()});
  if (folder.empty()) GTEST_SKIP() << "no folder here refuses new files";
  const ProgramResult r = cw::test::runInShell(temp.path(), "$CW --plots " + folder, kTwoPlots);
  // The rights come back before the expectations, so a failed one does not leave the folder
  // locked.
  fs::permissions(ro, fs::perms::owner_all);
  EXPECT_EQ(r.status, 3);
  // Two plots fail but the loss is gathered into a single line with the count, not told once for
  // each plot.
  EXPECT_EQ(lineCount(r.err), 1) << r.err;
  EXPECT_NE(
      r.err.find("output lost: 2 plots were not saved (cannot create a file beside " + folder + "/plot-001.png: "),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("=== end "), std::string::npos);  // the whole session ran
}

// A large key script costs about its size once more in memory, not several times it.
TEST(FilesCli, LargeKeyScriptIsHeldCompactly) {
  const cw::test::TempDir temp;
  // 40 MiB, below the 64 MiB at which a script is refused, so the program has to take it in whole.
  constexpr std::size_t kScriptBytes = std::size_t{40} << 20;
  std::string script = kOnePlot;
  script.resize(kScriptBytes, '5');  // keys after the end of the session are read but never used
  write(temp.path() / "big.keys", script);
  const ProgramResult r = cw::test::runInShell(temp.path(), "$CW --keys big.keys --transcript /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  struct rusage usage {};
  // Covers descendants that have been waited for, the program under its shell among them. The peak
  // is that of the largest single process, not a sum, and takes in children that earlier tests of
  // this process ran.
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
  // Linux gives ru_maxrss in KiB, so dividing by 1024 makes MiB: 204800 becomes 200.
  const double residentMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // The bound is 3 * 40 + 80 = 200 MiB: three times the script, and 80 MiB for everything else the
  // program holds.
  EXPECT_LT(residentMiB, 3.0 * 40 + 80) << "resident " << residentMiB << " MiB for a 40 MiB script";
}

}  // namespace
