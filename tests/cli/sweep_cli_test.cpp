// `cwtracer sweep` run for real: the README's chart as a golden PNG, the CSV and summary, the files
// it writes, and the bad arguments.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/golden_png.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using cw::test::ProgramResult;
using cw::test::slurp;

// No --step is given here, so runs that add none take the default step, 0.299 minutes for this
// range. Options are appended to this string, so each addition must begin with a space.
const std::string kCase400Km = "sweep --alt 400 --x0 10 --y0 0 --from 1 --to 300";
// The string ends in a newline, so matching it at the start of the output also proves that no
// further column follows. Tests that expect extra columns cut the last character off and append
// their own names.
constexpr std::string_view kHeader =
    "t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps\n";

// GoogleTest builds a new fixture object for each test, so each starts with its own temporary
// folder and may reuse names such as dv.csv. The exit statuses checked below are 0 for success, 2
// for bad arguments and 3 for lost output.
class SweepCli : public ::testing::Test {
 protected:
  ProgramResult run(const std::string& args) { return cw::test::runProgram(dir_, args); }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // Everything in the folder but the runner's own stdin, stdout and stderr files.
  std::vector<std::string> writtenFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n != "stdin" && n != "stdout" && n != "stderr") names.push_back(n);
    }
    // A directory iterator gives entries in no specified order, so the names are sorted to compare
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Must stay declared before dir_: members are initialized in declaration order, and dir_ is
  // bound to the path this object holds.
  cw::test::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

