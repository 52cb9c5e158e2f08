// The real program's --truth at its extremes: escaping just above e = 1 (held to a 60-digit
// propagation), a curvilinear start many turns along, a truth or a CW motion that is not a number,
// and a path through the Earth.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mechanics/orbit.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

// A CSV read back by column name, each field's text as written.
using Fields = std::map<std::string, std::vector<std::string>, std::less<>>;

Fields readFields(std::string_view text) {
  Fields fields;
  std::vector<std::string> names;
  bool header = true;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    for (std::size_t column = 0;; ++column) {
      const std::size_t comma = std::min(line.find(','), line.size());
      if (header)
        names.emplace_back(line.substr(0, comma));
      else if (column < names.size())
        fields[names[column]].emplace_back(line.substr(0, comma));
      if (comma == line.size()) break;
      line.remove_prefix(comma + 1);
    }
    header = false;
  }
  return fields;
}

double number(const std::string& field) {
  double v = std::nan("");
  std::from_chars(field.data(), field.data() + field.size(), v);
  return v;
}

// One headless run with --data (and its transcript) in a folder of its own.
struct ProgramRun {
  test::TempDir temp;
  test::ProgramResult result;
  ProgramRun(const std::string& options, const std::string& keys)
      : result(test::runInShell(temp.path(), "$CW --data out --transcript t.txt " + options, keys)) {}
  std::string file(const char* name) const { return test::slurp(temp.path() / "out" / name); }
  bool has(const char* name) const { return std::filesystem::exists(temp.path() / "out" / name); }
  Fields csv() const { return readFields(file("plot-001.csv")); }
  std::string transcript() const { return test::slurp(temp.path() / "t.txt"); }
  // The last plot's panel row that starts with label, from the label to its end.
  std::string panelRow(std::string_view label) const {
    const std::string t = transcript();
    const std::size_t at = t.rfind(label);
    if (at == std::string::npos) return "";
    return t.substr(at, t.find('\n', at) - at);
  }
};

std::string mode1Keys(const std::string& altitude, const std::string& x0, const std::string& y0, const std::string& vx0,
                      const std::string& minutes, const std::string& step) {
  return " 1\n" + altitude + "\n" + x0 + "\n" + y0 + "\n" + vx0 + "\n0\n1\n" + minutes + "\n" + step + "\nkn\n";
}

// The program's start (mode 1 at 400 km, at the target, x'0 m/s along-track), propagated from its
// doubles by the universal Kepler equation in 60 digits and read back in the target's frame at the
// program's double angle n t: the along-track and radial position at row `row` (t = row step),
// from `python3 tests/mechanics/two_body_reference.py program`.
struct ProgramEscape {
  double vx0Mps, minutes, stepMin;
  int row;
  double xKm, yKm;
};

constexpr ProgramEscape kProgramEscapes[] = {
    {3400, 9256, 4, 578, 1.40316024252882138074563e+5, -4.159272056926299357321298e+5},
    {3400, 9256, 4, 1157, 3.281752520912836686114396e+5, -7.137036642584824144811749e+5},
    {3400, 9256, 4, 1886, -5.144368852807258968401947e+5, 1.074590304152372676201291e+6},
    {3400, 9256, 4, 2314, 5.793820088251212463574685e+5, -1.323390773177621680382648e+6},
    {3311, 20000, 100, 50, 3.377135134142534327545914e+5, -6.516383722296233044378546e+5},
    {3311, 20000, 100, 100, 7.131928604228998935608386e+5, -1.102744725261825582417895e+6},
    {3311, 20000, 100, 163, 1.650837149956977672750303e+6, -1.147998949886408383887381e+6},
    {3311, 20000, 100, 200, 1.726096494573969169670511e+6, -1.688727380639825958728717e+6},
    {3250, 100000, 1000, 25, 1.804261413131593091325641e+6, -1.615117289198711178183278e+6},
    {3250, 100000, 1000, 50, 4.401833553290208634555845e+6, -6.694060043734691605108078e+5},
    {3250, 100000, 1000, 82, -2.347189336528933488018261e+6, -6.586779178556957403690095e+6},
    {3250, 100000, 1000, 100, 4.376580538822941656936718e+6, 7.158774634648871718118596e+6},
};

