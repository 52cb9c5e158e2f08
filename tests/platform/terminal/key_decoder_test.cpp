// Tests of the key decoder: real terminal byte sequences, broken input, split feeds and random input.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace cw {
namespace {

using Inputs = std::vector<TerminalInput>;

// Character keys carry the PC code page's code, not the Unicode value: e acute, U+00E9, is
// expected as ch(130).
TerminalInput ch(std::uint8_t c) { return TerminalInput{TerminalInput::Kind::Key, Key::ch(c)}; }
// Keys without a character are told apart by their scan code; ext(45) is Alt+X and ext(30) is
// Alt+A.
TerminalInput ext(std::uint8_t s) { return TerminalInput{TerminalInput::Kind::Key, Key::extended(s)}; }
const TerminalInput kBreak{TerminalInput::Kind::Break, Key{}};
const TerminalInput kSuspend{TerminalInput::Kind::Suspend, Key{}};
const TerminalInput kEnter = ch(13);
const TerminalInput kEsc = ch(27);
// Expected function keys come from the same scan table as the rest of the program, so the rows
// named "F11 scan code" and "F12 scan code" check the bare numbers 133 and 134 as well.
TerminalInput fn(int n) { return ext(scan::functionKey(n)); }

// Feeds the pieces in turn, then the wait after them is over.
Inputs decodeFlushed(const std::vector<std::string>& pieces) {
  // One decoder takes all the pieces, so a sequence begun in one piece can end in the next.
  KeyDecoder d;
  Inputs out;
  for (const auto& p : pieces) d.feed(p, out);
  // The flush settles what feed held back. A lone ESC becomes the Esc key and ESC [ becomes Alt+[
  // (scan code 26), while an unfinished sequence such as ESC [ 1 ; gives nothing.
  d.flush(out);
  return out;
}

// Makes one key per byte, which is right only for ASCII text: a UTF-8 character of two bytes would
// come out here as two keys, but the decoder gives one at most.
Inputs textKeys(std::string_view text) {
  Inputs out;
  for (char c : text) out.push_back(ch(static_cast<std::uint8_t>(c)));
  return out;
}

// One row of the table: the label printed when the row fails, the bytes fed, and the full output
// expected once the decoder has been flushed.
struct Case {
  const char* what;
  // A std::string keeps its length, so the "NUL dropped" row can hold a zero byte by means of the
  // s suffix. Some literals are cut in two because a hex escape takes in every hex digit after it:
  // "\x03b" would be the single byte 0x3B, not Ctrl+C and then b.
  std::string bytes;
  Inputs expected;
};

// The rows serve both the whole-feed test and the split test, so a new row must have a result that
// does not depend on where its bytes are cut.
const std::vector<Case>& cases() {
  using namespace std::string_literals;
  // Modifier parameters in the rows are 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So
  // ESC [ 1 ; 7 D has 7 - 1 = 6, Alt and Ctrl; Alt wins and the key is Alt+Left, 155. With 6 the
  // sum is 5, Shift and Ctrl, which gives Ctrl+Left, 115. A parameter of 1 means no modifier, and
  // 99 is expected to leave the plain key.
  static const std::vector<Case> table = {
      // characters
      {"ascii", "aZ~ ", {ch('a'), ch('Z'), ch('~'), ch(' ')}},
      {"e acute", "\xC3\xA9", {ch(130)}},
      {"light shade", "\xE2\x96\x91", {ch(176)}},
      {"pi and degree", "\xCF\x80\xC2\xB0", {ch(227), ch(248)}},
      {"smiley glyph is code 1", "\xE2\x98\xBA", {ch(1)}},
      {"euro is not in the code page",
       "a\xE2\x82\xAC"
       "b",
       {ch('a'), ch('b')}},
      {"emoji is not in the code page", "\xF0\x9F\x98\x80x", {ch('x')}},
      // broken UTF-8
      {"stray continuation",
       "\x80\xBF"
       "a",
       {ch('a')}},
      {"overlong slash",
       "\xC0\xAF"
       "a",
       {ch('a')}},
      {"overlong three bytes",
       "\xE0\x80\xAF"
       "a",
       {ch('a')}},
      {"surrogate",
       "\xED\xA0\x80"
       "a",
       {ch('a')}},
      {"above U+10FFFF",
       "\xF4\x90\x80\x80"
       "a",
       {ch('a')}},
      {"invalid lead",
       "\xFF\xFE"
       "a",
       {ch('a')}},
      {"truncated two bytes",
       "\xC3"
       "a",
       {ch('a')}},
      {"truncated three bytes",
       "\xE2\x96"
       "a",
       {ch('a')}},
      {"truncated then a valid sequence", "\xC3\xC3\xA9", {ch(130)}},
      {"truncated then escape", "\xE2\x1b[A", {ext(scan::kUp)}},
      {"truncated at the end", "a\xE2\x96", {ch('a')}},
      // control bytes
      {"CR", "\r", {kEnter}},
      {"LF", "\n", {kEnter}},
      {"CR LF is one Enter", "\r\n", {kEnter}},
      {"CR CR", "\r\r", {kEnter, kEnter}},
      {"LF CR", "\n\r", {kEnter, kEnter}},
      {"CR LF LF", "\r\n\n", {kEnter, kEnter}},
      {"DEL and BS are Backspace", "\x7f\x08", {ch(8), ch(8)}},
      {"Ctrl+C",
       "a\x03"
       "b",
       {ch('a'), kBreak, ch('b')}},
      {"Ctrl+Z", "\x1a", {kSuspend}},
      {"Tab", "\t", {ch(9)}},
      {"NUL dropped", "a\0b"s, {ch('a'), ch('b')}},
      {"other controls are codes", "\x01\x02\x1f", {ch(1), ch(2), ch(31)}},
      // Esc
      {"lone Esc", "\x1b", {kEsc}},
      {"Esc Esc", "\x1b\x1b", {kEsc, kEsc}},
      // Alt: ESC before a key, as a PC gives it (code 0 and the key's scan code)
      {"Alt+x", "\x1bx", {ext(45)}},
      {"Alt+Shift+X is Alt+X", "\x1bX", {ext(45)}},
      {"Alt+letters of each row",
       "\x1bq\x1bp\x1b"
       "a\x1bl\x1bz\x1bm",
       {ext(16), ext(25), ext(30), ext(38), ext(44), ext(50)}},
      {"Alt+digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {ext(120), ext(128), ext(129)}},
      {"Alt+shifted digit", "\x1b!\x1b)", {ext(120), ext(129)}},
      {"Alt+minus, equals, underscore", "\x1b-\x1b=\x1b_", {ext(130), ext(131), ext(130)}},
      {"Alt+punctuation",
       "\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/",
       {ext(39), ext(40), ext(41), ext(43), ext(51), ext(52), ext(53)}},
      {"Alt+Backspace", "\x1b\x7f\x1b\x08", {ext(14), ext(14)}},
      {"Alt+Enter", "\x1b\r", {ext(28)}},
      {"Alt+Tab", "\x1b\t", {ext(165)}},
      {"Ctrl+Alt+A is Alt+A", "\x1b\x01", {ext(30)}},
      {"Alt+Space is a space", "\x1b ", {ch(' ')}},
      {"Esc then Ctrl+C is still Break", "\x1b\x03", {kEsc, kBreak}},
      {"Alt with a character without a PC code", "\x1b\xC3\xA9", {ch(130)}},
      {"Alt+[ when nothing follows", "\x1b[", {ext(26)}},
      {"Alt+O when nothing follows", "\x1bO", {ext(24)}},
      {"Alt+P when nothing follows", "\x1bP", {ext(25)}},
      {"Esc then Alt+x", "\x1b\x1bx", {kEsc, ext(45)}},
      {"Alt+Up with ESC before the sequence", "\x1b\x1b[A", {ext(152)}},
      {"Alt+PgDn with ESC before the sequence", "\x1b\x1b[6~", {ext(161)}},
      {"Alt+F1 with ESC before SS3", "\x1b\x1bOP", {ext(104)}},
      {"Esc before a reply", "\x1b\x1b[?62cq", {kEsc, ch('q')}},
      // xterm, normal and application cursor mode
      {"xterm Up", "\x1b[A", {ext(scan::kUp)}},
      {"xterm Down", "\x1b[B", {ext(scan::kDown)}},
      {"xterm Right", "\x1b[C", {ext(scan::kRight)}},
      {"xterm Left", "\x1b[D", {ext(scan::kLeft)}},
      {"xterm Home", "\x1b[H", {ext(scan::kHome)}},
      {"xterm End", "\x1b[F", {ext(scan::kEnd)}},
      {"app Up", "\x1bOA", {ext(scan::kUp)}},
      {"app Down", "\x1bOB", {ext(scan::kDown)}},
      {"app Right", "\x1bOC", {ext(scan::kRight)}},
      {"app Left", "\x1bOD", {ext(scan::kLeft)}},
      {"app Home", "\x1bOH", {ext(scan::kHome)}},
      {"app End", "\x1bOF", {ext(scan::kEnd)}},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {fn(1), fn(2), fn(3), fn(4)}},
      {"xterm F5-F8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {fn(5), fn(6), fn(7), fn(8)}},
      {"xterm F9-F12", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {fn(9), fn(10), fn(11), fn(12)}},
      {"F11 scan code", "\x1b[23~", {ext(133)}},
      {"F12 scan code", "\x1b[24~", {ext(134)}},
      {"Ins Del", "\x1b[2~\x1b[3~", {ext(scan::kIns), ext(scan::kDel)}},
      {"PgUp PgDn", "\x1b[5~\x1b[6~", {ext(scan::kPgUp), ext(scan::kPgDn)}},
      {"Shift+Tab", "\x1b[Z", {ext(15)}},
      // xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl; Alt wins over Ctrl, Ctrl over Shift
      {"Ctrl+arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D", {ext(141), ext(145), ext(116), ext(115)}},
      {"Alt+arrows", "\x1b[1;3A\x1b[1;3B\x1b[1;3C\x1b[1;3D", {ext(152), ext(160), ext(157), ext(155)}},
      {"Shift+arrows are arrows", "\x1b[1;2A\x1b[1;2D", {ext(scan::kUp), ext(scan::kLeft)}},
      {"Ctrl+Alt+Left is Alt+Left", "\x1b[1;7D", {ext(155)}},
      {"Ctrl+Shift+Left is Ctrl+Left", "\x1b[1;6D", {ext(115)}},
      {"Meta counts as Alt", "\x1b[1;9D", {ext(155)}},
      {"Ctrl+Home End", "\x1b[1;5H\x1b[1;5F", {ext(119), ext(117)}},
      {"Alt+Home End", "\x1b[1;3H\x1b[1;3F", {ext(151), ext(159)}},
      {"Shift+End", "\x1b[1;2F", {ext(scan::kEnd)}},
      {"Ctrl+PgUp PgDn", "\x1b[5;5~\x1b[6;5~", {ext(132), ext(118)}},
      {"Alt+PgUp PgDn", "\x1b[5;3~\x1b[6;3~", {ext(153), ext(161)}},
      {"Ctrl+Ins Del", "\x1b[2;5~\x1b[3;5~", {ext(146), ext(147)}},
      {"Alt+Ins Del", "\x1b[2;3~\x1b[3;3~", {ext(162), ext(163)}},
      {"tmux Ctrl+Home", "\x1b[1;5~", {ext(119)}},
      {"Shift+F1-F4", "\x1b[1;2P\x1b[1;2Q\x1b[1;2R\x1b[1;2S", {ext(84), ext(85), ext(86), ext(87)}},
      {"Ctrl+F3 is no cursor report", "\x1b[1;5R", {ext(96)}},
      {"Alt+F4", "\x1b[1;3S", {ext(107)}},
      {"Shift Ctrl Alt+F5", "\x1b[15;2~\x1b[15;5~\x1b[15;3~", {ext(88), ext(98), ext(108)}},
      {"Ctrl+F10", "\x1b[21;5~", {ext(103)}},
      {"Shift Ctrl Alt+F11", "\x1b[23;2~\x1b[23;5~\x1b[23;3~", {ext(135), ext(137), ext(139)}},
      {"Shift Ctrl Alt+F12", "\x1b[24;2~\x1b[24;5~\x1b[24;3~", {ext(136), ext(138), ext(140)}},
      {"old modifier SS3", "\x1bO2P\x1bO5R", {ext(84), ext(96)}},
      {"modifier parameter out of range", "\x1b[1;99A\x1b[1;1A", {ext(scan::kUp), ext(scan::kUp)}},
      {"keypad Enter and digit", "\x1bOM\x1bOp\x1bOy", {kEnter, ch('0'), ch('9')}},
      // tmux, rxvt, the Linux console
      {"tmux Home End", "\x1b[1~\x1b[4~", {ext(scan::kHome), ext(scan::kEnd)}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {ext(scan::kHome), ext(scan::kEnd)}},
      {"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {fn(1), fn(2), fn(3), fn(4)}},
      {"Linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {fn(1), fn(2), fn(3), fn(4), fn(5)}},
      {"Linux unknown", "\x1b[[Zq", {ch('q')}},
      // replies and reports that are no keys
      {"focus in and out", "\x1b[Iq\x1b[O", {ch('q')}},
      {"bracketed paste", "\x1b[200~hi\x1b[201~", {ch('h'), ch('i')}},
      {"cursor position report", "\x1b[12;40Rq", {ch('q')}},
      {"device attributes", "\x1b[?62;22cq", {ch('q')}},
      {"secondary device attributes", "\x1b[>41;354;0cq", {ch('q')}},
      {"SGR mouse", "\x1b[<0;10;5M\x1b[<0;10;5mq", {ch('q')}},
      {"unknown tilde key", "\x1b[99~\x1b[9999999999~q", {ch('q')}},
      {"private marker before a key final", "\x1b[?1Aq", {ch('q')}},
      {"intermediate byte", "\x1b[2 qq", {ch('q')}},
      {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\q", {ch('q')}},
      {"OSC ended by BEL", "\x1b]10;rgb:ffff/ffff/ffff\x07q", {ch('q')}},
      {"DCS", "\x1bP1$r0m\x1b\\q", {ch('q')}},
      {"APC", "\x1b_Gi=31;OK\x1b\\q", {ch('q')}},
      // broken sequences resume at the byte that broke them
      {"CSI broken by Ctrl+C", "\x1b[1\x03", {kBreak}},
      {"CSI broken by Esc", "\x1b[1\x1b[A", {ext(scan::kUp)}},
      {"CSI broken by UTF-8", "\x1b[\xC3\xA9", {ch(130)}},
      {"OSC broken by Esc", "\x1b]abc\x1b[B", {ext(scan::kDown)}},
      {"SS3 broken by CR", "\x1bO\r", {kEnter}},
      {"OSC broken by Ctrl+C", "\x1b]11;rgb:00\x03q", {kBreak, ch('q')}},
      {"DCS broken by Ctrl+C", "\x1bP1$r\x03", {kBreak}},
      {"APC broken by Ctrl+C", "\x1b_Gi=31\x03", {kBreak}},
      {"PM and SOS broken by Ctrl+C", "\x1b^a\x03\x1bXb\x03", {kBreak, kBreak}},
      {"OSC broken by Ctrl+Z", "\x1b]0;\x1a", {kSuspend}},
      {"SS3 broken by Ctrl+C", "\x1bO1\x03", {kBreak}},
      {"Linux form broken by Ctrl+C", "\x1b[[\x03", {kBreak}},
      {"UTF-8 broken by Ctrl+C", "\xE2\x96\x03", {kBreak}},
      {"Alt sequence broken by Ctrl+C", "\x1b\x1b[\x03", {kEsc, kBreak}},
      {"Linux form broken by CR", "\x1b[[\r", {kEnter}},
      // unfinished at the end: dropped by the flush
      {"unfinished CSI", "a\x1b[1;", {ch('a')}},
      {"unfinished SS3", "\x1bO1", {}},
      {"unfinished OSC", "\x1b]11;rgb", {}},
      {"unfinished OSC at its ESC", "\x1b]11;rgb\x1b", {}},
  };
  return table;
}

TEST(KeyDecoder, DecodesTheTable) {
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists all the
  // failing rows by label.
  for (const Case& c : cases()) EXPECT_EQ(decodeFlushed({c.bytes}), c.expected) << c.what;
}

TEST(KeyDecoder, EverySplitIntoTwoFeedsGivesTheSame) {
  for (const Case& c : cases()) {
    // The bound includes size(), so the first and last rounds feed an empty piece before or after
    // the whole input. The three bytes of ESC [ A give four rounds, k = 0 to 3.
    for (std::size_t k = 0; k <= c.bytes.size(); ++k) {
      // No flush comes between the two pieces. Cut at k = 1, ESC and then [A must still be Up, and
      // the same holds for cuts inside a UTF-8 character or between CR and LF.
      EXPECT_EQ(decodeFlushed({c.bytes.substr(0, k), c.bytes.substr(k)}), c.expected) << c.what << ", split at " << k;
    }
  }
}

// Follows one decoder through the ambiguity of ESC: it may be the Esc key, the Alt prefix or the
// start of a sequence, and only the next bytes or a flush can tell.
TEST(KeyDecoder, EscIsHeldUntilMoreBytesOrTheFlush) {
  KeyDecoder d;
  Inputs out;
  d.feed("a\x1b", out);
  // The a before the ESC comes out at once; only the ESC is kept back.
  EXPECT_EQ(out, Inputs{ch('a')});
  EXPECT_TRUE(d.pending());
  d.feed("[", out);
  // ESC [ is still open, since it is Alt+[ if nothing follows and the start of a cursor key if A
  // does.
  EXPECT_TRUE(d.pending());
  d.feed("A", out);
  EXPECT_FALSE(d.pending());
  // feed appends to the output, so the a from the first call is still in front of Up.
  EXPECT_EQ(out, (Inputs{ch('a'), ext(scan::kUp)}));

  // The same decoder goes on from here, so the steps below also show that a finished sequence
  // leaves nothing behind.
  out.clear();
  d.feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  d.flush(out);
  EXPECT_FALSE(d.pending());
  d.feed("[A", out);  // after the wait, '[' and 'A' are plain keys
  EXPECT_EQ(out, (Inputs{kEsc, ch('['), ch('A')}));

  out.clear();
  d.feed("\x1b", out);
  d.feed("x", out);  // within the wait: Alt+X
  d.feed("\x1b", out);
  d.flush(out);
  d.feed("x", out);  // after it: Esc, then x
  // The same bytes, ESC and x, give one key without a flush between them and two keys with one.
  EXPECT_EQ(out, (Inputs{ext(45), kEsc, ch('x')}));
}

// There is no flush here: the last byte of each input must complete it by itself. The OSC string
// yields no key, yet its closing BEL has to end the pending state too.
TEST(KeyDecoder, NothingPendingAfterCompleteInput) {
  for (const char* bytes : {"a", "\xC3\xA9", "\x1b[A", "\x1bOP", "\x1b]0;x\x07", "\x1bx"}) {
    // A new decoder for each input keeps one failure from spilling into the next check.
    KeyDecoder d;
    Inputs out;
    d.feed(bytes, out);
    EXPECT_FALSE(d.pending()) << bytes;
  }
}

// CR LF counts as one Enter only while the two belong together. The flush ends the pairing, so the
// LF after it is a key press of its own, unlike in the "CR LF is one Enter" row.
TEST(KeyDecoder, LfAfterFlushIsAnotherEnter) {
  KeyDecoder d;
  Inputs out;
  d.feed("\r", out);
  d.flush(out);
  d.feed("\n", out);
  EXPECT_EQ(out, (Inputs{kEnter, kEnter}));
}

// An empty feed is not a flush: it must leave the memory of the CR alone, or the LF would count as
// a second Enter.
TEST(KeyDecoder, CrLfSplitByAnEmptyFeedIsOneEnter) {
  KeyDecoder d;
  Inputs out;
  d.feed("\r", out);
  d.feed("", out);
  d.feed("\n", out);
  EXPECT_EQ(out, Inputs{kEnter});
}

// Feeds bytes one at a time; returns the keys.
Inputs decodeByteByByte(const std::string& bytes) {
  // There is no flush at the end, so keys still held back are missing from the result; callers
  // must compare it with output that was not flushed either.
  KeyDecoder d;
  Inputs out;
  // The view points at the loop's own copy of the byte, which is gone after the round, so the
  // decoder has to copy whatever it holds back.
  for (char b : bytes) d.feed(std::string_view(&b, 1), out);
  return out;
}

// Decodes in one feed and byte by byte; both must agree.
Inputs decodeBothWays(const std::string& bytes) {
  KeyDecoder d;
  Inputs whole;
  d.feed(bytes, whole);
  // A mismatch is recorded without leaving the helper, so the caller still gets the keys and runs
  // its own checks.
  EXPECT_EQ(decodeByteByByte(bytes), whole);
  return whole;
}

TEST(KeyDecoder, EndlessCsiIsDroppedAndDecodingResumes) {
  // The final x tells whether there is a length limit. Without one, the x would end the sequence
  // as its final byte and no key would come out at all; with one, the sequence is given up
  // somewhere among the semicolons and x is a plain key.
  const std::string bytes = "\x1b[" + std::string(1000, ';') + "x";
  const Inputs out = decodeBothWays(bytes);
  // ASSERT leaves the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), ch('x'));
  EXPECT_LT(out.size(), 1000u);  // the first part of it went as one dropped sequence
}

// Does the same for strings, with the introducers of OSC, DCS and APC, which may run much longer
// than a CSI before they are given up.
TEST(KeyDecoder, EndlessStringIsDroppedAndDecodingResumes) {
  for (const char* intro : {"\x1b]", "\x1bP", "\x1b_"}) {
    // ESC [ A breaks off a string that is still open, as in the "OSC broken by Esc" row, so Up
    // must be the last key whatever became of the letters before it.
    const std::string bytes = intro + std::string(20000, 'a') + "\x1b[A";
    const Inputs out = decodeBothWays(bytes);
    ASSERT_FALSE(out.empty()) << intro;
    EXPECT_EQ(out.back(), ext(scan::kUp)) << intro;
    // The exact limit is left open; the bound only demands that part of the letters was swallowed
    // with the string.
    EXPECT_LT(out.size(), 20000u) << intro;
  }
}

// Random bytes leaning towards the ones that start and continue sequences.
std::string randomBytes(std::mt19937& rng, std::size_t n) {
  // Repeated bytes are drawn more often: ESC stands here three times, [ and ; twice. The string is
  // built from a plain literal, so a zero byte added to it would cut off the rest; zeros come from
  // the uniform draw instead.
  static const std::string kInteresting =
      "\x1b\x1b\x1b[[O]P_\\\x07;;0123456789~ABCDHFPQRS\r\n\x7f\x03\x1a\xC3\xE2\xF0\x80\xBF\xA9";
  // The distribution is over int because the standard does not allow character types there; the
  // result is cast to char below.
  std::uniform_int_distribution<int> any(0, 255);
  // Both bounds are inclusive, hence the size less one.
  std::uniform_int_distribution<std::size_t> pick(0, kInteresting.size() - 1);
  std::bernoulli_distribution interesting(0.5);
  std::string s(n, '\0');
  // Half of the bytes come from the list and half from all 256 values, so sequences start often
  // but also break in unexpected places.
  for (char& c : s) c = interesting(rng) ? kInteresting[pick(rng)] : static_cast<char>(any(rng));
  return s;
}

TEST(KeyDecoder, RandomBytesDecodeTheSameInAnyChunks) {
  // The fixed seed makes a failure repeatable. The standard leaves the distributions' algorithms
  // open, so another standard library may produce other bytes from it.
  std::mt19937 rng(20240611);
  const std::string bytes = randomBytes(rng, 1 << 20);

  KeyDecoder whole;
  Inputs expected;
  whole.feed(bytes, expected);
  // A byte can account for one key at most, so more keys than bytes would mean that some input was
  // decoded twice.
  EXPECT_LE(expected.size(), bytes.size());

  KeyDecoder chunked;
  Inputs out;
  std::uniform_int_distribution<std::size_t> chunk(1, 300);
  // Nearly a third of the chunks are forced to one byte, which puts many cuts inside short
  // sequences; the rest are up to 300 bytes long.
  std::bernoulli_distribution tiny(0.3);
  for (std::size_t i = 0; i < bytes.size();) {
    // The last chunk is trimmed to what is left. As i is below size() here, n is at least 1 and
    // the loop ends.
    const std::size_t n = std::min(tiny(rng) ? std::size_t{1} : chunk(rng), bytes.size() - i);
    chunked.feed(std::string_view(bytes).substr(i, n), out);
    i += n;
  }
  EXPECT_EQ(out, expected);
  // Neither decoder was flushed, so input that ends in the middle of a sequence must leave both of
  // them waiting.
  EXPECT_EQ(chunked.pending(), whole.pending());
}

TEST(KeyDecoder, RecoversAfterAFlushWhateverCameBefore) {
  std::mt19937 rng(7);
  // The decoder is shared by all the rounds on purpose: state that outlived a flush would show up
  // in a later round.
  KeyDecoder d;
  std::uniform_int_distribution<std::size_t> chunk(1, 200);
  for (int i = 0; i < 5000; ++i) {
    Inputs out;
    // A random chunk may stop anywhere, such as inside a string, a CSI or a UTF-8 character.
    d.feed(randomBytes(rng, chunk(rng)), out);
    d.flush(out);
    EXPECT_FALSE(d.pending());
    // The keys from the noise are not checked, only the state that it leaves.
    out.clear();
    // Up shows that the ESC was taken as a new start, and q shows that the sequence ended at A and
    // swallowed nothing more.
    d.feed("\x1b[Aq", out);
    // Stops at the first bad round, whose number identifies the chunk under the fixed seed.
    ASSERT_EQ(out, (Inputs{ext(scan::kUp), ch('q')})) << "after chunk " << i;
  }
}

TEST(KeyDecoder, LongMixedPasteDecodesExactly) {
  struct Piece {
    std::string bytes;
    // Empty for a character that the code page lacks, such as the euro sign; the decoder must drop
    // it without a trace.
    std::optional<std::uint8_t> code;
  };
  // No two pieces may merge into something else, or the expected keys would be wrong. There is no
  // ESC, so [ and O stay plain, and CR and LF occur only as a pair, so two pairs in a row are
  // exactly two Enters.
  const std::vector<Piece> alphabet = {{"a", 'a'},
                                       {"Z", 'Z'},
                                       {"7", '7'},
                                       {" ", ' '},
                                       {".", '.'},
                                       {"[", '['},
                                       {"O", 'O'},
                                       {"\xC3\xA9", 130},
                                       {"\xC3\xA4", 132},
                                       {"\xE2\x96\x91", 176},
                                       {"\xE2\x95\x90", 205},
                                       {"\xCF\x80", 227},
                                       {"\xC2\xB0", 248},
                                       {"\xE2\x98\xBA", 1},
                                       {"\xC2\xA0", 255},
                                       {"\xE2\x82\xAC", std::nullopt},
                                       {"\xE4\xB8\xAD", std::nullopt},
                                       {"\xF0\x9F\x98\x80", std::nullopt},
                                       {"\r\n", 13},
                                       {"\t", 9}};
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string paste;
  Inputs expected;
  for (int i = 0; i < 100000; ++i) {
    const Piece& p = alphabet[pick(rng)];
    paste += p.bytes;
    // The expected keys are gathered while the paste is built, without use of the decoder.
    if (p.code) expected.push_back(ch(*p.code));
  }

  KeyDecoder d;
  Inputs out;
  std::uniform_int_distribution<std::size_t> chunk(1, 4096);
  for (std::size_t i = 0; i < paste.size();) {
    // The cuts ignore the piece boundaries, so they can fall inside a character or between CR and
    // LF.
    const std::size_t n = std::min(chunk(rng), paste.size() - i);
    d.feed(std::string_view(paste).substr(i, n), out);
    i += n;
  }
  // No flush is needed before this, since the paste ends with a whole piece.
  EXPECT_EQ(out, expected);
}

TEST(KeyDecoder, PrintableAsciiIsItself) {
  std::string all;
  // Runs from space to ~, 95 characters. 0x7F is left out because it decodes to Backspace, code 8,
  // and not to itself.
  for (int c = 0x20; c < 0x7F; ++c) all.push_back(static_cast<char>(c));
  // O and [ and ] after no Esc are plain characters.
  EXPECT_EQ(decodeFlushed({all}), textKeys(all));
}

}  // namespace
}  // namespace cw
