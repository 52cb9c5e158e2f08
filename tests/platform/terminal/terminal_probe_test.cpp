// Reading what a terminal answers to the capability questions, among keys and in pieces.
#include "platform/terminal/terminal_probe.h"

#include <gtest/gtest.h>

namespace cw {
namespace {

TEST(TerminalProbe, ReadsTheAnswersOfCommonTerminals) {
  struct Case {
    std::string_view name;
    std::string_view reply;
    bool kitty;
    bool sixel;
    std::optional<std::pair<int, int>> cell;
  };
  // The cell size is answered height first, so "6;20;10t" gives the pair (10, 20), width first.
  // Sixel is attribute 4 as a whole parameter of the closing "c" answer: "?63;1;2;4" has it,
  // "?1;2" does not, and the 4 in "64" does not count. A kitty answer counts only with OK.
  const Case cases[] = {
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, std::make_pair(10, 20)},
      {"xterm with sixel", "\x1b[6;17;9t\x1b[?63;1;2;4;6;9;15;22c", false, true, std::make_pair(9, 17)},
      {"tmux", "\x1b[?1;2c", false, false, std::nullopt},
      {"kitty refusing", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c", false, true, std::nullopt},
      {"keys around", "ab\x1b[A\x1b[?64;4c12", false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    TerminalProbe whole;
    whole.scan(c.reply);
    EXPECT_TRUE(whole.answered()) << c.name;
    EXPECT_EQ(whole.kitty(), c.kitty) << c.name;
    EXPECT_EQ(whole.sixel(), c.sixel) << c.name;
    EXPECT_EQ(whole.cellPixels(), c.cell) << c.name;
    // The reply is cut at each inner position, also between Esc and "[" or inside a number, so
    // scan has to carry an unfinished sequence over to the next call.
    for (std::size_t cut = 1; cut < c.reply.size(); ++cut) {
      TerminalProbe split;
      split.scan(c.reply.substr(0, cut));
      split.scan(c.reply.substr(cut));
      EXPECT_EQ(split.answered(), true) << c.name << " cut at " << cut;
      EXPECT_EQ(split.sixel(), c.sixel) << c.name << " cut at " << cut;
      EXPECT_EQ(split.kitty(), c.kitty) << c.name << " cut at " << cut;
    }
  }
}

TEST(TerminalProbe, AsksForKittyOnlyWhenTheProtocolIsOpen) {
  const std::string all = TerminalProbe::query(ProbeQuestions::All);
  const std::string cellSize = TerminalProbe::query(ProbeQuestions::CellSize);
  EXPECT_NE(all.find("\x1b_G"), std::string::npos);
  // Asking for the cell size alone must leave the kitty graphics question out.
  EXPECT_EQ(cellSize.find("\x1b_G"), std::string::npos);
  for (const std::string& q : {all, cellSize}) {
    EXPECT_NE(q.find("\x1b[16t"), std::string::npos);
    EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c") << "the attributes come last: every terminal answers them";
  }
}

// XTSMGRAPHICS: xterm's answer with its largest sixel image; an error status, a malformed answer
// or none leaves it unknown.
TEST(TerminalProbe, ReadsTheLargestSixelImage) {
  struct Case {
    std::string_view name;
    std::string_view reply;
    std::optional<PixelSize> largest;
  };
  // The answer's fields are item, status, width and height. Only item 2 with status 0 and a size
  // above zero gives a value; "?2;3;0S" has an error status and "?1;0;256S" is about another item.
  const Case cases[] = {
      {"xterm", "\x1b[6;13;6t\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c", PixelSize{1000, 1000}},
      {"xterm, raised", "\x1b[?2;0;4096;2160S\x1b[?63;4c", PixelSize{4096, 2160}},
      {"an error status", "\x1b[?2;3;0S\x1b[?63;4c", std::nullopt},
      {"the colour registers instead", "\x1b[?1;0;256S\x1b[?63;4c", std::nullopt},
      {"no size", "\x1b[?2;0;0;0S\x1b[?63;4c", std::nullopt},
      {"not asked there", "\x1b[?62;4c", std::nullopt},
  };
  for (const Case& c : cases) {
    // Here the cut also reaches the end of the reply, so the last round scans it whole and then
    // scans an empty piece.
    for (std::size_t cut = 1; cut <= c.reply.size(); ++cut) {
      TerminalProbe p;
      p.scan(c.reply.substr(0, cut));
      p.scan(c.reply.substr(cut));
      EXPECT_EQ(p.largestImage(), c.largest) << c.name << " cut at " << cut;
    }
  }
  // Asked only where sixel is spoken: after the first answers said so, or with sixel chosen.
  EXPECT_EQ(TerminalProbe::query(ProbeQuestions::All).find("\x1b[?2;1;0S"), std::string::npos);
  EXPECT_EQ(TerminalProbe::query(ProbeQuestions::CellSize).find("S"), std::string::npos);
  EXPECT_NE(TerminalProbe::query(ProbeQuestions::SixelSize).find("\x1b[?2;1;0S"), std::string::npos);
  // The attributes question follows here too, so a terminal that ignores the size question still
  // sends an answer that ends the wait.
  EXPECT_EQ(TerminalProbe::query(ProbeQuestions::LargestSixel), "\x1b[?2;1;0S\x1b[c");
}

TEST(TerminalProbe, JunkIsNoAnswer) {
  TerminalProbe p;
  // One probe takes all three pieces: Esc bytes that start nothing, a number without a final byte,
  // and an attributes answer that breaks off after its 4. Without the final "c" that 4 must not be
  // read as sixel.
  p.scan(std::string(100000, '\x1b'));
  p.scan("\x1b[" + std::string(5000, '1'));
  p.scan("\x1b[?4");
  EXPECT_FALSE(p.answered());
  EXPECT_FALSE(p.sixel());
}

}  // namespace
}  // namespace cw
