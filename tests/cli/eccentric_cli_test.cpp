// The real program about an eccentric target (--ecc, --nu0, --model): the circle's runs unchanged to
// the byte, the YA motion equal to CW's on a circle, against the two-body truth the error of a
// linearisation, the periodic orbit and the rendezvous closing under YA, CW's own error with the
// orbit's mean motion, the period line, the panels and the JSON naming the model, and the options'
// rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "mechanics/eccentric_target.h"
#include "mechanics/eccentric_truth.h"
#include "mechanics/motion_model.h"
#include "mechanics/units.h"
#include "support/program_run.h"
#include "support/scenarios.h"

namespace cw {
namespace {

using test::Columns;
using test::ProgramRun;

// A number typed so that it reads back as the same double.
std::string typed(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The target's orbital period in minutes at a perigee altitude, as the program computes it.
double periodMin(double altitudeKm, double eccentricity) {
  Scenario s;
  s.altitudeKm = altitudeKm;
  s.targetOrbit.eccentricity = eccentricity;
  computeTargetOrbit(s);
  return s.periodSec / kSecondsPerMinute;
}

// Keys of one selection of each mode: the entries, then the simulation time menu or the transfer
// time, ending before the plot's key. z adds the cross-track entries (--3d).
struct Start {
  double x0Km, y0Km, vxMps, vyMps;
  std::string z = "";  // the cross-track entries, each ended by a line end, when the run has --3d
};
std::string mode1Keys(double altitudeKm, const Start& s, double minutes, double stepMin) {
  return "1\n" + typed(altitudeKm) + "\n" + typed(s.x0Km) + "\n" + typed(s.y0Km) + "\n" + typed(s.vxMps) + "\n" +
         typed(s.vyMps) + "\n" + s.z + "1\n" + typed(minutes) + "\n" + typed(stepMin) + "\n";
}
std::string mode2Keys(double altitudeKm, const Start& s, double minutes, double stepMin) {
  return "2\n" + typed(altitudeKm) + "\n" + typed(s.x0Km) + "\n" + typed(s.y0Km) + "\n" + s.z + "1\n" + typed(minutes) +
         "\n" + typed(stepMin) + "\n";
}
std::string mode3Keys(double altitudeKm, const Start& s, double minutes, double stepMin) {
  return "3\n" + typed(altitudeKm) + "\n" + typed(s.x0Km) + "\n" + typed(s.y0Km) + "\n" + s.z + typed(minutes) + "\n" +
         typed(stepMin) + "\n ";
}

double distance3(const Columns& c, std::size_t i, const char* x, const char* y, const char* z) {
  const double dz = c.count(z) ? c.at(z)[i] : 0.0;
  return std::hypot(c.at(x)[i], c.at(y)[i], dz);
}

// Without --ecc, with --ecc 0 (its anomaly too) and with --model cw, every screen, plot and file of
// each mode is the same to the byte, with the truth beside and the cross-track axis too, and so is
// the sweep's every output.
TEST(EccentricCli, TheCircleIsTheClassicRunToTheByte) {
  const test::TempDir dir;
  const std::string keys = " " + mode1Keys(400, {2, 1, 1, 0.5, "1.5\n1\n"}, 100, 1) + "kky\n" +
                           mode2Keys(400, {0, 2, 0, 0, "-1\n2\n"}, 100, 1) + "kky\n" +
                           mode3Keys(400, {10, 0, 0, 0, "2\n"}, 30, 0.5) + "kkn\n";
  const ProgramRun plain(dir, "plain", "--truth --3d", keys);
  ASSERT_EQ(plain.result.status, 0) << plain.result.err;
  ASSERT_FALSE(plain.file("plot-006.png").empty());
  for (const char* options : {"--ecc 0", "--ecc 0 --nu0 75", "--model cw", "--ecc=0 --model=cw"}) {
    SCOPED_TRACE(options);
    const ProgramRun run(dir, "run", std::string("--truth --3d ") + options, keys);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.transcript(), plain.transcript());
    for (const char* name : {"plot-001.png", "plot-002.png", "plot-003.png", "plot-004.png", "plot-005.png",
                             "plot-006.png", "plot-001.csv", "plot-003.csv", "plot-005.csv", "plot-005.json"})
      EXPECT_EQ(run.file(name), plain.file(name)) << name;
  }
  // The sweep too: its CSV, its summary and its chart.
  const std::string sweep = "sweep --alt 400 --x0 10 --y0 0 --z0 1 --from 1 --to 300 --truth --png ";
  const test::ProgramResult classic = test::runProgram(dir.path(), sweep + (dir.path() / "a.png").string());
  ASSERT_EQ(classic.status, 0) << classic.err;
  for (const char* options : {" --ecc 0", " --ecc 0 --nu0 10 --model cw"}) {
    const test::ProgramResult run = test::runProgram(dir.path(), sweep + (dir.path() / "b.png").string() + options);
    EXPECT_EQ(run.out, classic.out) << options;
    EXPECT_EQ(run.err, classic.err) << options;
    EXPECT_EQ(test::slurp(dir.path() / "b.png"), test::slurp(dir.path() / "a.png")) << options;
  }
}

// --model ya on a circle is the CW motion to 1e-12 km (and its velocity to 1e-12 m/s) over a hundred
// orbits, in every mode and across the plane: starts whose drift stays within some 50 km, where
// both are a few units of 2^-53 of the distance off the closed form.
TEST(EccentricCli, YaOnACircleIsCwOverAHundredOrbits) {
  const double hundredOrbitsMin = 100 * periodMin(400, 0);
  const struct {
    const char* what;
    std::string keys;
  } cases[] = {
      {"mode 1", mode1Keys(400, {2, 0.1, -0.2, 0.5, "1.5\n1\n"}, hundredOrbitsMin, 1)},
      {"mode 2", mode2Keys(400, {3, -2, 0, 0, "-1\n2\n"}, hundredOrbitsMin, 1)},
      {"mode 3, 30 minutes", mode3Keys(400, {10, 0, 0, 0, "2\n"}, 30, 0.25)},
      {"mode 3, a hundred orbits and a third", mode3Keys(400, {10, 1, 0, 0, "2\n"}, hundredOrbitsMin * 1.0033, 1)},
  };
  const test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun cw(dir, "cw", "--3d", " " + c.keys + "kkn\n");
    const ProgramRun ya(dir, "ya", "--3d --model ya", " " + c.keys + "kkn\n");
    ASSERT_EQ(cw.result.status, 0) << cw.result.err;
    ASSERT_EQ(ya.result.status, 0) << ya.result.err;
    const Columns a = cw.csv();
    const Columns b = ya.csv();
    ASSERT_EQ(a.at("t_min").size(), b.at("t_min").size());
    ASSERT_GT(a.at("t_min").size(), 100u);
    double farthest = 0;
    for (std::size_t i = 0; i < a.at("t_min").size(); ++i) {
      for (const char* axis : {"x_km", "y_km", "z_km"}) ASSERT_NEAR(b.at(axis)[i], a.at(axis)[i], 1e-12) << i;
      for (const char* rate : {"vx_mps", "vy_mps", "vz_mps"}) ASSERT_NEAR(b.at(rate)[i], a.at(rate)[i], 1e-12) << i;
      farthest = std::max(farthest, distance3(a, i, "x_km", "y_km", "z_km"));
    }
    EXPECT_LT(farthest, 60.0);
  }
}

// The largest distance between the YA path and the two-body truth over one orbit (its data's
// err_km, over all three axes) for a start scaled by share.
double largestYaError(const test::TempDir& dir, double eccentricity, double share) {
  const Start start{8 * share, 4 * share, 0, 8 * share, typed(2.4 * share) + "\n" + typed(4 * share) + "\n"};
  const ProgramRun run(dir, "share", "--3d --truth --ecc " + typed(eccentricity) + " --nu0 30",
                       " " + mode1Keys(500, start, periodMin(500, eccentricity), 0.5) + "kkn\n");
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  return test::largest(run.csv().at("err_km"));
}

// A linearisation's error is of second order in the separation: a quarter for half of it.
TEST(EccentricCli, YaErrorFallsFourfoldWhenTheSeparationHalves) {
  const test::TempDir dir;
  for (double e : {0.1, 0.7}) {
    double previous = largestYaError(dir, e, 1.0);
    EXPECT_GT(previous, 1e-3) << e;
    for (double share : {0.5, 0.25}) {
      const double err = largestYaError(dir, e, share);
      EXPECT_NEAR(previous / err, 4.0, 0.15) << e << " " << share;
      previous = err;
    }
  }
}

// The field's libraries' case: a target whose semi-major axis is 35 800 km plus the Earth's radius,
// e = 0.3, from perigee, a secondary 330 m off in each axis with the target's velocity (no relative
// inertial velocity): over 100 s the YA position stays within 1e-7 km of the two-body truth.
TEST(EccentricCli, YaStaysWithinATenthOfAMillimetreOfTheTruthForAHundredSeconds) {
  const double e = 0.3;
  const double perigeeAltitudeKm = (35800.0 + kEarthRadiusKm) * (1.0 - e) - kEarthRadiusKm;
  const EccentricTarget target(perigeeAltitudeKm + kEarthRadiusKm, {e, 0.0});
  EXPECT_NEAR(target.semiMajorAxisKm(), 35800.0 + kEarthRadiusKm, 1e-9);
  // At rest in space: the frame's velocity cancelled, v = -(the frame's rate) x r.
  const double w = target.at(0.0).nuDotRadS;
  const double offsetKm = 0.33;
  const Start start{offsetKm, offsetKm, -w * offsetKm * kMetresPerKm, w * offsetKm * kMetresPerKm,
                    typed(offsetKm) + "\n0\n"};
  const test::TempDir dir;
  const ProgramRun run(dir, "geo", "--3d --truth --ecc 0.3",
                       " " + mode1Keys(perigeeAltitudeKm, start, 100.0 / 60.0, 5.0 / 60.0) + "kkn\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const Columns c = run.csv();
  ASSERT_GE(c.at("t_min").back() * kSecondsPerMinute, 100.0);
  // The start is at rest in space: its real velocity is the target's.
  const SpatialInertialState at0 = inertialOf(
      target.at(0.0), {offsetKm, offsetKm, offsetKm, start.vxMps * kKmPerMetre, start.vyMps * kKmPerMetre, 0.0});
  EXPECT_NEAR(at0.vxKmS, target.at(0.0).state.vxKmS, 1e-15);
  EXPECT_NEAR(at0.vyKmS, target.at(0.0).state.vyKmS, 1e-15);
  EXPECT_LT(test::largest(c.at("err_km")), 1e-7);
  EXPECT_GT(test::largest(c.at("err_km")), 1e-12) << "the two motions are computed apart";
}

// Mode 2's YA orbit is periodic: after one orbit of the target (the time typed as its period, one
// step) it is back at its start to 1e-9 km, across the plane too; beside the truth it drifts by the
// quadratic law only, a quarter for half the separation.
TEST(EccentricCli, YaPeriodicOrbitClosesAfterOnePeriod) {
  const test::TempDir dir;
  for (double e : {0.1, 0.7}) {
    for (double nu0Deg : {0.0, 60.0}) {
      SCOPED_TRACE(testing::Message() << "e " << e << " nu0 " << nu0Deg);
      const double p = periodMin(400, e);
      std::vector<double> drift;
      for (double share : {1.0, 0.5}) {
        const Start start{4 * share, 2 * share, 0, 0, typed(share) + "\n" + typed(share) + "\n"};
        const ProgramRun run(dir, "periodic", "--3d --truth --ecc " + typed(e) + " --nu0 " + typed(nu0Deg),
                             " " + mode2Keys(400, start, p, p) + "kkn\n");
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        const Columns c = run.csv();
        ASSERT_EQ(c.at("t_min").size(), 2u);
        EXPECT_NEAR(c.at("t_min")[1], p, 1e-12 * p);
        for (const char* axis : {"x_km", "y_km", "z_km"}) EXPECT_NEAR(c.at(axis)[1], c.at(axis)[0], 1e-9) << axis;
        drift.push_back(c.at("err_km")[1]);
      }
      EXPECT_GT(drift[0], 1e-4);
      EXPECT_NEAR(drift[0] / drift[1], 4.0, 0.15);
    }
  }
}

// Mode 3's YA transfer arrives at the target to 1e-9 km in all three axes, at an arrival velocity
// that the delta-V table and the JSON give.
TEST(EccentricCli, YaRendezvousArrivesAtTheTarget) {
  const test::TempDir dir;
  const struct { double e, nu0Deg, minutes; } cases[] = {{0.1, 0, 30}, {0.3, 120, 70}, {0.7, 200, 45}, {0.7, 0, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "e " << c.e << " nu0 " << c.nu0Deg << " T " << c.minutes);
    const ProgramRun run(dir, "rendezvous", "--3d --ecc " + typed(c.e) + " --nu0 " + typed(c.nu0Deg),
                         " " + mode3Keys(400, {-20, 3, 0, 0, "2\n"}, c.minutes, 0.5) + "kkn\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const Columns csv = run.csv();
    ASSERT_EQ(csv.at("t_min").back(), c.minutes);
    const std::size_t last = csv.at("t_min").size() - 1;
    EXPECT_LT(distance3(csv, last, "x_km", "y_km", "z_km"), 1e-9);
    const std::string json = run.file("plot-001.json");
    for (const auto& [column, field] :
         {std::pair{"vx_mps", "arrive_vx_mps"}, {"vy_mps", "arrive_vy_mps"}, {"vz_mps", "arrive_vz_mps"}})
      EXPECT_NEAR(csv.at(column)[last], test::jsonNumber(json, field), 1e-9) << column;
  }
}

// --model cw about an eccentric target is the CW motion with the orbit's mean motion, and its truth
// the eccentric target's: every row to the bit, its error that of CW against the target's real orbit.
TEST(EccentricCli, CwAboutAnEccentricTargetShowsItsOwnError) {
  const test::TempDir dir;
  const ProgramRun run(dir, "cw", "--truth --ecc 0.2 --nu0 30 --model cw",
                       " " + mode1Keys(400, {10, 0, 0, 0}, 120, 2) + "kn\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const Columns c = run.csv();
  Scenario s = test::mode1(400, 10, 0, 0, 0, 120 * 60, 120);
  s.targetOrbit = {0.2, 30};
  computeTargetOrbit(s);
  const RelativeMotion cw(s);
  const EccentricTruthMotion truth(s, eccentricOrbitOf(s));
  EXPECT_LT(s.meanMotionRadS, test::orbitAt(400).meanMotionRadS);
  for (std::size_t i = 0; i < c.at("t_min").size(); ++i) {
    const double t = c.at("t_min")[i] * kSecondsPerMinute;
    EXPECT_EQ(c.at("x_km")[i], cw.position(t).xKm) << i;
    EXPECT_EQ(c.at("y_km")[i], cw.position(t).yKm) << i;
    EXPECT_EQ(c.at("x_true_km")[i], truth.at(t).xKm) << i;
    EXPECT_EQ(c.at("y_true_km")[i], truth.at(t).yKm) << i;
  }
  // CW keeps station where the real motion parts from it by kilometres in an orbit.
  EXPECT_EQ(c.at("x_km").back(), 10.0);
  EXPECT_GT(test::largest(c.at("err_km")), 1.0);
  EXPECT_NEAR(test::panelValue(run.transcript(), "plot-001.png", "Err  ="), test::largest(c.at("err_km")), 0.005);
}

// The time menu's period line, "simulate for one orbital period" and mode 2's default time are the
// eccentric orbit's period, whatever the model.
TEST(EccentricCli, ThePeriodLineIsTheEccentricOrbits) {
  const test::TempDir dir;
  for (const char* model : {"ya", "cw"}) {
    const ProgramRun run(dir, model, std::string("--ecc 0.1 --model ") + model, " 1\n400\n1\n0\n0\n0\n2\n2\nkn\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const double p = periodMin(400, 0.1);
    char line[64];
    std::snprintf(line, sizeof line, "< The orbital period is %7.2f minutes >", p);
    EXPECT_NE(run.transcript().find(line), std::string::npos) << line;
    EXPECT_NE(run.transcript().find("Please input the perigee altitude of the target satellite"), std::string::npos);
    const Columns c = run.csv();
    EXPECT_GE(c.at("t_min").back(), p);
    EXPECT_LT(c.at("t_min").back() - 2, p);
  }
}

// The plots' left panel, the legend, the delta-V table and the JSON name the model and the orbit.
TEST(EccentricCli, PanelsAndJsonNameTheModel) {
  const test::TempDir dir;
  const struct {
    const char* options;
    const char* label;
    const char* name;
    const char* longName;
  } cases[] = {{"--ecc 0.1 --nu0 30", "YA", "ya", "Yamanaka-Ankersen"},
               {"--ecc 0.1 --nu0 30 --model cw", "CW", "cw", "Clohessy-Wiltshire"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const ProgramRun run(dir, c.name, std::string("--truth ") + c.options, " 3\n400\n10\n0\n30\n0.5\n kn\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const std::string t = run.transcript();
    for (const std::string& row :
         {std::string("Model =       ") + c.label, std::string("Ecc   =      0.1"), std::string("Nu0   =    30.00 deg"),
          std::string(c.label) + "      two-body, cartesian",
          std::string(c.longName) + " motion, target e = 0.1, nu0 = 30 deg"})
      EXPECT_NE(t.find(row), std::string::npos) << row;
    const std::string json = run.file("plot-001.json");
    EXPECT_NE(json.find(std::string("\"model\": \"") + c.name + "\",\n  \"ecc\": 0.1,\n  \"nu0_deg\": 30,\n"),
              std::string::npos)
        << json;
  }
  // --model ya on a circle names itself too.
  const ProgramRun circle(dir, "circle", "--model ya", " 3\n400\n10\n0\n30\n0.5\n kn\n");
  EXPECT_NE(circle.file("plot-001.json").find("\"model\": \"ya\",\n  \"ecc\": 0,\n  \"nu0_deg\": 0"),
            std::string::npos);
}

// The fields of a CSV line.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// The sweep about an eccentric target: its CSV names the model and the orbit on every row, a row is
// mode 3's solution for its time (to the digit, its miss too), the bytes are the same on one thread
// and on many, and the summary names the motion.
TEST(EccentricCli, SweepSolvesByTheModelAndNamesIt) {
  const test::TempDir dir;
  const std::string sweep =
      "sweep --alt 400 --x0 10 --y0 1 --z0 2 --from 10 --to 200 --step 10 --truth --ecc 0.2 --nu0 40";
  const test::ProgramResult many = test::runProgram(dir.path(), sweep);
  const test::ProgramResult one = test::runProgram(dir.path(), sweep + " --threads 1");
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(one.out, many.out);
  EXPECT_EQ(one.err, many.err);
  EXPECT_NE(many.err.find("Motion: Yamanaka-Ankersen, the target's orbit of eccentricity 0.2 from 40 degrees past "
                          "perigee (at 400 km).\n"),
            std::string::npos)
      << many.err;
  EXPECT_NE(many.err.find("Cross-track singular times (the anomaly k pi on"), std::string::npos);
  std::istringstream csv(many.out);
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header,
            "t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps,"
            "miss_km,tpi_dvz_mps,arrive_vz_mps,model,ecc,nu0_deg");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(csv, line);) rows.push_back(fieldsOf(line));
  ASSERT_EQ(rows.size(), 20u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 14u);
    EXPECT_EQ(row[11] + "," + row[12] + "," + row[13], "ya,0.2,40");
  }
  // The row at 50 minutes is mode 3's solution for 50 minutes.
  const ProgramRun mode3(dir, "mode3", "--3d --truth --ecc 0.2 --nu0 40", " 3\n400\n10\n1\n2\n50\n1\n kkn\n");
  ASSERT_EQ(mode3.result.status, 0) << mode3.result.err;
  const std::string json = mode3.file("plot-001.json");
  const std::vector<std::string>& at50 = rows[4];
  ASSERT_EQ(at50[0], "50");
  const char* fields[] = {"",
                          "tpi_dvx_mps",
                          "tpi_dvy_mps",
                          "tpi_dv_mps",
                          "arrive_vx_mps",
                          "arrive_vy_mps",
                          "brake_dv_mps",
                          "total_dv_mps",
                          "arrival_miss_km",
                          "tpi_dvz_mps",
                          "arrive_vz_mps"};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(std::stod(at50[i]), test::jsonNumber(json, fields[i])) << fields[i];
}

// Each bad value or combination is one line on stderr and status 2.
TEST(EccentricCli, BadTargetOptionsAreUsageErrors) {
  const test::TempDir dir;
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--ecc 1", "--ecc takes an eccentricity from 0 to less than 1, not '1'"},
      {"--ecc -0.1", "--ecc takes an eccentricity from 0 to less than 1, not '-0.1'"},
      {"--ecc nan", "--ecc takes an eccentricity"},
      {"--ecc", "option '--ecc' needs a value"},
      {"--ecc 0.1 --nu0 400", "--nu0 takes a true anomaly from -360 to 360 degrees, not '400'"},
      {"--nu0 30", "--nu0 needs --ecc E"},
      {"--model hill", "--model takes cw or ya, not 'hill'"},
      {"--ecc 0.1 --truth=curvilinear", "--truth=curvilinear needs a circular target"},
      {"sweep --alt 400 --x0 1 --y0 0 --from 1 --to 2 --ecc 2", "--ecc takes an eccentricity from 0 to less than 1"},
      {"sweep --alt 400 --x0 1 --y0 0 --from 1 --to 2 --model x", "--model takes cw or ya, not 'x'"},
      {"sweep --alt 400 --x0 1 --y0 0 --from 1 --to 2 --nu0 3", "--nu0 needs --ecc E"},
      {"sweep --alt 400 --x0 1 --y0 0 --from 1 --to 2 --ecc 0.5 --truth=curvilinear",
       "--truth=curvilinear needs a circular target"},
      {"sweep --alt 400 --x0 1 --y0 0 --from 0 --to 3e9 --ecc 0.99", "--to lies more than 25000 orbital periods"},
  };
  for (const auto& c : cases) {
    const test::ProgramResult r = test::runProgram(dir.path(), c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
  // --ecc 0.1 with --truth=cartesian, and -0 read as a circle, are good (the keys run out at once).
  EXPECT_EQ(test::runProgram(dir.path(), "--ecc 0.1 --truth=cartesian --keys - --transcript /dev/null").status, 0);
  EXPECT_EQ(test::runProgram(dir.path(), "--ecc -0 --keys - --transcript /dev/null").status, 0);
}

}  // namespace
}  // namespace cw
