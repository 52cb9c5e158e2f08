// The faults the checked arithmetic notes, held to the floating-point exception flags the same
// formulas raise on this machine, over a table of faulting entries and over random ones.
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "base/checked_arithmetic.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"
#include "plot/plot_scale.h"

namespace cw {
namespace {

#if defined(FE_DIVBYZERO)

volatile double gSink = 0.0;  // each result goes here as it is, so that no step is left out

struct Raised {
  int flags;    // the exception flags, as checked bits
  int checked;  // what the checked arithmetic noted
};

// Runs step from clear flags; the formulas live in other files, so the call keeps their order.
Raised raisedBy(const std::function<void()>& step) {
  std::feclearexcept(FE_ALL_EXCEPT);
  setCheckedFaults(0);
  step();
  const int f = std::fetestexcept(FE_ALL_EXCEPT);
  const int flags = ((f & FE_DIVBYZERO) ? kCheckedDivisionByZero : 0) | ((f & FE_OVERFLOW) ? kCheckedOverflow : 0) |
                    ((f & FE_INVALID) ? kCheckedInvalid : 0);
  const Raised r{flags, checkedFaults()};
  std::feclearexcept(FE_ALL_EXCEPT);
  setCheckedFaults(0);
  return r;
}

// The entries of a scenario as the program turns them into its state (km, km/s, s).
struct Entries {
  double altitudeKm, x0Km, y0Km, vxMps, vyMps, runMin, stepMin, tSec;
};

std::string describe(const Entries& e) {
  std::ostringstream o;
  o.precision(17);
  o << e.altitudeKm << " " << e.x0Km << " " << e.y0Km << " " << e.vxMps << " " << e.vyMps << " " << e.runMin << " "
    << e.stepMin << " " << e.tSec;
  return o.str();
}

// Every formula of a selection, one at a time, each held to the flags it raises; counts the
// steps that raised something.
int expectSameFaults(const Entries& e) {
  int faulting = 0;
  const std::string what = describe(e);
  const auto check = [&](const char* name, const std::function<void()>& step) {
    const Raised r = raisedBy(step);
    EXPECT_EQ(r.checked, r.flags) << name << " at " << what;
    faulting += r.flags != 0;
  };
  Scenario s;
  s.altitudeKm = e.altitudeKm;
  check("orbit", [&] { computeOrbit(s); });
  s.x0Km = e.x0Km;
  s.y0Km = e.y0Km;
  check("velocities", [&] {
    s.vx0KmS = (Checked(e.vxMps) * kKmPerMetre).v;
    s.vy0KmS = (Checked(e.vyMps) * kKmPerMetre).v;
  });
  check("times", [&] {
    s.runTimeSec = (Checked(e.runMin) * kSecondsPerMinute).v;
    s.stepSec = (Checked(e.stepMin) * kSecondsPerMinute).v;
  });
  Scenario sync = s;
  check("synchronous", [&] { synchronousVx0(sync); });
  std::optional<RelativeMotion> motion;
  check("motion", [&] { motion.emplace(s); });
  check("position", [&] {
    const Position p = motion->position(e.tSec);
    gSink = p.xKm;
    gSink = p.yKm;
  });
  check("position and velocity", [&] {
    const PositionAndVelocity p = motion->positionAndVelocity(e.tSec);
    for (const double v : {p.xKm, p.yKm, p.vxKmS, p.vyKmS}) gSink = v;
  });
  RendezvousSolution solution;
  check("rendezvous", [&] { solution = solveRendezvous(s, s.runTimeSec); });
  check("delta-v", [&] { gSink = rendezvousDeltaV(solution).totalMps; });
  check("period in minutes", [&] { gSink = (Checked(s.periodSec) / kSecondsPerMinute).v; });
  check("sample count", [&] { gSink = std::trunc((Checked(s.runTimeSec) / s.stepSec).v); });
  check("plot range", [&] {
    const PlotRange range = choosePlotRange(std::min(e.x0Km, e.y0Km), std::max(e.x0Km, e.y0Km));
    gSink = range.lowerKm;
    gSink = range.upperKm;
  });
  check("world window", [&] {
    volatile float f = checkedFloat(Checked(-1.32) * e.x0Km);
    f = checkedFloat(e.y0Km);
    (void)f;
  });
  return faulting;
}

constexpr double kInf = INFINITY;

TEST(CheckedFaults, TableOfFaultingEntriesRaisesWhatTheFlagsRaise) {
  const Entries table[] = {
      {400, 10, 0, 0, 0, 30, 0.2, 100},              // none
      {400, 0, 0, 0, 0, 92.56046095, 1, 60},         // a determinant of exactly zero
      {400, 1e308, 1e308, 1e308, 1e308, 1, 10, 60},  // overflow everywhere
      {1e300, 1, 1, 1, 1, 60, 1, 60},                // a cube beyond the doubles: a mean motion of 0
      {kInf, 1, 1, 1, 1, 60, 1, 60},                 // an entry beyond the doubles
      {400, kInf, 0, 0, 0, 60, 1, 0},                // infinity times a zero cosine term
      {400, 1, 1, 1, 1, kInf, 1, kInf},              // sine and cosine of infinity
      {400, 1, 1, 1, 1, 60, kInf, 60},               // an infinite step
      {400, 1, 1, 1, 1, 1e307, 1e307, 1e300},        // times that overflow when scaled
      {400, 1, 1, 1, 1, 1, 1e-320, 1},               // a step below the normal doubles
      {400, -1e308, 1e308, -1e308, 1e308, 2e306, 2e306, 1e306},
      {0, 0, 0, 0, 0, 0, 0, 0},                  // a transfer of no time: 8 / 0
      {-kEarthRadiusKm, 1, 1, 1, 1, 60, 1, 60},  // an orbit of radius 0
  };
  int faulting = 0;
  for (const Entries& e : table) faulting += expectSameFaults(e);
  EXPECT_GT(faulting, 10);  // the table reaches the faults it is there for
}

// Entries from all the doubles' decades, both signs, zeros and infinities among them.
TEST(CheckedFaults, RandomEntriesRaiseWhatTheFlagsRaise) {
  std::mt19937_64 rng(20261225);
  std::uniform_real_distribution<double> decade(-320.0, 308.25);
  std::uniform_int_distribution<int> kind(0, 15);
  const auto value = [&](bool positive) {
    const int k = kind(rng);
    double v = k == 0 ? 0.0 : k == 1 ? kInf : k == 2 ? 1e308 : std::pow(10.0, k < 8 ? decade(rng) : decade(rng) / 50.0);
    if (!positive && (rng() & 1)) v = -v;
    return v;
  };
  int faulting = 0;
  for (int i = 0; i < 4000; ++i) {
    const Entries e{value(true),  value(false), value(false), value(false),
                    value(false), value(true),  value(true),  value(true)};
    faulting += expectSameFaults(e);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(faulting, 1000);
}

#endif

}  // namespace
}  // namespace cw
