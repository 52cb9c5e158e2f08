// Parses a key script into keys, naming the line and column of the first thing it cannot read.
#include "platform/notation/key_script.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <charconv>

#include "console/cp437.h"

namespace cw {
namespace {

// Converts both ways between script text and the byte string that KeyScript stores. parseKeyScript
// walks the text once, handing plain runs whole to pushCodes and passing line ends, bracketed
// names and other characters to push one key at a time. Going back, notation and keyScriptNotation
// both rely on appendKey, which picks a spelling the parser accepts. The two directions share
// kNames and the plain-run test, so a change to either must keep text and keys matching both ways.
struct NamedKey {
  std::string_view name;
  KeyEvent key;
};

constexpr KeyEvent kKey(std::uint8_t c) { return KeyEvent::of(Key::ch(c)); }
constexpr KeyEvent kExt(std::uint8_t s) { return KeyEvent::of(Key::extended(s)); }

// <Scan N>: any key without a character code, by its PC scan code N (1 to 255).
constexpr std::string_view kScanPrefix = "Scan ";
constexpr unsigned kMaxCode = 255;

// Read by lookUp for parsing and by appendExtendedKey for writing. The size must equal the number
// of entries: a spare one would have an empty name, which lookUp would match for a stray <.
constexpr std::array<NamedKey, 26> kNames = {{
    {"Enter", kKey(code::kEnter)},
    {"Esc", kKey(code::kEsc)},
    {"BS", kKey(code::kBackspace)},
    {"Left", kExt(scan::kLeft)},
    {"Right", kExt(scan::kRight)},
    {"Up", kExt(scan::kUp)},
    {"Down", kExt(scan::kDown)},
    {"Home", kExt(scan::kHome)},
    {"End", kExt(scan::kEnd)},
    {"PgUp", kExt(scan::kPgUp)},
    {"PgDn", kExt(scan::kPgDn)},
    {"Ins", kExt(scan::kIns)},
    {"Del", kExt(scan::kDel)},
    {"F1", kExt(scan::functionKey(1))},
    {"F2", kExt(scan::functionKey(2))},
    {"F3", kExt(scan::functionKey(3))},
    {"F4", kExt(scan::functionKey(4))},
    {"F5", kExt(scan::functionKey(5))},
    {"F6", kExt(scan::functionKey(6))},
    {"F7", kExt(scan::functionKey(7))},
    {"F8", kExt(scan::functionKey(8))},
    {"F9", kExt(scan::functionKey(9))},
    {"F10", kExt(scan::functionKey(10))},
    {"F11", kExt(scan::functionKey(11))},
    {"F12", kExt(scan::functionKey(12))},
    {"Break", KeyEvent::brk()},
}};

// Ignores case, so <pgup> finds PgUp. The casts keep bytes above 127 from reaching tolower as
// negative values, which is undefined.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<KeyEvent> scanKey(std::string_view name) {
  if (name.size() <= kScanPrefix.size() || !sameName(name.substr(0, kScanPrefix.size()), kScanPrefix))
    return std::nullopt;
  const std::string_view digits = name.substr(kScanPrefix.size());
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars skips no spaces and must stop exactly at the end: "Scan 75" gives 75, while "Scan
  // 7x", "Scan 0" and "Scan 256" are refused. 0 is kept out because the stored pair 0, 0 means
  // Break.
  if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > kMaxCode) return std::nullopt;
  return kExt(static_cast<std::uint8_t>(value));
}

std::optional<KeyEvent> lookUp(std::string_view name) {
  if (sameName(name, "lt")) return kKey('<');
  if (const auto key = scanKey(name)) return key;
  for (const NamedKey& n : kNames)
    if (sameName(name, n.name)) return n.key;
  return std::nullopt;
}

std::optional<std::uint8_t> codeOf(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return static_cast<std::uint8_t>(cp);  // control codes stand for themselves
  return unicodeToCp437(cp);
}

// Printable ASCII but '<': code page 437 and Unicode agree on it, and the notation writes it as
// itself. Most of a script is such characters, taken a run at a time.
bool isPlain(char c) { return c >= 0x20 && c <= 0x7E && c != '<'; }

// Gives 0 at the end of text or when the character at i has to be handled as a single key.
std::size_t plainRunAt(std::string_view text, std::size_t i) {
  std::size_t end = i;
  while (end < text.size() && isPlain(text[end])) ++end;
  return end - i;
}

ParsedScript failAt(int line, int column, std::string message) {
  return ParsedScript{{}, ScriptError{line, column, std::move(message)}};
}

// The notation of one key with a character code: its character, or a name where the character
// would read as something else.
void appendCharacterKey(std::string& out, std::uint8_t code) {
  switch (code) {
    case code::kEnter:
      out += '\n';
      return;
    case code::kBackspace:
      out += "<BS>";
      return;
    case code::kEsc:
      out += "<Esc>";
      return;
    case '<':
      out += "<lt>";
      return;
    default:
      appendUtf8(out, cp437ToUnicode(code));  // control codes as their glyphs, which read back as the code
  }
}

