// Writing the plots' data: the numbers shared with the PNG files (a failed PNG keeps its number),
// files replaced and links never followed, nothing left of a plot never shown, failures reported.
#include "platform/run/plot_data_writer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/files/png_writer.h"
#include "platform/notation/exit_status.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;
using test::slurp;

const std::vector<std::uint8_t> kFrame(static_cast<std::size_t>(kPixelWidth) * kPixelHeight, 1);
const PixelView kView{kFrame.data(), kPixelWidth, kPixelHeight};

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One plot's data given whole: its CSV text in two pieces, and a JSON when json is not empty.
void givePlot(PlotDataWriter& data, const std::string& csv, const std::string& json = "") {
  data.beginPlot();
  if (!json.empty()) data.writeJson(json);
  data.writeCsv(csv.substr(0, 3));
  data.writeCsv(csv.substr(3));
  data.endPlot();
}

TEST(PlotDataWriter, DataTakesTheNumberOfItsPngEvenWhenThePngFails) {
  const test::TempDir temp;
  const fs::path plots = temp.path() / "plots", data = temp.path() / "data";
  fs::create_directories(plots);
  fs::create_directories(data);
  std::ofstream(plots / "plot-004.png") << "old";
  RunReport report;
  PlotSaver saver(plots.string(), report, FailedPlotNumber::Kept);
  PlotDataWriter writer(data.string(), saver, report);
  givePlot(writer, "first\n");
  EXPECT_EQ(saver.save(kView), "plot-005.png");
  EXPECT_EQ(writer.commit(), " csv plot-005.csv");
  givePlot(writer, "second\n", "{}\n");
  fs::remove_all(plots);
  EXPECT_FALSE(saver.save(kView));
  EXPECT_EQ(writer.commit(), " csv plot-006.csv json plot-006.json");
  fs::create_directories(plots);
  givePlot(writer, "third\n");
  EXPECT_FALSE(saver.save(PixelView{}));  // a frame that cannot be encoded
  EXPECT_EQ(writer.commit(), " csv plot-007.csv");
  givePlot(writer, "fourth\n");
  EXPECT_EQ(saver.save(kView), "plot-008.png");
  EXPECT_EQ(writer.commit(), " csv plot-008.csv");
  EXPECT_EQ(namesIn(data), (std::vector<std::string>{"plot-005.csv", "plot-006.csv", "plot-006.json", "plot-007.csv",
                                                     "plot-008.csv"}));
  EXPECT_EQ(slurp(data / "plot-006.csv"), "second\n");
  EXPECT_EQ(slurp(data / "plot-006.json"), "{}\n");
  EXPECT_EQ(report.exitStatus(EndReason::Normal), kExitOutputLost);  // the PNG
}

