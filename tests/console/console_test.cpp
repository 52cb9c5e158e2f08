// The console's screen rules, entry line editing, Ctrl+Break and the fatal error report.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "base/checked_arithmetic.h"
#include "support/fake_host.h"

namespace cw {
namespace {

using test::FakeHost;

// Rows count from 1 to 25 as on the screen; a row with nothing on it reads as an empty string,
// while leading blanks are kept, so a comparison also fixes the column the text starts in.
std::string rowText(const Console& c, int r) { return FakeHost::trimmed(c.grid().row(r)); }

// The host is declared before the console because members are built in declaration order and the
// console is constructed on the host; swapping them would hand it a host that does not exist yet.
struct ConsoleTest : ::testing::Test {
  FakeHost host;
  Console console{host};
};

TEST_F(ConsoleTest, PauseLineOnRow25DoesNotScroll) {
  console.locate(1, 1, ReportPlace::kLine);
  console.printText("top");
  console.locate(25, 1, ReportPlace::kLine);
  console.printTab(25);
  console.printText("< Press any key to continue >");
  EXPECT_EQ(rowText(console, 1), "top");
  EXPECT_EQ(rowText(console, 25), std::string(24, ' ') + "< Press any key to continue >");
  // The tab writes 24 blanks and the text has 29 characters, so columns 1 to 53 are filled and the
  // cursor rests in 54, still on row 25.
  EXPECT_EQ(console.cursor(), (Pos{25, 54}));
  console.endLine();  // a line end on row 25 scrolls
  EXPECT_EQ(rowText(console, 24), std::string(24, ' ') + "< Press any key to continue >");
  EXPECT_EQ(rowText(console, 1), "");
  EXPECT_EQ(console.cursor(), (Pos{25, 1}));
}

// From column 60 only 21 columns are left for 30 characters, so the whole text moves down and row
// 3 stays empty instead of holding a part of it.
TEST_F(ConsoleTest, TextThatDoesNotFitStartsOnTheNextRow) {
  console.locate(3, 60, ReportPlace::kLine);
  console.printText(std::string(30, 'x'));
  EXPECT_EQ(rowText(console, 3), "");
  EXPECT_EQ(rowText(console, 4), std::string(30, 'x'));
  // Longer than a row: starts at the cursor and wraps.
  console.locate(6, 71, ReportPlace::kLine);
  // 85 characters fit on no row, so moving down would not help: 10 fill columns 71 to 80 and the
  // other 75 go on row 7.
  console.printText(std::string(85, 'y'));
  EXPECT_EQ(rowText(console, 6), std::string(70, ' ') + std::string(10, 'y'));
  EXPECT_EQ(rowText(console, 7), std::string(75, 'y'));
}

TEST_F(ConsoleTest, TextEndingInColumn80LeavesOneEmptyRowBeforeEndLine) {
  console.locate(2, 71, ReportPlace::kLine);
  console.printText(std::string(10, 'z'));
  // Filling column 80 already puts the cursor at the start of the next row, so the line end that
  // follows moves down once more and leaves row 3 empty.
  EXPECT_EQ(console.cursor(), (Pos{3, 1}));
  console.endLine();
  EXPECT_EQ(console.cursor(), (Pos{4, 1}));
  console.printText("a");
  EXPECT_EQ(rowText(console, 3), "");
  EXPECT_EQ(rowText(console, 4), "a");
}

TEST_F(ConsoleTest, FullLastRowScrollsOnlyWhenMoreIsWritten) {
  console.locate(1, 1, ReportPlace::kLine);
  console.printText("first");
  console.locate(25, 1, ReportPlace::kLine);
  // The 80 characters fill row 25 to its last column, yet the scroll waits for the next character;
  // scrolling at once would lose "first" from row 1 too early.
  console.printText(std::string(80, 'q'));
  EXPECT_EQ(rowText(console, 1), "first");
  console.printText("n");
  EXPECT_EQ(rowText(console, 24), std::string(80, 'q'));
  EXPECT_EQ(rowText(console, 25), "n");
  EXPECT_EQ(rowText(console, 1), "");
}

TEST_F(ConsoleTest, TabRules) {
  struct Case {
    int startCol;
    int tab;
    Pos expected;
  };
  // A target left of the cursor is reached on the next row (column 10 to 5 gives row 6), and a
  // target equal to it stays put. Beyond 80 the column wraps, 81 to 1 and 100 to 20, but 257 lands
  // in column 1 and not in the 17 that wrapping by 80 would give. Zero and negative tabs count as
  // column 1.
  for (const Case& c : {Case{10, 5, {6, 5}}, Case{1, 25, {5, 25}}, Case{30, 30, {5, 30}}, Case{1, 81, {5, 1}},
                        Case{1, 100, {5, 20}}, Case{3, 257, {6, 1}}, Case{3, 0, {6, 1}}, Case{3, -4, {6, 1}}}) {
    console.clearScreen();
    console.locate(5, c.startCol, ReportPlace::kLine);
    console.printTab(c.tab);
    EXPECT_EQ(console.cursor(), c.expected) << "tab " << c.tab << " from column " << c.startCol;
  }
  // Tabbing writes blanks over what stood there.
  console.locate(8, 1, ReportPlace::kLine);
  console.printText("abcdef");
  console.locate(8, 2, ReportPlace::kLine);
  // Going from column 2 to 5 blanks columns 2 to 4, so b, c and d go and e, in the target column,
  // stays.
  console.printTab(5);
  EXPECT_EQ(rowText(console, 8), "a   ef");
}

TEST_F(ConsoleTest, LocateOutsideTheScreenIsFatalError5) {
  for (const Pos p : {Pos{26, 1}, Pos{5, 0}, Pos{0, 5}, Pos{1, 81}}) {
    // Each position gets its own host and console, since a fatal error ends the console's run and
    // the report is read from the host afterwards.
    FakeHost h;
    Console c(h);
    c.clearScreen();
    try {
      c.locate(p.row, p.col, ReportPlace::kLine);
      FAIL() << "no fatal error for " << p.row << "," << p.col;
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.reason, EndReason::Fatal);
    }
    // The exception is checked only for its reason; the report's text and the final screen reach
    // the host when the console is closed.
    c.closeConsole(EndReason::Fatal);
    EXPECT_EQ(h.endReason, EndReason::Fatal);
    EXPECT_EQ(h.endReport, "Error 5 at pgm-ctr: 7");  // the place the caller named
    EXPECT_EQ(FakeHost::trimmed(h.endRows[1]), h.endReport);
  }
}

TEST_F(ConsoleTest, RecordedFaultTakesTheFatalErrorsPlace) {
  // The volatile variables keep the compiler from dropping arithmetic whose results nothing else
  // uses, so the faults are really raised at run time.
  volatile double zero = 0.0;
  volatile double q = (Checked(1.0) / zero).v;  // division by zero, then an overflow
  volatile double big = (Checked(1e308) * 10.0).v;
  (void)q;
  (void)big;
  console.clearScreen();  // collects the faults raised so far
  EXPECT_EQ(console.faults().first(), kFaultDivisionByZero);
  // Row 30 alone would be reported as error 5, as in the test above; the division by zero recorded
  // earlier is reported in its stead, as error 11.
  EXPECT_THROW(console.locate(30, 1, ReportPlace::kLine), ProgramEnd);
  console.closeConsole(EndReason::Fatal);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test that leaves the location number open.
  EXPECT_EQ(host.endReport.rfind("Error 11 at pgm-ctr: ", 0), 0u) << host.endReport;
}

TEST_F(ConsoleTest, ReportWithoutLocationLeavesItOut) {
  EXPECT_THROW(console.reportFatalError(5, 0), ProgramEnd);
  console.closeConsole(EndReason::Fatal);
  EXPECT_EQ(host.endReport, "Error 5");
}

TEST(StoreInt16, RoundsHalfToEvenAndRecordsOutOfRange) {
  struct Case {
    double in;
    std::optional<std::int16_t> out;
  };
  // The range is judged after rounding: -32768.5 goes to the even -32768 and fits, while 32767.5
  // goes to 32768 and does not. 4294967295 must be refused too, where merely keeping its low 16
  // bits would give -1.
  for (const Case& c :
       {Case{2.5, 2}, Case{3.5, 4}, Case{0.5, 0}, Case{1.5, 2}, Case{2.6, 3}, Case{-1.5, -2}, Case{32767.4, 32767},
        Case{-32768.5, -32768}, Case{32767.5, std::nullopt}, Case{1e10, std::nullopt}, Case{4294967295.0, std::nullopt},
        Case{std::numeric_limits<double>::infinity(), std::nullopt}, Case{std::nan(""), std::nullopt}}) {
    // A fresh recorder for each value, because it holds on to the first fault and would carry it
    // into the next case.
    FaultRecorder f;
    EXPECT_EQ(storeInt16(c.in, f), c.out) << c.in;
    EXPECT_EQ(f.first(), c.out ? 0 : kFaultIntegerStore) << c.in;
  }
}

// ---- the entry line ----

struct EntryTest : ConsoleTest {
  double readNumberAt(int row) {
    console.locate(row, 1, ReportPlace::kLine);
    return console.inputNumber();
  }
};

TEST_F(EntryTest, EchoesAndEndsTheLine) {
  host.type("12.5\n");
  EXPECT_DOUBLE_EQ(readNumberAt(6), 12.5);
  EXPECT_EQ(rowText(console, 6), "? 12.5");
  EXPECT_EQ(console.cursor(), (Pos{7, 1}));
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].reason, WaitReason::Entry);
  EXPECT_TRUE(host.waits[0].cursorVisible);
  // The prompt "? " takes columns 1 and 2, so the entry starts in column 3.
  EXPECT_EQ(host.waits[0].cursor, (Pos{6, 3}));
  EXPECT_FALSE(console.frame().cursorVisible);
}

