// The dialogs about an eccentric target: mode 3's caution near the YA motion's own singular times
// (in the plane and across it), not CW's, and mode 2's start the periodic one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/driver.h"
#include "mechanics/motion_model.h"
#include "mechanics/rendezvous_sweep.h"
#include "support/fake_host.h"
#include "support/system_font.h"

namespace cw {
namespace {

constexpr std::string_view kCaution = "near a singular transfer time: the delta-V grows without bound";

struct Session {
  test::FakeHost host;
  Scenario scenario;
  Session(const std::string& keys, TargetOrbit orbit, Axes axes = Axes::InPlane) {
    host.type(" " + keys);
    Console console(host);
    Program program(console, test::systemFont(), 1, nullptr, std::nullopt, axes, orbit,
                    defaultMotionModel(orbit.eccentricity));
    program.run();
    scenario = program.scenario();
  }
  // The caution the delta-V table was shown with.
  std::string tableCaution() const {
    for (const test::Snapshot& s : host.waits)
      for (const std::string& r : s.rows)
        if (r.find("Rendezvous Orbit") != std::string::npos) return s.caution;
    ADD_FAILURE() << "no delta-V table";
    return {};
  }
};

// About e = 0.3 from 150 degrees past perigee the in-plane solution fails at 158.04 and 219.72
// minutes (CW's second singular time on the circle, 130.21, is nothing there), across the plane at
// 94.59 (the anomaly half a turn on).
TEST(EccentricEntry, RendezvousCautionIsNearTheModelsSingularTimes) {
  const TargetOrbit orbit{0.3, 150};
  const struct {
    const char* what;
    std::string minutes;
    bool cautioned;
  } cases[] = {{"the second in-plane one", "219.7", true},
               {"between", "190", false},
               {"CW's second on the circle", "130.2", false},
               {"a whole period", "158.1", true}};
  for (const auto& c : cases)
    EXPECT_EQ(Session("3\n400\n10\n0\n" + c.minutes + "\n1\n kn\n", orbit).tableCaution(), c.cautioned ? kCaution : "")
        << c.what;
  // Across the plane: the anomaly's half turn, not half the period (79.02 minutes); a start in the
  // plane has no such time.
  EXPECT_EQ(Session("3\n400\n10\n0\n2\n94.6\n1\n kkn\n", orbit, Axes::WithCrossTrack).tableCaution(), kCaution);
  EXPECT_EQ(Session("3\n400\n10\n0\n0\n94.6\n1\n kkn\n", orbit, Axes::WithCrossTrack).tableCaution(), "");
}

// Mode 2 about an eccentric target starts on the YA motion's periodic orbit.
TEST(EccentricEntry, SynchronousStartIsThePeriodicOne) {
  const Session run("2\n400\n3\n2\n2\n1\nkn\n", {0.2, 40});
  const Scenario& s = run.scenario;
  EXPECT_EQ(s.vx0KmS, yaPeriodicVx0KmS(s, EccentricTarget(s, eccentricOrbitOf(s))));
  EXPECT_NE(s.vx0KmS, -2 * s.meanMotionRadS * 2);
}

}  // namespace
}  // namespace cw