// Escaping at e = 1.06 to 1.08 from 400 km, as the runs: the truth's columns within 1e-7 km
// of the 60-digit propagation out to 1e5 minutes and 8e6 km, where the universal Kepler equation's
// search stopped short of its root (1 km off at 7544 minutes, 1e28 km and NaN further on).
TEST(TruthExtremesCli, EscapingJustAboveParabolicAgreesWithA60DigitPropagation) {
  const ProgramEscape* runStart = nullptr;
  Fields csv;
  for (const ProgramEscape& c : kProgramEscapes) {
    const std::string what = std::to_string(static_cast<int>(c.vx0Mps)) + " m/s, row " + std::to_string(c.row);
    if (runStart == nullptr || runStart->vx0Mps != c.vx0Mps) {
      runStart = &c;
      const ProgramRun run("--truth", mode1Keys("400", "0", "0", std::to_string(static_cast<int>(c.vx0Mps)),
                                                std::to_string(static_cast<int>(c.minutes)),
                                                std::to_string(static_cast<int>(c.stepMin))));
      ASSERT_EQ(run.result.status, 0) << what << ": " << run.result.err;
      csv = run.csv();
    }
    ASSERT_LT(static_cast<std::size_t>(c.row), csv["x_true_km"].size()) << what;
    const auto at = static_cast<std::size_t>(c.row);
    ASSERT_EQ(number(csv["t_min"][at]), c.row * c.stepMin) << what;
    const double x = number(csv["x_true_km"][at]), y = number(csv["y_true_km"][at]);
    EXPECT_LE(std::hypot(x - c.xKm, y - c.yKm), 1e-7) << what << ": " << x << ", " << y;
  }
}

// The t = 0 row of a curvilinear truth is the entered start, however many half turns of the
// target's circle x0 is (r0 pi = 21294 km at 400 km), and a start at rest on the circle keeps
// station there: Err stays at the rounding, where the start's angle taken from the inertial start
// lost the turns (Err 42588.31 km, one circumference, for 21400 km ahead).
TEST(TruthExtremesCli, ACurvilinearStartKeepsItsWholeTurns) {
  struct Case {
    const char* what;
    const char* options;
    std::string keys;
    double x0Km;
    double z0Km;
  };
  const std::vector<Case> cases = {
      {"21400 km ahead", "", mode1Keys("400", "21400", "0", "0", "200", "0.5"), 21400, 0},
      {"21400 km behind", "", mode1Keys("400", "-21400", "0", "0", "200", "0.5"), -21400, 0},
      {"a turn and 10 km ahead", "", mode1Keys("400", "42598.3", "0", "0", "200", "0.5"), 42598.3, 0},
      {"seven turns behind", "", mode1Keys("400", "-300000", "0", "0", "200", "0.5"), -300000, 0},
      {"23 turns ahead at GEO", "", mode1Keys("35786", "6.1e6", "0", "0", "2000", "10"), 6.1e6, 0},
      {"21400 km ahead and 5 km across", "--3d", " 1\n400\n21400\n0\n0\n0\n5\n0\n1\n200\n0.5\nkkn\n", 21400, 5},
  };
  for (const Case& c : cases) {
    const ProgramRun run(std::string("--truth=curvilinear ") + c.options, c.keys);
    ASSERT_EQ(run.result.status, 0) << c.what << ": " << run.result.err;
    Fields csv = run.csv();
    ASSERT_FALSE(csv["x_true_km"].empty()) << c.what;
    EXPECT_NEAR(number(csv["x_true_km"][0]), c.x0Km, 1e-9 * (1.0 + std::fabs(c.x0Km))) << c.what;
    EXPECT_NEAR(number(csv["y_true_km"][0]), 0.0, 1e-9) << c.what;
    if (c.z0Km != 0.0) {
      EXPECT_NEAR(number(csv["z_true_km"][0]), c.z0Km, 1e-9) << c.what;
    } else {
      EXPECT_EQ(run.panelRow("Err  = "), "Err  =     0.00 m") << c.what;
    }
  }
}

