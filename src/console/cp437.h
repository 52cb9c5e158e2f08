// Code page 437: each code's Unicode character, the way back, and the letter case of the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

// The Unicode character shown for a code; control codes show as their glyphs, code 0 as a blank.
char32_t cp437ToUnicode(std::uint8_t code);
// The code of a Unicode character, or nullopt when code page 437 lacks it (U+0000 has none either).
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);
// What the bytes at text[i] (i < text.size()) hold: a whole UTF-8 character, the start of one that
// the text ends inside, or bytes that are not UTF-8 (overlong forms, surrogates and values above
// U+10FFFF included).
struct Utf8Char {
  enum class Kind { Whole, Cut, Invalid };
  Kind kind = Kind::Invalid;
  char32_t ch = 0;       // the character, when Whole
  std::size_t size = 0;  // Whole: its length in bytes; Cut: the bytes to the end; Invalid: the bytes
                         // to drop (at least 1), after which the next character may start
};
Utf8Char decodeUtf8(std::string_view text, std::size_t i);
// Appends ch as UTF-8.
void appendUtf8(std::string& out, char32_t ch);
// The UTF-8 form of a text of codes.
std::string cp437ToUtf8(std::string_view codes);

// Upper case: a-z and the seven code page 437 letters that have a capital in the set.
std::uint8_t toUpper(std::uint8_t code);
std::string toUpper(std::string_view text);

}  // namespace cw
