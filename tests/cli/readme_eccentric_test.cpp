// The README's "Eccentric targets": its commands run for real and print its table, their periods are
// the program's, the eccentricity at which CW is off by 1 km is where the program puts it, and its
// two pictures and the figures told with them are the program's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "mechanics/motion_model.h"
#include "mechanics/units.h"
#include "support/golden_png.h"
#include "support/program_run.h"
#include "support/readme_text.h"

namespace cw {
namespace {

namespace fs = std::filesystem;
using test::after;
using test::flowed;
using test::lines;

std::string readme() { return test::slurp(fs::path(CW_SOURCE_DIR) / "README.md"); }

std::string commands(const std::string& marker) {
  std::string script = after(after(readme(), marker), "```sh\n");
  script = script.substr(0, script.find("```"));
  for (std::size_t at; (at = script.find("build/cwtracer")) != std::string::npos;) script.replace(at, 14, "$CW");
  return script;
}

double periodMin(double eccentricity) {
  Scenario s;
  s.altitudeKm = 400;
  s.targetOrbit.eccentricity = eccentricity;
  computeTargetOrbit(s);
  return s.periodSec / kSecondsPerMinute;
}

std::string seventeenDigits(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

TEST(ReadmeEccentric, TheCommandsGiveTheTable) {
  const std::string script = commands("<!-- eccentric commands -->");
  ASSERT_FALSE(script.empty()) << "no commands in the README";
  // Each E's period is the program's, to the digit that reads back as its very double.
  for (double e : {0.0, 0.001, 0.01, 0.1, 0.3}) {
    char pair[64];
    std::snprintf(pair, sizeof pair, "%g:%s", e, seventeenDigits(periodMin(e)).c_str());
    EXPECT_NE(script.find(pair), std::string::npos) << pair;
  }
  const test::TempDir temp;
  const test::ProgramResult r = test::runInShell(temp.path(), script);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> table;
  for (const std::string& row : lines(after(readme(), "<!-- eccentric table -->\n"))) {
    if (row.rfind("|", 0) != 0) break;
    if (row.find("---") == std::string::npos && row.find("error after") == std::string::npos) table.push_back(row);
  }
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(lines(r.out), table);
}

// The error after one orbit of the README's case, by the model, at eccentricity e.
double errorAfterOneOrbit(const test::TempDir& dir, double e, const char* model) {
  const std::string p = seventeenDigits(periodMin(e));
  const test::ProgramRun run(dir, model, "--truth --model " + std::string(model) + " --ecc " + seventeenDigits(e),
                             " 2\n400\n0\n10\n1\n" + p + "\n" + p + "\nkn\n");
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  return run.csv().at("err_km").at(1);
}

// CW is off by 1 km from the eccentricity the README names on: within half a unit of its last digit.
TEST(ReadmeEccentric, CwIsOffByOneKilometreWhereTheReadmeSays) {
  const std::string text = flowed(readme());
  const std::string sentence = "CW is off by 1 km from E = 0.00201 on";
  ASSERT_NE(text.find(sentence), std::string::npos) << sentence;
  const test::TempDir dir;
  EXPECT_LT(errorAfterOneOrbit(dir, 0.002005, "cw"), 1.0);
  EXPECT_GT(errorAfterOneOrbit(dir, 0.002015, "cw"), 1.0);
  EXPECT_LT(errorAfterOneOrbit(dir, 0.002015, "ya"), 0.15);
}

// The pictures are the program's plots of the command told under them, and the figures the text
// gives with them are those plots' panels'.
TEST(ReadmeEccentric, ThePicturesAndTheirFiguresAreTheProgramsOwn) {
  std::string line = after(readme(), "<!-- eccentric pictures -->\n(`");
  line = flowed(line.substr(0, line.find("`,")));
  const std::size_t pipe = line.find(" | build/cwtracer ");
  ASSERT_NE(pipe, std::string::npos) << line;
  const std::string printf = line.substr(0, pipe);
  EXPECT_NE(printf.find(seventeenDigits(3 * periodMin(0.1)).substr(0, 16)), std::string::npos) << printf;
  const test::TempDir dir;
  const struct {
    const char* options;
    const char* picture;
    std::string velocity, error;
  } pictures[] = {{"--ecc 0.1 --model cw --truth", "plot-eccentric-cw.png", "its velocity -2 n y0 (-", "by "},
                  {"--ecc 0.1 --truth", "plot-eccentric-ya.png", "of the YA motion (-", "within "}};
  const std::string text = flowed(readme());
  EXPECT_NE(line.find(pictures[0].options), std::string::npos) << line;
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.picture);
    const fs::path folder = test::freshFolder(dir, "pictures");
    const test::ProgramResult r =
        test::runInShell(folder, printf + " | $CW " + p.options + " --plots DIR --transcript t.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    test::expectMatchesGolden(folder / "DIR" / "plot-001.png", fs::path(CW_SOURCE_DIR) / "doc" / p.picture);
    const std::string transcript = test::slurp(folder / "t.txt");
    char velocity[32];
    std::snprintf(velocity, sizeof velocity, "%.2f m/s)", -test::panelValue(transcript, "plot-001.png", "X'(0) ="));
    EXPECT_NE(text.find(p.velocity + velocity), std::string::npos) << p.velocity + velocity;
    const std::size_t errAt = transcript.find("Err  = ");
    ASSERT_NE(errAt, std::string::npos);
    const double err = test::panelValue(transcript, "plot-001.png", "Err  =");
    const bool metres = transcript.compare(transcript.find('\n', errAt) - 2, 2, " m") == 0;
    char figure[32];
    if (metres)
      std::snprintf(figure, sizeof figure, "%.2g km", err / kMetresPerKm);
    else
      std::snprintf(figure, sizeof figure, "%.3g km", err);
    EXPECT_NE(text.find(p.error + figure), std::string::npos) << p.error + figure;
  }
}

}  // namespace
}  // namespace cw
