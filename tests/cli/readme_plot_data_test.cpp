// The README's "Plot data" samples: the rows and objects it shows are what the program writes for
// the mode-3 session it names, with and without --truth, digit for digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The text of the first fenced block that opens with fence after marker, without its fences.
std::string blockAfter(const std::string& text, const std::string& marker, const std::string& fence = "```") {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return "";
  at = text.find(fence, at);
  if (at == std::string::npos) return "";
  at = text.find('\n', at) + 1;
  return text.substr(at, text.find("```", at) - at);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every line of the sample but "..." stands, whole, among the file's lines.
void expectLinesIn(const std::string& sample, const std::string& file, const std::string& what) {
  ASSERT_FALSE(sample.empty()) << "no sample of " << what << " in the README";
  const std::vector<std::string> written = linesOf(file);
  for (const std::string& line : linesOf(sample)) {
    if (line == "...") continue;
    EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << what << " has no line\n" << line;
  }
}

TEST(ReadmePlotData, TheSamplesAreWhatTheProgramWrites) {
  const std::string readme = cw::test::slurp(fs::path(CW_SOURCE_DIR) / "README.md");
  const cw::test::TempDir temp;
  const std::string keys = R"(printf ' 3\n400\n10\n0\n30\n0.5\n kn\n' | )";
  const cw::test::ProgramResult r =
      cw::test::runInShell(temp.path(), "mkdir cw truth && " + keys + "\"$CW\" --data cw >/dev/null && " + keys +
                                            "\"$CW\" --data truth --truth >/dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  // The session the samples come from is the one the README runs.
  EXPECT_NE(readme.find(keys + "build/cwtracer --plots plots --data plots"), std::string::npos);

  const std::string csv = cw::test::slurp(temp.path() / "cw" / "plot-001.csv");
  const std::string json = cw::test::slurp(temp.path() / "cw" / "plot-001.json");
  expectLinesIn(blockAfter(readme, "is the path exactly as drawn"), csv, "plot-001.csv");
  EXPECT_EQ(blockAfter(readme, "also writes `plots/plot-001.json`", "```json"), json);

  const std::string truthCsv = cw::test::slurp(temp.path() / "truth" / "plot-001.csv");
  const std::string truthJson = cw::test::slurp(temp.path() / "truth" / "plot-001.json");
  const std::size_t truthPart = readme.find("With `--truth` (see");
  ASSERT_NE(truthPart, std::string::npos);
  const std::string truthText = readme.substr(truthPart);
  expectLinesIn(blockAfter(truthText, "each row goes on with the real"), truthCsv, "the --truth CSV");
  expectLinesIn(blockAfter(truthText, "the JSON ends with an object", "```json"), truthJson, "the --truth JSON");
}

}  // namespace
