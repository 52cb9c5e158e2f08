// The README's "How accurate is CW?" section: its commands run for real, and their figures are the
// table's and the text's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Text after the first occurrence of marker, or an empty string when there is none. Calls can be
// nested: an outer search in an empty text finds nothing either and stays empty.
std::string after(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? "" : text.substr(at + marker.size());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The last three cells of a table row, as the commands print them: "| a | b | c |".
std::string lastThreeCells(const std::string& row) {
  std::size_t cut = row.size();
  // Each turn moves cut one bar to the left. For "| x | a | b | c |" the four bars are the closing
  // one and those before c, b and a, which leaves "| a | b | c |".
  for (int bars = 0; bars < 4 && cut > 0; ++bars) cut = row.rfind('|', cut - 1);
  return row.substr(cut);
}

TEST(ReadmeAccuracy, TheCommandsGiveTheTablesFigures) {
  const std::string readme = cw::test::slurp(fs::path(CW_SOURCE_DIR) / "README.md");
  std::string script = after(after(readme, "<!-- accuracy commands -->"), "```sh\n");
  script = script.substr(0, script.find("```"));
  ASSERT_FALSE(script.empty()) << "no commands in the README";
  // The README names the program by its build path, 14 characters long; the shell needs $CW. The
  // replacement does not contain the searched text, so the loop ends.
  for (std::size_t at; (at = script.find("build/cwtracer")) != std::string::npos;) script.replace(at, 14, "$CW");

  const cw::test::TempDir temp;
  const cw::test::ProgramResult r = cw::test::runInShell(temp.path(), script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> printed = lines(r.out);

  std::vector<std::string> table;
  for (const std::string& row : lines(after(readme, "<!-- accuracy table -->\n"))) {
    // The first line that does not start with a bar ends the table; the heading and the dashes
    // under it are not kept.
    if (row.rfind("|", 0) != 0) break;
    if (row.find("---") == std::string::npos && row.find("after 1 orbit") == std::string::npos) table.push_back(row);
  }
  ASSERT_EQ(table.size(), 5u);
  // The script must print its five table rows first and then two miss lines, since the checks
  // below go by position.
  ASSERT_EQ(printed.size(), table.size() + 2) << r.out;
  for (std::size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(printed[i] + " ", lastThreeCells(table[i]) + " ") << table[i];
  EXPECT_EQ(printed[5], "miss 0.12 km");
  EXPECT_EQ(printed[6], "miss 0.039 km");
  EXPECT_NE(readme.find("a half-orbit transfer misses the target by 0.12 km, a 30-minute one by 0.039 km"),
            std::string::npos);
}

}  // namespace