// The chart in the README is this very file: the test keeps it current.
TEST_F(SweepCli, ChartOfThe400KmCaseMatchesTheReadmesPicture) {
  // The CSV goes to a file here, and the status is asserted first, so a failed run shows the
  // program's own message rather than a missing picture.
  const ProgramResult r = run(kCase400Km + " --csv " + file("dv.csv") + " --png " + file("dv.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  cw::test::expectMatchesGolden(dir_ / "dv.png", fs::path(CW_SOURCE_DIR) / "doc" / "sweep-400km-x10-y0.png");
}

TEST_F(SweepCli, CsvGoesToStdoutOrTheFileAndTheSummaryToStderr) {
  const ProgramResult toStdout = run(kCase400Km);
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
  // "begins with". The same idiom is used throughout these tests.
  EXPECT_EQ(toStdout.out.rfind(kHeader, 0), 0u);
  // From 1 to 300 in steps of 0.299 is 299 / 0.299 = 1000 intervals, so 1001 rows, and the header
  // makes 1002 lines.
  EXPECT_EQ(std::count(toStdout.out.begin(), toStdout.out.end(), '\n'), 1002);
  // The least delta-V lies at 277.420819 minutes, which is not on the 0.299 grid: (277.420819 - 1)
  // / 0.299 is about 924.48. The summary therefore reports a minimum found between rows, not the
  // best row.
  EXPECT_EQ(toStdout.err,
            "Swept 1001 transfer times from 1 to 300 minutes in steps of 0.299 (orbital period 92.560461 minutes).\n"
            "Least total delta-V: 0.4000763 m/s at 277.420819 minutes.\n"
            "Singular times (no two-impulse solution), minutes:\n"
            "  92.560460956\n  130.207541546\n  185.120921912\n  226.337922215\n  277.681382867\n");

  // The same sweep with --csv must move the bytes and change nothing else: stdout becomes empty,
  // the file holds what stdout held, and the summary is identical.
  const ProgramResult toFile = run(kCase400Km + " --csv " + file("dv.csv"));
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_TRUE(toFile.out.empty());
  EXPECT_EQ(slurp(dir_ / "dv.csv"), toStdout.out);
  EXPECT_EQ(toFile.err, toStdout.err);
}

TEST_F(SweepCli, FilesAreReplacedWholeAndSymlinksNotFollowed) {
  // Both output names are links to this one file, so a write through either link would destroy its
  // text.
  std::ofstream(dir_ / "elsewhere.txt") << "must stay";
  fs::create_symlink(dir_ / "elsewhere.txt", dir_ / "dv.csv");
  fs::create_symlink(dir_ / "elsewhere.txt", dir_ / "dv.png");
  // A step of 30 gives ten rows, 1, 31 and so on to 271, which is enough where the numbers
  // themselves are not under test.
  const ProgramResult r = run(kCase400Km + " --step 30 --csv " + file("dv.csv") + " --png " + file("dv.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir_ / "elsewhere.txt"), "must stay");
  EXPECT_FALSE(fs::is_symlink(dir_ / "dv.csv"));
  EXPECT_EQ(slurp(dir_ / "dv.csv").rfind(kHeader, 0), 0u);
  // The exact list also shows that no temporary file stays behind after the replacement.
  EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"dv.csv", "dv.png", "elsewhere.txt"}));
}

TEST_F(SweepCli, AFileThatCannotBeWrittenIsReportedAsOutputLost) {
  // The folder no/such does not exist, so the output file cannot be created. Each option is tried
  // alone, to show that either loss gives status 3.
  for (const std::string& where : {" --csv " + file("no/such/dv.csv"), " --png " + file("no/such/dv.png")}) {
    const ProgramResult r = run(kCase400Km + " --step 30" + where);
    EXPECT_EQ(r.status, 3) << where;
    EXPECT_NE(r.err.find("cwtracer sweep: cannot"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Least total delta-V"), std::string::npos) << "the summary still comes";
  }
  // Empty also means that the program did not create the missing parent folder.
  EXPECT_TRUE(writtenFiles().empty());
}

TEST_F(SweepCli, BadArgumentsGiveOneLineNamingThemAndStatus2) {
  const std::string base = "sweep --alt 400 --x0 10 --y0 0";
  struct Case {
    std::string args;
    std::string named;  // the message must contain this
  };
  // Where base already sets an option, the case gives it again, and the message must be about the
  // second value. Limits are hit one at a time: 300 / 1e-5 is 3e7 rows, over 10000000; the finest
  // step for --to 300 is 300 * 1e-9 = 3e-07; --to 3e8 with step 1e5 has few rows but is about 3.2
  // million periods of 92.56 minutes. Cases with a newline or an escape character expect it
  // spelled out in the message, as \n or \x1b.
  const Case cases[] = {
      {"sweep --x0 10 --y0 0 --from 1 --to 300", "--alt KM is missing"},
      {"sweep --alt 400 --x0 10 --from 1 --to 300", "--y0 KM is missing"},
      {base + " --from 1", "--to MIN is missing"},
      {base + " --from 1 --to 300 --alt abc", "--alt takes a number (KM), not 'abc'"},
      {base + " --from 1 --to 300 --x0 10km", "--x0 takes a number"},
      {base + " --from 1 --to nan", "--to takes a number"},
      {base + " --from 1 --to inf", "--to takes a number"},
      {base + " --from 1 --to 300 --alt 0", "--alt must be greater than 0"},
      {base + " --from 1 --to 300 --alt -400", "--alt must be greater than 0"},
      {base + " --from 300 --to 1", "--from (300) must be less than --to (1)"},
      {base + " --from 5 --to 5", "--from (5) must be less than --to (5)"},
      {base + " --from -1 --to 5", "--from must not be negative"},
      {base + " --from 1 --to 300 --step 0", "--step must be greater than 0"},
      {base + " --from 1 --to 300 --step -2", "--step must be greater than 0"},
      {base + " --from 0 --to 300 --step 1e-5", "--step (1e-05) gives more than 10000000 rows"},
      {base + " --from 1e12 --to 1.000001e12 --step 1",
       "--step (1) is too fine for times up to --to (1.000001e+12): it must be at least 1000.001 (1e-09 of them)"},
      {base + " --from 1 --to 300 --step 1e-8",
       "--step (1e-08) is too fine for times up to --to (300): it must be at least 3e-07 (1e-09 of them)"},
      {base + " --from 0 --to 3e8 --step 1e5", "--to lies more than 2500000 orbital periods"},
      {base + " --from 1 --to 300 --step", "--step needs a value"},
      {base + " --from 1 --to 300 --png ''", "--png needs a file name"},
      {base + " --from 1 --to 300 --bogus 1", "unknown option '--bogus'"},
      {base + " --from 1 --to 300 --bogus", "unknown option '--bogus'"},  // last: no value to want
      {base + " --from 1 --to 300 --bogus=1", "unknown option '--bogus'"},
      {base + " --from 1 --to 300 --png chart.png --png-scale 0",
       "--png-scale takes a whole number from 1 to 8, not 0"},
      {base + " --from 1 --to 300 --png chart.png --png-scale 1.5", "--png-scale takes a whole number from 1 to 8"},
      {base + " --from 1 --to 300 --png-scale 2", "--png-scale needs --png FILE"},
      {base + " --from 1 --to 300 300", "unexpected argument '300'"},
      {base + " --from 1 --to 300 --png chart.png --font /tmp", "cannot use the font '/tmp': a folder"},
      {base + " --from 1 --to 300 --truth=polar", "--truth takes cartesian or curvilinear, not 'polar'"},
      {base + " --from 1 --to 300 --threads 0", "--threads takes a whole number from 1 to 1024"},
      {base + " --from 1 --to 300 --alt 1e103", "--alt 1e+103 km is too high: its orbital period cannot be computed"},
      // One ulp beyond 2500000 periods in seconds, though not in minutes.
      {"sweep --alt 400 --x0 10 --y0 1 --from 0 --to 231401152.38961223 --step 1e9",
       "--to lies more than 2500000 orbital periods"},
      {base + " --from 1 --to '300\n'", "--to takes a number (MIN), not '300\\n'"},
      {base + " --from 1 --to 300 '--b\033o' 1", "unknown option '--b\\x1bo'"},
      {base + " --from 1 --to 300 -- --step 1", "unexpected argument '--step'"},
      {base + " --from 1 --to 300 '--truth=\033[2J'", "--truth takes cartesian or curvilinear, not '\\x1b[2J'"},
      {base + " --from 1 --to 300 --z0 abc", "--z0 takes a number (KM), not 'abc'"},
      {base + " --from 1 --to 300 --z0 inf", "--z0 takes a number (KM), not 'inf'"},
      {base + " --from 1 --to 300 --z0 nan", "--z0 takes a number (KM), not 'nan'"},
      {base + " --from 1 --to 300 --z0 1km", "--z0 takes a number (KM), not '1km'"},
      {base + " --from 1 --to 300 --z0", "--z0 needs a value"},
      {"sweep --alt 400 --x0 10 --z0 1 --from 1 --to 300", "--y0 KM is missing"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err.rfind("cwtracer sweep: ", 0), 0u) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << ": " << r.err;
    // Exactly one newline means one line of message. It is also what catches an argument echoed
    // raw: the value '300\n' would add a second line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
}

// The field of the named column in the CSV line that starts with the time.
std::string csvField(const std::string& csv, const std::string& time, const std::string& column) {
  const std::string header = csv.substr(0, csv.find('\n'));
  // Counts the commas before the wanted column. The last column has no comma after it, so the loop
  // ends there by finding none, with the index already right: miss_km after the eight standard
  // columns gives 8. An unknown name ends the same way, so callers must ask for a column that
  // exists.
  int index = 0;
  for (std::size_t p = 0, q; (q = header.find(',', p)) != std::string::npos && header.substr(p, q - p) != column;
       p = q + 1)
    ++index;
  // The newline before and the comma after make the whole first field match: "30" finds neither
  // "130" nor "30.5". The time must be spelled as the program prints it.
  const std::size_t line = csv.find("\n" + time + ",");
  // The returned text equals no number, so the caller's comparison fails and shows which time was
  // not found.
  if (line == std::string::npos) return "no row at " + time;
  std::string row = csv.substr(line + 1, csv.find('\n', line + 1) - line - 1);
  // Each pass drops one field and its comma: with index 2, "a,b,c" becomes "b,c" and then "c". An
  // empty field counts like any other.
  for (int i = 0; i < index; ++i) row = row.substr(row.find(',') + 1);
  return row.substr(0, row.find(','));
}

// The miss of each row is mode 3's own: its TPI flown from its start, read from the plot's JSON.
TEST_F(SweepCli, TheMissOfARowIsModeThreesFlownTheSameWay) {
  for (const std::string frame : {"cartesian", "curvilinear"})
    for (const std::string time : {"30", "46.28", "120"}) {
      // A new folder for each pair, so that plot-001.json below comes from this run and not from
      // an earlier one.
      const cw::test::TempDir plot;
      // The answers on stdin give altitude 400, x0 10, y0 -2 and the time, the same case as the
      // sweep below. The two must be changed together.
      const ProgramResult modeThree = cw::test::runInShell(plot.path(), "$CW --truth=" + frame + " --data out",
                                                           " 3\n400\n10\n-2\n" + time + "\n1\n kn\n");
      ASSERT_EQ(modeThree.status, 0) << modeThree.err;
      const std::string json = slurp(plot.path() / "out" / "plot-001.json");
      const std::size_t at = json.find("\"arrival_miss_km\": ");
      ASSERT_NE(at, std::string::npos) << json;
      // 19 is the length of the key as searched for, with its quotes, colon and space. The value
      // runs to the next comma and stays text, so the comparison below demands the same digits,
      // not merely a close number.
      const std::string miss = json.substr(at + 19, json.find(',', at) - at - 19);
      // The sweep starts at the wanted time, so its first row is exactly that time, with no
      // rounding from added steps. The step of 100 keeps the other rows few.
      const ProgramResult sweep =
          run("sweep --alt 400 --x0 10 --y0 -2 --from " + time + " --to 400 --step 100 --truth=" + frame);
      ASSERT_EQ(sweep.status, 0) << sweep.err;
      EXPECT_EQ(csvField(sweep.out, time, "miss_km"), miss) << frame << " " << time;
    }
}

TEST_F(SweepCli, TheTruthAddsTheMissColumnAndItsSummaryLine) {
  const ProgramResult r = run(kCase400Km + " --truth");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(std::string(kHeader.substr(0, kHeader.size() - 1)) + ",miss_km\n", 0), 0u);
  // The text stops before the distance, so this pins the wording and the transfer chosen but not
  // the size of the miss.
  EXPECT_NE(r.err.find("Least total delta-V: 0.4000763 m/s at 277.420819 minutes.\n"
                       "Flown in two-body motion (cartesian), that transfer misses the target by "),
            std::string::npos)
      << r.err;
  // No two-impulse solution at 0 minutes: the miss is empty with the impulses.
  const ProgramResult none = run("sweep --alt 400 --x0 10 --y0 1 --from 0 --to 10 --step 10 --truth");
  // The eight commas after 0 stand for eight empty fields: the seven standard ones and the miss.
  // The row itself is still written, and the next one, at 10 minutes, follows.
  EXPECT_NE(none.out.find("\n0,,,,,,,,\n10,"), std::string::npos) << none.out.substr(0, 300);
}

// --z0: the Z components after all of today's columns (the miss too), and the summary's cross-track
// singular times apart from the in-plane ones.
TEST_F(SweepCli, Z0AddsTheZColumnsAndTheCrossTrackSingularTimes) {
  const std::string args = "sweep --alt 400 --x0 10 --y0 0 --z0 1 --from 1 --to 300 --step 30";
  const ProgramResult r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string inPlane(kHeader.substr(0, kHeader.size() - 1));
  // The position of the newline that ends the first data row. Searching once more from there gives
  // the end of the second, so the text compared is the header and two rows.
  const std::size_t second = r.out.find('\n', r.out.find('\n') + 1);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', second + 1) + 1),
            inPlane +
                ",tpi_dvz_mps,arrive_vz_mps\n"
                "1,-166.41094382802382,11.300640412851072,167.62228832940542,-166.4109438280238,"
                "-11.300640412850875,167.6261063609436,335.248394690349,-16.64105902014852,-16.67947344061334\n"
                "31,-1.468563072720659,5.146182684785136,5.393188088011103,-1.4685630727206602,"
                "-5.146182684785135,5.510577709888872,10.903765797899975,0.6682843922491096,-1.3139988481665408\n");
  // Half the period is 46.280230478 minutes, and its multiples up to 300 are k = 1 to 6, since k =
  // 7 would be about 324. The even ones are whole periods, so they stand in the in-plane list as
  // well. The least total, at 255.804887 minutes, again falls between rows, here 241 and 271.
  EXPECT_EQ(r.err,
            "Swept 10 transfer times from 1 to 300 minutes in steps of 30 (orbital period 92.560461 minutes).\n"
            "Least total delta-V: 1.612811 m/s at 255.804887 minutes.\n"
            "In-plane singular times (the in-plane solution does not exist), minutes:\n"
            "  92.560460956\n  130.207541546\n  185.120921912\n  226.337922215\n  277.681382868\n"
            "Cross-track singular times (k pi / n, the cross-track solution does not exist), minutes:\n"
            "  46.280230478  (k = 1)\n"
            "  92.560460956  (k = 2, a whole period: singular in the plane too)\n"
            "  138.840691434  (k = 3)\n"
            "  185.120921912  (k = 4, a whole period: singular in the plane too)\n"
            "  231.401152390  (k = 5)\n"
            "  277.681382868  (k = 6, a whole period: singular in the plane too)\n");
  const ProgramResult truth = run(args + " --truth");
  ASSERT_EQ(truth.status, 0) << truth.err;
  // With both options the miss comes before the Z columns, so --z0 leaves the positions of the
  // earlier columns unchanged.
  EXPECT_EQ(truth.out.substr(0, truth.out.find('\n') + 1), inPlane + ",miss_km,tpi_dvz_mps,arrive_vz_mps\n");
}

// The Z components of a row and its 3-D totals are mode 3's with --3d at that time, read from the
// plot's JSON.
TEST_F(SweepCli, TheZColumnsAreModeThreesIn3d) {
  struct Case {
    std::string z0, time;
  };
  for (const Case& c : {Case{"1", "31"}, Case{"-2.5", "46.28"}, Case{"0.5", "120"}}) {
    const cw::test::TempDir plot;
    // With --3d the answers have one more line, z0, straight after y0. The rest are in the same
    // order as without it.
    const ProgramResult modeThree = cw::test::runInShell(plot.path(), "$CW --3d --data out",
                                                         " 3\n400\n10\n-2\n" + c.z0 + "\n" + c.time + "\n1\n kn\n");
    ASSERT_EQ(modeThree.status, 0) << modeThree.err;
    const std::string json = slurp(plot.path() / "out" / "plot-001.json");
    const ProgramResult sweep =
        run("sweep --alt 400 --x0 10 --y0 -2 --z0 " + c.z0 + " --from " + c.time + " --to 400 --step 100");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    for (const std::string column : {"tpi_dvz_mps", "arrive_vz_mps", "tpi_dv_mps", "brake_dv_mps", "total_dv_mps"}) {
      const std::size_t at = json.find("\"" + column + "\": ");
      ASSERT_NE(at, std::string::npos) << column << json;
      // The 4 covers the two quotes, the colon and the space around the column's name.
      const std::size_t from = at + column.size() + 4;
      // A value ends at a comma, or at the line's end when it is the last member of its object, so
      // both are looked for.
      const std::string want = json.substr(from, json.find_first_of(",\n", from) - from);
      EXPECT_EQ(csvField(sweep.out, c.time, column), want) << c.z0 << " " << c.time << " " << column;
    }
  }
}

// The rows are solved on every core; the CSV and the summary are the same bytes on any number.
TEST_F(SweepCli, AnyNumberOfThreadsWritesTheSameBytes) {
  // The string ends in "--png " so that each run can add its own file name. The three charts must
  // differ in name, or a later run would overwrite the one to compare with.
  const std::string args = "sweep --alt 400 --x0 10 --y0 -1 --from 1 --to 2000 --step 0.01 --truth --png ";
  const ProgramResult one = run(args + file("one.png") + " --threads 1");
  const ProgramResult many = run(args + file("many.png") + " --threads 9");
  const ProgramResult all = run(args + file("all.png"));
  ASSERT_EQ(one.status, 0) << one.err;
  // 1999 minutes in steps of 0.01 is 199,900 intervals, so 199,901 rows and the header.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 199'902);
  // Compared inside EXPECT_TRUE so that a difference is reported as false, without printing two
  // CSVs of this size.
  EXPECT_TRUE(many.out == one.out);
  EXPECT_TRUE(all.out == one.out);
  EXPECT_EQ(many.err, one.err);
  EXPECT_EQ(slurp(dir_ / "many.png"), slurp(dir_ / "one.png"));
}

// The one rule of every output: a device, a FIFO or a pipe is written in place as a stream (never
// replaced by a file); a regular file or a missing name is replaced whole, whatever its name's length.
TEST_F(SweepCli, DevicesFifosAndPipesAreWrittenInPlaceAndAnyNameWorks) {
  const std::string small = kCase400Km + " --step 30";
  // In the first command, status 99 tells a refused mknod from a failure of the program, and test
  // -c then checks that both names are still devices. In the second, the pipeline's status is
  // cat's, so the proof is the content of "piped" checked below. In the third, "-" names stdout
  // and the final "--" ends the options.
  const ProgramResult cases[] = {
      cw::test::runInShell(dir_, "mknod null c 1 3 && mknod null2 c 1 3 || exit 99; $CW " + small +
                                     " --csv null --png null2 && test -c null && test -c null2"),
      cw::test::runInShell(dir_, "$CW " + small + " --csv /dev/stdout | cat >piped"),
      cw::test::runInShell(dir_, "$CW " + small + " --csv - >dashed -- "),
  };
  // This leaves the whole test, so where mknod is refused the FIFO and long-name checks below do
  // not run either.
  if (cases[0].status == 99) GTEST_SKIP() << "mknod is not allowed here";
  for (const ProgramResult& r : cases) EXPECT_EQ(r.status, 0) << r.err;
  const std::string csv = run(small).out;
  ASSERT_EQ(csv.rfind(kHeader, 0), 0u);
  // A FIFO whose reader (this test) is there before the program starts; the CSV fits its buffer.
  const fs::path fifo = dir_ / "f";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // With O_NONBLOCK, opening a FIFO for reading returns at once though it has no writer yet.
  // Without it this call would wait for a writer, and the program that writes starts after it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(run(small + " --csv " + fifo.string()).status, 0);
  std::string got(1 << 16, '\0');
  // The program has already exited, but the bytes stay in the FIFO because this reader still holds
  // it open. One read is enough for the header and ten short rows.
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  // A failed read gives -1, which becomes an empty string here, so the comparison below fails
  // instead of the size turning into a huge number.
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(got, csv);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(slurp(dir_ / "piped"), csv);
  EXPECT_EQ(slurp(dir_ / "dashed"), csv);

  // Opening a FIFO for writing normally waits for a reader, so this also checks that the program
  // returns with an error instead of hanging.
  const ProgramResult noReader = cw::test::runInShell(dir_, "mkfifo lonely && $CW " + small + " --csv lonely");
  EXPECT_EQ(noReader.status, 3);
  EXPECT_NE(noReader.err.find("cannot write lonely: a FIFO with no reader"), std::string::npos) << noReader.err;

  // 255 bytes is the usual Linux limit for a file name. A temporary name made by adding to the
  // final one would pass it, so these lengths catch that. The PNG's name has four fewer letters
  // plus ".png", so it is just as long.
  for (const std::size_t length : {240, 250, 255}) {
    const std::string name(length, 'L');
    const ProgramResult r =
        run(small + " --csv " + file(name) + " --png " + file(std::string(length - 4, 'P') + ".png"));
    EXPECT_EQ(r.status, 0) << length << ": " << r.err;
    EXPECT_EQ(slurp(dir_ / name), csv) << length;
  }
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().filename().string().rfind(".cw-", 0), 0u) << "a temporary file is left: " << e.path();
}

// Past the file size limit the write fails (SIGXFSZ is ignored): status 3, the message, no
// temporary file; with stdout closed or full the CSV is lost the same way, and the message says why.
TEST_F(SweepCli, AFileSizeLimitOrAClosedStdoutIsLostOutput) {
  // The limit of 10 blocks is a few kilobytes, while a step of 0.01 gives 29,901 rows, so the
  // write is sure to run into it.
  const ProgramResult limited =
      cw::test::runInShell(dir_, "ulimit -f 10; $CW " + kCase400Km + " --step 0.01 --csv s.csv");
  EXPECT_EQ(limited.status, 3) << limited.err;
  EXPECT_NE(limited.err.find("cannot write s.csv: File too large"), std::string::npos) << limited.err;
  const ProgramResult closed = cw::test::runInShell(dir_, "$CW " + kCase400Km + " >&-");
  EXPECT_EQ(closed.status, 3) << closed.err;
  EXPECT_NE(closed.err.find("cannot write the CSV to stdout"), std::string::npos) << closed.err;
  // Each write to /dev/full fails as if the disk were full, which gives the "No space left" text
  // without filling one.
  const ProgramResult full = cw::test::runInShell(dir_, "$CW " + kCase400Km + " >/dev/full");
  EXPECT_EQ(full.status, 3) << full.err;
  EXPECT_NE(full.err.find("cannot write the CSV to stdout: No space left on device\n"), std::string::npos) << full.err;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind(".cw-", 0) == 0) left.push_back(e.path().filename().string());
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(left.empty()) << left.front();
}

