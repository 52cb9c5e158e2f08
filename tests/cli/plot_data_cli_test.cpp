// The real program's --data on the three modes: the CSV read back is the path the plot drew (a row
// per dot, the numbers of the plot to the bit, every row's pixel lit in the PNG), the files share
// the PNG's number, and the transcript names them; data that would not fit on its disk is never started.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/faults.h"
#include "plot/graphics_screen.h"
#include "plot/path_data.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "support/path_csv.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"
#include "support/small_disk.h"
#include "support/system_font.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

struct ModeCase {
  const char* what;
  std::string keys;  // one selection, up to its plot's key wait
  Scenario s;        // the same selection as the program forms it
  bool rendezvous;   // a JSON comes with the CSV
};

// How many rows have their dot's pixel lit in the PNG, of those whose dot is on the screen (the
// start, drawn as a circle around its point, is not counted).
struct LitRows {
  std::size_t onScreen = 0, lit = 0;
};

LitRows litRows(const std::vector<test::PathCsvRow>& rows, const Scenario& s, const std::vector<std::uint8_t>& png) {
  const PlotScale scale = test::scalePath(s, 0).scale;
  discardFloatingPointFaults();
  const Font* font = test::systemFont();
  EXPECT_NE(font, nullptr);
  if (font == nullptr) return {};
  GraphicsScreen g(*font);
  const double r = scale.halfRangeKm;
  g.setWorldWindow(static_cast<float>(-kPlotAspect * r), static_cast<float>(-r), static_cast<float>(kPlotAspect * r),
                   static_cast<float>(r));
  LitRows count;
  for (const test::PathCsvRow& row : rows) {
    const auto p = g.pointPixel(row.xKm, row.yKm);
    if (row.tMin == 0 || !p) continue;
    ++count.onScreen;
    count.lit += png[static_cast<std::size_t>(p->row) * kPixelWidth + static_cast<std::size_t>(p->col)] != 0;
  }
  return count;
}

TEST(PlotDataCli, CsvIsThePathThePlotDrewOnEveryMode) {
  const ModeCase cases[] = {
      {"mode 1", " 1\n400\n10\n0\n1\n-2\n1\n100\n0.05\nk", test::mode1(400, 10, 0, 1, -2, 100 * 60.0, 0.05 * 60.0),
       false},
      {"mode 2", " 2\n400\n3\n1\n2\n0.02\nk", test::mode2(400, 3, 1, 0, 0, 0.02 * 60.0), false},
      {"mode 3", " 3\n400\n10\n0\n30\n0.05\n k", test::mode3(400, 10, 0, 30 * 60.0, 0.05 * 60.0), true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempDir temp;
    const test::ProgramResult r = test::runInShell(temp.path(), "$CW --plots out --data out", c.keys + "n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("wait key png plot-001.png csv plot-001.csv") +
                         (c.rendezvous ? " json plot-001.json\n" : "\n")),
              std::string::npos);
    EXPECT_EQ(fs::exists(temp.path() / "out" / "plot-001.json"), c.rendezvous);
    const auto rows = test::readPathCsv(test::slurp(temp.path() / "out" / "plot-001.csv"));
    test::expectPathRows(rows, c.s);
    int w = 0, h = 0;
    const auto png = readPngIndices((temp.path() / "out" / "plot-001.png").string(), &w, &h);
    ASSERT_TRUE(png);
    const LitRows lit = litRows(rows, c.s, *png);
    EXPECT_EQ(lit.onScreen, rows.size() - 1);
    EXPECT_EQ(lit.lit, lit.onScreen);
  }
}

// With --plots the data takes each PNG's number, after the highest already there; each plot's
// files are named in the transcript's heading of its key wait.
TEST(PlotDataCli, DataSharesTheNumbersOfThePngFiles) {
  const test::TempDir temp;
  fs::create_directories(temp.path() / "png");
  std::ofstream(temp.path() / "png" / "plot-007.png") << "old";
  const std::string plot = "1\n400\n1\n0\n0\n0\n2\n10\nk";
  const test::ProgramResult r =
      test::runInShell(temp.path(), "$CW --plots png --data csv", " " + plot + "y\n" + plot + "n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wait key png plot-008.png csv plot-008.csv\n"), std::string::npos);
  EXPECT_NE(r.out.find("wait key png plot-009.png csv plot-009.csv\n"), std::string::npos);
  EXPECT_EQ(test::slurp(temp.path() / "csv" / "plot-008.csv"), test::slurp(temp.path() / "csv" / "plot-009.csv"));
  EXPECT_EQ(test::readPathCsv(test::slurp(temp.path() / "csv" / "plot-009.csv")).size(), 11u);
}

