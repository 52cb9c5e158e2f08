// The carried elementary functions: each within an ulp or two of the truth, sincos the same as sin
// and cos alone, and the system's libm nowhere in the program.
#include "base/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace libm = cw::libm;
using Lim = std::numeric_limits<double>;

// How many doubles lie between a and b (0 for equal ones, 1 for neighbours).
std::uint64_t ulpsApart(double a, double b) {
  // Maps a double to an integer that rises with it by one per neighbour. The bits of negative
  // doubles grow with their magnitude, so they are mirrored: -0.0 has the bits of the smallest
  // integer and becomes 0, the same as 0.0, and the negative double next to zero becomes -1.
  auto ordered = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t ia = ordered(a), ib = ordered(b);
  // Subtracted as unsigned, larger minus smaller, because the distance from the lowest double to
  // the highest does not fit a signed 64-bit integer.
  return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                 : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

// The arguments the tests draw: magnitudes from below 2^-26 (where sin x is x) past 2^20 pi/2
// (where the reduction takes its long form) up to 1e300, each sign, seeded.
std::vector<double> arguments() {
  std::mt19937_64 rng(20261225);
  std::vector<double> xs;
  // A uniform draw falls mostly near the top of its range, so small arguments need small ranges of
  // their own.
  for (const double top : {1e-9, 0.7, 4.0, 100.0, 1e6, 1e9, 1e300}) {
    std::uniform_real_distribution<double> pick(0.0, top);
    for (int i = 0; i < 20000; ++i) xs.push_back(i % 2 ? -pick(rng) : pick(rng));
  }
  // Near multiples of pi/4, where the reduction chooses its quadrant.
  for (int k = -64; k <= 64; ++k) {
    // The product is rounded, so the loop below tries it and the 39 doubles above it. The counter
    // d is a double only because it shares its declaration with v.
    const double x = k * 0.78539816339744830962;
    for (double v = x, d = 0; d < 40; ++d) {
      xs.push_back(v);
      v = std::nextafter(v, Lim::infinity());
    }
  }
  return xs;
}

TEST(PortableMath, SinAndCosAreWithinAnUlpAndSincosGivesBoth) {
  std::uint64_t worstSin = 0, worstCos = 0;
  for (const double x : arguments()) {
    const double s = libm::sin(x), c = libm::cos(x);
    // The long double result is rounded to double before counting, so the distance is in units of
    // the double's last place.
    worstSin = std::max(worstSin, ulpsApart(s, static_cast<double>(std::sin(static_cast<long double>(x)))));
    worstCos = std::max(worstCos, ulpsApart(c, static_cast<double>(std::cos(static_cast<long double>(x)))));
    const libm::SinCos both = libm::sincos(x);
    // Equal to the bit, not merely close, so code may change between sincos and the separate calls
    // without changing a digit of its results.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(both.sin), std::bit_cast<std::uint64_t>(s)) << x;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(both.cos), std::bit_cast<std::uint64_t>(c)) << x;
  }
  EXPECT_LE(worstSin, 1u);
  EXPECT_LE(worstCos, 1u);
}

TEST(PortableMath, PowerAndLogarithmAreWithinAnUlpAndExactWhereTheTruthIsADouble) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> radiusKm(6378.0, 1e6), fraction(0.0, 1.0), span(1e-12, 1e15);
  for (int i = 0; i < 50000; ++i) {
    const double r = radiusKm(rng), y = 1.0 + fraction(rng), s = span(rng);
    ASSERT_LE(ulpsApart(libm::pow(r, 3.0), static_cast<double>(std::pow(static_cast<long double>(r), 3.0L))), 1u) << r;
    ASSERT_LE(ulpsApart(libm::pow(10.0, y), static_cast<double>(std::pow(10.0L, static_cast<long double>(y)))), 1u)
        << y;
    ASSERT_LE(ulpsApart(libm::log10(s), static_cast<double>(std::log10(static_cast<long double>(s)))), 1u) << s;
  }
  // Multiplying by ten stays exact up to 1e22, since 5^22 is below 2^53 and the rest is a power of
  // two. That is why the loop stops at 22 and may demand equality rather than an ulp.
  double power = 1.0;
  for (int k = 0; k <= 22; ++k, power *= 10.0) {
    EXPECT_EQ(libm::pow(10.0, k), power) << k;
    EXPECT_EQ(libm::log10(power), k) << k;
  }
  // IEEE 754 requires the square root to be correctly rounded, which makes it an exact reference
  // here.
  EXPECT_EQ(libm::pow(2.0, 0.5), std::sqrt(2.0));
}

