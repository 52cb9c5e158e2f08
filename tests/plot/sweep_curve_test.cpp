// The sweep's curves per pixel column: rows join while they have values and one sign of the
// determinant, a column's rows make one run, and pieces appended in order give the rows added in order.
#include "plot/sweep_curve.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace cw {
namespace {

struct Row {
  double x;
  std::optional<double> value;
  int sign;
};

// Rows through a window of one pixel column per 1/639 of x: the first three share column 0.
const std::vector<Row> kRows = {
    {0.0, 3, 1},
    {0.0001, 1, 1},
    {0.0002, 2, 1},
    {0.25, 5, 1},              // joined, a column of its own
    {0.30, 4, -1},             // the sign changes: not joined
    {0.35, std::nullopt, -1},  // no value: a gap
    {0.40, 6, -1},
    {0.4001, 7, -1},
    {0.6, std::nullopt, 1},
    {0.7, 8, 1},  // after a gap: not joined
};

struct Chart {
  const Font font{};
  GraphicsScreen screen{font};
  Chart() { screen.setWorldWindow(0, 0, 1, 1); }
};

SweepCurve curveOf(const GraphicsScreen& chart, std::size_t from, std::size_t to) {
  SweepCurve curve;
  for (std::size_t i = from; i < to; ++i) curve.add(chart, kRows[i].x, kRows[i].value, kRows[i].sign);
  return curve;
}

TEST(SweepCurve, RowsJoinWithinOneSignAndShareTheirColumnsRun) {
  const Chart chart;
  const SweepCurve curve = curveOf(chart.screen, 0, kRows.size());
  struct Want {
    std::int64_t rows;
    bool joined;
    double least, most, first, last;
  };
  const Want want[] = {{3, false, 1, 3, 3, 2},
                       {1, true, 5, 5, 5, 5},
                       {1, false, 4, 4, 4, 4},
                       {2, false, 6, 7, 6, 7},
                       {1, false, 8, 8, 8, 8}};
  ASSERT_EQ(curve.runs().size(), std::size(want));
  for (std::size_t i = 0; i < curve.runs().size(); ++i) {
    const SweepCurve::Run& run = curve.runs()[i];
    EXPECT_EQ(run.rows, want[i].rows) << i;
    EXPECT_EQ(run.joined, want[i].joined) << i;
    EXPECT_EQ(run.leastValue, want[i].least) << i;
    EXPECT_EQ(run.mostValue, want[i].most) << i;
    EXPECT_EQ(run.firstValue, want[i].first) << i;
    EXPECT_EQ(run.lastValue, want[i].last) << i;
  }
  EXPECT_EQ(curve.least(), 1);
  EXPECT_EQ(curve.most(), 8);
}

TEST(SweepCurve, PiecesAppendedInOrderAreTheRowsAddedInOrder) {
  const Chart chart;
  const SweepCurve whole = curveOf(chart.screen, 0, kRows.size());
  for (std::size_t split = 0; split <= kRows.size(); ++split)
    for (std::size_t second = split; second <= kRows.size(); ++second) {
      SweepCurve pieces = curveOf(chart.screen, 0, split);
      pieces.append(curveOf(chart.screen, split, second));
      pieces.append(curveOf(chart.screen, second, kRows.size()));
      ASSERT_EQ(pieces.runs().size(), whole.runs().size()) << split << ", " << second;
      for (std::size_t i = 0; i < whole.runs().size(); ++i) {
        const SweepCurve::Run &a = pieces.runs()[i], &b = whole.runs()[i];
        EXPECT_TRUE(a.column == b.column && a.firstX == b.firstX && a.firstValue == b.firstValue &&
                    a.lastX == b.lastX && a.lastValue == b.lastValue && a.leastValue == b.leastValue &&
                    a.mostValue == b.mostValue && a.rows == b.rows && a.joined == b.joined)
            << "split at " << split << " and " << second << ": run " << i;
      }
    }
}

}  // namespace
}  // namespace cw
