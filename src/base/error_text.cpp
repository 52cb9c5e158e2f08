// Names and values escaped for a one-line message.
#include "base/error_text.h"

namespace cw {
namespace {

// The length of the UTF-8 character at the start of s when it is whole, printable and not a C1
// control; 0 otherwise.
std::size_t printableUtf8Length(std::string_view s) {
  // Bytes are read as unsigned: where char is signed, 0xC3 would compare as a negative number and
  // miss every range below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  // Two-byte leads start at 0xC2, since 0xC0 and 0xC1 could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is refused here, before the loop would read past
  // it.
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length: the smallest code that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code <= 0x9F) return 0;
  return length;
}

}  // namespace

std::string quotedForMessage(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c >= 0x80) {
      // A refused character loses only its first byte below, so C2 85 (code 0x85, a C1 control)
      // comes out as \xc2\x85 over two turns.
      if (const std::size_t n = printableUtf8Length(text)) {
        out += text.substr(0, n);
        text.remove_prefix(n);
        continue;
      }
    }
    text.remove_prefix(1);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

std::string plainOrQuoted(std::string_view text) {
  std::string quoted = quotedForMessage(text);
  // Every escape is longer than the byte it stands for, so equal sizes, the two quotes allowed
  // for, mean nothing was escaped: a'b gives 6 characters against 5.
  return quoted.size() == text.size() + 2 ? std::string(text) : quoted;
}

}  // namespace cw
