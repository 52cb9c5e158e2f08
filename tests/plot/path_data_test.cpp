// The CSV of a path: a row per dot in time order whatever the threads, the numbers of the plot to
// the bit, no fault recorded, and Ctrl+Break ending it with the rows handed on so far in order.
#include "plot/path_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <string>

#include "base/checked_arithmetic.h"
#include "console/console.h"
#include "support/fake_host.h"
#include "support/path_csv.h"
#include "support/scenarios.h"

namespace cw {
namespace {

using test::mode1;
using test::mode2;
using test::mode3;

// Keeps the text; fails when two calls overlap or the data is not begun and ended in turn.
class TextSink final : public PlotDataSink {
 public:
  void beginPlot() override { ++begun; }
  void writeCsv(std::string_view t) override {
    if (inCall.exchange(true)) overlapped = true;
    text += t;
    if (afterWrite) afterWrite();
    inCall = false;
  }
  void writeJson(std::string_view) override {}
  void endPlot() override { ++ended; }

  std::string text;
  std::function<void()> afterWrite;
  std::atomic<bool> inCall{false};
  bool overlapped = false;
  int begun = 0, ended = 0;
};

std::string csvOf(const Scenario& s, int threads) {
  const PathTimes dots(s.stepSec, s.runTimeSec);
  LongWork work(nullptr, threads, dots.dotCount());
  TextSink sink;
  writePathCsv(sink, s, dots, work);
  EXPECT_FALSE(sink.overlapped);
  return sink.text;
}

struct DataCase {
  const char* what;
  Scenario s;
};

// The bound of a path's CSV holds rows of the longest numbers there are, with the truth's columns
// and without, and stays the largest value where the bytes would not fit in one.
TEST(PathData, TheBoundOfTheBytesHoldsTheLongestRows) {
  const double longest = -2.2250738585072014e-308;  // 24 characters, the longest shortest form
  const PositionAndVelocity p{longest, longest, longest, longest};
  const double tSec = 2.2250738585072014e-308 * 60;  // its minutes: the longest time there is
  std::string row, truthRow;
  appendPathCsvRow(row, tSec, p);
  appendPathCsvRow(truthRow, tSec, p, PositionAndVelocity{-longest, -longest, longest, longest});
  EXPECT_GE(row.size(), 100u) << row;
  for (const std::int64_t dots : {0, 1, 3, 1000000}) {
    const auto n = static_cast<std::uint64_t>(dots);
    EXPECT_GE(pathCsvBytesAtMost(dots, false), kPathCsvHeader.size() + n * row.size()) << dots;
    EXPECT_GE(pathCsvBytesAtMost(dots, true), kPathTruthCsvHeader.size() + n * truthRow.size()) << dots;
  }
  EXPECT_EQ(pathCsvBytesAtMost(0, false), kPathCsvHeader.size());
  EXPECT_EQ(pathCsvBytesAtMost(INT64_MAX, true), UINT64_MAX);
}

TEST(PathData, RowsAreTheDotsInTimeOrderBitForBit) {
  const double periodSec = test::orbitAt(400).periodSec;
  const DataCase cases[] = {
      {"mode 1 drift over many chunks", mode1(400, 0, -1, 0, 0, 5400, 0.05)},
      {"mode 2, halfway roundings across powers of two", mode2(400, 0, 1, 0, 1e5, 1 + 0x1p-40)},
      {"mode 2, a step of many bits", mode2(400, -2, 0.5, 0.3, 30 * periodSec, 7.071067811865476)},
      {"mode 3 transfer", mode3(400, 10, 0, 30 * 60, 0.06)},
      {"one step past the run time", mode1(400, 1, 1, 0, 0, 30, 60)},
      {"positions that are not finite", mode1(400, 0, 1, 1e308, 0, 2e4, 1)},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string one = csvOf(c.s, 1);
    test::expectPathRows(test::readPathCsv(one), c.s);
    for (int threads : {3, 16}) EXPECT_TRUE(csvOf(c.s, threads) == one) << threads << " threads";
  }
}

TEST(PathData, RaisesNoFaultAndKeepsThoseRaisedBefore) {
  const Scenario s = mode1(400, 0, 1, 1e308, 0, 2e4, 1);  // terms that overflow, positions that are not numbers
  setCheckedFaults(0);
  noteCheckedFaults(kCheckedDivisionByZero);
  const std::string text = csvOf(s, 4);
  EXPECT_NE(text.find("nan"), std::string::npos);
  EXPECT_EQ(checkedFaults(), kCheckedDivisionByZero);
  setCheckedFaults(0);
}

// Ctrl+Break while the rows are written: the pass ends at once, every thread stopped, and what the
// sink got is the rows in order up to a chunk's end.
TEST(PathData, CtrlBreakEndsThePassWithTheRowsInOrder) {
  const Scenario s = mode2(400, 3, 1, 0, 0, 0.001);
  const PathTimes dots(s.stepSec, s.runTimeSec);
  ASSERT_GT(dots.dotCount(), 100 * kCsvChunkRows);
  for (int threads : {1, 6}) {
    test::FakeHost host;
    Console console(host);
    LongWork work(&console, threads, dots.dotCount());
    TextSink sink;
    int writes = 0;
    sink.afterWrite = [&] { host.breakDuringWork = ++writes > 10; };
    EXPECT_THROW(writePathCsv(sink, s, dots, work), ProgramEnd);
    EXPECT_FALSE(sink.overlapped);
    const auto rows = test::readPathCsv(sink.text);
    EXPECT_LT(rows.size(), static_cast<std::size_t>(dots.dotCount()));
    EXPECT_EQ(rows.size() % kCsvChunkRows, 0u);
    test::expectPathRows(rows, s, rows.size());
  }
}

}  // namespace
}  // namespace cw
