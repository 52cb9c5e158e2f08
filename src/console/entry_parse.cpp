// Reads the number or the text field at the start of a typed entry line.
#include "console/entry_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/float_chars.h"

namespace cw {
namespace {

constexpr int kSignificantDigits = 18;
constexpr int kMaxExponent = 9999;             // a typed exponent above this counts as this
constexpr std::int64_t kOrderAboveMax = 309;   // leading digit at 10^309 or more: beyond every double
constexpr std::int64_t kOrderBelowMin = -325;  // leading digit at 10^-325 or less: rounds to zero
constexpr int kBitsInWord = 64;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A cursor over the entry that never reads past its end: past it, peek gives code 0, which
// continues nothing.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  bool atEnd() const { return pos_ >= text_.size(); }
  void skip(std::size_t n = 1) { pos_ += n; }
  void skipBlanks() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t')) skip();
  }
  std::string_view rest() const { return text_.substr(pos_ < text_.size() ? pos_ : text_.size()); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of the base, or -1.
int digitValue(char c, int base) {
  int v = -1;
  if (isDecimalDigit(c))
    v = c - '0';
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  return v < base ? v : -1;
}

struct BasePrefix {
  char letter;
  int bitsPerDigit;
};
constexpr BasePrefix kBasePrefixes[] = {{'H', 4}, {'B', 1}, {'O', 3}, {'Q', 3}};
constexpr int kOctalBits = 3;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

ParsedNumber finish(double value) { return {value, std::isinf(value)}; }

// The digits after "&" (and its base letter), rounded to the nearest double however many there are.
ParsedNumber parseWholeNumber(Reader& in, bool& anyDigit) {
  int bits = kOctalBits;
  for (const BasePrefix& p : kBasePrefixes) {
    if (upper(in.peek()) == p.letter) {
      bits = p.bitsPerDigit;
      in.skip();
      break;
    }
  }
  const int base = 1 << bits;
  std::uint64_t word = 0;  // the leading digits, as many as fit in 64 bits
  bool lostBits = false;   // a nonzero digit fell off the end of word
  std::int64_t droppedDigits = 0;
  for (int d; !in.atEnd() && (d = digitValue(in.peek(), base)) >= 0; in.skip()) {
    anyDigit = true;
    if (droppedDigits == 0 && (word >> (kBitsInWord - bits)) == 0) {
      word = (word << bits) | static_cast<std::uint64_t>(d);
    } else {
      lostBits = lostBits || d != 0;
      if (droppedDigits < std::numeric_limits<int>::max() / kBitsInWord) ++droppedDigits;
    }
  }
  if (droppedDigits == 0) return finish(static_cast<double>(word));
  // word has at least 60 significant bits here, so a sticky low bit makes its rounding correct.
  const double mantissa = static_cast<double>(lostBits ? (word | 1u) : word);
  const std::int64_t shift = droppedDigits * bits;
  // Tested before scaling, so that an overflow leaves no floating-point fault behind.
  if (std::ilogb(mantissa) + shift >= std::numeric_limits<double>::max_exponent) return finish(kInfinity);
  return finish(std::ldexp(mantissa, static_cast<int>(shift)));
}

// A decimal as up to 18 significant digits times a power of ten.
struct DecimalDigits {
  std::uint64_t digits = 0;
  int count = 0;           // significant digits kept
  std::int64_t scale = 0;  // value = digits * 10^scale
  bool anyDigit = false;   // a digit was typed, zeros included
};

// Digits with at most one point; significant digits past the 18th count as zeros.
DecimalDigits readMantissa(Reader& in) {
  DecimalDigits m;
  bool afterPoint = false;
  for (; !in.atEnd(); in.skip()) {
    const char c = in.peek();
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!isDecimalDigit(c)) break;
    m.anyDigit = true;
    if (m.count == 0 && c == '0') {  // a leading zero only moves the point
      if (afterPoint) --m.scale;
    } else if (m.count < kSignificantDigits) {
      m.digits = m.digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++m.count;
      if (afterPoint) --m.scale;
    } else if (!afterPoint) {  // a digit past the 18th counts as zero
      ++m.scale;
    }
  }
  return m;
}

// An "E"/"D" exponent with an optional sign; without a digit after it nothing is read.
int readExponent(Reader& in) {
  const char letter = upper(in.peek());
  if (letter != 'E' && letter != 'D') return 0;
  const char sign = in.peek(1);
  const std::size_t signLength = (sign == '+' || sign == '-') ? 1 : 0;
  if (!isDecimalDigit(in.peek(1 + signLength))) return 0;
  in.skip(1 + signLength);
  int exponent = 0;
  for (; !in.atEnd() && isDecimalDigit(in.peek()); in.skip()) {
    exponent = exponent * 10 + (in.peek() - '0');
    if (exponent > kMaxExponent) exponent = kMaxExponent;
  }
  return sign == '-' ? -exponent : exponent;
}

// digits * 10^scale to the nearest double; beyond the largest double it is infinite. Raises no
// floating-point fault: an entry out of range is the caller's to judge.
double toNearestDouble(std::uint64_t digits, std::int64_t scale) {
  if (digits == 0) return 0.0;
  char buf[48];
  char* end = std::to_chars(buf, buf + sizeof buf, digits).ptr;
  const std::int64_t order = (end - buf) - 1 + scale;  // decimal exponent of the leading digit
  if (order >= kOrderAboveMax) return kInfinity;
  if (order <= kOrderBelowMin) return 0.0;
  *end++ = 'e';
  end = std::to_chars(end, buf + sizeof buf, scale).ptr;
  double value = 0.0;
  if (fromChars(buf, end, value).ec == std::errc::result_out_of_range) {
    value = order > 0 ? kInfinity : 0.0;
  }
  return value;
}

ParsedNumber parseDecimal(Reader& in, bool& anyDigit) {
  const char sign = in.peek();
  if (sign == '+' || sign == '-') in.skip();
  const DecimalDigits m = readMantissa(in);
  anyDigit = m.anyDigit;
  const int exponent = readExponent(in);
  const double magnitude = toNearestDouble(m.digits, m.scale + exponent);
  return finish(sign == '-' && m.anyDigit ? -magnitude : magnitude);
}

}  // namespace

ParsedNumber parseEntryNumber(std::string_view entry) {
  Reader in(entry);
  in.skipBlanks();
  bool anyDigit = false;
  ParsedNumber n;
  if (in.peek() == '&') {
    in.skip();
    n = parseWholeNumber(in, anyDigit);
  } else {
    n = parseDecimal(in, anyDigit);
  }
  const std::string_view rest = in.rest();
  const bool restBlank = rest.find_first_not_of(std::string_view(" \t\0", 3)) == std::string_view::npos;
  n.reading = anyDigit && restBlank ? EntryReading::AsTyped : EntryReading::Otherwise;
  return n;
}

std::string parseEntryText(std::string_view entry) {
  Reader in(entry);
  in.skipBlanks();
  const std::string_view rest = in.rest();
  if (!rest.empty() && rest.front() == '"') {
    const std::string_view quoted = rest.substr(1);
    return std::string(quoted.substr(0, quoted.find('"')));
  }
  return std::string(rest.substr(0, rest.find(',')));
}

EntryReading entryTextReading(std::string_view entry) {
  Reader in(entry);
  in.skipBlanks();
  const std::string_view rest = in.rest();
  const bool shaped = (!rest.empty() && rest.front() == '"') || rest.find(',') != std::string_view::npos;
  return shaped ? EntryReading::Otherwise : EntryReading::AsTyped;
}

}  // namespace cw
