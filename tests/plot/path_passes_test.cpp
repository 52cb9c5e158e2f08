// The split passes over the path (extent and drawing, blocks settled from one point, many threads)
// against the one-thread reference, bit for bit: extent doubles, plot range, pixels, faults.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/faults.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"
#include "plot/graphics_screen.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "plot/test_font.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"

namespace cw {
namespace {

const Font& font() { return test::sharedSyntheticFont(); }
using test::setPlotWindow;

// What one run leaves to compare: the path's own extent and range, untouched by any zoom, the
// fault read after each of the two passes, and a copy of the pixels, which outlives the screen
// they were drawn on.
struct Outcome {
  PlotScale scale;
  int scaleFault = 0;
  std::vector<std::uint8_t> pixels;
  int drawFault = 0;
};

// A new recorder for each call, so the answer comes from the floating-point state at the moment of
// the call and not from an earlier reading.
int faultSoFar() {
  FaultRecorder f;
  f.collectFloatingPoint();
  return f.first();
}

// threads 0: the one-thread reference. zoom < 1 draws in a window that much smaller than the
// path's own, so that most of the path lies off the screen.
Outcome passes(const Scenario& s, int threads, double zoom = 1.0) {
  // A thread count of 0 picks the reference here as well as in the drawing below, so extent and
  // pixels of one outcome come from the same kind of pass.
  const test::ScaledPath path = test::scalePath(s, threads);
  Outcome out;
  // Read before anything is drawn, so that a fault of the scaling is not mixed up with one that
  // the drawing raises.
  out.scaleFault = faultSoFar();
  out.scale = path.scale;
  // Only the window shrinks: with zoom 0.05 a path of half range 5 km is drawn in a window of 0.25
  // km, while out.scale keeps the 5.
  const double halfRangeKm = path.scale.halfRangeKm * zoom;
  GraphicsScreen g(font());
  setPlotWindow(g, halfRangeKm);
  if (threads == 0) {
    drawPathOneThread(g, s, halfRangeKm);
  } else {
    LongWork work(nullptr, threads, 0);
    drawPath(g, s, halfRangeKm, path.steps.dots, work);
  }
  out.drawFault = faultSoFar();
  out.pixels = g.pixels();
  return out;
}

// Comparing bit patterns lets a NaN equal the same NaN, which == would deny, and tells -0.0 from
// 0.0, which == would not. The cases with infinite or NaN starts need this.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void expectSame(const Outcome& want, const Outcome& got, const std::string& what) {
  EXPECT_EQ(bits(got.scale.xMinKm), bits(want.scale.xMinKm))
      << what << ": xMin " << got.scale.xMinKm << " " << want.scale.xMinKm;
  EXPECT_EQ(bits(got.scale.xMaxKm), bits(want.scale.xMaxKm))
      << what << ": xMax " << got.scale.xMaxKm << " " << want.scale.xMaxKm;
  EXPECT_EQ(bits(got.scale.yMinKm), bits(want.scale.yMinKm))
      << what << ": yMin " << got.scale.yMinKm << " " << want.scale.yMinKm;
  EXPECT_EQ(bits(got.scale.yMaxKm), bits(want.scale.yMaxKm))
      << what << ": yMax " << got.scale.yMaxKm << " " << want.scale.yMaxKm;
  EXPECT_EQ(bits(got.scale.halfRangeKm), bits(want.scale.halfRangeKm)) << what << ": R";
  EXPECT_EQ(got.scaleFault, want.scaleFault) << what;
  EXPECT_EQ(got.drawFault, want.drawFault) << what;
  // Counts the differing pixels rather than comparing the vectors, so a failure prints one number
  // and not two whole screens. The loop runs over want's size, so got must hold at least as many.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < want.pixels.size(); ++i) differing += got.pixels[i] != want.pixels[i];
  EXPECT_EQ(differing, 0u) << what << ": pixels differ";
}

using test::mode1;
using test::mode2;
using test::mode3;
using test::orbitAt;

// Overwrites one field of a finished scenario, so whatever the builder derived from the old value
// stays as it was. That is how an infinity or a NaN gets in without passing through the builder.
Scenario with(Scenario s, double Scenario::*field, double value) {
  s.*field = value;
  return s;
}

struct PassCase {
  std::string what;
  Scenario s;
  double zoom = 1.0;
};

// The count cases sit around the largest signed 16-bit value, 32767: a run of 32765 * 60 + 30 s at
// 60 s is 32765.5 steps, and 32768 * 60 s is the first whole count that no longer fits. In the
// overflowing sum, 1e308 s is still within the run of 1.5e308 s, but one more step gives infinity.
std::vector<PassCase> passCases() {
  const double periodSec = orbitAt(400, 0, 0).periodSec;
  return {
      {"mode 1 drift, samples at products", mode1(400, 0, -1, 0, 0, 5400, 60)},
      {"mode 1 drift, dense dots", mode1(400, 0, -1, 0, 0, 5400, 0.01)},
      {"mode 1, sparse dots over many periods", mode1(400, 5, 2, 1, -1, 3e6, 20)},
      {"mode 1, dots a few pixels apart", mode1(400, 0, 1, -2.26, 0, 2e5, 1.3)},
      {"mode 2 ellipse, one period", mode2(400, 3, 1, 0, 0, periodSec / 300000)},
      {"mode 2 with a radial velocity, many periods", mode2(400, -2, 0.5, 0.3, 30 * periodSec, 7)},
      {"mode 2 at geostationary altitude", mode2(35786, 40, -12, 0, 0, 0.25)},
      {"mode 3 transfer", mode3(400, 10, 0, 30 * 60, 0.006)},
      {"mode 3 close to a whole period", mode3(400, -20, 5, 0.99999 * periodSec, 0.02)},
      {"count 32765: products", mode1(400, 1, 1, 0.5, 0, 32765 * 60.0 + 30, 60)},
      {"count 32766: the dots", mode1(400, 1, 1, 0.5, 0, 32766 * 60.0, 60)},
      {"count 32767: the dots", mode1(400, 1, 1, 0.5, 0, 32767 * 60.0 + 59, 60)},
      {"count 32768: a 16-bit fault, the dots", mode1(400, 1, 1, 0.5, 0, 32768 * 60.0, 60)},
      {"halfway roundings across powers of two", mode2(400, 0, 1, 0, 1e5, 1 + 0x1p-40)},
      {"a step of many bits across powers of two", mode1(400, 0, -0.2, 0.1, 0.05, 4e5, 0.7071067811865476)},
      {"a tenth of a second", mode2(400, 0.5, -0.25, 0, 2e5, 0.1)},
      {"an infinite start position", with(mode1(400, 0, 1, 0, 0, 2e5, 1), &Scenario::x0Km, INFINITY)},
      {"a start position that is not a number", with(mode1(400, 0, 1, 0, 0, 2e5, 1), &Scenario::y0Km, NAN)},
      {"a velocity whose terms overflow", mode1(400, 0, 1, 1e308, 0, 2e5, 1)},
      {"positions beyond the bound on their rounding", mode1(400, 1e301, 1e300, 0, 0, 2e5, 1)},
      {"an infinite step", mode1(400, 0, 1, 0, 0, 60, INFINITY)},
      {"a step that overflows the sum", mode1(400, 0, 1, 0, 0, 1.5e308, 1e308)},
      {"a path at rest on the target", mode1(400, 0, 0, 0, 0, 2e5, 1)},
      {"a path of tiny size", mode2(400, 1e-9, 3e-10, 0, 0, 0.05)},
      {"dense dots, mostly off the screen", mode1(400, 0, -1, 0, 0, 5400, 0.01), 0.05},
      {"sparse dots, mostly off the screen", mode1(400, 5, 2, 1, -1, 3e6, 20), 0.1},
  };
}

TEST(PathPasses, MatchTheOneThreadReferenceBitForBit) {
  for (const PassCase& c : passCases()) {
    const Outcome want = passes(c.s, 0, c.zoom);
    // One thread is not the same as 0: it still takes the split pass, so a difference there comes
    // from the splitting itself and not from threads running together.
    for (int threads : {1, 3, 16})
      expectSame(want, passes(c.s, threads, c.zoom), c.what + ", " + std::to_string(threads) + " threads");
  }
}

TEST(PathPasses, RandomScenariosMatchTheReference) {
  // The fixed seed repeats the same draws on every run, so the index in a failure message is
  // enough to find the scenario again.
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> logUnit(0.0, 1.0);
  for (int i = 0; i < 40; ++i) {
    // The product of two draws from 0 to 1 averages a quarter, so altitudes span 200 to 40200 km
    // but gather at the low end.
    const double altitudeKm = 200 + 40000 * logUnit(rng) * logUnit(rng);
    Scenario s = orbitAt(altitudeKm, 100 * unit(rng), 20 * unit(rng));
    switch (i % 3) {
      case 0:
        s.vx0KmS = 0.01 * unit(rng);
        s.vy0KmS = 0.01 * unit(rng);
        break;
      case 1:
        synchronousVx0(s);
        s.vy0KmS = 0.005 * unit(rng);
        break;
      default: {
        // The transfer time lies between 0.1 and 0.9 of a period, which keeps the solver away from
        // both zero and a whole period.
        const RendezvousSolution r = solveRendezvous(s, s.periodSec * (0.1 + 0.8 * logUnit(rng)));
        s.vx0KmS = r.tpiVxKmS;
        s.vy0KmS = r.tpiVyKmS;
      }
    }
    // From a hundredth of a period to a hundred periods, spread evenly over the powers of ten.
    s.runTimeSec = s.periodSec * std::pow(10.0, 2.0 * unit(rng));
    // Gives 10^4 to 10^5 steps whatever the run time, so the scenarios fall on both sides of the
    // 16-bit limit.
    s.stepSec = s.runTimeSec / std::pow(10.0, 4.5 + 0.5 * unit(rng));
    const Outcome want = passes(s, 0);
    expectSame(want, passes(s, 7), "random scenario " + std::to_string(i));
  }
}

// 92.6 million steps, far more than a 16-bit count holds: the whole ellipse is
// sampled and drawn.
TEST(PathPasses, NinetyTwoMillionStepsCoverTheWholeEllipse) {
  const Scenario s = mode2(400, 3, 1, 0, 0, 1e-6 * kSecondsPerMinute);
  const test::ScaledPath path = test::scalePath(s, 8);
  const PathSteps& steps = path.steps;
  EXPECT_GT(steps.dots.dotCount(), 92'000'000);
  // The count does not fit in 16 bits and planning records that, yet the dots still number over 92
  // million: the fault must not cut the path short.
  EXPECT_EQ(path.planningFault, kFaultIntegerStore);
  const PlotScale& scale = path.scale;
  EXPECT_NEAR(scale.xMinKm, 1.0, 1e-6);
  EXPECT_NEAR(scale.xMaxKm, 5.0, 1e-6);
  EXPECT_NEAR(scale.yMinKm, -1.0, 1e-6);
  EXPECT_NEAR(scale.yMaxKm, 1.0, 1e-6);
  // The range is set by the coordinate farthest from the target at the origin, here x = 3 + 2 = 5.
  EXPECT_DOUBLE_EQ(scale.halfRangeKm, 5.0);
  GraphicsScreen g(font());
  setPlotWindow(g, scale.halfRangeKm);
  LongWork work(nullptr, 8, 0);
  drawPath(g, s, scale.halfRangeKm, steps.dots, work);
  // Every point of the ellipse around (3, 0), semi-axes 2 and 1, has a lit pixel next to it.
  for (int i = 0; i < 3600; ++i) {
    // Steps of a tenth of a degree around the ellipse. The dots are spaced by time and not by this
    // angle, so a point's own pixel may be dark, and the eight around it count too.
    const double a = i * 2 * kPi / 3600;
    const auto px = g.toPixel(3 + 2 * std::cos(a), std::sin(a));
    ASSERT_TRUE(px);
    bool lit = false;
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr) lit = lit || g.pixel(px->col + dc, px->row + dr) == kColourWhite;
    EXPECT_TRUE(lit) << "angle " << a;
  }
}

}  // namespace
}  // namespace cw
