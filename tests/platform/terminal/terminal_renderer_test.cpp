// Tests of the terminal renderer: a small screen model applies its bytes and must show the grid.
#include "platform/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace cw {
namespace {

// Feeds the bytes of TerminalRenderer into ScreenModel, a small screen in memory, and compares the
// model's cells with the TextGrid that was rendered. Renderer and model both keep state between
// calls: after the first render the output can hold just the changes, so a test that uses the
// model applies the outputs in order. Other tests compare the exact bytes or their number, to hold
// the renderer to short output. The last test mixes both grids, redraws and cursor states over
// many random steps.
constexpr int kModelRows = 30;
// Stands for whatever was on the terminal before. A cell the renderer wrongly leaves alone keeps
// this character and then differs from the grid in expectShows.
constexpr char32_t kGarbage = U'#';

// What a terminal would show after the renderer's bytes: cursor addressing, cells, clear, cursor state.
// Anything else the renderer writes is a failure.
class ScreenModel {
 public:
  // The model starts full of garbage, not blank, so a first render that forgets to erase is
  // noticed.
  explicit ScreenModel(int cols = kColumns) : cols_(cols) { fill(kGarbage); }

  // assign also sets the width, so the call from the constructor turns the empty rows into rows of
  // cols_ cells. Cursor, colours and modes stay as they are, also when an erase sequence calls
  // this.
  void fill(char32_t c) {
    for (auto& row : cells_) row.assign(static_cast<std::size_t>(cols_), c);
  }

  // Splits the bytes into sequences and characters; each helper returns the index where the next
  // item starts. Nothing is carried over to the next call, so one call must hold whole sequences
  // and whole UTF-8 characters.
  void apply(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = applySequence(bytes, i);
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control byte " << int(b) << " at " << i;
        ++i;
      } else {
        i = applyCharacter(bytes, i);
      }
    }
  }

  // Pos counts from 1 and the vectors from 0. There is no range check, so p must lie within
  // kModelRows and cols_.
  char32_t at(Pos p) const { return cells_[static_cast<std::size_t>(p.row - 1)][static_cast<std::size_t>(p.col - 1)]; }
  Pos cursor() const { return cursor_; }
  bool cursorVisible() const { return cursorVisible_; }
  const std::string& colours() const { return colours_; }

 private:
  // Reads one sequence that starts at the Esc at i and returns the index after its final byte. If
  // no [ follows, just the Esc is skipped and the bytes after it are read as text.
  std::size_t applySequence(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      ADD_FAILURE() << "Esc without [ at " << i;
      return i + 1;
    }
    // The bytes 0x30 to 0x3F are the digits, the semicolon and the question mark among others. For
    // Esc[5;12H the scan starts at the 5 and stops at the H, which leaves "5;12" as the
    // parameters.
    std::size_t j = i + 2;
    while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x30 && static_cast<unsigned char>(s[j]) <= 0x3F) ++j;
    // Without a final byte there is nothing to carry out; returning the size ends the loop in
    // apply.
    if (j >= s.size()) {
      ADD_FAILURE() << "unfinished CSI at " << i;
      return s.size();
    }
    const std::string params(s.substr(i + 2, j - i - 2));
    csi(params, s[j]);
    return j + 1;
  }

  // Separate from applySequence because the ASSERT macros need a function that returns void. A
  // failed ASSERT leaves just this function: the cursor stays where it was and apply goes on after
  // the sequence.
  void csi(const std::string& params, char final) {
    if (final == 'H') {
      int row = 1, col = 1;
      // Both numbers must be written out. A bare Esc[H, which a terminal takes as row 1 and column
      // 1, counts as a failure here.
      ASSERT_EQ(std::sscanf(params.c_str(), "%d;%d", &row, &col), 2) << params;
      ASSERT_TRUE(row >= 1 && row <= kModelRows && col >= 1 && col <= cols_) << params;
      cursor_ = Pos{row, col};
    } else if (final == 'J' && params == "2") {
      // The erase leaves the cursor where it is, as on a terminal, so the renderer still has to
      // address its first cell.
      fill(U' ');
    } else if (final == 'm') {
      colours_ = params;
    } else if (params == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible_ = final == 'h';
    } else if (params == "?7" && final == 'l') {
      // Just switching autowrap off is accepted; switching it on again would end in the failure
      // below.
      autowrap_ = false;
    } else {
      ADD_FAILURE() << "unexpected sequence CSI " << params << final;
    }
  }

  // Decodes one character and steps over its bytes, also when they are cut or invalid, so that the
  // rest of the output is still checked.
  std::size_t applyCharacter(std::string_view s, std::size_t i) {
    const Utf8Char c = decodeUtf8(s, i);
    if (c.kind != Utf8Char::Kind::Whole) {
      ADD_FAILURE() << (c.kind == Utf8Char::Kind::Cut ? "cut" : "invalid") << " UTF-8 at " << i;
      return i + c.size;
    }
    put(c.ch);
    return i + c.size;
  }

  // Writes one cell and moves the cursor right. The row needs no check, because csi lets no row
  // outside the model through and nothing here changes it.
  void put(char32_t ch) {
    EXPECT_FALSE(autowrap_) << "cells written with autowrap on";
    if (cursor_.col > cols_) {
      ADD_FAILURE() << "written past column " << cols_ << " on row " << cursor_.row;
      return;
    }
    cells_[static_cast<std::size_t>(cursor_.row - 1)][static_cast<std::size_t>(cursor_.col - 1)] = ch;
    ++cursor_.col;  // stricter than a terminal without autowrap: a second write at the edge fails
  }

  int cols_;
  // Starts as kModelRows empty rows; the fill in the constructor gives them their width.
  std::vector<std::u32string> cells_ = std::vector<std::u32string>(kModelRows);
  Pos cursor_;
  // On at the start, so a first render that wants no cursor has to send the hiding sequence.
  bool cursorVisible_ = true;
  // On at the start, so put reports a failure if cells come before the sequence that switches it
  // off.
  bool autowrap_ = true;
  std::string colours_;
};

