// Parses a key script into keys, naming the line and column of the first thing it cannot read.
#include "platform/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/cp437.h"

namespace cw {
namespace {

// Turns script text into keys in one pass from left to right, keeping the line and column for
// messages. Each step takes a line end, a name in angle brackets or one UTF-8 character, in that
// order of tests, and moves past exactly what it consumed. One table of names serves both the
// parser and the help text, so a name added there reaches both.
struct NamedKey {
  std::string_view name;
  ScriptKey key;
};

constexpr ScriptKey kKey(std::uint8_t c) { return ScriptKey{ScriptKey::Kind::Key, Key::ch(c)}; }
constexpr ScriptKey kExt(std::uint8_t s) { return ScriptKey{ScriptKey::Kind::Key, Key::extended(s)}; }

constexpr std::array<NamedKey, 26> kNames = {{
    {"Enter", kKey(code::kEnter)},   {"Esc", kKey(code::kEsc)},       {"BS", kKey(code::kBackspace)},
    {"Left", kExt(scan::kLeft)},     {"Right", kExt(scan::kRight)},   {"Up", kExt(scan::kUp)},
    {"Down", kExt(scan::kDown)},     {"Home", kExt(scan::kHome)},     {"End", kExt(scan::kEnd)},
    {"PgUp", kExt(scan::kPgUp)},     {"PgDn", kExt(scan::kPgDn)},     {"Ins", kExt(scan::kIns)},
    {"Del", kExt(scan::kDel)},       {"F1", kExt(scan::functionKey(1))}, {"F2", kExt(scan::functionKey(2))},
    {"F3", kExt(scan::functionKey(3))}, {"F4", kExt(scan::functionKey(4))}, {"F5", kExt(scan::functionKey(5))},
    {"F6", kExt(scan::functionKey(6))}, {"F7", kExt(scan::functionKey(7))}, {"F8", kExt(scan::functionKey(8))},
    {"F9", kExt(scan::functionKey(9))}, {"F10", kExt(scan::functionKey(10))}, {"F11", kExt(scan::functionKey(11))},
    {"F12", kExt(scan::functionKey(12))}, {"Break", ScriptKey{ScriptKey::Kind::Break, {}}},
}};

// Ignores the case of ASCII letters, so <ENTER> is Enter. Sizes are compared first because
// std::equal reads as many characters of b as a has; the casts matter because tolower is undefined
// for negative char values.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<ScriptKey> lookUp(std::string_view name) {
  // "lt" is kept out of kNames, so keyScriptNames adds it by hand.
  if (sameName(name, "lt")) return kKey('<');
  for (const NamedKey& n : kNames)
    if (sameName(name, n.name)) return n.key;
  return std::nullopt;
}

std::optional<std::uint8_t> codeOf(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return static_cast<std::uint8_t>(cp);  // control codes stand for themselves
  return unicodeToCp437(cp);
}

// The result is built afresh, so keys read before the error are dropped.
ParsedScript failAt(int line, int column, std::string message) {
  return ParsedScript{{}, ScriptError{line, column, std::move(message)}};
}

}  // namespace

ParsedScript parseKeyScript(std::string_view text) {
  ParsedScript out;
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      out.keys.push_back(kKey(code::kEnter));
      // CR LF counts as one Enter and one line; a lone CR or LF does too.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      ++line;
      column = 1;
      continue;
    }
    if (c == '<') {
      const std::size_t close = text.find('>', i + 1);
      // A name must close before the next "<" or line end. In "a<b<Esc>" the first "<" finds its
      // ">" at 7 but stops at 3, so the name is left empty, the lookup fails and the error points
      // at that "<".
      const std::size_t stop = text.find_first_of("<\r\n", i + 1);
      const std::string_view name =
          close == std::string_view::npos || close > stop ? std::string_view{} : text.substr(i + 1, close - i - 1);
      const auto key = lookUp(name);
      if (!key) {
        const std::string shown = name.empty() ? std::string("<") : "<" + std::string(name) + ">";
        return failAt(line, column, "unknown key name " + shown + " (write <lt> for a literal <)");
      }
      out.keys.push_back(*key);
      // The 2 is for the brackets: <Esc> moves the column by 5. Known names are ASCII, so bytes
      // equal characters.
      column += static_cast<int>(name.size()) + 2;
      i = close + 1;
      continue;
    }
    const auto decoded = decodeUtf8(text, i);
    if (!decoded) return failAt(line, column, "bytes that are not UTF-8");
    const auto code = codeOf(decoded->first);
    // A NUL passes codeOf as 0 and is refused here, since a character code of 0 marks a key
    // without one.
    if (!code || *code == 0) return failAt(line, column, "a character that code page 437 lacks");
    out.keys.push_back(kKey(*code));
    i += decoded->second;
    ++column;
  }
  return out;
}

std::string keyScriptNames() {
  std::string names;
  for (const NamedKey& n : kNames) names += "<" + std::string(n.name) + "> ";
  return names + "<lt>";
}

}  // namespace cw
