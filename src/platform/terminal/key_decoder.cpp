// Decodes terminal input bytes: UTF-8 characters, control bytes and escape sequences into keys.
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/cp437.h"

namespace cw {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kBel = 0x07;
constexpr std::size_t kMaxCsiBytes = 64;       // a CSI without a final byte by then is noise
constexpr std::size_t kMaxStringBytes = 4096;  // OSC/DCS/APC replies are far shorter
constexpr int kMaxParam = 9999;                // larger parameters mean nothing here

// The marker held after a CR that ended the input, so that a LF in the next feed joins it; pending()
// is true meanwhile, and the flush after the usual wait forgets it (the Enter has been given already).
constexpr std::string_view kAfterCr = "\r";

// What one decoding step found at the front of the bytes.
enum class StepKind { Done, NeedMore };

struct Step {
  StepKind kind = StepKind::Done;
  std::size_t size = 0;  // bytes consumed when Done
  std::optional<TerminalInput> input;
};

constexpr Step needMore() { return Step{StepKind::NeedMore, 0, std::nullopt}; }
constexpr Step skip(std::size_t n) { return Step{StepKind::Done, n, std::nullopt}; }
constexpr Step give(std::size_t n, TerminalInput in) { return Step{StepKind::Done, n, in}; }
constexpr TerminalInput keyInput(Key k) { return TerminalInput{TerminalInput::Kind::Key, k}; }
constexpr Step giveKey(std::size_t n, Key k) { return give(n, keyInput(k)); }

std::uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// ---- escape sequence tables ----

// A key named by the final byte of a sequence: a scan code or, for the keypad, a character code.
struct FinalKey {
  char final;
  std::uint8_t value;
};

// CSI <final>, with or without parameters (CSI 1;5A is Up with Ctrl). CSI R is F3 only with a
// modifier (CSI 1;5R): without one it is the cursor position report.
constexpr std::array<FinalKey, 9> kCsiFinals = {{{'A', scan::kUp},
                                                 {'B', scan::kDown},
                                                 {'C', scan::kRight},
                                                 {'D', scan::kLeft},
                                                 {'H', scan::kHome},
                                                 {'F', scan::kEnd},
                                                 {'P', scan::functionKey(1)},
                                                 {'Q', scan::functionKey(2)},
                                                 {'S', scan::functionKey(4)}}};
constexpr char kCsiShiftTab = 'Z';
constexpr char kCsiModifiedF3 = 'R';

// SS3 (ESC O) <final>: scan codes.
constexpr std::array<FinalKey, 10> kSs3Finals = {{{'A', scan::kUp},
                                                  {'B', scan::kDown},
                                                  {'C', scan::kRight},
                                                  {'D', scan::kLeft},
                                                  {'H', scan::kHome},
                                                  {'F', scan::kEnd},
                                                  {'P', scan::functionKey(1)},
                                                  {'Q', scan::functionKey(2)},
                                                  {'R', scan::functionKey(3)},
                                                  {'S', scan::functionKey(4)}}};

// SS3 keys of the numeric keypad in application mode: character codes.
constexpr std::array<FinalKey, 17> kSs3Keypad = {{{'M', code::kEnter},
                                                  {'j', '*'},
                                                  {'k', '+'},
                                                  {'l', ','},
                                                  {'m', '-'},
                                                  {'n', '.'},
                                                  {'o', '/'},
                                                  {'p', '0'},
                                                  {'q', '1'},
                                                  {'r', '2'},
                                                  {'s', '3'},
                                                  {'t', '4'},
                                                  {'u', '5'},
                                                  {'v', '6'},
                                                  {'w', '7'},
                                                  {'x', '8'},
                                                  {'y', '9'}}};

// CSI n ~ (xterm, rxvt, tmux, the Linux console).
struct TildeKey {
  int number;
  std::uint8_t scan;
};
constexpr std::array<TildeKey, 20> kTildeKeys = {{{1, scan::kHome},
                                                  {7, scan::kHome},
                                                  {4, scan::kEnd},
                                                  {8, scan::kEnd},
                                                  {2, scan::kIns},
                                                  {3, scan::kDel},
                                                  {5, scan::kPgUp},
                                                  {6, scan::kPgDn},
                                                  {11, scan::functionKey(1)},
                                                  {12, scan::functionKey(2)},
                                                  {13, scan::functionKey(3)},
                                                  {14, scan::functionKey(4)},
                                                  {15, scan::functionKey(5)},
                                                  {17, scan::functionKey(6)},
                                                  {18, scan::functionKey(7)},
                                                  {19, scan::functionKey(8)},
                                                  {20, scan::functionKey(9)},
                                                  {21, scan::functionKey(10)},
                                                  {23, scan::functionKey(11)},
                                                  {24, scan::functionKey(12)}}};

// The Linux console's ESC [ [ A..E: F1..F5.
constexpr char kLinuxFirst = 'A';
constexpr char kLinuxLast = 'E';

// xterm's modifier parameter (CSI 1;m A, CSI n;m ~) is 1 plus these bits; Meta counts as Alt.
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModMeta = 8;
constexpr int kMaxModifierParam = 16;

// What ESC before a character gives: Alt with that key, by the key's PC scan code (scan::altScan,
// US layout). Alt+Space stays a space.
constexpr std::uint8_t kCtrlLetterLast = 0x1A;  // Ctrl+A..Ctrl+Z are 1..26
constexpr std::uint8_t kCtrlC = 0x03;           // Break and suspend keep their meaning after ESC
constexpr std::uint8_t kCtrlZ = 0x1A;

template <std::size_t N>
std::optional<std::uint8_t> lookupFinal(const std::array<FinalKey, N>& table, char final) {
  const auto it = std::find_if(table.begin(), table.end(), [final](const FinalKey& e) { return e.final == final; });
  if (it == table.end()) return std::nullopt;
  return it->value;
}

std::optional<std::uint8_t> lookupTilde(int number) {
  const auto it =
      std::find_if(kTildeKeys.begin(), kTildeKeys.end(), [number](const TildeKey& e) { return e.number == number; });
  if (it == kTildeKeys.end()) return std::nullopt;
  return it->scan;
}

// Alt with the key of character c, if the PC has a code for it.
std::optional<Key> altKey(std::uint8_t c) {
  if (c == ' ') return Key::ch(' ');
  if (c == '\n') c = '\r';  // Ctrl+J is Enter's key too
  if (const std::uint8_t s = scan::altScan(static_cast<char>(c)); s != 0) return Key::extended(s);
  if (c == kCtrlC || c == kCtrlZ) return std::nullopt;
  if (c < 1 || c > kCtrlLetterLast) return std::nullopt;
  // Ctrl+Alt+letter: the letter's key.
  return Key::extended(scan::altScan(static_cast<char>('a' + c - 1)));
}

// The modifier held, from xterm's parameter m (absent or out of range: none).
scan::Held heldFromParam(std::optional<int> m) {
  if (!m || *m < 2 || *m > kMaxModifierParam) return scan::Held::None;
  const int bits = *m - 1;
  if (bits & (kModAlt | kModMeta)) return scan::Held::Alt;
  if (bits & kModCtrl) return scan::Held::Ctrl;
  if (bits & kModShift) return scan::Held::Shift;
  return scan::Held::None;
}

Key modifiedKey(std::uint8_t plainScan, scan::Held held) { return Key::extended(scan::withModifier(plainScan, held)); }

// ---- control bytes ----

std::optional<TerminalInput> controlInput(std::uint8_t b) {
  switch (b) {
    case 0x00:
      return std::nullopt;
    case kCtrlC:
      return TerminalInput{TerminalInput::Kind::Break, Key{}};
    case kCtrlZ:
      return TerminalInput{TerminalInput::Kind::Suspend, Key{}};
    case 0x08:
    case 0x7F:
      return keyInput(Key::ch(code::kBackspace));
    case 0x0A:
      return keyInput(Key::ch(code::kEnter));
    default:
      return keyInput(Key::ch(b));  // Tab and the other codes are code page 437 codes
  }
}

// CR, and a LF right after it (one line end from a paste).
Step decodeCr(std::string_view s) {
  const Step enter = giveKey(1, Key::ch(code::kEnter));
  if (s.size() < 2) return enter;
  return byteAt(s, 1) == '\n' ? giveKey(2, Key::ch(code::kEnter)) : enter;
}

// ---- UTF-8 ----

// One UTF-8 character from a lead byte of 0x80 or more; invalid bytes are dropped, the next byte is kept.
Step decodeCharacter(std::string_view s) {
  const Utf8Char c = decodeUtf8(s, 0);
  if (c.kind == Utf8Char::Kind::Cut) return needMore();
  if (c.kind == Utf8Char::Kind::Invalid) return skip(c.size);
  const auto code = unicodeToCp437(c.ch);
  if (!code) return skip(c.size);
  return giveKey(c.size, Key::ch(*code));
}

// ---- escape sequences ----

bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool isParamOrIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }

