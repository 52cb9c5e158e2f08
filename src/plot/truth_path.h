// The real (two-body) path beside the plot's: the same dots' times through the same world window,
// in light red, with the largest distance from the CW dots and, for a rendezvous, the miss at arrival.
#pragma once

#include <optional>

#include "mechanics/rendezvous.h"
#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"
#include "plot/graphics_screen.h"
#include "plot/path_times.h"
#include "work/long_work.h"

namespace cw {

// Whether the CW motion is a number at every dot: where it is not, the truth has nothing to be
// held against (the plot then ends in the fatal error report).
enum class CwMotionFinite { Yes, No };

struct TruthSummary {
  // The largest distance between a CW dot and the truth at its time, over all three axes: NaN where
  // one of them is not a number (the truth cannot be computed there), never a NaN passed over.
  double maxErrKm = 0.0;
  // A rendezvous: the truth at the arrival time runTimeSec, where the CW path meets the target.
  std::optional<SpatialState> arrival;
  AimPoint aim{};  // where the CW transfer ends (--aim): the target unless set
  CwMotionFinite cwMotion = CwMotionFinite::Yes;
  // The first dot at which the truth is not a finite number, and the first at which it lies below
  // the Earth's surface (the two-body motion takes the Earth as a point mass), s.
  std::optional<double> truthNotFiniteSec;
  std::optional<double> belowSurfaceSec;
  double arrivalMissKm() const;  // the arrival's distance from the aim, over all three axes
};

// What a plot is asked to show of the truth, and what it found.
struct PlotTruth {
  TruthFrame frame = TruthFrame::Cartesian;
  bool rendezvous = false;  // the path is a rendezvous's transfer (mode 3): its arrival is asked too
  // Found by the first plot of the selection that shows the truth; the cross-track plot after it
  // shows the same.
  std::optional<TruthSummary> summary;
  AimPoint aim{};  // a rendezvous's hold point (--aim), which its summary's miss is measured from
};

// What the truth's pass costs, for LongWork::spent: a dot computed (its truth, its CW dot and their
// distance), and a block settled from its middle; and what a path's dot is guessed to cost, for the
// progress note before the pass has told it (most dots settled by their blocks).
constexpr std::int64_t kTruthDotUnits = 16;
constexpr std::int64_t kTruthBlockUnits = 32;
constexpr std::int64_t kTruthPathGuessUnits = 8;
// A dot of the truth beside a model that is not the classic CW one (each dot computed, both motions).
constexpr std::int64_t kModelTruthDotUnits = 24;
// What the truth's pass over a path of s is guessed to cost a dot.
std::int64_t truthPathGuessUnits(const Scenario& s);

// The truth at every dot of the path: each dot's pixel in the view's plane (the start's aside,
// which the circle marks) set on layer, whose world window is set; the largest CW-truth distance
// over all dots in all three axes, and, when the path is a rendezvous's,
// the arrival. Bit for bit the same on any number of threads; records no fault. pathLayer, if set
// (a screen with the same window), takes the plot's own dots after the first, as drawPath draws
// them in the view: where the motion's arithmetic can raise no fault, since none is recorded here.
// The pass tells its cost as it goes (LongWork::spent): Ctrl+Break, the abandon key or the pass's
// end leave it within its chunks.
TruthSummary drawTruthPath(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                           const PathTimes& dots, LongWork& work, GraphicsScreen* pathLayer = nullptr,
                           PlotView view = PlotView::InPlane);

// The same, one dot after the other on one thread: the reference the split pass is held to.
TruthSummary drawTruthPathOneThread(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                                    PlotView view = PlotView::InPlane);

}  // namespace cw