// On a 256 KiB disk a path whose data could take more is not started (no file, not even a
// temporary one), the end tells it as lost data (status 3); a plot whose data fits is written after
// it, numbered by its place in the run. The transcript is that of the same keys without --data but
// for the files the second plot's heading names.
TEST(PlotDataCli, DataThatWouldNotFitOnItsDiskIsNeverStarted) {
  const test::TempDir temp;
  const test::SmallDisk disk(temp.path() / "data", "256k");
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  // One period of the synchronous ellipse in steps of 0.01 minutes (9257 dots, up to 1.2 MB), then a
  // rendezvous of 61 dots.
  const std::string keys = " 2\n400\n3\n1\n2\n0.01\nky\n3\n400\n10\n0\n30\n0.5\n kn\n";
  const test::ProgramResult plain = test::runInShell(temp.path(), "$CW", keys);
  const test::ProgramResult r = test::runInShell(temp.path(), "$CW --data data", keys);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "cwtracer: output lost: the data of a plot was not saved (up to 1.2 MB would not fit in the 262 kB free in "
            "data/)\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(temp.path() / "data")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"plot-002.csv", "plot-002.json"}));
  EXPECT_EQ(test::readPathCsv(test::slurp(temp.path() / "data" / "plot-002.csv")).size(), 61u);
  std::string expected = plain.out;
  const std::string heading = "wait key\n";
  const std::size_t second = expected.find(heading, expected.find(heading) + 1);
  ASSERT_NE(second, std::string::npos);
  expected.replace(second, heading.size(), "wait key csv plot-002.csv json plot-002.json\n");
  EXPECT_EQ(r.out, expected);
}

// Runs started at once into one folder without --plots all number their plots from 001: whichever
// run puts a number's files in place last, its CSV and JSON are there together, each the very
// bytes that run wrote alone (each run has a transfer time of its own, so the files tell the run),
// and no temporary file is left. Rounds of several runs of many plots each; on a build that let a
// pair's two renames interleave with another run's, some number would pair one run's CSV with
// another's JSON.
TEST(PlotDataCli, RunsWritingIntoOneFolderAtOnceKeepEachPairFromOneRun) {
  constexpr int kRuns = 10, kPlots = 100, kRounds = 4;
  const test::TempDir temp;
  const auto keysOf = [](int run, int plots) {  // run's rendezvous, plots times over
    std::string keys;
    for (int i = 0; i < plots; ++i)
      keys += (i == 0 ? " " : "") + ("3\n400\n10\n0\n" + std::to_string(20 + run) + "\n0.5\n ky\n");
    keys.back() = 'n';  // the last plot's answer: no more
    return keys + "\n";
  };
  std::string script;
  std::vector<std::string> csvOf(kRuns), jsonOf(kRuns);
  for (int run = 0; run < kRuns; ++run) {
    const std::string keys = "keys" + std::to_string(run);
    std::ofstream(temp.path() / keys) << keysOf(run, kPlots);
    std::ofstream(temp.path() / (keys + "-one")) << keysOf(run, 1);
    const std::string alone = "alone" + std::to_string(run);
    const test::ProgramResult r =
        test::runInShell(temp.path(), "$CW --truth --data " + alone + " <" + keys + "-one >/dev/null");
    ASSERT_EQ(r.status, 0) << r.err;
    csvOf[run] = test::slurp(temp.path() / alone / "plot-001.csv");
    jsonOf[run] = test::slurp(temp.path() / alone / "plot-001.json");
    ASSERT_FALSE(csvOf[run].empty() || jsonOf[run].empty());
    script += "{ $CW --truth --data D <" + keys + " >/dev/null; echo $? >status" + std::to_string(run) + "; } &\n";
  }
  script += "wait\n";
  const auto runOf = [&](const std::vector<std::string>& files, const std::string& text) {
    return static_cast<int>(std::find(files.begin(), files.end(), text) - files.begin());
  };
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(temp.path() / "D");
    fs::create_directories(temp.path() / "D");
    const test::ProgramResult r = test::runInShell(temp.path(), script);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int run = 0; run < kRuns; ++run)
      EXPECT_EQ(test::slurp(temp.path() / ("status" + std::to_string(run))), "0\n") << "run " << run;
    int mixed = 0;
    for (int n = 1; n <= kPlots; ++n) {
      const std::string name = (n < 10 ? "plot-00" : n < 100 ? "plot-0" : "plot-") + std::to_string(n);
      const int csvRun = runOf(csvOf, test::slurp(temp.path() / "D" / (name + ".csv")));
      const int jsonRun = runOf(jsonOf, test::slurp(temp.path() / "D" / (name + ".json")));
      EXPECT_LT(csvRun, kRuns) << name << ".csv is no run's whole CSV";
      EXPECT_LT(jsonRun, kRuns) << name << ".json is no run's whole JSON";
      if (csvRun != jsonRun) ADD_FAILURE() << name << ": the CSV of run " << csvRun << ", the JSON of run " << jsonRun;
      mixed += csvRun != jsonRun;
    }
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(temp.path() / "D")) {
      EXPECT_NE(e.path().filename().string().rfind(".cw-", 0), 0u) << "a temporary file is left: " << e.path();
      ++files;
    }
    EXPECT_EQ(files, 2u * kPlots);
    if (mixed > 0) break;  // one round that shows it is enough
  }
}