// The numeric parameters of a parameter string ("1;5" gives 1 and 5; an empty one is absent).
std::array<std::optional<int>, 2> firstTwoParams(std::string_view params) {
  std::array<std::optional<int>, 2> out;
  std::size_t index = 0;
  for (char c : params) {
    if (c == ';' || c == ':') {
      if (++index >= out.size()) break;
      continue;
    }
    if (c < '0' || c > '9') break;
    out[index] = std::min(kMaxParam, out[index].value_or(0) * 10 + (c - '0'));
  }
  return out;
}

// True when the parameters are plain numbers (digits, ';' and ':'), as keys send them.
bool plainParams(std::string_view params) {
  return std::all_of(params.begin(), params.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; });
}

// The key a complete CSI sequence stands for, if any.
std::optional<Key> csiKey(std::string_view params, char final) {
  if (!plainParams(params)) return std::nullopt;  // private markers, intermediates: replies, not keys
  const auto [first, second] = firstTwoParams(params);
  const scan::Held held = heldFromParam(second);
  if (final == '~') {
    const auto plain = first ? lookupTilde(*first) : std::nullopt;
    return plain ? std::optional(modifiedKey(*plain, held)) : std::nullopt;
  }
  if (final == kCsiShiftTab) return Key::extended(scan::kShiftTab);
  if (final == kCsiModifiedF3) {
    const bool key = first == 1 && held != scan::Held::None;
    return key ? std::optional(modifiedKey(scan::functionKey(3), held)) : std::nullopt;
  }
  const auto plain = lookupFinal(kCsiFinals, final);
  return plain ? std::optional(modifiedKey(*plain, held)) : std::nullopt;
}

