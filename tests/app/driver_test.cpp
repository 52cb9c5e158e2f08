// Golden key scripts through the whole program: the screens, their rules and redraws, the values kept.
#include "app/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "mechanics/units.h"
#include "support/fake_host.h"
#include "support/system_font.h"

namespace cw {
namespace {

using test::FakeHost;
using test::Snapshot;

const Font* testFont() { return test::systemFont(); }

struct Session {
  FakeHost host;
  EndReason end = EndReason::Normal;
  Selection selection;
  Scenario scenario;

  explicit Session(std::string_view keys, Axes axes = Axes::InPlane, std::optional<TruthFrame> truth = std::nullopt) {
    host.type(keys);
    Console console(host);
    Program program(console, testFont(), 1, nullptr, truth, axes);
    end = program.run();
    selection = program.selection();
    scenario = program.scenario();
  }
  // Snapshots of entry waits whose screen shows `text` somewhere.
  const Snapshot& waitShowing(std::string_view text, int nth = 0) const {
    for (const Snapshot& s : host.waits)
      for (const std::string& r : s.rows)
        if (r.find(text) != std::string::npos && nth-- == 0) return s;
    ADD_FAILURE() << "no screen shows " << text;
    return host.waits.back();
  }
  int countShowing(std::string_view text) const {
    int n = 0;
    for (const Snapshot& s : host.waits)
      for (const std::string& r : s.rows)
        if (r.find(text) != std::string::npos) ++n;
    return n;
  }
};

std::string rowOf(const Snapshot& s, int r) { return FakeHost::trimmed(s.rows[static_cast<std::size_t>(r - 1)]); }

std::string at(int col, std::string_view text) {
  return std::string(static_cast<std::size_t>(col - 1), ' ') + std::string(text);
}

// Expected rows of a screen: every row not listed must be blank.
void expectScreen(const Snapshot& s, const std::vector<std::pair<int, std::string>>& rows) {
  for (int r = 1; r <= static_cast<int>(s.rows.size()); ++r) {
    std::string want;
    for (const auto& [row, text] : rows)
      if (row == r) want = text;
    EXPECT_EQ(rowOf(s, r), want) << "row " << r;
  }
}

constexpr std::string_view kTitleKey = " ";
const std::string kMode1 = "1\n400\n10\n0\n0\n0\n2\n10\n";  // a menu choice, then screens A and B

TEST(Driver, TitleOnceThenMenuAndClosingQuestion) {
  Session run(std::string(kTitleKey) + kMode1 + "k" + "y\n" + kMode1 + "k" + "n\n");
  ASSERT_GE(run.host.waits.size(), 3u);
  expectScreen(run.host.waits[0], {{5, at(32, "Program CWTRACER")},
                                   {7, at(21, "< Graphics display of relative motion >")},
                                   {25, at(25, "< Press any key to continue >")}});
  EXPECT_EQ(run.host.waits[0].reason, WaitReason::Pause);
  EXPECT_EQ(run.host.waits[0].cursor, (Pos{25, 54}));
  expectScreen(run.host.waits[1], {{5, at(18, "Relative Motion Menu")},
                                   {8, at(8, "< 1 > user input of initial conditions")},
                                   {10, at(8, "< 2 > calculate and display synchronous orbit")},
                                   {12, at(8, "< 3 > calculate and display rendezvous orbit")},
                                   {15, "Selection (1, 2 or 3)"},
                                   {16, "?"}});
  EXPECT_EQ(run.host.waits[1].cursor, (Pos{16, 3}));
  EXPECT_EQ(run.countShowing("Program CWTRACER"), 1);
  EXPECT_EQ(run.countShowing("Relative Motion Menu"), 2);
  expectScreen(run.waitShowing("Another selection"), {{5, "Another selection ( y = yes, n = no )"}, {6, "?"}});
  EXPECT_EQ(run.end, EndReason::Normal);
  EXPECT_TRUE(run.host.finished);
}

TEST(Driver, MenuRoundsHalfToEvenAndRedrawsOnAnythingElse) {
  struct Case {
    std::string entry;
    int mode;  // 0: redrawn
  };
  for (const Case& c : {Case{"1.5", 2}, Case{"2.5", 2}, Case{"2.6", 3}, Case{"0.5", 0}, Case{"3.5", 0}, Case{"0", 0},
                        Case{"4", 0}, Case{"-1", 0}, Case{"1e10", 0}, Case{"&HFFFFFFFF", 0}, Case{"abc", 0}}) {
    Session run(std::string(kTitleKey) + c.entry + "\n");
    const Snapshot& last = run.host.waits.back();
    if (c.mode == 0) {
      // Redrawn: a cleared menu waits for the next entry, without the refused text.
      EXPECT_EQ(run.countShowing("Relative Motion Menu"), 2) << c.entry;
      EXPECT_EQ(rowOf(last, 16), "?") << c.entry;
    } else {
      EXPECT_EQ(rowOf(last, 5), "Please input the altitude of the target satellite (kilometers)") << c.entry;
      EXPECT_EQ(static_cast<int>(run.selection.mode), c.mode) << c.entry;
    }
    const bool outOfRange = c.entry == "1e10" || c.entry == "&HFFFFFFFF";
    if (outOfRange) {
      EXPECT_EQ(run.end, EndReason::Break);
    }
  }
}

TEST(Driver, ClosingQuestionTakesOnlyYOrN) {
  const std::string toQuestion = std::string(kTitleKey) + kMode1 + "k";
  Session again(toQuestion + "yes\n\n \nY \n" + "y\n");
  EXPECT_EQ(again.countShowing("Another selection"), 5);
  EXPECT_EQ(rowOf(again.host.waits.back(), 5), at(18, "Relative Motion Menu"));
  Session stop(toQuestion + "x\nn\n");
  EXPECT_EQ(stop.end, EndReason::Normal);
  EXPECT_EQ(stop.countShowing("Another selection"), 2);
}

TEST(Driver, KeysRunningOutEndAsAfterCtrlBreak) {
  Session run(std::string(kTitleKey) + "1\n40");
  EXPECT_EQ(run.end, EndReason::Break);
  EXPECT_TRUE(run.host.finished);
}

TEST(ScenarioEntry, ScreenAAsksAgainOnAClearedScreen) {
  Session run(std::string(kTitleKey) + "1\n0\n-5\n0.001\n");
  const Snapshot& first = run.waitShowing("altitude");
  expectScreen(first, {{5, "Please input the altitude of the target satellite (kilometers)"}, {6, "?"}});
  EXPECT_EQ(run.countShowing("altitude"), 3 + 1);  // three asks, then the X-position prompt below it
  const Snapshot& xPrompt = run.waitShowing("X-position");
  expectScreen(xPrompt, {{5, "Please input the altitude of the target satellite (kilometers)"},
                         {6, "? 0.001"},
                         {9, "Please input the initial X-position of the secondary satellite (km)"},
                         {10, "?"}});
}

// An altitude whose orbit has no finite period (its radius cubed is beyond the doubles) is asked
// again as an altitude of 0 is: the same screen, a reason of its own beside it. The largest
// altitudes with a period are taken.
TEST(ScenarioEntry, AnAltitudeOfNoFinitePeriodIsAskedAgainAsZeroIs) {
  Session run(std::string(kTitleKey) + "1\n0\n1e300\n6e102\n1e400\n5e102\n");
  constexpr std::string_view kTooLarge = "the altitude is too large for a finite orbital period";
  const std::vector<std::string> expectedHints = {"", "the altitude must be greater than 0", std::string(kTooLarge),
                                                  std::string(kTooLarge), std::string(kTooLarge)};
  for (std::size_t ask = 0; ask < expectedHints.size(); ++ask) {
    const Snapshot& s = run.waitShowing("altitude", static_cast<int>(ask));
    EXPECT_EQ(s.hint, expectedHints[ask]) << "ask " << ask;
    EXPECT_EQ(s.rows, run.waitShowing("altitude", 0).rows) << "ask " << ask;
  }
  const Snapshot& xPrompt = run.waitShowing("X-position");
  EXPECT_EQ(rowOf(xPrompt, 6), "? 5e102");
  EXPECT_EQ(xPrompt.hint, "");
  EXPECT_EQ(run.scenario.altitudeKm, 5e102);
}

// The refused altitude's arithmetic (an overflow, a division by zero) leaves no fault behind: a
// later fatal error names its own number, as without the refusal.
TEST(ScenarioEntry, ARefusedAltitudeLeavesNoFaultForTheReport) {
  for (const std::string refused : {"", "1e300\n"}) {
    FakeHost host;
    host.type(std::string(kTitleKey) + "1\n" + refused + "400\n10\n0\n0\n0\n2\n10\nk");
    Console console(host);
    Program program(console, nullptr);  // the plot cannot be drawn: fatal error 5
    EXPECT_EQ(program.run(), EndReason::Fatal);
    EXPECT_EQ(host.endReport, "Error 5 at pgm-ctr: 181") << refused;
  }
}

TEST(ScenarioEntry, Mode1ScreensAndUnits) {
  Session run(std::string(kTitleKey) + "1\n400\n10\n-2\n7.5\n-3\n1\n45\n0.5\n");
  const Snapshot& b = run.waitShowing("Selection (1 or 2)");
  expectScreen(b, {{5, at(18, " Simulation Time Menu")},
                   {8, at(8, "< 1 > user input of simulation time")},
                   {10, at(8, "< 2 > simulate for one orbital period")},
                   {13, "Selection (1 or 2)"},
                   {14, "?"},
                   {25, at(5, "< The orbital period is   92.56 minutes >")}});
  const Snapshot& a = run.waitShowing("Y-velocity");
  EXPECT_EQ(rowOf(a, 17), "Please input the initial X-velocity of the secondary satellite (mps)");
  EXPECT_EQ(rowOf(a, 18), "? 7.5");
  EXPECT_EQ(rowOf(a, 21), "Please input the initial Y-velocity of the secondary satellite (mps)");
  const Scenario& s = run.scenario;
  EXPECT_DOUBLE_EQ(s.vx0KmS, 7.5 * 0.001);
  EXPECT_DOUBLE_EQ(s.vy0KmS, -3 * 0.001);
  EXPECT_DOUBLE_EQ(s.x0Km, 10);
  EXPECT_DOUBLE_EQ(s.y0Km, -2);
  EXPECT_EQ(run.selection.timeChoice, TimeChoice::Typed);
  EXPECT_DOUBLE_EQ(s.runTimeSec, 45 * kSecondsPerMinute);
  EXPECT_DOUBLE_EQ(s.stepSec, 0.5 * kSecondsPerMinute);
}

TEST(ScenarioEntry, SimulationTimeMenuRulesAndRedrawKinds) {
  // 0.5 and 3 redraw the whole screen; 2.5 picks 2 (one period); refused step sizes are asked in place.
  Session run(std::string(kTitleKey) + "2\n400\n0\n1\n0.5\n3\n2.5\n-1\n60\n");
  EXPECT_EQ(run.countShowing("Simulation Time Menu"), 3 + 2);  // three menus, then two step prompts
  const Snapshot& again = run.waitShowing("plot step", 1);
  EXPECT_EQ(rowOf(again, 19), "Please input the plot step size (minutes)");
  EXPECT_EQ(rowOf(again, 20), "? -1");  // the refused entry stays visible after the new "? "
  EXPECT_EQ(again.cursor, (Pos{20, 3}));
  EXPECT_EQ(rowOf(again, 25), at(5, "< The orbital period is   92.56 minutes >"));
  EXPECT_EQ(run.selection.timeChoice, TimeChoice::OnePeriod);
  EXPECT_DOUBLE_EQ(run.scenario.runTimeSec, run.scenario.periodSec);
  EXPECT_NEAR(run.scenario.runTimeSec, 5553.63, 0.01);
  EXPECT_DOUBLE_EQ(run.scenario.stepSec, 3600);  // a step longer than the run is taken
}

TEST(ScenarioEntry, SimulationTimeAskedAgainInPlace) {
  Session run(std::string(kTitleKey) + "1\n400\n0\n0\n0\n0\n1\n-30\n0\n30\n60\n");
  const Snapshot& third = run.waitShowing("total simulation time", 2);
  EXPECT_EQ(rowOf(third, 16), "Please input the total simulation time (minutes)");
  EXPECT_EQ(rowOf(third, 17), "? 030");  // "0" typed over the refused "-30"
  EXPECT_EQ(rowOf(third, 14), "? 1");
  EXPECT_DOUBLE_EQ(run.scenario.runTimeSec, 1800);
  EXPECT_DOUBLE_EQ(run.scenario.stepSec, 3600);
}

TEST(ScenarioEntry, Mode3ScreenC) {
  Session run(std::string(kTitleKey) + "3\n400\n10\n0\n-4\n30\n0\n1\n");
  EXPECT_EQ(run.countShowing("orbital period"), 0);
  EXPECT_EQ(run.countShowing("rendezvous time"), 2 + 2);  // asked twice on cleared screens, then two step prompts
  const Snapshot& c = run.waitShowing("plot step", 1);
  expectScreen(c, {{5, "Please input the rendezvous time (minutes)"},
                   {6, "? 30"},
                   {9, "Please input the plot step size (minutes)"},
                   {10, "? 0"}});
  EXPECT_EQ(run.selection.timeChoice, TimeChoice::Rendezvous);
  EXPECT_DOUBLE_EQ(run.scenario.runTimeSec, 1800);
  EXPECT_DOUBLE_EQ(run.scenario.stepSec, 60);
}

// A rendezvous time within 1 % of a singular one is cautioned from the next question through the
// delta-V table and the plot, until the closing question; a time away from them is not.
TEST(ScenarioEntry, ARendezvousTimeNearASingularOneIsCautioned) {
  const std::string caution = "near a singular transfer time: the delta-V grows without bound";
  Session near(std::string(kTitleKey) + "3\n400\n10\n1\n92.56\n1\n kn\n");
  EXPECT_EQ(near.waitShowing("rendezvous time").caution, "");
  EXPECT_EQ(near.waitShowing("plot step").caution, caution);
  EXPECT_EQ(near.waitShowing("Rendezvous Orbit").caution, caution);
  const auto plot = std::find_if(near.host.waits.begin(), near.host.waits.end(),
                                 [](const Snapshot& s) { return s.reason == WaitReason::PlotKey; });
  ASSERT_NE(plot, near.host.waits.end());
  EXPECT_EQ(plot->caution, caution);
  EXPECT_EQ(near.waitShowing("Another selection").caution, "");
  Session away(std::string(kTitleKey) + "3\n400\n10\n1\n30\n1\n kn\n");
  for (const Snapshot& s : away.host.waits) EXPECT_EQ(s.caution, "");
}

// What the truth found that its numbers do not tell goes beside the plot, after the entries' own
// caution, until the selection is over: a path below the Earth's surface from its first dot there, a
// truth that cannot be computed (its Err nan) from its first dot so.
TEST(Driver, TheTruthsFindingsAreToldBesideThePlot) {
  const std::string below = "the two-body path passes below the Earth's surface at t = ";
  struct Case {
    std::string keys;
    std::string caution;
  };
  for (const Case& c : std::vector<Case>{
           {"1\n400\n0\n-7000\n0\n0\n1\n10\n1\nk", below + "0 min (the Earth a point mass)"},
           {"1\n400\n0\n-350\n0\n0\n1\n10\n0.5\nk", below + "4.5 min (the Earth a point mass)"},
           {"1\n400\n0\n-6778.14\n0\n0\n1\n10\n1\nk",
            below + "0 min (the Earth a point mass); the two-body motion cannot be computed from this start (not a "
                    "finite number at t = 1 min)"},
           {"3\n400\n0\n-7000\n92.56\n1\n k", "near a singular transfer time: the delta-V grows without bound; " +
                                                  below + "0 min (the Earth a point mass)"},
           {"1\n400\n10\n0\n0\n0\n1\n10\n1\nk", ""},
       }) {
    const Session run(std::string(kTitleKey) + c.keys + "n\n", Axes::InPlane, TruthFrame::Cartesian);
    const auto plot = std::find_if(run.host.waits.begin(), run.host.waits.end(),
                                   [](const Snapshot& s) { return s.reason == WaitReason::PlotKey; });
    ASSERT_NE(plot, run.host.waits.end()) << c.keys;
    EXPECT_EQ(plot->caution, c.caution) << c.keys;
    EXPECT_EQ(run.waitShowing("Another selection").caution, "") << c.keys;
  }
}

// How an entry was read otherwise than typed reaches the frames of the next question; a refused
// one is told with why it is asked again.
TEST(ScenarioEntry, AnEntryReadOtherwiseIsToldAtTheNextQuestion) {
  Session run(std::string(kTitleKey) + "1\n0,5\n400\n10km\n");
  const Snapshot& again = run.waitShowing("altitude", 1);
  EXPECT_EQ(again.hint, "the altitude must be greater than 0");
  EXPECT_EQ(again.readAs, "“0,5” read as 0");
  const Snapshot& y = run.waitShowing("Y-position");
  EXPECT_EQ(y.hint, "");
  EXPECT_EQ(y.readAs, "“10km” read as 10");
  EXPECT_EQ(rowOf(y, 10), "? 10km") << "the screen as typed";
}

TEST(RendezvousReport, WorkedTable) {
  Session run(std::string(kTitleKey) + "3\n400\n10\n0\n30\n1\n");
  const Snapshot& r = run.waitShowing("Rendezvous Orbit");
  EXPECT_EQ(r.reason, WaitReason::Pause);
  expectScreen(r, {{3, at(32, "Rendezvous Orbit")},
                   {6, at(15, "Time to rendezvous (minutes)     =     30.00")},
                   {9, at(15, "TPI Delta-Vx     (meters/second) =     -1.65")},
                   {10, at(15, "TPI Delta-Vy     (meters/second) =      5.35")},
                   {12, at(15, "TPI Delta-V      (meters/second) =      5.59")},
                   {15, at(15, "Braking Delta-Vx (meters/second) =     -1.65")},
                   {16, at(15, "Braking Delta-Vy (meters/second) =     -5.35")},
                   {18, at(15, "Braking Delta-V  (meters/second) =      5.59")},
                   {21, at(15, "Total Delta-V    (meters/second) =     11.19")},
                   {25, at(25, "< Press any key to continue >")}});
}

// With the cross-track axis one more screen follows the in-plane entries: the Z-position, and the
// Z-velocity where the mode takes the velocity as entered; each plot is followed by the
// cross-track one. Without it no such screen is shown.
TEST(ScenarioEntry, TheCrossTrackScreenAsksWhatTheModeTakes) {
  const std::string zPosition = "Please input the initial Z-position of the secondary satellite (km)";
  const std::string zVelocity = "Please input the initial Z-velocity of the secondary satellite (mps)";
  const struct {
    const char* keys;
    bool asksVelocity;
    const char* next;  // the prompt of the screen after it
  } cases[] = {
      {"1\n400\n10\n-2\n7.5\n-3\n-1.5\n2\n1\n45\n0.5\nkkn\n", true, "Selection (1 or 2)"},
      {"2\n400\n10\n-2\n-1.5\n2\n1\n45\n0.5\nkkn\n", true, "Selection (1 or 2)"},
      {"3\n400\n10\n-2\n-1.5\n30\n0.5\n kkn\n", false, "rendezvous time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Session run(std::string(kTitleKey) + c.keys, Axes::WithCrossTrack);
    const Snapshot& z = run.waitShowing("Z-position");
    EXPECT_EQ(rowOf(z, 5), zPosition);
    EXPECT_EQ(rowOf(z, 1), "") << "a screen of its own";
    if (c.asksVelocity) {
      expectScreen(run.waitShowing(zVelocity), {{5, zPosition}, {6, "? -1.5"}, {9, zVelocity}, {10, "?"}});
      EXPECT_DOUBLE_EQ(run.scenario.vz0KmS, 0.002);
    } else {
      EXPECT_EQ(run.countShowing("Z-velocity"), 0);
      const Scenario& s = run.scenario;
      EXPECT_DOUBLE_EQ(s.vz0KmS, s.meanMotionRadS * 1.5 / std::tan(s.meanMotionRadS * 1800));
    }
    EXPECT_EQ(run.scenario.z0Km, -1.5);
    EXPECT_GT(run.countShowing(c.next), 0);
    EXPECT_EQ(std::count_if(run.host.waits.begin(), run.host.waits.end(),
                            [](const Snapshot& s) { return s.reason == WaitReason::PlotKey; }),
              2);
    EXPECT_EQ(run.end, EndReason::Normal);
  }
  Session plane(std::string(kTitleKey) + "1\n400\n10\n-2\n7.5\n-3\n1\n45\n0.5\nkn\n");
  EXPECT_EQ(plane.countShowing("Z-"), 0);
  EXPECT_EQ(plane.end, EndReason::Normal);
}

// The delta-V table of a 3-D rendezvous: a Z row under each impulse's Y row, the magnitudes of
// all three components.
TEST(RendezvousReport, CrossTrackRows) {
  Session run(std::string(kTitleKey) + "3\n400\n10\n0\n2\n30\n1\n", Axes::WithCrossTrack);
  const Snapshot& r = run.waitShowing("Rendezvous Orbit");
  const Scenario& s = run.scenario;
  // -n z0 cot nT, and at arrival -n z0 sin nT + z'0 cos nT.
  const double n = s.meanMotionRadS;
  const double vz = -n * 2 / std::tan(n * 1800);
  EXPECT_NEAR(vz * 1000, 1.14, 0.005);
  EXPECT_NEAR((-n * 2 * std::sin(n * 1800) + vz * std::cos(n * 1800)) * 1000, -2.53, 0.005);
  EXPECT_EQ(rowOf(r, 11), at(15, "TPI Delta-Vz     (meters/second) =      1.14"));
  EXPECT_EQ(rowOf(r, 12), at(15, "TPI Delta-V      (meters/second) =      5.71"));  // of (-1.65, 5.35, 1.14)
  EXPECT_EQ(rowOf(r, 17), at(15, "Braking Delta-Vz (meters/second) =     -2.53"));
  EXPECT_EQ(rowOf(r, 18), at(15, "Braking Delta-V  (meters/second) =      6.14"));  // of (-1.65, -5.35, -2.53)
  EXPECT_EQ(rowOf(r, 21), at(15, "Total Delta-V    (meters/second) =     11.85"));
}

// A start off the plane cannot be brought into it where nT is a whole multiple of pi: half a
// period away from the in-plane singular times, such a time is cautioned only for z0 != 0.
TEST(ScenarioEntry, ACrossTrackSingularTimeIsCautioned) {
  const std::string caution = "near a singular transfer time: the delta-V grows without bound";
  Session off(std::string(kTitleKey) + "3\n400\n10\n1\n2\n46.28\n1\n kkn\n", Axes::WithCrossTrack);
  EXPECT_EQ(off.waitShowing("plot step").caution, caution);
  Session in(std::string(kTitleKey) + "3\n400\n10\n1\n0\n46.28\n1\n kkn\n", Axes::WithCrossTrack);
  EXPECT_EQ(in.waitShowing("plot step").caution, "");
}

TEST(Driver, ValuesKeptFromThePreviousSelection) {
  // Mode 1 with a Y-velocity of 5 mps, then mode 2: the mode-2 path starts with vy0 = 0.005 km/s.
  Session run(std::string(kTitleKey) + "1\n400\n1\n0\n0\n5\n2\n10\nk" + "y\n" + "2\n400\n0\n1\n2\n10\nk" + "n\n");
  EXPECT_DOUBLE_EQ(run.scenario.vy0KmS, 0.005);
  EXPECT_DOUBLE_EQ(run.scenario.vx0KmS, -2 * run.scenario.meanMotionRadS * 1);
  // Mode 3, then mode 2: the mode-2 path starts with the TPI radial velocity.
  Session after3(std::string(kTitleKey) + "3\n400\n10\n0\n30\n1\n k" + "y\n" + "2\n400\n0\n1\n2\n10\nk" + "n\n");
  EXPECT_NEAR(after3.scenario.vy0KmS * kMetresPerKm, 5.3458, 1e-4);
}

TEST(Driver, Mode2FirstStartsWithZeroRadialVelocity) {
  Session run(std::string(kTitleKey) + "2\n400\n0\n1\n2\n10\nk" + "n\n");
  EXPECT_EQ(run.scenario.vy0KmS, 0.0);
  EXPECT_EQ(run.end, EndReason::Normal);
}

TEST(Driver, WorkingNoticeIsShownBeforeThePlot) {
  Session run(std::string(kTitleKey) + kMode1 + "k" + "n\n");
  ASSERT_FALSE(run.host.shown.empty());
  EXPECT_EQ(FakeHost::trimmed(run.host.shown.back()[4]), at(5, "Working ...."));
}

// Short plots show exactly what they always showed: no progress note, whatever the clock says.
TEST(Driver, ShortPlotsShowNoProgress) {
  FakeHost host;
  host.clockTickSec = 0.01;
  host.type(std::string(kTitleKey) + kMode1 + "k" + "n\n");
  Console console(host);
  Program program(console, testFont(), 4);
  EXPECT_EQ(program.run(), EndReason::Normal);
  EXPECT_TRUE(host.progress.empty());
}

// A plot that takes a while tells how far it has got, and takes the note away when it is done.
TEST(Driver, LongPlotsShowTheirProgressAndTakeItAway) {
  FakeHost host;
  host.clockTickSec = 0.3;
  // One orbital period in steps of 0.001 minutes: 5.5 million dots.
  host.type(std::string(kTitleKey) + "1\n400\n0\n1\n3\n0\n2\n0.001\nk" + "n\n");
  Console console(host);
  Program program(console, testFont(), 4);
  EXPECT_EQ(program.run(), EndReason::Normal);
  ASSERT_GE(host.progress.size(), 2u);
  EXPECT_NE(host.progress.front().find(" % done, about "), std::string::npos) << host.progress.front();
  EXPECT_EQ(host.progress.back(), "");
}

// The abandon key during the work: no plot, the closing question next, as after a plot left; the
// next selection runs as ever, with the keys typed after it.
TEST(Driver, TheAbandonKeyGoesOnToTheClosingQuestion) {
  FakeHost host;
  host.abandonsDuringWork = 1;
  host.type(std::string(kTitleKey) + kMode1 + "y\n" + kMode1 + "k" + "n\n");
  Console console(host);
  Program program(console, testFont(), 2);
  EXPECT_EQ(program.run(), EndReason::Normal);
  std::vector<std::string> road;  // the plots and the closing questions, in order
  for (const Snapshot& w : host.waits) {
    if (w.reason == WaitReason::PlotKey) road.emplace_back("plot");
    if (rowOf(w, 5) == "Another selection ( y = yes, n = no )") road.emplace_back("another");
  }
  EXPECT_EQ(road, (std::vector<std::string>{"another", "plot", "another"}));
  EXPECT_EQ(host.shown.size(), 2u);  // "Working ...." both times
}

// 92.6 million plot steps (one period in steps of 10^-6 minutes) are all sampled: the panels give
// the whole ellipse.
TEST(Driver, NinetyTwoMillionStepsGiveTheWholeExtent) {
  Session run(std::string(kTitleKey) + "2\n400\n3\n1\n2\n1e-6\nk" + "n\n");
  const Snapshot& plot = run.waitShowing("Xmin =");
  EXPECT_EQ(plot.mode, ScreenMode::Graphics);
  EXPECT_EQ(rowOf(plot, 3).substr(61), "Xmin =     1.00 km");
  EXPECT_EQ(rowOf(plot, 4).substr(61), "Xmax =     5.00 km");
  EXPECT_EQ(rowOf(plot, 5).substr(61), "Ymin =    -1.00 km");
  EXPECT_EQ(rowOf(plot, 6).substr(61), "Ymax =     1.00 km");
  EXPECT_EQ(rowOf(plot, 7).substr(61), "DX   =     1.00 km");
}

// Random key streams from a table of entries that matter (with refused, huge and odd values) never
// crash the program, and it always ends once the keys run out, or at Ctrl+Break from a user who
// will not wait (a path of 10^308 minutes would take months).
TEST(Driver, RandomSessionsAlwaysEnd) {
  const std::vector<std::string> tokens = {
      "1\n", "2\n",  "3\n", "400\n", "0\n",  "-1\n", "2.5\n", "1e308\n", "&HFFFF\n",  "3000\n", "abc\n", "y\n",
      "n\n", "Y \n", " ",   "k",     "\x08", "\x1b", "30\n",  "0.7\n",   "92.5627\n", "-0\n",   "0.05\n"};
  std::mt19937 rng(42);
  for (int session = 0; session < 60; ++session) {
    std::string keys = " ";
    const int length = 10 + static_cast<int>(rng() % 60);
    for (int i = 0; i < length; ++i) keys += tokens[rng() % tokens.size()];
    FakeHost host;
    host.clockTickSec = 1;
    host.breakAfterSec = 50;
    host.type(keys);
    host.press(Key::extended(scan::kF1));
    Console console(host);
    Program program(console, testFont());
    const EndReason end = program.run();
    EXPECT_TRUE(host.finished) << keys;
    EXPECT_NE(end, EndReason::Fatal) << keys;
  }
}

}  // namespace
}  // namespace cw
