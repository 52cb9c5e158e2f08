// Fuzzes the fixed-point number fields against a model that writes out a double's exact decimal
// expansion with big-integer arithmetic and applies the field's rules to those digits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/number_field.h"

namespace {

constexpr int kKeptDigits = 18;
constexpr int kDecimals = 2;
constexpr int kExponentFormFrom = 17;

// A non-negative integer in base 10^9 limbs, least significant first.
class BigInt {
 public:
  explicit BigInt(std::uint64_t v) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
      v /= kBase;
    } while (v != 0);
  }
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t x = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(x % kBase);
      carry = x / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string decimal() const {
    std::string out = std::to_string(limbs_.back());
    char buf[16];
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      std::snprintf(buf, sizeof buf, "%09u", limbs_[i]);
      out += buf;
    }
    return out;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// |value| exactly: digits and the decimal exponent of the first digit (value = 0.digits * 10^(point)).
struct Exact {
  std::string digits;  // no leading zero
  long point = 0;
};

Exact exactDecimal(double magnitude) {
  int exp2 = 0;
  const double fraction = std::frexp(magnitude, &exp2);                       // magnitude = fraction * 2^exp2
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64 - 11));  // 53 bits
  exp2 -= 53;
  BigInt n(mantissa);
  long decimalShift = 0;
  for (; exp2 > 0; exp2 -= std::min(exp2, 29)) n.multiply(1u << std::min(exp2, 29));
  for (int k = -exp2; k > 0; k -= std::min(k, 13)) {  // m / 2^k = m * 5^k / 10^k
    std::uint32_t p = 1;
    for (int i = 0; i < std::min(k, 13); ++i) p *= 5;
    n.multiply(p);
    decimalShift -= std::min(k, 13);
  }
  Exact e;
  e.digits = n.decimal();
  e.point = static_cast<long>(e.digits.size()) + decimalShift;
  e.digits.erase(e.digits.find_last_not_of('0') + 1);
  return e;
}

// Adds one at the last digit of a digit string, carrying; true when it grew a digit.
bool increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(0, "1");
  return true;
}

enum class Tie { ToEven, AwayFromZero };
enum class Keep { SignificantDigits, Decimals };

// Rounds e to its first n digits. A carry out of the first digit moves the point; with
// Keep::SignificantDigits the digit count stays n, with Keep::Decimals the count after the point.
Exact roundTo(Exact e, std::size_t n, Tie tie, Keep keep) {
  if (e.digits.size() <= n) {
    e.digits.resize(n, '0');
    return e;
  }
  const char next = e.digits[n];
  const bool rest = e.digits.find_first_not_of('0', n + 1) != std::string::npos;
  e.digits.resize(n);
  bool up = next > '5' || (next == '5' && (rest || tie == Tie::AwayFromZero));
  if (next == '5' && !rest && tie == Tie::ToEven) up = n > 0 && (e.digits[n - 1] - '0') % 2 == 1;
  if (up && increment(e.digits)) {
    if (keep == Keep::SignificantDigits) e.digits.pop_back();
    ++e.point;
  }
  return e;
}

std::string modelField(int intDigits, double value) {
  const int width = intDigits + 1 + kDecimals;
  if (!std::isfinite(value)) {
    std::string t = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
    return t + std::string(t.size() < static_cast<std::size_t>(width) ? width - t.size() : 0, ' ');
  }
  const bool negative = value < 0;
  const std::string sign = negative ? "-" : "";
  if (value == 0) return std::string(static_cast<std::size_t>(width - 4), ' ') + "0.00";
  // A tie at the 18th digit goes to even, as the C library's conversion does.
  const Exact d18 = roundTo(exactDecimal(std::fabs(value)), kKeptDigits, Tie::ToEven, Keep::SignificantDigits);
  if (d18.point - 1 >= kExponentFormFrom) {
    const int leading = negative ? intDigits - 1 : intDigits;
    const Exact shown =
        roundTo(d18, static_cast<std::size_t>(leading + kDecimals), Tie::AwayFromZero, Keep::SignificantDigits);
    const long exponent = shown.point - leading;
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02ld", exponent < 0 ? '-' : '+', std::labs(exponent));
    return "%" + sign + shown.digits.substr(0, static_cast<std::size_t>(leading)) + "." +
           shown.digits.substr(static_cast<std::size_t>(leading)) + e;
  }
  // Digits from the units down to the hundredths, rounded half away from zero at the hundredths.
  std::string fixed;
  if (d18.point >= 0) {
    fixed = d18.digits.substr(0, static_cast<std::size_t>(std::min<long>(d18.point, kKeptDigits)));
    fixed.resize(static_cast<std::size_t>(d18.point), '0');
    fixed += d18.digits.size() > static_cast<std::size_t>(d18.point)
                 ? d18.digits.substr(static_cast<std::size_t>(d18.point))
                 : "";
  } else {
    fixed = std::string(static_cast<std::size_t>(-d18.point), '0') + d18.digits;
  }
  const std::size_t intLength = static_cast<std::size_t>(std::max<long>(d18.point, 0));
  Exact cents{fixed, static_cast<long>(intLength)};
  cents = roundTo(cents, intLength + kDecimals, Tie::AwayFromZero, Keep::Decimals);
  std::string whole = cents.digits.substr(0, static_cast<std::size_t>(cents.point));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  const std::string text = sign + whole + "." + cents.digits.substr(static_cast<std::size_t>(cents.point));
  if (text.size() <= static_cast<std::size_t>(width)) return std::string(width - text.size(), ' ') + text;
  return "%" + text;
}

// Values near the fields' roundings as well as every double: a raw bit pattern, or cents and
// half-cents, or a ratio.
double pickValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
      double v = 0;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 1:
      return static_cast<double>(in.ConsumeIntegral<std::int64_t>()) / 200.0;
    default:
      return static_cast<double>(in.ConsumeIntegral<std::int32_t>()) /
             static_cast<double>(in.ConsumeIntegralInRange<int>(1, 1 << 20));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int intDigits = in.ConsumeIntegralInRange<int>(4, 6);
  const double value = pickValue(in);
  const std::string got = cw::formatNumberField(static_cast<cw::NumberField>(intDigits), value);
  const std::string want = modelField(intDigits, value);
  if (got != want) {
    std::fprintf(stderr, "field %d of %a (%.17g): got '%s', model '%s'\n", intDigits, value, value, got.c_str(),
                 want.c_str());
    std::abort();
  }
  return 0;
}
