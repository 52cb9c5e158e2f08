// Saving plots: the numbering, a name taken while the program runs, and the losses told at the end.
#include "platform/run/plot_saver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/notation/exit_status.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

// One palette index per pixel, all 1. The cast comes before the multiplication so that the product
// is computed in size_t.
const std::vector<std::uint8_t> kFrame(static_cast<std::size_t>(kPixelWidth) * kPixelHeight, 1);
// Points into kFrame's storage without owning it, so kFrame must be defined first and keep its
// size.
const PixelView kView{kFrame.data(), kPixelWidth, kPixelHeight};

TEST(PlotSaver, NumbersGoOnAfterTheHighestAndPastANameTakenMeanwhile) {
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  std::ofstream(dir / "plot-009.png") << "old";
  std::ofstream(dir / "plot-0041.png.bak") << "not a plot";
  RunReport report;
  PlotSaver saver(dir.string(), report);
  EXPECT_EQ(saver.save(kView), "plot-010.png");
  std::ofstream(dir / "plot-011.png") << "made by someone else meanwhile";
  EXPECT_EQ(saver.save(kView), "plot-012.png");
  EXPECT_EQ(test::slurp(dir / "plot-011.png"), "made by someone else meanwhile");
  EXPECT_EQ(test::slurp(dir / "plot-009.png"), "old");
  EXPECT_TRUE(readPngIndices((dir / "plot-012.png").string(), nullptr, nullptr));
  EXPECT_FALSE(report.outputLost());
  EXPECT_EQ(highestPlotNumber(dir.string()), 12);
}

// The directory vanishes after the saver is built, so two saves fail; once it is back, the third
// still gets 001. That success does not clear the loss: Normal and Break both end in
// kExitOutputLost, while Fatal keeps its own status. The second print must add nothing, and both
// failures share one line.
TEST(PlotSaver, AFailedPlotLeavesItsNumberFreeAndIsReportedOnceWithTheCount) {
  const test::TempDir temp;
  const fs::path dir = temp.path() / "gone";
  fs::create_directory(dir);
  RunReport report;
  PlotSaver saver(dir.string(), report);
  fs::remove(dir);
  EXPECT_FALSE(saver.save(kView));
  EXPECT_FALSE(saver.save(kView));
  fs::create_directory(dir);
  EXPECT_EQ(saver.save(kView), "plot-001.png");
  EXPECT_EQ(report.exitStatus(EndReason::Normal), kExitOutputLost);
  EXPECT_EQ(report.exitStatus(EndReason::Break), kExitOutputLost);
  EXPECT_EQ(report.exitStatus(EndReason::Fatal), kExitFatal);
  report.tell("a message held back");
  std::ostringstream err;
  report.print(err);
  report.print(err);
  EXPECT_EQ(
      err.str(),
      "cwtracer: a message held back\ncwtracer: output lost: 2 plots were not saved (cannot create a file beside " +
          (dir / "plot-001.png").string() + ": No such file or directory)\n");
}

}  // namespace
}  // namespace cw
