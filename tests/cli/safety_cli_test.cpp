// The real program's --safety, --aim and --drift-hours: the closest approach and the keep-out sphere
// held to closed forms, a transfer to a hold point and the drift after its missed brake, the plot's
// marks, the data, the sweep's columns, summary and chart, and the README's worked case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "mechanics/orbit.h"
#include "mechanics/units.h"
#include "plot/safety_marks.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

// A CSV read back by column name; an empty field is NaN.
struct Csv {
  std::map<std::string, std::vector<double>, std::less<>> columns;
  std::vector<std::string> names;
  std::vector<std::string> lines;  // the rows' text, without their line ends
  const std::vector<double>& operator[](std::string_view name) const {
    static const std::vector<double> none;
    const auto it = columns.find(name);
    if (it == columns.end()) ADD_FAILURE() << "no column " << name;
    return it == columns.end() ? none : it->second;
  }
  std::size_t rows() const { return lines.size(); }
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(line.substr(start, comma - start));
  out.push_back(line.substr(start));
  return out;
}

Csv readCsv(const std::string& text) {
  Csv csv;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line)) return csv;
  csv.names = split(line);
  while (std::getline(in, line)) {
    csv.lines.push_back(line);
    const std::vector<std::string> fields = split(line);
    if (fields.size() != csv.names.size()) {
      ADD_FAILURE() << "a row of " << fields.size() << " fields: " << line;
      continue;
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      csv.columns[csv.names[i]].push_back(fields[i].empty() ? std::nan("") : std::strtod(fields[i].c_str(), nullptr));
  }
  return csv;
}

// The object named name in a JSON document, its braces included ("" when there is none).
std::string jsonObject(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": {");
  if (at == std::string::npos) return "";
  const std::size_t open = json.find('{', at);
  int depth = 0;
  for (std::size_t i = open; i < json.size(); ++i) {
    if (json[i] == '{') ++depth;
    if (json[i] == '}' && --depth == 0) return json.substr(open, i + 1 - open);
  }
  return "";
}

// The first field of that name (in the text given, an object of jsonObject's): NaN when it is
// missing or null.
double jsonNumber(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return std::nan("");
  const char* value = json.c_str() + at + name.size() + 4;
  if (std::string_view(value, 4) == "null") return std::nan("");
  return std::strtod(value, nullptr);
}

// A path of objects: jsonPath(json, {"drift", "closest"}, "range_km").
double jsonNumber(const std::string& json, std::initializer_list<const char*> objects, const std::string& name) {
  std::string inner = json;
  for (const char* o : objects) inner = jsonObject(inner, o);
  return jsonNumber(inner, name);
}