// Without PNG files the data is numbered from 001 in the order the plots are shown; a file of
// that name is replaced, a link too, and what the link points to stays as it was.
TEST(PlotDataWriter, AloneItNumbersFromOneAndReplacesFilesAndLinksWithoutFollowing) {
  const test::TempDir temp;
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  std::ofstream(data / "plot-001.csv") << "old";
  std::ofstream(temp.path() / "victim") << "keep";
  fs::create_symlink(temp.path() / "victim", data / "plot-002.csv");
  fs::create_symlink(temp.path() / "victim", data / "plot-002.json");
  RunReport report;
  PlotSaver saver("", report);
  PlotDataWriter writer(data.string(), saver, report);
  EXPECT_EQ(writer.commit(), "");  // no data waits
  givePlot(writer, "a plot never shown\n");
  givePlot(writer, "one\n");
  EXPECT_EQ(writer.commit(), " csv plot-001.csv");
  EXPECT_EQ(writer.commit(), "");
  writer.beginPlot();  // a plot whose data was cut short (Ctrl+Break): it takes no number
  writer.writeCsv("cut");
  EXPECT_EQ(writer.commit(), "");
  givePlot(writer, "two\n", "{\"x\": 2}\n");
  EXPECT_EQ(writer.commit(), " csv plot-002.csv json plot-002.json");
  EXPECT_EQ(slurp(data / "plot-001.csv"), "one\n");
  EXPECT_EQ(slurp(data / "plot-002.csv"), "two\n");
  EXPECT_EQ(slurp(data / "plot-002.json"), "{\"x\": 2}\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "plot-002.csv")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "plot-002.json")));
  EXPECT_EQ(slurp(temp.path() / "victim"), "keep");
  EXPECT_EQ(namesIn(data), (std::vector<std::string>{"plot-001.csv", "plot-002.csv", "plot-002.json"}));
  EXPECT_FALSE(report.outputLost());
}

// A number's CSV and JSON come from one plot: a plot without a JSON (modes 1 and 2) removes the one
// an earlier rendezvous left under its number, a link too (what it points to stays); a FIFO there
// is the user's and stays. Numbered after its PNG, the same.
TEST(PlotDataWriter, APlotWithoutJsonRemovesTheJsonLeftUnderItsNumber) {
  const test::TempDir temp;
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  std::ofstream(data / "plot-001.json") << "{\"old\": 1}\n";
  std::ofstream(temp.path() / "victim") << "keep";
  fs::create_symlink(temp.path() / "victim", data / "plot-002.json");
  ASSERT_EQ(::mkfifo((data / "plot-003.json").c_str(), 0600), 0);
  std::ofstream(data / "plot-004.json") << "{\"old\": 4}\n";
  std::ofstream(data / "plot-005.json") << "{\"old\": 5}\n";
  RunReport report;
  PlotSaver none("", report);
  PlotDataWriter writer(data.string(), none, report);
  for (const char* csv : {"one\n", "two\n", "three\n"}) {
    givePlot(writer, csv);
    EXPECT_EQ(writer.commit().rfind(" csv plot-00", 0), 0u);
  }
  givePlot(writer, "four\n", "{\"new\": 4}\n");
  EXPECT_EQ(writer.commit(), " csv plot-004.csv json plot-004.json");
  std::ofstream(data / "plot-004.png") << "old";
  PlotSaver plots(data.string(), report);
  PlotDataWriter afterPngs(data.string(), plots, report);
  givePlot(afterPngs, "five\n");
  EXPECT_EQ(plots.save(kView), "plot-005.png");
  EXPECT_EQ(afterPngs.commit(), " csv plot-005.csv");
  EXPECT_EQ(namesIn(data),
            (std::vector<std::string>{"plot-001.csv", "plot-002.csv", "plot-003.csv", "plot-003.json", "plot-004.csv",
                                      "plot-004.json", "plot-004.png", "plot-005.csv", "plot-005.png"}));
  EXPECT_TRUE(fs::is_fifo(data / "plot-003.json"));
  EXPECT_EQ(slurp(data / "plot-004.json"), "{\"new\": 4}\n");
  EXPECT_EQ(slurp(temp.path() / "victim"), "keep");
  EXPECT_FALSE(report.outputLost());
}

// Data that cannot be written whole leaves nothing behind (a plot's JSON without its CSV neither)
// and is told once at the end, with the count of plots and the first reason.
TEST(PlotDataWriter, FailuresLeaveNothingAndAreToldOnce) {
  const test::TempDir temp;
  const fs::path data = temp.path() / "data";
  fs::create_directories(data / "plot-001.csv");  // a folder where the file must go
  RunReport report;
  PlotSaver saver("", report);
  PlotDataWriter writer(data.string(), saver, report);
  givePlot(writer, "one\n", "{}\n");
  EXPECT_EQ(writer.commit(), "");
  EXPECT_EQ(namesIn(data), (std::vector<std::string>{"plot-001.csv"}));  // only the folder that was there
  fs::remove_all(data);
  givePlot(writer, "two\n");
  EXPECT_EQ(writer.commit(), "");
  EXPECT_EQ(report.exitStatus(EndReason::Normal), kExitOutputLost);
  std::ostringstream err;
  report.print(err);
  EXPECT_EQ(err.str(), "cwtracer: output lost: 2 plots' data were not saved (cannot write " +
                           (data / "plot-001.csv").string() + ": a folder, not a file)\n");
  fs::create_directories(data);
  EXPECT_TRUE(namesIn(data).empty());
}

// Data that could take more than the room its folder has is never started: no file, the reason
// kept for the status line and, once the plot is shown, told as lost. The next plot that fits is
// written as ever, numbered by its place in the run.
TEST(PlotDataWriter, DataThatWouldNotFitIsNeverStarted) {
  const test::TempDir temp;
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  RunReport report;
  PlotSaver saver("", report);
  std::vector<std::string> asked;
  PlotDataWriter writer(data.string(), saver, report, [&](const std::string& path) {
    asked.push_back(path);
    return std::optional<std::uint64_t>(1000);
  });
  EXPECT_FALSE(writer.wants(8, 1001));
  EXPECT_EQ(asked, std::vector<std::string>{(data / "plot-001.csv").string()});
  const std::string why = "up to 1.1 kB would not fit in the 1.0 kB free in " + data.string() + "/";
  EXPECT_EQ(writer.refusal(), why);
  EXPECT_TRUE(namesIn(data).empty());
  EXPECT_FALSE(report.outputLost()) << "not before the plot is shown";
  EXPECT_EQ(writer.commit(), "");
  EXPECT_EQ(writer.refusal(), why) << "kept while the plot is shown";
  EXPECT_TRUE(writer.wants(8, 1000));  // exactly the room
  EXPECT_EQ(writer.refusal(), "");
  givePlot(writer, "two\n");
  EXPECT_EQ(writer.commit(), " csv plot-002.csv");
  EXPECT_EQ(namesIn(data), std::vector<std::string>{"plot-002.csv"});
  std::ostringstream err;
  report.print(err);
  EXPECT_EQ(err.str(), "cwtracer: output lost: the data of a plot was not saved (" + why + ")\n");
}

// Sizes as the refusal tells them: what the data could take rounded up, the room rounded down, so
// that the two never read the same.
TEST(PlotDataWriter, SizesAreToldInDecimalUnitsRoundedAway) {
  struct Case {
    std::uint64_t bytes, room;
    const char* words;
  };
  const Case cases[] = {
      {999, 998, "up to 999 B would not fit in the 998 B free"},
      {1001, 1000, "up to 1.1 kB would not fit in the 1.0 kB free"},
      {1'250'000'000'000, 76'499'999'999, "up to 1.3 TB would not fit in the 76 GB free"},
      {9'950'000'001, 9'949'999'999, "up to 10 GB would not fit in the 9.9 GB free"},
      {UINT64_MAX, 1, "up to 19 EB would not fit in the 1 B free"},
  };
  RunReport report;
  PlotSaver saver("", report);
  for (const Case& c : cases) {
    PlotDataWriter writer("d", saver, report, [&](const std::string&) { return std::optional(c.room); });
    EXPECT_FALSE(writer.wants(1, c.bytes));
    EXPECT_EQ(writer.refusal(), std::string(c.words) + " in d/");
  }
}

// An abandoned plot's data goes at once, the file it was streaming into too; nothing is told.
TEST(PlotDataWriter, AnAbandonedPlotLeavesNothingAndIsNotALoss) {
  const test::TempDir temp;
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  RunReport report;
  PlotSaver saver("", report);
  PlotDataWriter writer(data.string(), saver, report);
  ASSERT_TRUE(writer.wants(1, 10));
  writer.beginPlot();
  writer.writeCsv("half a plot");
  EXPECT_EQ(namesIn(data).size(), 1u) << "its temporary file";
  writer.dropPlot();
  EXPECT_TRUE(namesIn(data).empty());
  EXPECT_EQ(writer.commit(), "");
  ASSERT_TRUE(writer.wants(1, 10));
  givePlot(writer, "whole\n");
  EXPECT_EQ(writer.commit(), " csv plot-001.csv");
  EXPECT_FALSE(report.outputLost());
}

}  // namespace
}  // namespace cw