// The grid shown with its first cell at origin.
void expectShows(const ScreenModel& model, const TextGrid& grid, Pos origin = Pos{1, 1}) {
  // Just the grid's own cells are compared; what the model shows around them needs a check of its
  // own.
  for (int r = 1; r <= grid.rows(); ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      // With origin (6, 21) the grid's cell (1, 1) is read at row 1 + 6 - 1 = 6 and column 1 + 21
      // - 1 = 21. ASSERT stops at the first wrong cell instead of reporting each one.
      ASSERT_EQ(model.at(Pos{r + origin.row - 1, c + origin.col - 1}), cp437ToUnicode(grid.at(Pos{r, c})))
          << "row " << r << " col " << c;
    }
  }
}

// Does not wrap, so the text must fit in its row: "WORLD" from column 76 ends at column 80. p is a
// copy, and the caller's position does not move.
void putText(TextGrid& grid, Pos p, std::string_view text) {
  for (char c : text) {
    grid.set(p, static_cast<std::uint8_t>(c));
    ++p.col;
  }
}

TEST(TerminalRenderer, FirstRenderSetsColoursClearsAndDrawsTheText) {
  TextGrid grid(kTextRows);
  putText(grid, Pos{1, 1}, "HELLO");
  putText(grid, Pos{25, 76}, "WORLD");
  TerminalRenderer renderer;
  const std::string out = renderer.render(grid, Pos{1, 1}, false);

  // All that comes before the first cell address. Colours, erase and modes must stand here, since
  // they have to take effect before any cell is written.
  const std::string prefix = out.substr(0, out.find("\x1b[1;1H"));
  EXPECT_NE(prefix.find("\x1b[0;37;40m"), std::string::npos);
  EXPECT_NE(prefix.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(prefix.find("\x1b[?7l"), std::string::npos);
  EXPECT_NE(prefix.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1HHELLO\x1b[25;76HWORLD"), std::string::npos);  // the erase did the blanks
  EXPECT_EQ(out.find(' '), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);

  ScreenModel model;
  model.apply(out);
  expectShows(model, grid);
  EXPECT_EQ(model.colours(), "0;37;40");
  EXPECT_FALSE(model.cursorVisible());
}

TEST(TerminalRenderer, NothingChangedGivesNothing) {
  TextGrid grid(kTextRows);
  putText(grid, Pos{3, 3}, "x");
  TerminalRenderer renderer;
  // The output is dropped, but the renderer now takes it as shown. The next call is compared with
  // this state.
  renderer.render(grid, Pos{4, 5}, true);
  EXPECT_EQ(renderer.render(grid, Pos{4, 5}, true), "");
  renderer.render(grid, Pos{4, 5}, false);
  EXPECT_EQ(renderer.render(grid, Pos{4, 5}, false), "");
}

TEST(TerminalRenderer, OneTypedCharacterCostsAFewBytes) {
  TextGrid grid(kTextRows);
  putText(grid, Pos{5, 1}, "? ");
  TerminalRenderer renderer;
  renderer.render(grid, Pos{5, 12}, true);
  grid.set(Pos{5, 12}, 'x');
  const std::string out = renderer.render(grid, Pos{5, 13}, true);
  // The cursor address is sent although writing the x has already moved the terminal's cursor to
  // column 13. The whole is 7 + 1 + 7 = 15 bytes.
  EXPECT_EQ(out, "\x1b[5;12Hx\x1b[5;13H");
  EXPECT_LT(out.size(), 20u);
}

TEST(TerminalRenderer, ChangedRowIsOneRun) {
  TextGrid grid(kTextRows);
  TerminalRenderer renderer;
  renderer.render(grid, Pos{1, 1}, false);
  for (int c = 1; c <= kColumns; c += 2) grid.set(Pos{7, c}, 'A');  // every other cell changes
  const std::string out = renderer.render(grid, Pos{1, 1}, false);
  // The 40 changed cells with an address each would take about 315 bytes; one run over the row
  // takes about 86.
  EXPECT_LT(out.size(), 100u);  // one address and 80 cells, not an address per cell
}

TEST(TerminalRenderer, CursorIsShownHiddenAndMovedOnlyWhenNeeded) {
  const TextGrid grid(kTextRows);
  TerminalRenderer renderer;
  renderer.render(grid, Pos{1, 1}, false);
  // The address comes before the sequence that shows the cursor, so it appears in its new place.
  EXPECT_EQ(renderer.render(grid, Pos{3, 4}, true), "\x1b[3;4H\x1b[?25h");
  EXPECT_EQ(renderer.render(grid, Pos{3, 9}, true), "\x1b[3;9H");
  EXPECT_EQ(renderer.render(grid, Pos{3, 81}, true), "\x1b[3;80H");  // after the last column: shown at 80
  // Column 81 was already cut to 80, and the renderer compares the cut position, so nothing is
  // left to send.
  EXPECT_EQ(renderer.render(grid, Pos{3, 80}, true), "");
  EXPECT_EQ(renderer.render(grid, Pos{3, 80}, false), "\x1b[?25l");
  // Showing the cursor again sends its address too, even though the position is the one sent last.
  EXPECT_EQ(renderer.render(grid, Pos{3, 80}, true), "\x1b[3;80H\x1b[?25h");
}

TEST(TerminalRenderer, CursorIsPlacedAfterTheCells) {
  TextGrid grid(kTextRows);
  TerminalRenderer renderer;
  renderer.render(grid, Pos{10, 10}, true);
  putText(grid, Pos{20, 1}, "abc");
  const std::string out = renderer.render(grid, Pos{10, 10}, true);
  // The cursor asked for has not moved, but writing abc left the terminal's cursor on row 20, so
  // it must be put back.
  EXPECT_EQ(out, "\x1b[20;1Habc\x1b[10;10H");
}

TEST(TerminalRenderer, InvalidateAndANewRowCountRedrawAll) {
  TextGrid text(kTextRows);
  putText(text, Pos{2, 2}, "text");
  TextGrid graphics(kGraphicsRows);
  putText(graphics, Pos{30, 70}, "graphics");
  TerminalRenderer renderer;
  ScreenModel model;
  model.apply(renderer.render(text, Pos{1, 1}, false));
  expectShows(model, text);

  // No invalidate here: the other number of rows must be enough to make the renderer start afresh.
  model.apply(renderer.render(graphics, Pos{1, 1}, false));
  expectShows(model, graphics);

  model.fill(kGarbage);  // something else drew on the terminal
  renderer.invalidate();
  // The grid has not changed since the last render, so without invalidate nothing would be sent
  // and the garbage would stay.
  const std::string out = renderer.render(graphics, Pos{1, 1}, false);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  model.apply(out);
  expectShows(model, graphics);

  model.apply(renderer.render(text, Pos{1, 1}, false));
  expectShows(model, text);
}

// A screen drawn from an origin (centred on a larger terminal): its cells and its cursor where the
// origin puts them, changes sent there too, and the whole screen drawn again where the origin moves.
TEST(TerminalRenderer, AnOriginPlacesTheCellsAndTheCursorAndAMoveRedrawsAll) {
  TextGrid grid(kTextRows);
  putText(grid, Pos{5, 1}, "Please");
  putText(grid, Pos{25, 75}, "corner");
  TerminalRenderer renderer;
  // Wider than the grid: from column 21, its 80 columns end at 100 and leave 20 free on each side.
  ScreenModel model(120);
  model.apply(renderer.render(grid, Pos{6, 3}, true, Pos{6, 21}));
  expectShows(model, grid, Pos{6, 21});
  EXPECT_EQ(model.at(Pos{1, 1}), U' ') << "cleared around it";
  // Row 6 + 6 - 1 = 11 and column 3 + 21 - 1 = 23.
  EXPECT_EQ(model.cursor(), (Pos{11, 23}));
  putText(grid, Pos{6, 3}, "4");
  const std::string typed = renderer.render(grid, Pos{6, 4}, true, Pos{6, 21});
  EXPECT_EQ(typed, "\x1b[11;23H4\x1b[11;24H");
  model.apply(typed);
  expectShows(model, grid, Pos{6, 21});
  // Grid and cursor are the same as before; just the origin differs, and that alone must cause the
  // full redraw.
  model.apply(renderer.render(grid, Pos{6, 4}, true, Pos{1, 1}));
  EXPECT_TRUE(renderer.redrewAll());
  expectShows(model, grid);
  EXPECT_EQ(model.at(Pos{29, 100}), U' ') << "nothing left where it was";
  EXPECT_EQ(model.cursor(), (Pos{6, 4}));
}

// Removes the renderer's CSI sequences; what is left must be the cells' characters only.
std::string withoutCsi(const std::string& s) {
  // An Esc without [ is kept, so the byte check that uses this result fails on it.
  std::string rest;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      i += 2;
      while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x3F) ++i;
      continue;  // i is at the final byte
    }
    rest.push_back(s[i]);
  }
  return rest;
}

