// Writing the plots' data: the numbers shared with the PNG files (a failed PNG keeps its number),
// files replaced and links never followed, nothing left of a plot never shown, failures reported.
#include "platform/run/plot_data_writer.h"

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

}  // namespace
}  // namespace cw
