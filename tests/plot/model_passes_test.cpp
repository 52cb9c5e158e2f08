// The plot's passes for a path that is not the classic CW one (the YA motion, an eccentric target's
// CW), split over threads, against the one-thread references: the extent, the pixels, the truth's
// pixels and its summary, and the model's own dots drawn by the truth's pass.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "mechanics/motion_model.h"
#include "mechanics/units.h"
#include "plot/graphics_screen.h"
#include "plot/plot_scale.h"
#include "plot/plot_screen.h"
#include "plot/test_font.h"
#include "plot/truth_path.h"
#include "support/scaled_path.h"
#include "support/scenarios.h"

namespace cw {
namespace {

const Font& font() { return test::sharedSyntheticFont(); }
using test::setPlotWindow;

Scenario about(Scenario s, double eccentricity, double nu0Deg, MotionModel model) {
  s.targetOrbit = {eccentricity, nu0Deg};
  s.model = model;
  computeTargetOrbit(s);
  return s;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

struct Case {
  std::string what;
  Scenario s;
  bool rendezvous = false;
  PlotView view = PlotView::InPlane;
};

std::vector<Case> cases() {
  constexpr auto ya = MotionModel::YamanakaAnkersen;
  constexpr auto cw = MotionModel::ClohessyWiltshire;
  Scenario periodic = about(test::withCrossTrack(test::mode2(400, 2, 1, 0.5, 0, 30), 1.5, 1), 0.3, 40, ya);
  periodicVx0(periodic);
  periodic.runTimeSec = 3 * periodic.periodSec;
  Scenario rendezvous = about(test::withCrossTrack(test::orbitAt(400, 10, -1), 2), 0.7, 200, ya);
  const RendezvousSolution r = solveModelRendezvous(rendezvous, 40 * 60);
  rendezvous.runTimeSec = 40 * 60;
  rendezvous.stepSec = 15;
  rendezvous.vx0KmS = r.tpiVxKmS;
  rendezvous.vy0KmS = r.tpiVyKmS;
  rendezvous.vz0KmS = r.tpiVzKmS;
  return {
      {"YA drift, dense", about(test::mode1(400, 10, 0.5, 0, 1, 2 * 5400, 0.5), 0.1, 0, ya)},
      {"YA periodic, three orbits", periodic},
      {"YA periodic across", periodic, false, PlotView::CrossTrack},
      {"YA rendezvous at e 0.7", rendezvous, true},
      {"YA on a circle", about(test::mode1(400, 3, 1, 2, 0, 5400, 1), 0, 0, ya)},
      {"CW about an eccentric target", about(test::mode1(400, 10, 0, 0, 0, 5400, 0.25), 0.2, 90, cw)},
  };
}

// The extent and the pixels of the split passes are the one-thread references'.
TEST(ModelPasses, SplitPassesMatchTheOneThreadReferences) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const test::ScaledPath one = test::scalePath(c.s, 0, c.view);
    const test::ScaledPath split = test::scalePath(c.s, 5, c.view);
    EXPECT_EQ(bits(split.scale.xMinKm), bits(one.scale.xMinKm));
    EXPECT_EQ(bits(split.scale.xMaxKm), bits(one.scale.xMaxKm));
    EXPECT_EQ(bits(split.scale.yMinKm), bits(one.scale.yMinKm));
    EXPECT_EQ(bits(split.scale.yMaxKm), bits(one.scale.yMaxKm));
    ASSERT_EQ(bits(split.scale.halfRangeKm), bits(one.scale.halfRangeKm));
    const double r = one.scale.halfRangeKm;

    GraphicsScreen reference(font());
    setPlotWindow(reference, r);
    drawPathOneThread(reference, c.s, r, c.view);
    GraphicsScreen drawn(font());
    setPlotWindow(drawn, r);
    LongWork work(nullptr, 5, 0);
    drawPath(drawn, c.s, r, split.steps.dots, work, nullptr, c.view);
    EXPECT_EQ(drawn.pixels(), reference.pixels());

    // The truth's pass: its pixels and summary, and the model's dots it lays on the path's layer.
    GraphicsScreen truthOne(font());
    setPlotWindow(truthOne, r);
    const TruthSummary want = drawTruthPathOneThread(truthOne, c.s, TruthFrame::Cartesian, c.rendezvous, c.view);
    GraphicsScreen truthSplit(font());
    setPlotWindow(truthSplit, r);
    GraphicsScreen pathLayer(font());
    setPlotWindow(pathLayer, r);
    LongWork truthWork(nullptr, 5, split.steps.dots.dotCount());
    const TruthSummary got = drawTruthPath(truthSplit, c.s, TruthFrame::Cartesian, c.rendezvous, split.steps.dots,
                                           truthWork, &pathLayer, c.view);
    EXPECT_EQ(truthSplit.pixels(), truthOne.pixels());
    EXPECT_EQ(bits(got.maxErrKm), bits(want.maxErrKm));
    EXPECT_GT(got.maxErrKm, 0.0);
    ASSERT_EQ(got.arrival.has_value(), c.rendezvous);
    if (c.rendezvous) {
      EXPECT_EQ(bits(got.arrivalMissKm()), bits(want.arrivalMissKm()));
    }
    GraphicsScreen laid(font());
    setPlotWindow(laid, r);
    drawPath(laid, c.s, r, split.steps.dots, work, &pathLayer, c.view);
    EXPECT_EQ(laid.pixels(), reference.pixels());
  }
}

}  // namespace
}  // namespace cw