// Searches kNames by key, so a scan code listed there is written by its name and any other in the
// numeric form that scanKey reads back.
void appendExtendedKey(std::string& out, std::uint8_t scanCode) {
  const KeyEvent key = kExt(scanCode);
  const auto named = std::find_if(kNames.begin(), kNames.end(), [&](const NamedKey& n) { return n.key == key; });
  out += named != kNames.end() ? "<" + std::string(named->name) + ">"
                               : "<" + std::string(kScanPrefix) + std::to_string(scanCode) + ">";
}

void appendKey(std::string& out, const KeyEvent& k) {
  if (k.kind == KeyEvent::Kind::Break) {
    out += "<Break>";
  } else if (k.key.hasCode()) {
    appendCharacterKey(out, k.key.code);
  } else {
    appendExtendedKey(out, k.key.scan);
  }
}

}  // namespace

void KeyScript::push(KeyEvent key) {
  assert(key.kind != KeyEvent::Kind::None);
  if (key.kind == KeyEvent::Kind::Break) {
    bytes_.append(2, '\0');
  } else if (key.key.hasCode()) {
    // Only the code byte is stored, so a scan code beside it would be lost on reading back.
    assert(key.key.scan == 0);
    bytes_ += static_cast<char>(key.key.code);
  } else {
    assert(key.key.scan != 0);
    bytes_ += '\0';
    bytes_ += static_cast<char>(key.key.scan);
  }
  ++count_;
}

void KeyScript::pushCodes(std::string_view codes) {
  // A zero would be read as the start of a two-byte key, and count_ can grow by the length only
  // because each byte is a whole key.
  assert(codes.find('\0') == std::string_view::npos);
  bytes_ += codes;
  count_ += codes.size();
}

std::vector<KeyEvent> KeyScript::all() const {
  std::vector<KeyEvent> keys;
  keys.reserve(count_);
  std::size_t offset = 0;
  while (const auto key = next(offset)) keys.push_back(*key);
  return keys;
}

// from must lie on a key boundary: with the bytes 0, 75 stored, starting at the second would write
// K instead of the extended key.
std::string KeyScript::notation(std::size_t from, std::size_t to) const {
  assert(from <= to && to <= bytes_.size());
  // Cut at the requested end so that a plain run cannot go past it.
  const std::string_view stored = std::string_view(bytes_).substr(0, to);
  std::string out;
  out.reserve(to - from);
  for (std::size_t i = from; i < to;) {
    if (const std::size_t plain = plainRunAt(stored, i); plain > 0) {  // keys of plain codes, whole
      out += stored.substr(i, plain);
      i += plain;
    } else {
      // next moves i past the whole key, so a scan code that looks like a letter is not tested as
      // plain text.
      appendKey(out, *next(i));
    }
  }
  return out;
}

ParsedScript parseKeyScript(std::string_view text) {
  ParsedScript out;
  out.keys.reserveBytes(text.size());  // every key takes at least as many bytes of text as it is stored in
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t plain = plainRunAt(text, i); plain > 0) {
      out.keys.pushCodes(text.substr(i, plain));
      i += plain;
      column += static_cast<int>(plain);
      continue;
    }
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      out.keys.push(kKey(code::kEnter));
      // A \r\n pair counts as one Enter and one line, as does either character alone.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      ++line;
      column = 1;
      continue;
    }
    if (c == '<') {
      const std::size_t close = text.find('>', i + 1);
      // A name must close before the next < or line end. In <Up<F1> the first > is at 6 but stop
      // is 3, so name stays empty, lookUp finds nothing and the error points at the first <.
      const std::size_t stop = text.find_first_of("<\r\n", i + 1);
      const std::string_view name =
          close == std::string_view::npos || close > stop ? std::string_view{} : text.substr(i + 1, close - i - 1);
      const auto key = lookUp(name);
      if (!key) {
        const std::string shown = name.empty() ? std::string("<") : "<" + std::string(name) + ">";
        return failAt(line, column, "unknown key name " + shown + " (write <lt> for a literal <)");
      }
      out.keys.push(*key);
      // A name that was found is ASCII, so its bytes equal its characters; 2 adds the brackets.
      column += static_cast<int>(name.size()) + 2;
      // close is a real position here, since an empty name finds no key.
      i = close + 1;
      continue;
    }
    const Utf8Char decoded = decodeUtf8(text, i);
    if (decoded.kind != Utf8Char::Kind::Whole) return failAt(line, column, "bytes that are not UTF-8");
    const auto code = codeOf(decoded.ch);
    // Code 0 is refused too, as a stored 0 starts a two-byte key.
    if (!code || *code == 0) return failAt(line, column, "a character that code page 437 lacks");
    out.keys.push(kKey(*code));
    i += decoded.size;
    ++column;
  }
  out.keys.shrinkToFit();
  return out;
}

std::string keyScriptNotation(const std::vector<KeyEvent>& keys) {
  std::string out;
  for (const KeyEvent& k : keys) appendKey(out, k);
  return out;
}

}  // namespace cw