// A number as a dialog takes it: every digit of the double.
std::string entry(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A folder of its own for each of a test's runs (a TempDir is one per test), removed with it.
class RunDir {
 public:
  RunDir() : path_(base().path() / std::to_string(next()++)) { fs::create_directories(path_); }
  ~RunDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  static test::TempDir& base() {
    static test::TempDir dir;
    return dir;
  }
  static int& next() {
    static int n = 0;
    return n;
  }
  fs::path path_;
};

// One run of keys with --data, --plots and --transcript in a folder of its own.
struct ProgramRun {
  RunDir temp;
  test::ProgramResult result;
  ProgramRun(const std::string& options, const std::string& keys)
      : result(test::runInShell(temp.path(), "$CW --data out --plots out --transcript t.txt " + options, keys)) {}
  std::string file(const char* name) const { return test::slurp(temp.path() / "out" / name); }
  std::string json() const { return file("plot-001.json"); }
  Csv csv() const { return readCsv(file("plot-001.csv")); }
  std::string transcript() const { return test::slurp(temp.path() / "t.txt"); }
};

// The rows of the transcript's plots (from the first) that hold label at the right panel's column, in order.
std::vector<std::string> panelRows(const std::string& transcript, const std::string& label) {
  std::vector<std::string> rows;
  const std::size_t plot = transcript.find("Relative Motion Between Two Satellites");
  std::istringstream in(transcript.substr(plot == std::string::npos ? 0 : plot));
  for (std::string line; std::getline(in, line);)
    if (line.size() > 61 && line.compare(61, label.size(), label) == 0) rows.push_back(line.substr(61));
  return rows;
}

const Scenario kOrbit400 = circularOrbitAt(400.0);
constexpr double kMinuteTol = 1e-9;  // keep-out times, minutes

// The synchronous orbit from a radial offset b is the ellipse y = b cos nt, x = -2b sin nt: its range
// keeps within [b, 2b] and reaches both; the least, b, is at the start (the earliest of equals).
TEST(SafetyCli, SynchronousOrbitKeepsRangeWithinBAnd2B) {
  for (double b : {1.0, 0.3, 7.5}) {
    SCOPED_TRACE(b);
    const ProgramRun run("--safety", " 2\n400\n0\n" + entry(b) + "\n1\n100\n0.25\nkn\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const std::string json = run.json();
    EXPECT_NEAR(jsonNumber(json, {"closest"}, "range_km"), b, 1e-12 * b);
    EXPECT_EQ(jsonNumber(json, {"closest"}, "t_min"), 0.0);
    const Csv csv = run.csv();
    ASSERT_FALSE(csv.names.empty());
    ASSERT_EQ(csv.names.back(), "range_km");
    const auto& range = csv["range_km"];
    const auto [least, most] = std::minmax_element(range.begin(), range.end());
    EXPECT_GE(*least, b * (1 - 1e-12));
    EXPECT_LE(*most, 2 * b * (1 + 1e-12));
    // Dots every 15 s: within (n * 7.5 s)^2 of the greatest.
    EXPECT_GE(*most, 2 * b * (1 - std::pow(kOrbit400.meanMotionRadS * 7.5, 2)));
    const std::vector<std::string> rows = panelRows(run.transcript(), "Rmin =");
    ASSERT_FALSE(rows.empty());
    char shown[32];
    if (b < 1)
      std::snprintf(shown, sizeof shown, "%8.2f m", b * 1000);
    else
      std::snprintf(shown, sizeof shown, "%8.2f km", b);
    EXPECT_EQ(rows.front(), std::string("Rmin = ") + shown);
  }
}

// A radial impulse dv from a point on the along-track axis: y = (dv/n) sin nt, x = X - (2dv/n)(1 - cos
// nt), back at the start after one period, the radial amplitude dv/n and the along-track reach 4dv/n
// (0.884 km and 3.536 km at 400 km for 1 m/s). From X = 4dv/n + d it comes within d of the target
// half a period later, in front of it; a keep-out sphere wider than d is entered and left where the
// closed form's range, sampled every 10 ms and bisected, crosses it.
TEST(SafetyCli, RadialHopReachesFourDvOverNAndCrossesTheSphereAtTheSampledRoots) {
  const double n = kOrbit400.meanMotionRadS;
  const double dvKmS = 1.0 * kKmPerMetre;
  const double amplitudeKm = dvKmS / n, reachKm = 4 * dvKmS / n;
  EXPECT_NEAR(amplitudeKm, 0.884, 0.0005);
  EXPECT_NEAR(reachKm, 3.536, 0.0005);
  const double dKm = 0.5, radiusKm = 0.6, startKm = reachKm + dKm;
  const auto rangeAt = [&](double tSec) {
    return std::hypot(startKm - 2 * amplitudeKm * (1 - std::cos(n * tSec)), amplitudeKm * std::sin(n * tSec));
  };
  // The crossing of radiusKm between a and b (the range on either side of it), bisected to 1e-12 s.
  const auto crossing = [&](double a, double b) {
    const bool aInside = rangeAt(a) < radiusKm;
    while (b - a > 1e-12) {
      const double m = 0.5 * (a + b);
      ((rangeAt(m) < radiusKm) == aInside ? a : b) = m;
    }
    return 0.5 * (a + b);
  };
  double entrySec = -1, exitSec = -1;
  for (double t = 0; t < kOrbit400.periodSec; t += 0.01) {
    const bool in = rangeAt(t) < radiusKm, nextIn = rangeAt(t + 0.01) < radiusKm;
    if (!in && nextIn && entrySec < 0) entrySec = crossing(t, t + 0.01);
    if (in && !nextIn && exitSec < 0) exitSec = crossing(t, t + 0.01);
  }
  ASSERT_GT(entrySec, 0);
  ASSERT_GT(exitSec, entrySec);

  const ProgramRun run("--safety=" + entry(radiusKm), " 1\n400\n" + entry(startKm) + "\n0\n0\n1\n2\n0.5\nkn\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string json = run.json();
  EXPECT_NEAR(jsonNumber(json, {"closest"}, "range_km"), dKm, 1e-9);
  EXPECT_NEAR(jsonNumber(json, {"closest"}, "x_km"), startKm - reachKm, 1e-9);
  EXPECT_NEAR(jsonNumber(json, {"closest"}, "y_km"), 0.0, 1e-9);
  EXPECT_NEAR(jsonNumber(json, {"closest"}, "t_min"), kOrbit400.periodSec / 2 / 60, 1e-6);
  EXPECT_EQ(jsonNumber(json, {"keep_out"}, "radius_km"), radiusKm);
  EXPECT_NEAR(jsonNumber(json, {"keep_out"}, "entry_min"), entrySec / 60, kMinuteTol);
  EXPECT_NEAR(jsonNumber(json, {"keep_out"}, "inside_min"), (exitSec - entrySec) / 60, 2 * kMinuteTol);
  // The path itself is the closed form: its extremes within the dots' sampling of the amplitude and
  // the reach, and back at the start after the period.
  const Csv csv = run.csv();
  const auto& y = csv["y_km"];
  EXPECT_NEAR(*std::max_element(y.begin(), y.end()), amplitudeKm, amplitudeKm * std::pow(n * 15, 2));
  for (std::size_t i = 0; i < csv.rows(); ++i) {
    const double t = csv["t_min"][i] * 60;
    ASSERT_NEAR(csv["x_km"][i], startKm - 2 * amplitudeKm * (1 - std::cos(n * t)), 1e-9) << t;
    ASSERT_NEAR(csv["range_km"][i], rangeAt(t), 1e-9) << t;
  }
}

// With --3d, the least radial / cross-track distance: on the no-drift ellipse y = b cos nt, x = -2b
// sin nt, a cross-track oscillation a quarter period apart (z = c sin nt) keeps it at min(b, c); in
// phase (z = c cos nt) it falls to 0, while the range's least is min(sqrt(b^2 + c^2), 2b).
TEST(SafetyCli, CrossTrackEllipsePhaseSetsTheRadialCrossTrackLeast) {
  const double n = kOrbit400.meanMotionRadS;
  struct Case {
    double b, c;
    bool inPhase;
    double rcLeast, rangeLeast;
  };
  const Case cases[] = {
      {1.0, 0.5, false, 0.5, 1.0},
      {1.0, 3.0, false, 1.0, 1.0},
      {1.0, 0.5, true, 0.0, std::sqrt(1.25)},
      {1.0, 3.0, true, 0.0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b << " " << c.c << (c.inPhase ? " in phase" : " a quarter apart"));
    const std::string z = c.inPhase ? entry(c.c) + "\n0\n" : "0\n" + entry(c.c * n * kMetresPerKm) + "\n";
    const ProgramRun run("--3d --safety", " 2\n400\n0\n" + entry(c.b) + "\n" + z + "2\n0.5\nkkn\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const std::string json = run.json();
    EXPECT_NEAR(jsonNumber(json, {"closest"}, "rc_min_km"), c.rcLeast, 1e-9);
    EXPECT_NEAR(jsonNumber(json, {"closest"}, "range_km"), c.rangeLeast, 1e-9);
    const double x = jsonNumber(json, {"closest"}, "x_km"), y = jsonNumber(json, {"closest"}, "y_km");
    EXPECT_NEAR(std::sqrt(x * x + y * y + std::pow(jsonNumber(json, {"closest"}, "z_km"), 2)), c.rangeLeast, 1e-9);
    // The range column is over all three axes, and the panel names the radial / cross-track least.
    const Csv csv = run.csv();
    for (std::size_t i = 0; i < csv.rows(); ++i)
      ASSERT_NEAR(csv["range_km"][i], std::hypot(csv["x_km"][i], csv["y_km"][i], csv["z_km"][i]), 1e-12);
    EXPECT_EQ(panelRows(run.transcript(), "RCmn =").size(), 2u) << "both plots";
  }
}

// A rendezvous aimed at a hold point arrives there, and its drift with the brake missed is the
// mode-1 free motion from the hold point with the arrival velocity: the same closest approach and
// keep-out sphere, in the plane and across it.
TEST(SafetyCli, HoldPointTransferArrivesAndItsMissedBrakeIsTheModeOneFreeMotion) {
  struct Case {
    const char* what;
    std::string options, startKeys, aimZ;
    double aimZKm;
  };
  const Case cases[] = {
      {"in the plane", "--aim 1,0", "10\n0\n", "", 0.0},
      {"across it", "--3d --aim 1,0,0.5", "10\n0\n2\n", "0.5\n", 0.5},
      {"below and behind", "--aim -2,-0.5", "10\n1\n", "", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool spatial = c.options.find("--3d") != std::string::npos;
    const ProgramRun transfer("--safety " + c.options,
                              " 3\n400\n" + c.startKeys + "30\n0.5\n " + (spatial ? "kkn\n" : "kn\n"));
    ASSERT_EQ(transfer.result.status, 0) << transfer.result.err;
    const Csv path = transfer.csv();
    ASSERT_EQ(path["t_min"].back(), 30.0);
    const std::vector<std::string> aim = split(c.options.substr(c.options.find("--aim ") + 6));
    EXPECT_NEAR(path["x_km"].back(), std::stod(aim[0]), 1e-9);
    EXPECT_NEAR(path["y_km"].back(), std::stod(aim[1]), 1e-9);
    if (spatial) {
      EXPECT_NEAR(path["z_km"].back(), c.aimZKm, 1e-9);
    }
    const std::string json = transfer.json();
    EXPECT_EQ(jsonNumber(json, {"aim"}, "x_km"), std::stod(aim[0]));

    // The free motion from the hold point, for the drift's orbit, dots as the transfer's.
    const std::string velocity = entry(jsonNumber(json, "arrive_vx_mps")) + "\n" +
                                 entry(jsonNumber(json, "arrive_vy_mps")) + "\n" +
                                 (spatial ? c.aimZ + entry(jsonNumber(json, "arrive_vz_mps")) + "\n" : "");
    const std::string periodMin = entry(jsonNumber(json, {"drift"}, "span_min"));
    const ProgramRun free(spatial ? "--safety --3d" : "--safety", " 1\n400\n" + aim[0] + "\n" + aim[1] + "\n" +
                                                                      velocity + "1\n" + periodMin + "\n0.5\n" +
                                                                      (spatial ? "kkn\n" : "kn\n"));
    ASSERT_EQ(free.result.status, 0) << free.result.err;
    const std::string drift = jsonObject(json, "drift");
    const std::string motion = free.json();
    EXPECT_NE(drift.find("\"collision_course\": false"), std::string::npos);
    for (const char* field : {"range_km", "t_min", "x_km", "y_km"})
      EXPECT_NEAR(jsonNumber(drift, {"closest"}, field), jsonNumber(motion, {"closest"}, field), 1e-9) << field;
    if (spatial) {
      EXPECT_NEAR(jsonNumber(drift, {"closest"}, "rc_min_km"), jsonNumber(motion, {"closest"}, "rc_min_km"), 1e-9);
    }
    for (const char* field : {"entry_min", "inside_min"}) {
      const double a = jsonNumber(drift, {"keep_out"}, field), b = jsonNumber(motion, {"keep_out"}, field);
      EXPECT_EQ(std::isnan(a), std::isnan(b)) << field;
      if (!std::isnan(a)) {
        EXPECT_NEAR(a, b, kMinuteTol) << field;
      }
    }
  }
}

// Aimed at the target, the transfer enters the sphere before it arrives and stays inside to the end,
// and its missed brake starts on the target: the panel says so, and the day's worst dot is arrival.
TEST(SafetyCli, AimedAtTheTargetTheMissedBrakeIsACollisionCourse) {
  const ProgramRun run("--safety", " 3\n400\n10\n0\n30\n0.5\n kn\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string json = run.json();
  const double entryMin = jsonNumber(json, {"keep_out"}, "entry_min");
  EXPECT_GT(entryMin, 29.0);
  EXPECT_LT(entryMin, 30.0);
  EXPECT_NEAR(jsonNumber(json, {"keep_out"}, "inside_min"), 30.0 - entryMin, kMinuteTol);
  EXPECT_NE(jsonObject(json, "drift").find("\"collision_course\": true"), std::string::npos);
  EXPECT_EQ(jsonNumber(json, {"drift", "closest"}, "range_km"), 0.0);
  EXPECT_EQ(jsonNumber(json, {"drift", "keep_out"}, "entry_min"), 0.0);
  EXPECT_EQ(jsonNumber(json, {"passive_safety"}, "dot_t_min"), 30.0);
  const std::string t = run.transcript();
  EXPECT_NE(t.find("Brake missed:"), std::string::npos);
  EXPECT_NE(t.find("collision course"), std::string::npos);
  // The missed TPI leaves the secondary at rest on the target's track: it stays there.
  EXPECT_EQ(jsonNumber(json, {"tpi_drift", "closest"}, "range_km"), 10.0);
  EXPECT_TRUE(std::isnan(jsonNumber(json, {"tpi_drift", "keep_out"}, "entry_min"))) << "never entered: null";
}

// The drift from every dot over the day, on one thread or on many: the same JSON to the byte; the
// day is the one --drift-hours asks for.
TEST(SafetyCli, DayDriftsAreTheSameOnAnyThreadsAndFollowDriftHours) {
  const std::string keys = " 3\n400\n10\n1\n70\n0.25\n kn\n";
  const ProgramRun one("--safety --aim 1,0 --threads 1", keys);
  const ProgramRun many("--safety --aim 1,0 --threads 7", keys);
  const ProgramRun hour("--safety --aim 1,0 --drift-hours 1.5", keys);
  for (const ProgramRun* r : {&one, &many, &hour}) ASSERT_EQ(r->result.status, 0) << r->result.err;
  EXPECT_EQ(one.json(), many.json());
  EXPECT_EQ(jsonNumber(one.json(), {"passive_safety"}, "drift_hours"), 24.0);
  EXPECT_EQ(jsonNumber(hour.json(), {"passive_safety"}, "drift_hours"), 1.5);
  // A day's drift from a dot reaches at least as near as the first hour and a half of it.
  EXPECT_LE(jsonNumber(one.json(), {"passive_safety", "closest"}, "range_km"),
            jsonNumber(hour.json(), {"passive_safety", "closest"}, "range_km"));
  EXPECT_LE(jsonNumber(hour.json(), {"passive_safety", "closest"}, "t_min"), 90.0);
  EXPECT_FALSE(panelRows(hour.transcript(), "Drifts 1.5 h:").empty());
}

// With --safety the CSV's rows are those without it, to the byte, with the range after them; the
// plot's marks are in their colours: the closest point's cross, the keep-out circle where it is wider
// than a pixel (not for a sphere of 10 m on a plot of 10 km), and the missed brake's drift.
TEST(SafetyCli, DataKeepsItsColumnsAndThePlotShowsTheMarks) {
  const std::string keys = " 3\n400\n10\n0\n30\n0.5\n kn\n";
  const ProgramRun plain("--aim 1,0", keys);
  const ProgramRun wide("--aim 1,0 --safety", keys);
  const ProgramRun narrow("--aim 1,0 --safety=0.01", keys);
  for (const ProgramRun* r : {&plain, &wide, &narrow}) ASSERT_EQ(r->result.status, 0) << r->result.err;
  const Csv before = plain.csv(), after = wide.csv();
  ASSERT_EQ(before.rows(), after.rows());
  for (std::size_t i = 0; i < before.rows(); ++i) {
    ASSERT_EQ(after.lines[i].substr(0, before.lines[i].size() + 1), before.lines[i] + ",") << i;
    const double x = after["x_km"][i], y = after["y_km"][i];
    ASSERT_EQ(after["range_km"][i], std::sqrt(x * x + y * y)) << i;
  }
  EXPECT_EQ(plain.json().find("\"closest\""), std::string::npos);
  EXPECT_NE(plain.json().find("\"aim\""), std::string::npos);

  const auto count = [](const ProgramRun& r, std::uint8_t colour) {
    int w = 0, h = 0;
    const auto px = readPngIndices((r.temp.path() / "out" / "plot-001.png").string(), &w, &h);
    EXPECT_TRUE(px.has_value());
    return px ? std::count(px->begin(), px->end(), colour) : 0;
  };
  for (const std::uint8_t colour : {kColourKeepOut, kColourClosest, kColourDrift}) EXPECT_EQ(count(plain, colour), 0);
  EXPECT_GT(count(wide, kColourKeepOut), 12);
  EXPECT_EQ(count(narrow, kColourKeepOut), 0);
  EXPECT_GE(count(wide, kColourClosest), 7);
  EXPECT_GT(count(wide, kColourDrift), 50);
}

// A bad --safety, --aim or --drift-hours is a usage error, told in one line.
TEST(SafetyCli, BadValuesAreUsageErrors) {
  const struct {
    const char* options;
    const char* told;
  } cases[] = {
      {"--safety=0", "--safety takes a keep-out radius in km above 0, not '0'"},
      {"--safety=km", "--safety takes a keep-out radius in km above 0, not 'km'"},
      {"--aim 1", "--aim takes X,Y in km (X,Y,Z with --3d), not '1'"},
      {"--aim 1,x", "--aim takes X,Y in km (X,Y,Z with --3d), not '1,x'"},
      {"--aim 1,2,3", "--aim takes X,Y,Z only with --3d, not '1,2,3'"},
      {"--aim 1,2,3,4 --3d", "--aim takes X,Y in km (X,Y,Z with --3d), not '1,2,3,4'"},
      {"--drift-hours 2", "--drift-hours needs --safety"},
      {"--safety --drift-hours 0", "--drift-hours takes hours above 0 and at most 1000, not '0'"},
      {"--safety --drift-hours", "option '--drift-hours' needs a value"},
      {"sweep --alt 400 --x0 1 --y0 0 --from 1 --to 9 --aim 1,2,3", "--aim takes X,Y,Z only with --z0, not '1,2,3'"},
      {"sweep --alt 400 --x0 1 --y0 0 --from 1 --to 9 --safety=-1", "--safety takes a keep-out radius"},
  };
  const RunDir temp;
  for (const auto& c : cases) {
    const test::ProgramResult r = test::runProgram(temp.path(), c.options);
    EXPECT_EQ(r.status, 2) << c.options;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << c.options << ": " << r.err;
  }
  const test::ProgramResult fine =
      test::runProgram(temp.path(), "--3d --aim 1,2,3 --safety=0.5 --drift-hours 2 --help");
  EXPECT_EQ(fine.status, 0) << fine.err;
}

// The sweep's row for a time is mode 3's for that transfer: its closest approach, its missed brake's
// and whether it enters the sphere, to the bit; aimed at the target, a collision course.
TEST(SafetyCli, SweepRowsAreModeThreesTransfers) {
  const RunDir temp;
  for (const std::string aim : {"--aim 1,0", "--aim -2,0.5", ""}) {
    SCOPED_TRACE(aim);
    const test::ProgramResult sweep = test::runInShell(
        temp.path(), "$CW sweep --alt 400 --x0 10 --y0 0 --from 20 --to 40 --step 10 --safety " + aim + " --csv s.csv");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const Csv rows = readCsv(test::slurp(temp.path() / "s.csv"));
    ASSERT_FALSE(rows.names.empty());
    ASSERT_EQ(rows.names.back(), "keep_out");
    ASSERT_EQ(rows.rows(), 3u);
    const ProgramRun mode3("--safety " + aim, " 3\n400\n10\n0\n30\n0.5\n kn\n");
    ASSERT_EQ(mode3.result.status, 0) << mode3.result.err;
    const std::string json = mode3.json();
    EXPECT_EQ(rows["total_dv_mps"][1], jsonNumber(json, "total_dv_mps"));
    EXPECT_EQ(rows["closest_km"][1], jsonNumber(json, {"closest"}, "range_km"));
    EXPECT_EQ(rows["drift_closest_km"][1], jsonNumber(json, {"drift", "closest"}, "range_km"));
    EXPECT_EQ(rows["keep_out"][1], std::isnan(jsonNumber(json, {"keep_out"}, "entry_min")) ? 0.0 : 1.0);
    if (aim.empty()) {
      EXPECT_EQ(rows["drift_closest_km"][1], 0.0);
      EXPECT_NE(sweep.err.find("Least total delta-V among the safe rows: none, no row is safe."), std::string::npos);
    }
  }
}

// The summary's least among the safe rows is the least total of the rows whose transfer and missed
// brake's drift both keep out of the sphere; the chart shades the columns of the unsafe rows and
// leaves those of safe rows far from any unsafe one as they are.
TEST(SafetyCli, SweepSummaryAndChartTellTheSafeRows) {
  const RunDir temp;
  const std::string args = "$CW sweep --alt 400 --x0 10 --y0 0 --from 1 --to 300 --aim 1,0 --csv s.csv --png s.png";
  const test::ProgramResult r = test::runInShell(temp.path(), args + " --safety=0.3");
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv rows = readCsv(test::slurp(temp.path() / "s.csv"));
  std::vector<int> safe(rows.rows(), -1);  // -1 no solution, 0 unsafe, 1 safe
  double least = INFINITY, leastMin = 0;
  int safeCount = 0, solved = 0;
  for (std::size_t i = 0; i < rows.rows(); ++i) {
    if (std::isnan(rows["keep_out"][i])) continue;
    ++solved;
    safe[i] = rows["keep_out"][i] == 0 && rows["drift_closest_km"][i] >= 0.3;
    if (!safe[i]) continue;
    ++safeCount;
    if (rows["total_dv_mps"][i] < least) {
      least = rows["total_dv_mps"][i];
      leastMin = rows["t_min"][i];
    }
  }
  ASSERT_GT(safeCount, 10);
  ASSERT_LT(safeCount, solved);
  char line[160];
  std::snprintf(line, sizeof line, "Keep-out sphere of 0.3 km: %d of %d solved rows are safe", safeCount, solved);
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  std::snprintf(line, sizeof line, "Least total delta-V among the safe rows: %.7g m/s at %.6f minutes.\n", least,
                leastMin);
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;

  int w = 0, h = 0;
  const auto px = readPngIndices((temp.path() / "s.png").string(), &w, &h);
  ASSERT_TRUE(px.has_value());
  const auto shaded = [&](int col) {  // within the data box (its frame rows 56 and 423 aside)
    for (int row = 57; row < 423; ++row)
      if ((*px)[static_cast<std::size_t>(row * w + col)] == kColourDarkGrey) return true;
    return false;
  };
  const auto columnOf = [&](double tMin) { return static_cast<int>(std::lround(96 + (tMin - 1) / 299 * 519)); };
  int unsafeSeen = 0;
  for (std::size_t i = 0; i < rows.rows(); ++i) {
    if (safe[i] == 0) {
      ++unsafeSeen;
      EXPECT_TRUE(shaded(columnOf(rows["t_min"][i])) || shaded(columnOf(rows["t_min"][i]) + 1) ||
                  shaded(columnOf(rows["t_min"][i]) - 1))
          << rows["t_min"][i];
    }
    const bool farFromUnsafe = i >= 5 && i + 5 < rows.rows() &&
                               std::all_of(safe.begin() + static_cast<long>(i) - 5,
                                           safe.begin() + static_cast<long>(i) + 6, [](int s) { return s == 1; });
    if (farFromUnsafe) {
      EXPECT_FALSE(shaded(columnOf(rows["t_min"][i]))) << rows["t_min"][i];
    }
  }
  EXPECT_GT(unsafeSeen, 0);
  // Without --safety the chart has no shading at all.
  const test::ProgramResult plain = test::runInShell(temp.path(), args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto plainPx = readPngIndices((temp.path() / "s.png").string(), &w, &h);
  ASSERT_TRUE(plainPx.has_value());
  EXPECT_EQ(std::count(plainPx->begin(), plainPx->end(), kColourDarkGrey), 0);
}

// The README's "Is it safe?": its commands give the panel rows, the JSON lines and the summary lines
// it shows, and with the brake missed on the way to the target itself the secondary is 27.5 km away
// one orbit later, as it says.
TEST(SafetyCli, TheReadmesWorkedCaseIsWhatTheProgramGives) {
  const std::string readme = test::slurp(fs::path(CW_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("## Is it safe?");
  ASSERT_NE(section, std::string::npos);
  const std::string text = readme.substr(section, readme.find("\n## ", section + 1) - section);
  std::vector<std::string> blocks;
  for (std::size_t at = 0; (at = text.find("```", at)) != std::string::npos;) {
    const std::size_t start = text.find('\n', at) + 1;
    const std::size_t end = text.find("```", start);
    blocks.push_back(text.substr(start, end - start));
    at = end + 3;
  }
  ASSERT_EQ(blocks.size(), 5u);
  const std::string keys = R"(printf ' 3\n400\n10\n0\n30\n0.5\n kn\n' | )";
  ASSERT_EQ(blocks[0], keys + "build/cwtracer --safety --aim 1,0 --plots safe --data safe >/dev/null\n");
  const std::string sweepCommand =
      "build/cwtracer sweep --alt 400 --x0 10 --y0 0 --from 1 --to 300 --safety --aim 1,0 >safe.csv\n";
  ASSERT_EQ(blocks[3], sweepCommand);

  const RunDir temp;
  const test::ProgramResult r = test::runInShell(
      temp.path(), "mkdir safe && " + keys + "$CW --safety --aim 1,0 --data safe --transcript t.txt && $CW" +
                       sweepCommand.substr(std::string("build/cwtracer").size()));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string transcript = test::slurp(temp.path() / "t.txt");
  std::istringstream panel(blocks[1]);
  std::vector<std::string> shown;
  for (std::string line; std::getline(panel, line);) shown.push_back(line);
  std::vector<std::string> written;
  std::istringstream screen(transcript.substr(transcript.rfind("Relative Motion Between Two Satellites")));
  for (std::string line; std::getline(screen, line);)
    if (line.size() > 61 && line.compare(0, 61, std::string(61, ' ')) == 0) written.push_back(line.substr(61));
  const auto first = std::find(written.begin(), written.end(), shown.front());
  ASSERT_NE(first, written.end()) << "no " << shown.front();
  EXPECT_EQ(std::vector<std::string>(first, first + std::min<long>(shown.size(), written.end() - first)), shown);

  const std::string json = test::slurp(temp.path() / "safe" / "plot-001.json");
  EXPECT_NE(json.find(blocks[2]), std::string::npos) << blocks[2];
  std::istringstream summary(blocks[4]);
  for (std::string line; std::getline(summary, line);) EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << line;

  // Aimed at the target: the free motion from it with the arrival velocity, one orbit on.
  const ProgramRun aimed("--safety", " 3\n400\n10\n0\n30\n0.5\n kn\n");
  ASSERT_EQ(aimed.result.status, 0) << aimed.result.err;
  const std::string a = aimed.json();
  const std::string periodMin = entry(jsonNumber(a, {"drift"}, "span_min"));
  const ProgramRun drift("", " 1\n400\n0\n0\n" + entry(jsonNumber(a, "arrive_vx_mps")) + "\n" +
                                 entry(jsonNumber(a, "arrive_vy_mps")) + "\n1\n" + periodMin + "\n" + periodMin +
                                 "\nkn\n");
  ASSERT_EQ(drift.result.status, 0) << drift.result.err;
  const Csv end = readCsv(drift.file("plot-001.csv"));
  ASSERT_EQ(end.rows(), 2u);
  EXPECT_NEAR(std::hypot(end["x_km"][1], end["y_km"][1]), 27.5, 0.05);
  EXPECT_NE(text.find("27.5 km away one orbit later"), std::string::npos);
  EXPECT_NE(transcript.find("Kin  =    never"), std::string::npos);
}

}  // namespace
}  // namespace cw