TEST_F(EntryTest, BackspaceLeftArrowAndEsc) {
  host.type("123");
  host.press(Key::ch(8));
  // The Left arrow erases just as Backspace does: 123 becomes 12, then 1, and the 9 makes it 19.
  host.press(Key::extended(scan::kLeft));
  host.type("9\n");
  EXPECT_DOUBLE_EQ(readNumberAt(6), 19);
  EXPECT_EQ(rowText(console, 6), "? 19");

  host.type("777");
  host.press(Key::ch(27));
  host.press(Key::ch(8));  // nothing left to erase: "? " stays
  host.type("5\n");
  EXPECT_DOUBLE_EQ(readNumberAt(8), 5);
  EXPECT_EQ(rowText(console, 8), "? 5");
}

TEST_F(EntryTest, RestOfRowIsNeverCleared) {
  console.locate(10, 1, ReportPlace::kLine);
  console.printText("? 123456 old");
  host.type("9\n");
  EXPECT_DOUBLE_EQ(readNumberAt(10), 9);
  // The 9 overwrites only the cell of the 1. The entry is still 9 and not 923456, because the
  // value comes from the keys typed and not from the row.
  EXPECT_EQ(rowText(console, 10), "? 923456 old");
}

TEST_F(EntryTest, KeepsAtMost255CharactersAndWrapsAcrossRows) {
  host.type(std::string(256, '1'));
  host.type("\n");
  console.locate(3, 1, ReportPlace::kLine);
  const std::string text = console.inputString();
  EXPECT_EQ(text, std::string(255, '1'));
  EXPECT_EQ(rowText(console, 3), "? " + std::string(78, '1'));
  // Prompt and entry take 2 + 255 = 257 cells: rows 3 to 5 hold 240 of them and row 6 the last 17.
  // The 256th character is dropped.
  EXPECT_EQ(rowText(console, 6), std::string(257 - 240, '1'));
}