// The curvilinear miss of a sweep goes on smoothly as x0 passes half a turn (or one and a half)
// either way: a kilometre of x0 moves it by about as much, where the lost turn moved it by a
// circumference's worth.
TEST(TruthExtremesCli, TheCurvilinearSweepMissGoesOnAcrossHalfATurn) {
  for (const auto& [before, after] :
       std::vector<std::pair<const char*, const char*>>{{"21293", "21295"}, {"-21293", "-21295"}, {"63881", "63883"}}) {
    std::vector<double> misses;
    for (const char* x0 : {before, after}) {
      test::TempDir temp;
      const test::ProgramResult r = test::runInShell(
          temp.path(), std::string("$CW sweep --alt 400 --y0 0 --from 30 --to 31 --step 1 --truth=curvilinear --x0 ") +
                           x0 + " --csv -");
      ASSERT_EQ(r.status, 0) << x0 << ": " << r.err;
      Fields csv = readFields(r.out);
      ASSERT_EQ(csv["miss_km"].size(), 2u) << x0;
      misses.push_back(number(csv["miss_km"][0]));
    }
    EXPECT_LT(std::fabs(misses[1] - misses[0]), 10.0)
        << before << " and " << after << ": " << misses[0] << ", " << misses[1];
  }
}

// A truth that cannot be computed (from the Earth's centre, or 1e308 km ahead) beside a CW motion
// that can: Err and Miss say nan as the data does, one spelling in the CSV (never "-nan"), null in
// the JSON, and the run ends as any other (status 0). Err read a NaN as 0.
TEST(TruthExtremesCli, ATruthThatIsNotANumberIsToldNeverReadAsZero) {
  struct Case {
    const char* what;
    std::string keys;
    bool rendezvous;
  };
  const std::vector<Case> cases = {
      {"at the Earth's centre", mode1Keys("400", "0", "-6778.14", "0", "100", "0.5"), false},
      {"at the Earth's centre to the bit", mode1Keys("1e-300", "0", "-6378.14", "0", "100", "0.5"), false},
      {"1e308 km ahead", mode1Keys("400", "1e308", "0", "0", "100", "0.5"), false},
      {"a rendezvous from the Earth's centre", " 3\n400\n0\n-6778.14\n30\n0.5\n kn\n", true},
  };
  for (const Case& c : cases) {
    const ProgramRun run("--truth", c.keys);
    EXPECT_EQ(run.result.status, 0) << c.what << ": " << run.result.err;
    EXPECT_EQ(run.panelRow("Err  = "), "Err  = nan      km") << c.what;
    EXPECT_EQ(run.panelRow("Miss = "), c.rendezvous ? "Miss = nan      km" : "") << c.what;
    const std::string text = run.file("plot-001.csv");
    EXPECT_EQ(text.find("-nan"), std::string::npos) << c.what;
    Fields csv = readFields(text);
    ASSERT_GE(csv["x_true_km"].size(), 2u) << c.what;
    EXPECT_EQ(csv["x_true_km"][1], "nan") << c.what;
    EXPECT_EQ(csv["err_km"][1], "nan") << c.what;
    if (c.rendezvous) {
      const std::string json = run.file("plot-001.json");
      EXPECT_NE(json.find("\"arrival_miss_km\": null"), std::string::npos) << json;
      EXPECT_NE(json.find("\"max_err_km\": null"), std::string::npos) << json;
    }
  }
}