// Parameters and intermediates, then a final byte, starting at s[start]; size is up to and with the final.
struct SequenceBody {
  StepKind kind = StepKind::Done;
  std::size_t finalAt = 0;  // index of the final byte; 0 when the sequence broke off
};

SequenceBody scanBody(std::string_view s, std::size_t start, std::size_t cap) {
  for (std::size_t i = start; i < s.size(); ++i) {
    if (i >= cap) return SequenceBody{StepKind::Done, 0};
    const std::uint8_t b = byteAt(s, i);
    if (isFinalByte(b)) return SequenceBody{StepKind::Done, i};
    if (!isParamOrIntermediate(b)) return SequenceBody{StepKind::Done, 0};
  }
  return s.size() >= cap ? SequenceBody{StepKind::Done, 0} : SequenceBody{StepKind::NeedMore, 0};
}

// Where a broken-off sequence stops: at the byte that broke it, or at the cap.
std::size_t brokenSize(std::string_view s, std::size_t start, std::size_t cap) {
  std::size_t i = start;
  while (i < s.size() && i < cap && isParamOrIntermediate(byteAt(s, i))) ++i;
  return std::max<std::size_t>(i, 1);
}

// ESC [ [ x: the Linux console's F1..F5.
Step decodeLinuxFunction(std::string_view s) {
  if (s.size() < 4) return needMore();
  const char c = s[3];
  if (!isFinalByte(byteAt(s, 3))) return skip(3);
  if (c >= kLinuxFirst && c <= kLinuxLast) return giveKey(4, Key::extended(scan::functionKey(c - kLinuxFirst + 1)));
  return skip(4);
}

// ESC [ ...: cursor and editing keys; any other complete sequence is swallowed.
Step decodeCsi(std::string_view s) {
  if (s.size() >= 3 && s[2] == '[') return decodeLinuxFunction(s);
  const SequenceBody body = scanBody(s, 2, kMaxCsiBytes);
  if (body.kind == StepKind::NeedMore) return needMore();
  if (body.finalAt == 0) return skip(brokenSize(s, 2, kMaxCsiBytes));
  const std::size_t size = body.finalAt + 1;
  const auto key = csiKey(s.substr(2, body.finalAt - 2), s[body.finalAt]);
  return key ? giveKey(size, *key) : skip(size);
}

// ESC O ...: function and cursor keys, the keypad in application mode (an old form carries the
// modifier as its one parameter: ESC O 2 P is Shift+F1).
Step decodeSs3(std::string_view s) {
  const SequenceBody body = scanBody(s, 2, kMaxCsiBytes);
  if (body.kind == StepKind::NeedMore) return needMore();
  if (body.finalAt == 0) return skip(brokenSize(s, 2, kMaxCsiBytes));
  const std::size_t size = body.finalAt + 1;
  const char final = s[body.finalAt];
  const std::string_view params = s.substr(2, body.finalAt - 2);
  if (!plainParams(params)) return skip(size);
  if (const auto plain = lookupFinal(kSs3Finals, final))
    return giveKey(size, modifiedKey(*plain, heldFromParam(firstTwoParams(params)[0])));
  if (const auto keypad = lookupFinal(kSs3Keypad, final)) return giveKey(size, Key::ch(*keypad));
  return skip(size);
}

