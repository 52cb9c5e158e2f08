// The README's "How accurate is CW?" section: its commands run for real, and their figures are the
// table's and the text's, as are the real motion's precision and the manual's figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "mechanics/orbit.h"
#include "mechanics/truth_motion.h"
#include "support/readme_text.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;
using test::after;
using test::flowed;
using test::lines;
using test::words;

// The last six cells of a table row, as the commands print them: "| a | ... | f |".
std::string lastSixCells(const std::string& row) {
  std::size_t cut = row.size();
  for (int bars = 0; bars < 7 && cut > 0; ++bars) cut = row.rfind('|', cut - 1);
  return row.substr(cut);
}

// The miss a sweep summary line names, to three significant digits.
std::string sweepMiss(const std::string& line) {
  const std::vector<std::string> w = words(line);
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", std::stod(w.at(w.size() - 2)));
  return text;
}

std::string precisionAt(double altitudeKm, double orbits) {
  const Scenario s = circularOrbitAt(altitudeKm);
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", truthPrecisionKm(s, orbits * s.periodSec));
  return text;
}

TEST(ReadmeAccuracy, TheCommandsGiveTheTablesFigures) {
  const std::string readme = test::slurp(fs::path(CW_SOURCE_DIR) / "README.md");
  std::string script = after(after(readme, "<!-- accuracy commands -->"), "```sh\n");
  script = script.substr(0, script.find("```"));
  ASSERT_FALSE(script.empty()) << "no commands in the README";
  for (std::size_t at; (at = script.find("build/cwtracer")) != std::string::npos;) script.replace(at, 14, "$CW");

  const test::TempDir temp;
  const test::ProgramResult r = test::runInShell(temp.path(), script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> printed = lines(r.out);

  std::vector<std::string> table;
  for (const std::string& row : lines(after(readme, "<!-- accuracy table -->\n"))) {
    if (row.rfind("|", 0) != 0) break;
    if (row.find("---") == std::string::npos && row.find("½ orbit") == std::string::npos) table.push_back(row);
  }
  ASSERT_EQ(table.size(), 5u);
  ASSERT_EQ(printed.size(), table.size() + 6) << r.out;
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(printed[i] + " ", lastSixCells(table[i]) + " ") << table[i];

  // The radial start's parts, the rendezvous's misses and the sweep's, each frame's; the text's
  // sentences hold the same figures.
  EXPECT_EQ(printed[5], "cartesian: radial start, along-track -3 -4.3 km, radial -11 -95 km");
  EXPECT_EQ(printed[6], "curvilinear: radial start, along-track -2.7 -7.9 km, radial 0.047 0.42 km");
  EXPECT_EQ(printed[7], "cartesian: rendezvous misses 0.12 km 0.039 km");
  EXPECT_EQ(printed[8], "curvilinear: rendezvous misses 0.0057 km 0.0077 km");
  const std::string text = flowed(readme);
  for (const std::string& sentence : {
           std::string("-11 km after one orbit, -95 km after three (with -3 and -4.3 km along-track"),
           std::string("off by -2.7 and -7.9 km along-track after one and three orbits, and by 0.047 and 0.42 km "
                       "radially"),
           "a half-orbit transfer by 0.12 km and a 30-minute one by 0.039 km, and the transfer of least total "
           "delta-V over 1 to 300 minutes (277.4 minutes, just short of three orbits) by " +
               sweepMiss(printed[9]) + " km",
           "read as curvilinear, by 0.0057 km, 0.0077 km and " + sweepMiss(printed[10]) + " km",
       })
    EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
  EXPECT_NE(printed[9].find("(cartesian)"), std::string::npos) << printed[9];
  EXPECT_NE(printed[10].find("(curvilinear)"), std::string::npos) << printed[10];
}

// The real motion's precision as the README and the manual state it is the program's own.
TEST(ReadmeAccuracy, ThePrecisionIsTheProgramsOwn) {
  const std::string readme = flowed(test::slurp(fs::path(CW_SOURCE_DIR) / "README.md"));
  const std::string orbit = precisionAt(400, 1) + " km over an orbit at 400 km, " + precisionAt(35786, 1) +
                            " km at geostationary altitude and " + precisionAt(150000, 1) + " km at 150 000 km";
  const std::string hundred =
      "(" + precisionAt(400, 100) + " km, " + precisionAt(35786, 100) + " km, " + precisionAt(150000, 100) + " km)";
  EXPECT_NE(readme.find(orbit), std::string::npos) << orbit;
  EXPECT_NE(readme.find(hundred), std::string::npos) << hundred;
  const std::string manual = flowed(test::slurp(fs::path(CW_SOURCE_DIR) / "doc" / "cwtracer.1"));
  EXPECT_NE(manual.find(precisionAt(400, 1) + " km over an orbit at 400 km"), std::string::npos);
}

}  // namespace
}  // namespace cw