TEST_F(EntryTest, BackspaceStepsBackAcrossARowStart) {
  // After the prompt, row 3 has room for 78 characters, so the 79th stands alone on row 4; the
  // second Backspace has to go back up to column 80 of row 3.
  host.type(std::string(79, 'a'));
  host.press(Key::ch(8));
  host.press(Key::ch(8));
  host.type("\n");
  console.locate(3, 1, ReportPlace::kLine);
  EXPECT_EQ(console.inputString(), std::string(77, 'a'));
  EXPECT_EQ(rowText(console, 3), "? " + std::string(77, 'a'));
  EXPECT_EQ(rowText(console, 4), "");
}

TEST_F(EntryTest, KeyWithoutCodeIsAppendedAsCodeZeroShownBlank) {
  host.type("4");
  host.press(Key::extended(scan::kF1));
  host.type("x\n");
  console.locate(2, 1, ReportPlace::kLine);
  // The length is given because the text holds a zero character, at which a plain C string would
  // end.
  EXPECT_EQ(console.inputString(), std::string("4\0x", 3));
  EXPECT_EQ(rowText(console, 2), "? 4 x");
}

TEST_F(EntryTest, CtrlBreakEndsTheProgramAtTheNextKeyRead) {
  host.type("12");
  host.pressBreak();
  host.type("\n");
  console.locate(2, 1, ReportPlace::kLine);
  try {
    console.inputNumber();
    FAIL();
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.reason, EndReason::Break);
  }
}

