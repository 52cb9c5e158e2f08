// The key-script notation: characters, line ends, names, and errors that name their place.
#include "platform/notation/key_script.h"

#include <gtest/gtest.h>

#include <random>

namespace cw {
namespace {

KeyEvent k(std::uint8_t c) { return KeyEvent::of(Key::ch(c)); }
KeyEvent x(std::uint8_t s) { return KeyEvent::of(Key::extended(s)); }

TEST(KeyScript, CharactersNamesAndLineEnds) {
  const ParsedScript p = parseKeyScript("a1<Enter><F1><f12><lt>é\r\n<Break><Left><BS><Esc>\n<Scan 15><scan 255>");
  ASSERT_FALSE(p.error);
  const std::vector<KeyEvent> want = {k('a'),          k('1'), k(13), x(59), x(134), k('<'), k(130), k(13),
                                      KeyEvent::brk(), x(75),  k(8),  k(27), k(13),  x(15),  x(255)};
  EXPECT_EQ(p.keys.all(), want);
}

// Every key the console knows has a notation that reads back as that key.
TEST(KeyScript, EveryKeyReadsBackFromItsNotation) {
  std::vector<KeyEvent> keys = {KeyEvent::brk()};
  for (int c = 1; c <= 255; ++c) keys.push_back(k(static_cast<std::uint8_t>(c)));
  for (int s = 1; s <= 255; ++s) keys.push_back(x(static_cast<std::uint8_t>(s)));
  const std::string notation = keyScriptNotation(keys);
  const ParsedScript p = parseKeyScript(notation);
  ASSERT_FALSE(p.error) << p.error->message << " at column " << p.error->column;
  EXPECT_EQ(p.keys.all(), keys);
  EXPECT_EQ(keyScriptNotation({k('<'), k(13), x(scan::kF1), x(15)}), "<lt>\n<F1><Scan 15>");
}

// The notation of stored keys, whole or from any key to any later one, is that of the same keys
// one by one: runs of plain characters, the characters that are named or drawn as glyphs (<, DEL,
// tab, é) and the keys without a code alike.
TEST(KeyScript, NotationOfAStretchIsThatOfItsKeys) {
  const ParsedScript p = parseKeyScript("ab<lt>c\x7f\t1.5é\n<F1>x y<Break>~<Scan 15><BS><Esc>zz");
  ASSERT_FALSE(p.error);
  const std::vector<KeyEvent> keys = p.keys.all();
  std::vector<std::size_t> offsets = {0};
  for (std::size_t at = 0; p.keys.next(at);) offsets.push_back(at);
  ASSERT_EQ(offsets.size(), keys.size() + 1);
  for (std::size_t from = 0; from < offsets.size(); ++from)
    for (std::size_t to = from; to < offsets.size(); ++to)
      EXPECT_EQ(p.keys.notation(offsets[from], offsets[to]),
                keyScriptNotation(
                    {keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(to)}))
          << from << " to " << to;
  EXPECT_EQ(p.keys.notation(), "ab<lt>c\u2302\u25cb1.5é\n<F1>x y<Break>~<Scan 15><BS><Esc>zz");
}

// A script is held in about a byte per key, not in a wide element per key.
TEST(KeyScript, KeysAreHeldInAboutAByteEach) {
  const std::string text = std::string(100000, '5') + "<F1><Break>";
  const ParsedScript p = parseKeyScript(text);
  EXPECT_EQ(p.keys.size(), 100002u);
  EXPECT_EQ(p.keys.storedBytes(), 100004u);
}

TEST(KeyScript, ErrorsNameLineAndColumn) {
  struct Case {
    std::string_view text;
    int line;
    int column;
  };
  for (const Case& c : {Case{"12\nab<Nope>", 2, 3}, Case{"<Enter>x<", 1, 9}, Case{"a < b", 1, 3},
                        Case{"ok\n\xff", 2, 1}, Case{"日本", 1, 1}, Case{"<Enter\n>", 1, 1}, Case{"x<Scan 0>", 1, 2},
                        Case{"<Scan 256>", 1, 1}, Case{"<Scan 1x>", 1, 1}, Case{"<Scan >", 1, 1}}) {
    const ParsedScript p = parseKeyScript(c.text);
    ASSERT_TRUE(p.error) << c.text;
    EXPECT_EQ(p.error->line, c.line) << c.text;
    EXPECT_EQ(p.error->column, c.column) << c.text;
    EXPECT_EQ(p.keys.size(), 0u);
  }
}

TEST(KeyScript, BytesThatAreNotUtf8AreToldAsSuch) {
  for (std::string_view text : {"\xF5\x80\x80", "\xED\xA0\x80", "\xC0\xAF", "\xE2\x82", "\x80"}) {
    const ParsedScript p = parseKeyScript(text);
    ASSERT_TRUE(p.error) << testing::PrintToString(text);
    EXPECT_EQ(p.error->message, "bytes that are not UTF-8") << testing::PrintToString(text);
  }
}

TEST(KeyScript, RandomBytesGiveKeysOrAnError) {
  std::mt19937 rng(20261221);
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 64, '\0');
    for (char& c : text) c = static_cast<char>(rng() % 4 == 0 ? "<>\n\r"[rng() % 4] : rng() % 256);
    const ParsedScript p = parseKeyScript(text);
    EXPECT_TRUE(p.error.has_value() || p.keys.size() <= text.size());
    if (p.error) {
      EXPECT_GE(p.error->line, 1);
      EXPECT_GE(p.error->column, 1);
    }
  }
}

TEST(KeyScript, HugeScriptParses) {
  const std::string big(200000, '7');
  EXPECT_EQ(parseKeyScript(big).keys.size(), big.size());
}

}  // namespace
}  // namespace cw