// The functions of the real (two-body) motion: Kepler's equation and its hyperbolic form, the
// frames' angles and distances.
TEST(PortableMath, TheTwoBodyFunctionsAreWithinTwoUlps) {
  // Functions of one argument take a second and ignore it, so that one loop serves them all. The
  // lambdas capture nothing, which is what lets them become plain function pointers.
  struct Function {
    const char* name;
    double (*carried)(double, double);
    long double (*exact)(long double, long double);
    double lo, hi;  // arguments drawn from [lo, hi], each sign
  };
  // The limits keep the results finite: sinh and cosh overflow a little past 710, and log starts
  // above zero. The logarithm takes the absolute value because the loop also draws negative
  // arguments.
  const Function functions[] = {
      {"log", [](double x, double) { return libm::log(std::fabs(x)); },
       [](long double x, long double) { return std::log(std::fabs(x)); }, 1e-300, 1e300},
      {"atan", [](double x, double) { return libm::atan(x); }, [](long double x, long double) { return std::atan(x); },
       0, 1e6},
      {"atan2", [](double y, double x) { return libm::atan2(y, x); },
       [](long double y, long double x) { return std::atan2(y, x); }, 0, 1e4},
      {"sinh", [](double x, double) { return libm::sinh(x); }, [](long double x, long double) { return std::sinh(x); },
       0, 700},
      {"cosh", [](double x, double) { return libm::cosh(x); }, [](long double x, long double) { return std::cosh(x); },
       0, 700},
      {"tanh", [](double x, double) { return libm::tanh(x); }, [](long double x, long double) { return std::tanh(x); },
       0, 20},
      {"asinh", [](double x, double) { return libm::asinh(x); },
       [](long double x, long double) { return std::asinh(x); }, 0, 1e300},
      {"hypot", [](double x, double y) { return libm::hypot(x, y); },
       [](long double x, long double y) { return std::hypot(x, y); }, 0, 1e150},
  };
  std::mt19937_64 rng(1969);
  for (const Function& f : functions) {
    std::uniform_real_distribution<double> pick(f.lo, f.hi), unit(0.0, 1.0);
    std::uint64_t worst = 0;
    for (int i = 0; i < 40000; ++i) {
      // Half of them uniform over the range, half spread over its magnitudes.
      const double scale = i % 2 ? 1.0 : std::pow(10.0, -12.0 * unit(rng));
      // The signs change with periods 4 and 3, so a and b meet in all four combinations, which
      // atan2 needs for its quadrants: i = 0 to 3 gives (+, -), (+, +), (-, +), (-, -). Both share
      // one scale, so it leaves their ratio alone.
      const double a = (i % 4 < 2 ? 1 : -1) * pick(rng) * scale, b = (i % 3 ? 1 : -1) * pick(rng) * scale;
      const double got = f.carried(a, b), want = static_cast<double>(f.exact(a, b));
      const std::uint64_t apart = ulpsApart(got, want);
      // Only the first argument past the limit is reported, since worst then exceeds 2 and stays
      // there; the check after the loop gives the largest distance.
      if (apart > 2 && worst <= 2)
        ADD_FAILURE() << f.name << "(" << a << ", " << b << ") = " << got << ", not " << want;
      worst = std::max(worst, apart);
    }
    EXPECT_LE(worst, 2u) << f.name;
  }
}

