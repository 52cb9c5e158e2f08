// Where the status words go and how they are cut to the room there; the too-small message.
#include "platform/terminal/status_line.h"

#include <gtest/gtest.h>

namespace cw {
namespace {

// The order is fixed: the keys, then why the program asks again, then where the plot went. The
// cases below reuse these three sentences, so a change of wording also moves their line breaks.
const std::vector<std::string> kParts =
    statusParts(WaitReason::Entry, "the altitude must be greater than 0", "plot-001.png in plots/, its data in data/");

TEST(StatusLine, TheKeysWhyAndWhereTheLastPlotWent) {
  EXPECT_EQ(kParts, (std::vector<std::string>{"Esc clears · Enter accepts · Ctrl+C quits",
                                              "Asked again: the altitude must be greater than 0.",
                                              "Saved: plot-001.png in plots/, its data in data/."}));
  EXPECT_EQ(statusParts(WaitReason::Pause, "", ""), std::vector<std::string>{"Any key continues · Ctrl+C quits"});
  EXPECT_EQ(statusParts(WaitReason::PlotKey, "", ""), std::vector<std::string>{"Any key goes on · Ctrl+C quits"});
  EXPECT_EQ(statusParts(std::nullopt, "", ""),
            std::vector<std::string>{"Esc twice abandons the plot · Ctrl+C quits"});  // while it works
}

// Data that would not fit is told right after the why (first on one row, as a hint is), before
// where the last plot went: it is the news of the plot at hand.
TEST(StatusLine, DataNotWrittenComesBeforeWhereTheLastPlotWent) {
  const std::vector<std::string> parts =
      statusParts(std::nullopt, "", "plot-001.png in plots/", "up to 1.3 TB would not fit in the 71 GB free in data/");
  EXPECT_EQ(parts, (std::vector<std::string>{"Esc twice abandons the plot · Ctrl+C quits",
                                             "Data not written: up to 1.3 TB would not fit in the 71 GB free in data/.",
                                             "Saved: plot-001.png in plots/."}));
  EXPECT_EQ(statusLines(parts, 1, StatusPlace{26, 1}, 80, 26, 25),
            std::vector<std::string>{"Data not written: up to 1.3 TB would not fit in the 71 GB free in data/."});
}

// Below the screen where there is a row, else beside it where 24 columns are left, else nowhere.
TEST(StatusLine, GoesWhereThereIsRoomAndFitsIt) {
  struct Case {
    int cols, rows, usedRows;
    StatusPlace place;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {80, 25, 25, {0, 0}, {}},
      {80, 24, 24, {0, 0}, {}},
      {105, 25, 25, {0, 0}, {}},
      {80, 26, 25, {26, 1}, {"Asked again: the altitude must be greater than 0."}},  // one row: why first
      {120,
       26,
       25,
       {26, 1},
       {"Asked again: the altitude must be greater than 0.   Esc clears · Enter accepts · Ctrl+C quits"}},
      {80, 28, 25, {26, 1}, kParts},
      {60,
       28,
       25,
       {26, 1},
       {"Esc clears · Enter accepts · Ctrl+C quits", "Asked again: the altitude must be greater than 0.",
        "Saved: plot-001.png in plots/, its data in data/."}},
      {106,
       25,
       25,
       {1, 83},
       {"Esc clears · Enter", "accepts · Ctrl+C quits", "", "Asked again: the", "altitude must be greater", "than 0.",
        "", "Saved: plot-001.png in", "plots/, its data in", "data/."}},  // 24 columns
  };
  for (const Case& c : cases) {
    const StatusPlace place = statusPlace(c.cols, c.rows, c.usedRows);
    EXPECT_EQ(place.row, c.place.row) << c.cols << " x " << c.rows;
    EXPECT_EQ(place.col, c.place.col) << c.cols << " x " << c.rows;
    EXPECT_EQ(statusLines(kParts, 1, place, c.cols, c.rows, c.usedRows), c.lines) << c.cols << " x " << c.rows;
  }
  // Under a centred plot, from its left edge; cut to the terminal's width.
  EXPECT_EQ(statusPlace(200, 60, 45, 37).col, 37);
  for (const std::string& line : statusLines(kParts, 1, StatusPlace{26, 60}, 80, 30, 25))
    EXPECT_LE(line.size(), 21u + 2u);
}

// How the last entry was read and a caution come after why the input is asked again, as sentences;
// on one row all the notes come first, the keys after them as far as they fit.
TEST(StatusLine, TheNotesOnTheInputComeFirstOnOneRow) {
  const std::vector<std::string> parts =
      statusParts(WaitReason::Entry, "the altitude must be greater than 0", "", "", "“0,5” read as 0",
                  "near a singular transfer time: the delta-V grows without bound");
  EXPECT_EQ(parts, (std::vector<std::string>{"Esc clears · Enter accepts · Ctrl+C quits",
                                             "Asked again: the altitude must be greater than 0.", "“0,5” read as 0.",
                                             "Near a singular transfer time: the delta-V grows without bound."}));
  EXPECT_EQ(statusNotes("the altitude must be greater than 0", "", "“0,5” read as 0", "near"), 3);
  EXPECT_EQ(statusNotes("", "up to 1.3 TB would not fit", "“0,5” read as 0", ""), 2);
  EXPECT_EQ(statusLines(parts, 3, StatusPlace{25, 1}, 80, 25, 24),
            std::vector<std::string>{"Asked again: the altitude must be greater than 0.   “0,5” read as 0."});
  const std::vector<std::string> read =
      statusParts(WaitReason::Entry, "", "plot-001.png in plots/", "", "“1,5” read as 1");
  EXPECT_EQ(statusLines(read, 1, StatusPlace{25, 1}, 80, 25, 24),
            std::vector<std::string>{"“1,5” read as 1.   Esc clears · Enter accepts · Ctrl+C quits"});
  EXPECT_EQ(statusLines(read, 1, StatusPlace{22, 1}, 80, 24, 21),
            (std::vector<std::string>{"Esc clears · Enter accepts · Ctrl+C quits", "“1,5” read as 1.",
                                      "Saved: plot-001.png in plots/."}));
  // Beside a screen centred on a wide terminal: from its first row, right of its 80 columns.
  EXPECT_EQ(statusPlace(140, 20, 20, 11, 1).col, 93);
  EXPECT_EQ(statusPlace(115, 20, 20, 11, 1).row, 0) << "no 24 columns beside it";
}

TEST(StatusLine, TheTooSmallMessageSaysWhatToDo) {
  EXPECT_EQ(tooSmallMessage(79, 25, 20),
            "Enlarge the terminal to 80 × 20 (now 79 × 25), or run cwtracer --window. Ctrl+C quits.");
  EXPECT_EQ(tooSmallMessage(80, 21, 25),
            "Enlarge the terminal to 80 × 25 (now 80 × 21), or run cwtracer --window. Ctrl+C quits.");
  EXPECT_EQ(wrapWords(tooSmallMessage(60, 20, 20), 40),
            (std::vector<std::string>{"Enlarge the terminal to 80 × 20 (now 60",
                                      "× 20), or run cwtracer --window. Ctrl+C", "quits."}));
  EXPECT_EQ(wrapWords("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
  EXPECT_TRUE(wrapWords("abc", 0).empty());
}

}  // namespace
}  // namespace cw
