// Fuzzes reading a number and a text out of an entry line against a model of its own: the digits
// read by a separate scan, put in a canonical form and converted by the C library's strtod, which
// rounds decimal and hexadecimal digits of any length exactly to the nearest double.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/entry_parse.h"

namespace {

constexpr int kKeptDigits = 18;
constexpr long long kExponentCap = 9999;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view afterBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// "&" numbers: the digits as bits, then as a hexadecimal float that strtod rounds.
double modelWhole(std::string_view s) {
  int bits = 3;
  if (!s.empty()) {
    const char c = upper(s.front());
    if (c == 'H' || c == 'B' || c == 'O' || c == 'Q') {
      bits = c == 'H' ? 4 : c == 'B' ? 1 : 3;
      s.remove_prefix(1);
    }
  }
  std::string binary;
  for (char c : s) {
    const char u = upper(c);
    const int d = isDigit(c) ? c - '0' : (u >= 'A' && u <= 'F') ? u - 'A' + 10 : 99;
    if (d >= (1 << bits)) break;
    for (int b = bits - 1; b >= 0; --b) binary += ((d >> b) & 1) != 0 ? '1' : '0';
  }
  const auto first = binary.find('1');
  if (first == std::string::npos) return 0.0;
  binary.erase(0, first);
  binary.insert(0, (4 - binary.size() % 4) % 4, '0');
  std::string hex = "0x";
  for (std::size_t i = 0; i < binary.size(); i += 4)
    hex += "0123456789abcdef"[std::stoi(binary.substr(i, 4), nullptr, 2)];
  return std::strtod((hex + "p0").c_str(), nullptr);
}

// Decimals: sign, digits with one point, an exponent only when a digit follows its letter and sign.
double modelDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string digits;
  long long digitsBeforePoint = -1;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '.' && digitsBeforePoint < 0) {
      digitsBeforePoint = static_cast<long long>(digits.size());
    } else if (isDigit(s[i])) {
      digits += s[i];
    } else {
      break;
    }
  }
  if (digitsBeforePoint < 0) digitsBeforePoint = static_cast<long long>(digits.size());
  long long exponent = 0;
  if (i < s.size() && (upper(s[i]) == 'E' || upper(s[i]) == 'D')) {
    std::size_t j = i + 1;
    const bool minus = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    for (; j < s.size() && isDigit(s[j]); ++j) exponent = std::min(kExponentCap, exponent * 10 + (s[j] - '0'));
    if (minus) exponent = -exponent;
  }
  if (digits.empty()) return 0.0;
  const auto first = digits.find_first_not_of('0');
  double magnitude = 0.0;
  if (first != std::string::npos) {
    const std::string kept = digits.substr(first, kKeptDigits);  // later digits count as zeros
    const long long scale =
        digitsBeforePoint - static_cast<long long>(first) - static_cast<long long>(kept.size()) + exponent;
    magnitude = std::strtod((kept + "e" + std::to_string(scale)).c_str(), nullptr);
  }
  return negative ? -magnitude : magnitude;
}

std::string modelText(std::string_view s) {
  s = afterBlanks(s);
  if (!s.empty() && s.front() == '"') {
    s.remove_prefix(1);
    return std::string(s.substr(0, s.find('"')));
  }
  return std::string(s.substr(0, s.find(',')));
}

[[noreturn]] void mismatch(std::string_view entry, const char* what, double got, double want) {
  std::fprintf(stderr, "%s differs for entry of %zu bytes: got %a, model %a\n", what, entry.size(), got, want);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view entry(reinterpret_cast<const char*>(data), size);
  const cw::ParsedNumber got = cw::parseEntryNumber(entry);
  const std::string_view s = afterBlanks(entry);
  const double want = !s.empty() && s.front() == '&' ? modelWhole(s.substr(1)) : modelDecimal(s);
  if (std::memcmp(&got.value, &want, sizeof want) != 0) mismatch(entry, "number", got.value, want);
  if (got.overflowed != std::isinf(want)) mismatch(entry, "overflow flag", got.overflowed, std::isinf(want));
  if (cw::parseEntryText(entry) != modelText(entry)) mismatch(entry, "text", 0, 0);
  return 0;
}