// A CSV's header line and its rows as numbers, and a JSON document's number field (NaN if absent).
struct CsvTable {
  std::string header;
  std::vector<std::vector<double>> rows;
};

CsvTable readCsv(const std::string& text) {
  CsvTable t;
  std::istringstream in(text);
  std::getline(in, t.header);
  for (std::string line; std::getline(in, line);) {
    std::vector<double>& row = t.rows.emplace_back();
    for (std::size_t at = 0; at <= line.size();) {
      const std::size_t comma = std::min(line.find(',', at), line.size());
      double v = std::nan("");
      std::from_chars(line.data() + at, line.data() + comma, v);
      row.push_back(v);
      at = comma + 1;
    }
  }
  return t;
}

double jsonNumber(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return std::nan("");
  double v = std::nan("");
  const char* begin = json.data() + at + name.size() + 4;
  std::from_chars(begin, json.data() + json.size(), v);
  return v;
}

// A rendezvous from 5 km across the target's plane with --3d --truth: the truth's z columns are
// filled, err_km is the distance over all three axes, the JSON's arrival is the last row's truth and
// misses the target by little; both plots show the same Err and Miss, and the cross-track one the
// truth's dots.
TEST(PlotDataCli, TheTruthInSpaceFillsTheCrossTrackColumns) {
  for (const std::string frame : {"cartesian", "curvilinear"}) {
    SCOPED_TRACE(frame);
    const test::TempDir temp;
    const test::ProgramResult r = test::runInShell(temp.path(), "$CW --3d --truth=" + frame + " --plots out --data out",
                                                   " 3\n400\n10\n0\n5\n30\n0.5\n kkn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const CsvTable csv = readCsv(test::slurp(temp.path() / "out" / "plot-001.csv"));
    EXPECT_EQ(csv.header + "\n", kPathTruthCsvHeader3d);
    ASSERT_EQ(csv.rows.size(), 61u);
    for (const std::vector<double>& row : csv.rows) {
      ASSERT_EQ(row.size(), 14u);
      for (double v : row) ASSERT_TRUE(std::isfinite(v)) << row[0];
      // t, x, y, vx, vy, z, vz, then the truth's x, y, vx, vy, z, vz, and err.
      const double dx = row[1] - row[7], dy = row[2] - row[8], dz = row[5] - row[11];
      EXPECT_EQ(row[13], std::sqrt(dx * dx + dy * dy + dz * dz)) << row[0];
      EXPECT_LT(std::fabs(dz), 0.1) << row[0];
      EXPECT_LT(std::fabs(row[6] - row[12]), 10.0) << row[0];  // m/s
    }
    EXPECT_NEAR(csv.rows[0][11], 5.0, 1e-12);  // the start, read back
    const std::string json = test::slurp(temp.path() / "out" / "plot-001.json");
    const std::vector<double>& last = csv.rows.back();
    EXPECT_EQ(jsonNumber(json, "arrival_x_km"), last[7]);
    EXPECT_EQ(jsonNumber(json, "arrival_y_km"), last[8]);
    EXPECT_EQ(jsonNumber(json, "arrival_z_km"), last[11]);
    EXPECT_EQ(jsonNumber(json, "arrival_vz_mps"), last[12]);
    const double miss = jsonNumber(json, "arrival_miss_km");
    EXPECT_NEAR(miss, std::hypot(last[7], last[8], last[11]), 1e-15);
    EXPECT_LT(miss, 0.1);
    EXPECT_NE(last[11], 0.0);
    EXPECT_EQ(jsonNumber(json, "max_err_km"), std::max_element(csv.rows.begin(), csv.rows.end(), [](auto& a, auto& b) {
                                                return a[13] < b[13];
                                              })->at(13));
    // The two plots' panel rows of the truth.
    std::vector<std::string> truthRows;
    std::istringstream transcript(r.out);
    for (std::string line; std::getline(transcript, line);)
      if (line.find("Err  =") != std::string::npos || line.find("Miss =") != std::string::npos)
        truthRows.push_back(line);
    ASSERT_EQ(truthRows.size(), 4u);
    EXPECT_EQ(truthRows[0], truthRows[2]);
    EXPECT_EQ(truthRows[1], truthRows[3]);
    int w = 0, h = 0;
    const auto across = readPngIndices((temp.path() / "out" / "plot-002.png").string(), &w, &h);
    ASSERT_TRUE(across);
    EXPECT_GT(std::count(across->begin(), across->end(), kColourLightRed), 100);
  }
}

// With --3d a start in the target's plane flies the truth of the same session without it, to the
// bit: the CSV's in-plane and truth columns, err_km among them, and the JSON's truth; the truth's z
// columns are 0.
TEST(PlotDataCli, ATruthInThePlaneIsTheSameWithTheCrossTrackAxis) {
  for (const std::string frame : {"cartesian", "curvilinear"}) {
    SCOPED_TRACE(frame);
    const test::TempDir temp;
    const std::string truth = "$CW --truth=" + frame;
    ASSERT_EQ(test::runInShell(temp.path(), truth + " --data flat", " 3\n400\n10\n-1\n30\n0.5\n kn\n").status, 0);
    ASSERT_EQ(test::runInShell(temp.path(), truth + " --3d --data space", " 3\n400\n10\n-1\n0\n30\n0.5\n kkn\n").status,
              0);
    const CsvTable flat = readCsv(test::slurp(temp.path() / "flat" / "plot-001.csv"));
    const CsvTable space = readCsv(test::slurp(temp.path() / "space" / "plot-001.csv"));
    ASSERT_EQ(flat.rows.size(), space.rows.size());
    for (std::size_t k = 0; k < flat.rows.size(); ++k) {
      const std::vector<double>& f = flat.rows[k];
      const std::vector<double>& p = space.rows[k];
      ASSERT_EQ(p.size(), 14u);
      const std::vector<double> inPlane = {p[0], p[1], p[2], p[3], p[4], p[7], p[8], p[9], p[10], p[13]};
      for (std::size_t i = 0; i < f.size(); ++i) ASSERT_TRUE(test::sameNumber(f[i], inPlane[i])) << k << ", " << i;
      EXPECT_EQ(p[11], 0.0);
      EXPECT_EQ(p[12], 0.0);
    }
    const std::string flatJson = test::slurp(temp.path() / "flat" / "plot-001.json");
    const std::string spaceJson = test::slurp(temp.path() / "space" / "plot-001.json");
    for (const char* name :
         {"arrival_miss_km", "arrival_x_km", "arrival_y_km", "arrival_vx_mps", "arrival_vy_mps", "max_err_km"})
      EXPECT_TRUE(test::sameNumber(jsonNumber(flatJson, name), jsonNumber(spaceJson, name))) << name;
    EXPECT_EQ(jsonNumber(spaceJson, "arrival_z_km"), 0.0);
  }
}

}  // namespace
}  // namespace cw