// ESC ] / P / _ / ^ / X ...: a string a terminal sends as a reply, ended by BEL or ESC \. Ctrl+C
// and Ctrl+Z end it too, unfinished, and keep their meaning: no reply holds them, and a key that
// ends the program must never vanish into one that broke off.
Step decodeString(std::string_view s) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (i >= kMaxStringBytes) return skip(i);
    const std::uint8_t b = byteAt(s, i);
    if (b == kBel) return skip(i + 1);
    if (b == kCtrlC || b == kCtrlZ) return skip(i);
    if (b != kEscByte) continue;
    if (i + 1 >= s.size()) return needMore();
    return s[i + 1] == '\\' ? skip(i + 2) : skip(i);  // another ESC ends the string and starts anew
  }
  return s.size() >= kMaxStringBytes ? skip(s.size()) : needMore();
}

bool startsString(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

Step decodeEscape(std::string_view s);

// Alt with a key that has no character code: ESC before its sequence (ESC ESC [ A is Alt+Up).
// Otherwise the first ESC is an Esc of its own and the second starts anew.
Step decodeAltSequence(std::string_view s) {
  if (s.size() < 3) return needMore();
  const Step esc = giveKey(1, Key::ch(code::kEsc));
  if (s[2] != '[' && s[2] != 'O') return esc;
  const Step inner = decodeEscape(s.substr(1));
  if (inner.kind == StepKind::NeedMore) return needMore();
  if (!inner.input || inner.input->key.hasCode()) return esc;
  const std::uint8_t scanCode = inner.input->key.scan;
  const auto plain =
      std::find_if(scan::kModifiedScans.begin(), scan::kModifiedScans.end(), [scanCode](const scan::ModifiedScans& m) {
        return m.plain == scanCode || m.shift == scanCode || m.ctrl == scanCode;
      });
  if (plain == scan::kModifiedScans.end()) return giveKey(inner.size + 1, inner.input->key);
  return giveKey(inner.size + 1, modifiedKey(plain->plain, scan::Held::Alt));
}

// ESC and what follows it in the same read (or soon after): a sequence, a reply, or Alt with a key.
Step decodeEscape(std::string_view s) {
  if (s.size() < 2) return needMore();
  const char c = s[1];
  if (c == '[') return decodeCsi(s);
  if (c == 'O') return decodeSs3(s);
  if (startsString(c)) return decodeString(s);
  if (byteAt(s, 1) == kEscByte) return decodeAltSequence(s);
  if (const auto alt = altKey(byteAt(s, 1))) return giveKey(2, *alt);
  if (byteAt(s, 1) >= 0x80) return skip(1);  // Alt with a character the PC has no code for: the character
  return giveKey(1, Key::ch(code::kEsc));    // the next byte is decoded on its own
}

// What the bytes held at the end of the wait give: ESC alone is Esc; ESC and one character that
// could have begun a sequence ([, O, P, ...) is Alt with that character's key; an unfinished
// sequence or character is dropped.
Step decodeAtEnd(std::string_view s) {
  if (byteAt(s, 0) != kEscByte) return skip(s.size());
  if (s.size() == 1 || byteAt(s, 1) == kEscByte) return giveKey(1, Key::ch(code::kEsc));
  if (s.size() == 2) {
    if (const auto alt = altKey(byteAt(s, 1))) return giveKey(2, *alt);
  }
  return skip(s.size());
}

// One step at the front of s (not empty).
Step decodeStep(std::string_view s) {
  const std::uint8_t b = byteAt(s, 0);
  if (b == kEscByte) return decodeEscape(s);
  if (b == '\r') return decodeCr(s);
  if (b < 0x20 || b == 0x7F) {
    const auto in = controlInput(b);
    return in ? give(1, *in) : skip(1);
  }
  if (b < 0x80) return giveKey(1, Key::ch(b));
  return decodeCharacter(s);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<TerminalInput>& out) {
  if (bytes.empty()) return;
  if (held_ == kAfterCr) {
    held_.clear();
    if (!bytes.empty() && bytes.front() == '\n') bytes.remove_prefix(1);
  }
  std::string joined;
  std::string_view s = bytes;
  if (!held_.empty()) {
    joined = held_ + std::string(bytes);
    s = joined;
  }
  held_.clear();
  while (!s.empty()) {
    const Step step = decodeStep(s);
    if (step.kind == StepKind::NeedMore) {
      held_.assign(s);
      return;
    }
    if (step.input) out.push_back(*step.input);
    if (step.size == 1 && s.size() == 1 && s.front() == '\r') held_.assign(kAfterCr);
    s.remove_prefix(step.size);
  }
}

void KeyDecoder::flush(std::vector<TerminalInput>& out) {
  std::string_view s = held_;
  if (s == kAfterCr) s = {};  // the Enter has been given already
  while (!s.empty()) {
    const Step step = decodeAtEnd(s);
    if (step.input) out.push_back(*step.input);
    s.remove_prefix(step.size);
  }
  held_.clear();
}

}  // namespace cw