// A CW motion that is not a number (x'0 = 1e308 m/s overflows its terms) has nothing to hold the
// truth against: with --truth the plot ends in the fatal error report at the truth's place, the
// overflow's number in it, status 1 and no data; without it, the plot as it always was, its CSV's
// NaN spelled nan.
TEST(TruthExtremesCli, ACwMotionThatIsNotANumberEndsTheTruthsPlotInTheFatalErrorReport) {
  const std::string keys = mode1Keys("400", "0", "0", "1e308", "100", "0.5");
  const ProgramRun truth("--truth", keys);
  EXPECT_EQ(truth.result.status, 1) << truth.result.err;
  const std::string transcript = truth.transcript();
  EXPECT_NE(transcript.find("Error 6 at pgm-ctr: 241"), std::string::npos)
      << transcript.substr(transcript.size() - 400);
  EXPECT_FALSE(truth.has("plot-001.csv"));
  const ProgramRun plain("", keys);
  EXPECT_EQ(plain.result.status, 0) << plain.result.err;
  const std::string csv = plain.file("plot-001.csv");
  EXPECT_EQ(csv.find("-nan"), std::string::npos);
  EXPECT_EQ(readFields(csv)["x_km"].at(0), "nan");
}

// The sweep from the Earth's centre: every miss nan, and the summary tells that the two-body motion
// cannot be computed rather than a miss of "nan km".
TEST(TruthExtremesCli, TheSweepTellsAMissThatCannotBeComputed) {
  test::TempDir temp;
  const test::ProgramResult r = test::runInShell(
      temp.path(), "$CW sweep --alt 400 --x0 0 --y0 -6778.14 --from 1 --to 300 --truth --csv s.csv --png s.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Flown in two-body motion (cartesian), that transfer's miss is nan: the two-body motion cannot "
                       "be computed from this start.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("by nan"), std::string::npos) << r.err;
  Fields csv = readFields(test::slurp(temp.path() / "s.csv"));
  ASSERT_FALSE(csv["miss_km"].empty());
  for (const std::string& miss : csv["miss_km"]) EXPECT_TRUE(miss == "nan" || miss.empty()) << miss;
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "s.png"));
}

// A rendezvous whose real path passes below the Earth's surface says so in its JSON, with the first
// dot there (the CSV's first row whose truth lies within the Earth's radius of its centre); one
// that stays above has no such field, as before.
TEST(TruthExtremesCli, APathThroughTheEarthIsNotedInTheJson) {
  struct Case {
    const char* what;
    const char* keys;
    bool below;
  };
  for (const Case& c : std::vector<Case>{
           {"from 7000 km below the target", " 3\n400\n0\n-7000\n30\n0.5\n kn\n", true},
           {"from 100 km up, an orbit's transfer", " 3\n400\n0\n-300\n90\n0.5\n kn\n", true},
           {"from 10 km ahead", " 3\n400\n10\n0\n30\n0.5\n kn\n", false},
       }) {
    const ProgramRun run("--truth", c.keys);
    ASSERT_EQ(run.result.status, 0) << c.what << ": " << run.result.err;
    Fields csv = run.csv();
    const double r0 = 400.0 + kEarthRadiusKm;
    std::string first;
    for (std::size_t i = 0; i < csv["t_min"].size() && first.empty(); ++i)
      if (std::hypot(number(csv["x_true_km"][i]), r0 + number(csv["y_true_km"][i])) < kEarthRadiusKm)
        first = csv["t_min"][i];
    const std::string json = run.file("plot-001.json");
    if (c.below) {
      ASSERT_FALSE(first.empty()) << c.what;
      EXPECT_NE(json.find("\"below_surface\": true,\n    \"below_surface_from_min\": " + first + "\n  }"),
                std::string::npos)
          << c.what << " (first below at " << first << "): " << json;
    } else {
      EXPECT_TRUE(first.empty()) << c.what;
      EXPECT_EQ(json.find("below_surface"), std::string::npos) << c.what << ": " << json;
    }
  }
}

}  // namespace
}  // namespace cw