// A reader of the CSV that stops early (head) with a chart asked for: the CSV's writes fail, told
// as lost output (status 3, not SIGPIPE's 141), and the chart is still drawn whole, the same file
// as with the CSV on disk; stdout named or not, and through /dev/stdout alike. The CSV (3 MB) is
// far more than a pipe holds, so its writes fail whenever head stops.
TEST_F(SweepCli, AReaderThatStopsEarlyLosesTheCsvButNotTheChart) {
  const std::string sweep = kCase400Km + " --step 0.01";
  // The reference run, with both outputs on disk. The chart and the CSV of the cut-off runs are
  // compared with these files.
  ASSERT_EQ(run(sweep + " --csv " + file("whole.csv") + " --png " + file("whole.png")).status, 0);
  const std::string chart = slurp(dir_ / "whole.png");
  ASSERT_FALSE(chart.empty());
  const std::string csv = slurp(dir_ / "whole.csv");
  struct Case {
    std::string csvOption;
    std::string lost;  // what stderr says was lost
  };
  const Case cases[] = {{"", "cannot write the CSV to stdout: Broken pipe"},
                        {"--csv -", "cannot write the CSV to stdout: Broken pipe"},
                        {"--csv /dev/stdout", "cannot write /dev/stdout: Broken pipe"}};
  for (const Case& c : cases) {
    // The chart of the previous case is removed first, or a run that drew none would pass on the
    // old file.
    fs::remove(dir_ / "c.png");
    // A pipeline's status is that of its last command, here head, so the program's own status is
    // saved to a file inside the braces. Its stderr goes to a file too, apart from that of the
    // shell and head.
    const ProgramResult r = cw::test::runInShell(
        dir_, "{ $CW " + sweep + " " + c.csvOption + " --png c.png 2>err; echo $? >status; } | head -c 1000 >head");
    EXPECT_EQ(r.status, 0) << c.csvOption << ": " << r.err;
    EXPECT_EQ(slurp(dir_ / "status"), "3\n") << c.csvOption;
    const std::string err = slurp(dir_ / "err");
    EXPECT_NE(err.find("cwtracer sweep: " + c.lost + "\n"), std::string::npos) << c.csvOption << ": " << err;
    // 299 / 0.01 is 29,900 intervals, so 29,901 times: the summary counts the full sweep although
    // most of the CSV was lost.
    EXPECT_NE(err.find("Swept 29901 transfer times"), std::string::npos) << c.csvOption << ": " << err;
    EXPECT_TRUE(slurp(dir_ / "c.png") == chart) << c.csvOption << ": the chart is not the whole one";
    EXPECT_EQ(slurp(dir_ / "head"), csv.substr(0, 1000)) << c.csvOption;
  }
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().filename().string().rfind(".cw-", 0), 0u) << "a temporary file is left: " << e.path();
}