TEST(TerminalRenderer, AllCodesGoOutAsGlyphsWithoutControlBytes) {
  TextGrid grid(kGraphicsRows);
  // i runs past 255 and the cast wraps it, so each of the 256 codes appears on the grid. i = 80
  // gives row 2, column 1.
  for (int i = 0; i < kGraphicsRows * kColumns; ++i)
    grid.set(Pos{i / kColumns + 1, i % kColumns + 1}, static_cast<std::uint8_t>(i));
  TerminalRenderer renderer;
  ScreenModel model;
  std::string out = renderer.render(grid, Pos{1, 1}, true);
  model.apply(out);
  expectShows(model, grid);

  // Each cell gets another code than before: the difference 6 * i + 3 is odd and so never a
  // multiple of 256. As 7 is odd too, all 256 codes appear again.
  for (int i = 0; i < kGraphicsRows * kColumns; ++i)
    grid.set(Pos{i / kColumns + 1, i % kColumns + 1}, static_cast<std::uint8_t>(i * 7 + 3));
  const std::string diff = renderer.render(grid, Pos{1, 1}, true);
  model.apply(diff);
  expectShows(model, grid);
  out += diff;

  // The lead and following bytes of longer UTF-8 characters are 0x80 or more and pass.
  for (unsigned char b : withoutCsi(out)) ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b);
}