// Keys the host hands over a stretch at a time are read as if each had come in its own wait: the
// same entries, screens and keys left for the next question, however the stretches fall.
TEST(TypedAheadEntry, ReadsAsKeyByKey) {
  struct Typed {
    std::string text;  // \b Backspace, \x1b Esc, \x01 the Left arrow, \x02 a Break
  };
  // The line passes the 255-character limit, three erasures bring it back to 252, and only 3 of
  // the 90 x's then fit; a stretch handled in one go must drop the same keys.
  const std::string longLine = std::string(300, '7') + "\b\b\x01" + std::string(90, 'x');
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: "\x01" run together with "9" would be one other character.
  for (const Typed& t : {Typed{"12.5\n9\n"},
                         Typed{"123\b\x01"
                               "9\n5\n"},
                         Typed{"777\x1b\b5\n\n"}, Typed{longLine + "\n3\n"},
                         Typed{std::string(1100, 'a') + "\x1b"
                                                        "42\n1\n"},
                         Typed{"4\x02"
                               "5\n"},
                         Typed{"\n\n"}}) {
    struct Outcome {
      std::vector<std::string> entries;
      std::vector<std::string> rows;
      Pos cursor;
      std::size_t keysLeft = 0;
      bool ended = false;
      std::vector<std::vector<std::string>> waits;  // the screen at each wait the host was told of
    };
    const auto read = [&](std::size_t atMost) {
      FakeHost host;
      host.typedAheadAtMost = atMost;
      for (char c : t.text) {
        if (c == '\x01')
          host.press(Key::extended(scan::kLeft));
        else if (c == '\x02')
          host.pressBreak();
        else
          host.type(std::string(1, c == '\b' ? '\x08' : c));
      }
      Console console(host);
      Outcome o;
      try {
        o.entries.push_back(console.inputString());
        // Counted between the two entries, so that a stretch reaching past the first Enter is
        // caught if it uses up keys meant for the second question.
        o.keysLeft = host.keys.size() - host.nextKey;
        o.entries.push_back(console.inputString());
      } catch (const ProgramEnd&) {
        o.ended = true;
      }
      for (int r = 1; r <= 25; ++r) o.rows.push_back(rowText(console, r));
      o.cursor = console.cursor();
      for (const test::Snapshot& w : host.waits) o.waits.push_back(w.rows);
      return o;
    };
    // A limit of 0 gives the key-by-key run that the others are held to. The limits then run from
    // single keys to 5000, more than the longest text here, so stretches end inside entries as
    // well as beyond them.
    const Outcome byKey = read(0);
    for (std::size_t atMost : {1u, 2u, 7u, 512u, 5000u}) {
      const Outcome stretched = read(atMost);
      EXPECT_EQ(stretched.entries, byKey.entries) << testing::PrintToString(t.text) << " " << atMost;
      EXPECT_EQ(stretched.rows, byKey.rows) << testing::PrintToString(t.text) << " " << atMost;
      EXPECT_EQ(stretched.cursor, byKey.cursor) << testing::PrintToString(t.text) << " " << atMost;
      EXPECT_EQ(stretched.keysLeft, byKey.keysLeft) << testing::PrintToString(t.text) << " " << atMost;
      EXPECT_EQ(stretched.ended, byKey.ended) << testing::PrintToString(t.text) << " " << atMost;
      EXPECT_EQ(stretched.waits, byKey.waits) << testing::PrintToString(t.text) << " " << atMost;
    }
  }
}

