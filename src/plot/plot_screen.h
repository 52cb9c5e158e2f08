// The plot: title, side panels, axes, labels, ticks and the path on the graphics screen, then a key.
#pragma once

#include <cstdint>
#include <functional>

#include "console/console.h"
#include "mechanics/motion_model.h"
#include "mechanics/orbit.h"
#include "mechanics/scenario.h"
#include "plot/font.h"
#include "plot/graphics_screen.h"
#include "plot/path_times.h"
#include "plot/plot_scale.h"
#include "plot/truth_path.h"
#include "work/long_work.h"

namespace cw {

struct PlotSafety;

// The plot's world window: this many times as wide as high (x from -1.32 r to 1.32 r, y from -r to r).
constexpr double kPlotAspect = 1.32;

// Shows the plot of the scenario's path at its scale on a fresh graphics screen, waits for a key
// and returns with the text screen blank. Without a font the graphics screen cannot be shown:
// fatal error 5. dots are the path's (PathSteps); work runs the path's pass. beforeKeyWait, if set, runs once
// the plot is drawn, before the key wait (the plot's data is written then). truth, if set, adds the
// real path in light red, each dot widened to its 3 x 3 square under the CW path's own (so that
// both show where they coincide), a legend naming the two and the truth's frame, and in the right
// panel its largest distance from the CW dots ("Err") and a rendezvous's miss at arrival ("Miss"),
// in metres below 1 km, over all three axes. Its summary is filled in, unless it holds one already:
// the in-plane plot's, which the selection's cross-track plot shows too (the same dots).
// In the cross-track view (view), the path is the motion seen from above: x along-track across, z
// cross-track up, the panels naming Z(0), Z'(0), Zmin and Zmax where the plane's name Y; the truth's
// dots are its x and z. safety, if set, adds what the plot shows of the approach's safety
// (writeSafetyPanel's rows, drawSafetyMarks's marks over the finished plot).
void drawPlot(Console& console, const Scenario& scenario, const PlotScale& scale, const Font* font,
              const PathTimes& dots, LongWork& work, const std::function<void()>& beforeKeyWait = {},
              PlotTruth* truth = nullptr, PlotView view = PlotView::InPlane, const PlotSafety* safety = nullptr);

// What computePlotScale and then drawPlot of the same arguments are guessed to cost, in
// LongWork::spent's units: the progress note's plan for the work that runs them.
std::int64_t plotWorkUnits(const Scenario& s, const PathSteps& steps, PlotView view, const PlotTruth* truth,
                           const PlotSafety* safety);

// The path on a screen whose world window is set for the half-range halfRangeKm: one dot per step
// from t = 0 (a circle there, its radius a share of the half-range) to the first t not below
// runTimeSec, or the last t that adding the step still moved. dotsDrawn, if set, holds the dots
// after the first already drawn (a layer the truth's pass drew them on).
void drawPath(GraphicsScreen& g, const Scenario& s, double halfRangeKm, const PathTimes& dots, LongWork& work,
              const GraphicsScreen* dotsDrawn = nullptr, PlotView view = PlotView::InPlane);
// The dots of [first, end) (first >= 1) as drawPath draws them, for one thread of a pass: blocks
// settled from their middle dot where the motion's bound shows their pixels, the other dots turned
// from one to the next. What they cost, in LongWork::spent's units.
std::int64_t drawPathDots(GraphicsScreen& g, const RelativeMotion& motion, const PathTimes& dots, std::int64_t first,
                          std::int64_t end);
// The same for the model's motion (CW's as above, each dot of the others computed).
std::int64_t drawPathDots(GraphicsScreen& g, const PathMotion& motion, const PathTimes& dots, std::int64_t first,
                          std::int64_t end);
// The same, one dot after the other on one thread, adding up the step: the reference the split
// pass is held to.
void drawPathOneThread(GraphicsScreen& g, const Scenario& s, double halfRangeKm, PlotView view = PlotView::InPlane);

}  // namespace cw