TEST(TerminalRenderer, CodeZeroIsABlank) {
  TextGrid grid(kTextRows);
  grid.set(Pos{1, 1}, 0);
  grid.set(Pos{1, 3}, 'x');
  TerminalRenderer renderer;
  ScreenModel model;
  const std::string out = renderer.render(grid, Pos{1, 1}, false);
  model.apply(out);
  expectShows(model, grid);
  // The run starts at column 3, so neither the code 0 in column 1 nor the untouched cell beside it
  // was written.
  EXPECT_NE(out.find("\x1b[1;3Hx"), std::string::npos);
}

TEST(TerminalRenderer, AClearedScreenIsErasedNotRepaintedBlankByBlank) {
  TextGrid grid(kTextRows);
  for (int r = 1; r <= kTextRows; r += 2) putText(grid, Pos{r, 5}, std::string(60, 'T'));
  TerminalRenderer renderer;
  ScreenModel model;
  model.apply(renderer.render(grid, Pos{1, 1}, false));
  grid.clear();
  putText(grid, Pos{5, 18}, "Relative Motion Menu");
  const std::string out = renderer.render(grid, Pos{16, 3}, true);
  model.apply(out);
  expectShows(model, grid);
  EXPECT_TRUE(model.cursorVisible());
  EXPECT_EQ(model.cursor(), (Pos{16, 3}));
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  // Painting blanks over the old letters would take more than 700 bytes. The erase, one run of 20
  // characters and the cursor take far fewer.
  EXPECT_LT(out.size(), 100u);
}