TEST(PortableMath, ValuesBeyondTheNumbersAreIeees) {
  struct Case {
    double got, want;
  };
  // An odd whole exponent keeps the sign of zero, hence the two infinities, and 1e-200 cubed would
  // be 1e-600, far below the smallest double.
  const Case cases[] = {
      {libm::pow(0.0, -3.0), Lim::infinity()},
      {libm::pow(-0.0, -3.0), -Lim::infinity()},
      {libm::pow(1e200, 3.0), Lim::infinity()},
      {libm::pow(1e-200, 3.0), 0.0},
      {libm::log10(0.0), -Lim::infinity()},
      {libm::log10(Lim::infinity()), Lim::infinity()},
      {libm::sin(0.0), 0.0},
      {libm::cos(0.0), 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // A NaN equals nothing, itself included, so these cannot stand in the table above. The cube root
  // of -8 is among them because 1.0 / 3.0 is no whole number, and pow of a negative base then has
  // no real result.
  for (const double nan : {libm::sin(Lim::infinity()), libm::cos(-Lim::infinity()), libm::log10(-1.0),
                           libm::pow(-8.0, 1.0 / 3.0), libm::sin(Lim::quiet_NaN())})
    EXPECT_TRUE(std::isnan(nan));
  // 0.0 == -0.0 holds, so an equality check would miss a lost sign.
  EXPECT_TRUE(std::signbit(libm::sin(-0.0)));
}

// The page and the native program print the same digits only while every elementary function of
// the program is a carried one.
TEST(PortableMath, NoFileOfTheProgramCallsTheSystemsOwn) {
  // A name counts at the start of a line, after std:: or a global ::, or after a character that is
  // no letter, digit, underscore, colon or dot. So std::sin( and sinf( are caught, while
  // libm::sin( and x.sin( pass.
  const std::regex systemCall(
      R"((^|[^\w:.]|std::|[^\w]::)(sin|cos|sincos|pow|log10|log|log1p|exp|expm1|atan|atan2|sinh|cosh|tanh|asinh|hypot)[fl]?\s*\()");
  std::ifstream list(std::string(CW_SOURCE_DIR) + "/doc/map.md");
  ASSERT_TRUE(list) << "no doc/map.md";
  int files = 0;
  std::string offenders;
  // Two kinds of line matter: a bold src/ directory, kept in dir for the entries that follow, and
  // a list entry with a file name in backquotes. The two are joined as they stand, so the
  // directory has to end in a slash.
  const std::regex entry(R"(^\*\*(src/.*)\*\*$|^- `([^`]+)`)");
  std::string dir, line;
  while (std::getline(list, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    if (m[1].matched) {
      dir = m[1];
      continue;
    }
    if (dir.empty()) continue;
    std::string name = m[2];
    std::vector<std::string> names;
    // One entry may stand for several files: units.{h,cpp} is cut to h,cpp and gives units.h and
    // units.cpp. The length drops three characters, the point and both braces, so the closing
    // brace must end the name.
    if (const auto brace = name.find(".{"); brace != std::string::npos) {
      std::stringstream exts(name.substr(brace + 2, name.size() - brace - 3));
      for (std::string ext; std::getline(exts, ext, ',');) names.push_back(name.substr(0, brace) + "." + ext);
    } else {
      names.push_back(name);
    }
    for (const std::string& n : names) {
      if (dir + n == "src/base/portable_math.h") continue;  // their one home
      std::ifstream source(std::string(CW_SOURCE_DIR) + "/" + dir + n);
      // A file the map lists but the tree lacks fails the test, so renaming or removing a source
      // means changing the map too.
      ASSERT_TRUE(source) << dir << n;
      ++files;
      int row = 0;
      for (std::string code; std::getline(source, code);) {
        ++row;
        // The rest of the line after // is dropped, so a function named in such a comment is no
        // offence.
        const auto comment = code.find("//");
        if (comment != std::string::npos) code.erase(comment);
        if (std::regex_search(code, systemCall)) offenders += " " + dir + n + ":" + std::to_string(row);
      }
    }
  }
  // Without this a map whose format had changed would match no entry, and the test would pass
  // having read nothing.
  EXPECT_GT(files, 0);
  EXPECT_EQ(offenders, "");
}

}  // namespace