TEST_F(SweepCli, HelpDescribesTheCommand) {
  const ProgramResult sweepHelp = run("sweep --help");
  EXPECT_EQ(sweepHelp.status, 0);
  EXPECT_EQ(sweepHelp.out.rfind("Usage: cwtracer sweep --alt KM --x0 KM --y0 KM --from MIN --to MIN", 0), 0u)
      << sweepHelp.out;
  const ProgramResult help = run("--help");
  EXPECT_NE(help.out.find("cwtracer sweep"), std::string::npos);
  EXPECT_EQ(run("sweep help").out, sweepHelp.out);
  EXPECT_EQ(run("sweep -h").out, sweepHelp.out);
  EXPECT_EQ(run("help").out, help.out);
  EXPECT_EQ(run("-h").out, help.out);
  for (const std::string& text : {help.out, sweepHelp.out}) {
    std::size_t start = 0;
    // end - start is the line's length in bytes without its newline, so a line of exactly 80
    // passes.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  }
}

// Without arguments: the usage line and where to read more.
TEST_F(SweepCli, NoArgumentsGiveTheUsageLine) {
  const ProgramResult r = run("sweep");
  EXPECT_EQ(r.status, 2);
  // The whole text is pinned, so a new option in the usage line must be added here too. Unlike the
  // messages for bad arguments, it has no "cwtracer sweep: " prefix.
  EXPECT_EQ(r.err,
            "Usage: cwtracer sweep --alt KM --x0 KM --y0 KM --from MIN --to MIN [--step MIN]\n"
            "                      [--csv FILE] [--png FILE [--png-scale N]] [--font FILE]\n"
            "                      [--truth[=FRAME]] [--threads N]\n"
            "see cwtracer sweep --help\n");
  EXPECT_TRUE(r.out.empty());
}

// --png-scale N: the very chart, each pixel N x N.
TEST_F(SweepCli, PngScaleDrawsTheChartLargerByWholeMultiples) {
  ASSERT_EQ(run(kCase400Km + " --png " + file("one.png")).status, 0);
  ASSERT_EQ(run(kCase400Km + " --png " + file("three.png") + " --png-scale 3").status, 0);
  int w1 = 0, h1 = 0, w3 = 0, h3 = 0;
  const auto one = cw::readPngIndices(file("one.png"), &w1, &h1);
  const auto three = cw::readPngIndices(file("three.png"), &w3, &h3);
  // Both pictures must have been read before they are dereferenced below.
  ASSERT_TRUE(one && three);
  // The sizes are asserted before the loop because its indices rely on them: a larger picture that
  // was not exactly three times the first would read outside the smaller one.
  ASSERT_EQ(w3, 3 * w1);
  ASSERT_EQ(h3, 3 * h1);
  for (int y = 0; y < h3; ++y)
    for (int x = 0; x < w3; ++x)
      ASSERT_EQ((*three)[static_cast<std::size_t>(y * w3 + x)], (*one)[static_cast<std::size_t>(y / 3 * w1 + x / 3)])
          << x << "," << y;
}

}  // namespace