// One random change of the grid: a few cells, a line of text, a scroll or a clear.
void mutate(TextGrid& grid, std::mt19937& rng) {
  // One change in ten is a scroll, one a clear and one a line of text; the other seven set
  // scattered cells.
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> row(1, grid.rows());
  std::uniform_int_distribution<int> col(1, kColumns);
  std::uniform_int_distribution<int> code(0, 255);
  std::uniform_int_distribution<int> count(0, 12);
  switch (kind(rng)) {
    case 0:
      grid.scrollUp();
      break;
    case 1:
      grid.clear();
      break;
    case 2: {
      const int r = row(rng);
      for (int c = col(rng); c <= kColumns; ++c) grid.set(Pos{r, c}, static_cast<std::uint8_t>(code(rng)));
      break;
    }
    default:
      // The count can be 0, which leaves the grid as it is and tests a render where at most the
      // cursor changes.
      for (int n = count(rng); n > 0; --n) grid.set(Pos{row(rng), col(rng)}, static_cast<std::uint8_t>(code(rng)));
  }
}

// The fatal error's screen as it is left on the normal screen once the terminal is given back: its
// rows of text, trailing blanks cut, and the report once at the end (not again where the screen
// already ends with it).
TEST(TerminalRenderer, TextWithReportLeavesTheScreenAndItsReportOnce) {
  TextGrid grid(kTextRows);
  const std::string_view working = "Working ....";
  for (std::size_t i = 0; i < working.size(); ++i)
    grid.set(Pos{5, 5 + static_cast<int>(i)}, static_cast<std::uint8_t>(working[i]));
  const std::string report = "Error 5 at pgm-ctr: 181";
  // The blank rows above and below are left out, but the four blanks before column 5 stay.
  EXPECT_EQ(textWithReport(grid, report), "    Working ....\r\nError 5 at pgm-ctr: 181\r\n");
  for (std::size_t i = 0; i < report.size(); ++i)
    grid.set(Pos{6, 1 + static_cast<int>(i)}, static_cast<std::uint8_t>(report[i]));
  EXPECT_EQ(textWithReport(grid, report), "    Working ....\r\nError 5 at pgm-ctr: 181\r\n");
}

TEST(TerminalRenderer, ScreenModelFollowsRandomChanges) {
  std::mt19937 rng(4242);
  std::bernoulli_distribution rare(0.03);
  std::bernoulli_distribution visible(0.7);
  TextGrid text(kTextRows);
  TextGrid graphics(kGraphicsRows);
  bool onGraphics = false;
  TerminalRenderer renderer;
  ScreenModel model;
  for (int step = 0; step < 2000; ++step) {
    // Each grid keeps its contents while the other is shown, so a switch brings back an old
    // screen.
    if (rare(rng)) onGraphics = !onGraphics;
    // Both steps belong together: garbage without invalidate would stay on each cell that does not
    // change.
    if (rare(rng)) {
      model.fill(kGarbage);
      renderer.invalidate();
    }
    TextGrid& grid = onGraphics ? graphics : text;
    mutate(grid, rng);
    // The column may be one past the last, as after typing in column 80; the check below expects
    // it cut to 80.
    const Pos cursor{std::uniform_int_distribution<int>(1, grid.rows())(rng),
                     std::uniform_int_distribution<int>(1, kColumns + 1)(rng)};
    const bool show = visible(rng);
    model.apply(renderer.render(grid, cursor, show));
    // The ASSERT inside expectShows leaves just that function; this wrapper ends the test at the
    // first bad step.
    ASSERT_NO_FATAL_FAILURE(expectShows(model, grid)) << "step " << step;
    ASSERT_EQ(model.cursorVisible(), show) << "step " << step;
    // The place of a hidden cursor is left open, so it is compared only when shown.
    if (show) {
      ASSERT_EQ(model.cursor(), (Pos{cursor.row, std::min(cursor.col, kColumns)})) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace cw
