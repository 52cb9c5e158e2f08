// Tests which rows of a screen a short terminal leaves out, and that the rows kept keep their order.
#include "platform/terminal/screen_fit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace cw {
namespace {

TextGrid gridWithText(const std::vector<int>& rows) {
  TextGrid grid(kTextRows);
  for (int r : rows) grid.set(Pos{r, 10}, 'x');
  return grid;
}

std::vector<int> leftOut(const RowFit& fit, int total) {
  std::vector<int> out;
  for (int r = 1; r <= total; ++r)
    if (!fit.rowOf(r)) out.push_back(r);
  return out;
}

// The program's screens on 24 and 20 rows: the longest runs of blank rows go first, from their
// bottom; the cursor's row stays.
TEST(RowFit, TableOfTheRowsLeftOut) {
  struct Case {
    const char* screen;
    std::vector<int> text;
    std::optional<int> cursor;
    int rows;
    std::vector<int> leftOut;
  };
  const std::vector<Case> cases = {
      {"title", {5, 7, 25}, std::nullopt, 24, {24}},
      {"title", {5, 7, 25}, std::nullopt, 20, {20, 21, 22, 23, 24}},
      {"menu", {5, 8, 10, 12, 15}, 16, 24, {25}},
      {"menu", {5, 8, 10, 12, 15}, 16, 20, {21, 22, 23, 24, 25}},
      {"entry", {5, 6, 9, 10, 13, 14, 17, 18, 21}, 22, 24, {4}},
      {"entry", {5, 6, 9, 10, 13, 14, 17, 18, 21}, 22, 20, {3, 4, 20, 24, 25}},
      {"report", {3, 6, 9, 10, 12, 15, 16, 18, 21, 25}, std::nullopt, 24, {24}},
      {"report", {3, 6, 9, 10, 12, 15, 16, 18, 21, 25}, std::nullopt, 20, {8, 14, 20, 23, 24}},
      {"working", {5}, std::nullopt, 20, {21, 22, 23, 24, 25}},
  };
  for (const Case& c : cases) {
    const auto fit = RowFit::of(gridWithText(c.text), c.rows, c.cursor);
    ASSERT_TRUE(fit) << c.screen << " on " << c.rows;
    EXPECT_EQ(fit->shownRows(), c.rows);
    EXPECT_EQ(leftOut(*fit, kTextRows), c.leftOut) << c.screen << " on " << c.rows;
  }
}

TEST(RowFit, MoreRowsOfTextThanTheTerminalHasDoNotFit) {
  std::vector<int> all;
  for (int r = 1; r <= 21; ++r) all.push_back(r);
  EXPECT_FALSE(RowFit::of(gridWithText(all), 20));
  all.pop_back();
  EXPECT_TRUE(RowFit::of(gridWithText(all), 20));
  EXPECT_FALSE(RowFit::of(gridWithText(all), 20, 25)) << "the cursor's row counts";
}

// Rows left free below the screen for the status words: blank rows of the fit for all the rows,
// the lowest first, so that the top stays where it is.
TEST(RowFit, LeavingRowsBelowGivesUpTheLastBlankRowsFirst) {
  struct Case {
    const char* screen;
    std::vector<int> text;
    std::optional<int> cursor;
    int rows, spare;
    std::optional<std::vector<int>> leftOut;  // nullopt: it does not fit
  };
  const std::vector<Case> cases = {
      {"entry", {5}, 6, 30, 3, std::vector<int>{}},  // room below the whole screen
      {"entry", {5}, 6, 26, 3, std::vector<int>{24, 25}},
      {"entry", {5}, 6, 25, 1, std::vector<int>{25}},
      {"entry", {5, 6, 9, 10, 13, 14, 17, 18, 21}, 22, 24, 2, std::vector<int>{4, 24, 25}},  // as on 24, then 2 more
      {"title", {5, 7, 25}, std::nullopt, 25, 1, std::vector<int>{24}},  // the last row holds text: a fit for 24
      {"title", {5, 7, 25}, std::nullopt, 24, 2, std::vector<int>{22, 23, 24}},
      {"time menu", {5, 8, 10, 13, 14, 16, 17, 19, 25}, 20, 24, 3, std::vector<int>{21, 22, 23, 24}},
      {"report", {3, 6, 9, 10, 12, 15, 16, 18, 21, 25}, std::nullopt, 24, 3, std::vector<int>{20, 22, 23, 24}},
      {"report",
       {3, 6, 9, 10, 12, 15, 16, 18, 21, 25},
       std::nullopt,
       20,
       2,
       std::vector<int>{8, 14, 19, 20, 22, 23, 24}},
      {"cursor", {5}, 25, 25, 1, std::vector<int>{24}},  // the cursor's blank row stays
      {"full",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       std::nullopt,
       20,
       1,
       std::nullopt},
      {"full",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       std::nullopt,
       20,
       0,
       std::vector<int>{21, 22, 23, 24, 25}},
  };
  for (const Case& c : cases) {
    const auto fit = RowFit::leaving(gridWithText(c.text), c.rows, c.spare, c.cursor);
    ASSERT_EQ(fit.has_value(), c.leftOut.has_value()) << c.screen << " on " << c.rows;
    if (!fit) continue;
    EXPECT_EQ(fit->shownRows(), std::min(kTextRows, c.rows - c.spare)) << c.screen << " on " << c.rows;
    EXPECT_EQ(leftOut(*fit, kTextRows), *c.leftOut) << c.screen << " on " << c.rows << " leaving " << c.spare;
  }
}

// The text screen goes where the plot's 80 x 30 grid goes: centred, from the top-left corner where
// the terminal is not larger.
TEST(ScreenOrigin, ThatOfThePlotsGridCentred) {
  EXPECT_EQ(screenOrigin(80, 24), (Pos{1, 1}));
  EXPECT_EQ(screenOrigin(80, 30), (Pos{1, 1}));
  EXPECT_EQ(screenOrigin(120, 40), (Pos{6, 21}));
  EXPECT_EQ(screenOrigin(81, 31), (Pos{1, 1}));
  EXPECT_EQ(screenOrigin(200, 60), (Pos{16, 61}));
  EXPECT_EQ(screenOrigin(60, 20), (Pos{1, 1}));
}

// Random screens: every row with text, and the cursor's, is kept, in order, and the rows shown are
// those rows' cells.
TEST(RowFit, KeepsEveryTextRowInOrder) {
  std::mt19937 rng(17);
  for (int i = 0; i < 200; ++i) {
    std::vector<int> text;
    for (int r = 1; r <= kTextRows; ++r)
      if (std::bernoulli_distribution(0.35)(rng)) text.push_back(r);
    const int rows = std::uniform_int_distribution<int>(1, kTextRows)(rng);
    const int cursor = std::uniform_int_distribution<int>(1, kTextRows)(rng);
    TextGrid grid = gridWithText(text);
    const auto fit = RowFit::of(grid, rows, cursor);
    int mustStay = static_cast<int>(text.size());
    if (std::find(text.begin(), text.end(), cursor) == text.end()) ++mustStay;
    ASSERT_EQ(fit.has_value(), mustStay <= rows);
    if (!fit) continue;
    EXPECT_EQ(fit->shownRows(), rows);
    const TextGrid shown = fit->shown(grid);
    int previous = 0;
    for (int r = 1; r <= kTextRows; ++r) {
      const auto at = fit->rowOf(r);
      const bool mustKeep = std::find(text.begin(), text.end(), r) != text.end() || r == cursor;
      if (mustKeep) {
        ASSERT_TRUE(at) << r;
      }
      if (!at) continue;
      EXPECT_GT(*at, previous);
      previous = *at;
      EXPECT_EQ(shown.row(*at), grid.row(r));
    }
  }
}

}  // namespace
}  // namespace cw