TEST_F(EntryTest, CtrlBreakDuringWorkIsSeenAtTheNextText) {
  host.breakDuringWork = true;
  EXPECT_THROW(console.printText("x"), ProgramEnd);
  // The break is not used up by the text that ended on it: a later check still ends the program.
  EXPECT_THROW(console.checkBreak(), ProgramEnd);
}

TEST_F(EntryTest, PollKeyGivesOneOrTwoCharacters) {
  host.press(Key::ch('a'));
  host.press(Key::extended(scan::kF1));
  EXPECT_EQ(console.pollKey(), "a");
  // A key with no character of its own comes as two, a zero and then its scan code, so the length
  // must be given here too.
  EXPECT_EQ(console.pollKey(), std::string("\0\x3b", 2));
}

// Where an entry was read otherwise than typed, the frames say how until the next entry is read;
// the cells never do.
TEST_F(EntryTest, AnEntryReadOtherwiseThanTypedIsToldUntilTheNext) {
  // A note appears only if part of what was typed went unread or nothing was typed, so 1.5 has
  // none. The quoted text is cut after 24 characters, but the value is not: all 30 sevens count in
  // 7.78e+29.
  const struct {
    std::string typed;
    std::string told;
  } cases[] = {
      {"1,5", "“1,5” read as 1"},
      {"10km", "“10km” read as 10"},
      {"1.5", ""},
      {"", "nothing typed: read as 0"},
      {"-2.5e-3x", "“-2.5e-3x” read as -0.0025"},
      {std::string(30, '7') + "x", "“" + std::string(24, '7') + "…” read as 7.777777777777778e+29"},
      {"\x01"
       "5",
       "“☺5” read as 0"},
  };
  int row = 1;
  for (const auto& c : cases) {
    host.type(c.typed + "\n");
    readNumberAt(++row);
    EXPECT_EQ(console.frame().readAs, c.told) << c.typed;
    EXPECT_EQ(rowText(console, row), FakeHost::trimmed("? " + c.typed)) << "the screen as it was typed";
  }
  // The arrow key goes into the entry as a character with code zero, which ends the number, so the
  // 5 after it is not read.
  host.type("1");
  host.press(Key::extended(scan::kRight));
  host.type("5\n");
  EXPECT_EQ(readNumberAt(++row), 1);
  EXPECT_EQ(console.frame().readAs, "“1 5” read as 1") << "the cursor key shows as the blank it is";
  // An entry read just as typed must clear the note left by the one before.
  host.type("7\n");
  readNumberAt(++row);
  EXPECT_EQ(console.frame().readAs, "");
  host.type("y,n\n");
  console.locate(++row, 1, ReportPlace::kLine);
  EXPECT_EQ(console.inputString(), "y");
  EXPECT_EQ(console.frame().readAs, "“y,n” read as “y”");
}

TEST_F(EntryTest, OverflowingEntryIsARecordedFault) {
  host.type("1e400\n");
  // 1e400 is beyond the largest double, about 1.8e308; the read still returns, with infinity, and
  // the overflow is left in the recorder instead of ending the program here.
  EXPECT_TRUE(std::isinf(readNumberAt(2)));
  EXPECT_EQ(console.faults().first(), kFaultOverflow);
}

}  // namespace
}  // namespace cw
