// The truth pass over a path's dots, split in chunks like the plot's own: each worker keeps its own
// largest distance, and the largest of those is the path's whatever the order the chunks ran in.
#include "plot/truth_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/faults.h"
#include "base/portable_math.h"
#include "mechanics/motion_model.h"
#include "mechanics/orbit.h"
#include "plot/model_truth_path.h"
#include "plot/plot_screen.h"

namespace cw {
namespace {

// The rounding of an acceleration formed from a state, km/s^2: a few units of 2^-53 of the gravity
// at the surface, 1e-2 km/s^2, which its terms are below.
constexpr double kAccelRoundingKmS2 = 1e-16;

// The CW motion in all three axes (the cross-track part 0 for a start in the plane), and the view
// whose plane the plot shows.
struct CwMotion {
  RelativeMotion plane;
  RelativeMotion crossTrack;
  PlotView view;
  PathMotion shown;  // the view's, as the plot's own pass draws it
  CwMotion(const Scenario& s, PlotView v) : plane(s), crossTrack(s, PlotView::CrossTrack), view(v), shown(s, v) {}
};

constexpr double kNone = std::numeric_limits<double>::infinity();
// The dots spread over a long path whose largest distance every worker starts from.
constexpr std::int64_t kSeedDots = 1024;

// What the dots taken so far tell, one tally for each worker: merged in any order, the same summary.
struct DotTally {
  double errKm = 0.0;  // NaN once a distance is not a number
  CwMotionFinite cwMotion = CwMotionFinite::Yes;
  double truthNotFiniteSec = kNone;
  double belowSurfaceSec = kNone;

  void takeErr(double err) {
    if (!(err <= errKm) && !std::isnan(errKm)) errKm = err;
  }
  void merge(const DotTally& o) {
    takeErr(o.errKm);
    if (o.cwMotion == CwMotionFinite::No) cwMotion = CwMotionFinite::No;
    truthNotFiniteSec = std::min(truthNotFiniteSec, o.truthNotFiniteSec);
    belowSurfaceSec = std::min(belowSurfaceSec, o.belowSurfaceSec);
  }
};

bool finiteAt(const SpatialState& p) {
  return std::isfinite(p.plane.xKm) && std::isfinite(p.plane.yKm) && std::isfinite(p.zKm);
}

// The distance between the CW dot and the truth at tSec, over all three axes, and what the dot tells
// of either, into the tally; the truth's pixel (and the CW dot's) in the view's plane marked unless
// it is the start's.
template <class Mark>
void takeDot(const CwMotion& cw, const TruthMotion& truth, double n, double tSec, DotTally& tally, Mark&& mark) {
  const libm::SinCos t = libm::sincos(n * tSec);
  const double c = t.cos;
  const double sn = t.sin;
  const Position q = cw.plane.positionFrom(tSec, c, sn);
  const double qz = cw.crossTrack.positionFrom(tSec, c, sn).yKm;
  const SpatialState p = truth.spatialAt(tSec, c, sn);
  const SpatialState cwDot{{q.xKm, q.yKm, 0.0, 0.0}, qz, 0.0};
  const double err = distanceKm(cwDot, p);
  tally.takeErr(err);
  if (!std::isfinite(err)) {  // else both are numbers
    if (!finiteAt(cwDot)) tally.cwMotion = CwMotionFinite::No;
    if (!finiteAt(p)) tally.truthNotFiniteSec = std::min(tally.truthNotFiniteSec, tSec);
  }
  if (truth.belowEarthSurface(p)) tally.belowSurfaceSec = std::min(tally.belowSurfaceSec, tSec);
  if (tSec == 0.0) return;
  if (cw.view == PlotView::CrossTrack)
    mark(p.plane.xKm, p.zKm, q.xKm, qz);
  else
    mark(p.plane.xKm, p.plane.yKm, q.xKm, q.yKm);
}

// The dots of [first, end) (all after the first) by blocks and their halves, as the plot's own
// pass takes them. A block is settled from the truth at its middle dot when the bound on the motion
// (TruthMotion::reachAround) shows where its pixels lie (none on the screen, or one), and when the
// CW-truth distance cannot make the largest so far larger (its square is bounded by its value, its
// rate and a bound on its second derivative at the middle) or only grows, or only shrinks, over the
// block: then its last (or first) dot is its largest.
template <class Dot, class Spend>
void takeDots(GraphicsScreen& layer, GraphicsScreen* pathLayer, const CwMotion& cw, const TruthMotion& truth, double n,
              const PathTimes& dots, std::int64_t first, std::int64_t end, const DotTally& tally, Dot& dot,
              Spend&& spend) {
  auto settle = [&](const DotBlock& b) {
    const double tm = b.middleSec;
    const double h = std::max(tm - b.firstSec, b.endSec - tm);
    // The CW equations' gradient and Coriolis factors; a block that spans too much of an orbit for
    // the bounds below (keepMagnitude, as reachAround's) is looked at by its halves.
    const double c1 = 3.0 * n * n, c2 = 2.0 * n;
    const double keepMagnitude = 1.0 - 0.5 * c1 * h * h;
    if (!(keepMagnitude > 0.5)) return Settled::Halves;
    spend(kTruthBlockUnits);
    const libm::SinCos t = libm::sincos(n * tm);
    const SpatialState ps = truth.spatialAt(tm, t.cos, t.sin);
    const PositionAndVelocity q = cw.plane.positionAndVelocity(tm);
    const PositionAndVelocity qc = cw.crossTrack.stateFrom(tm, t.cos, t.sin);  // z in y's place
    const double qz = qc.yKm, qvz = qc.vyKmS;
    const auto reach = truth.reachAround(ps, h, b.endSec);
    if (!reach || !std::isfinite(q.xKm) || !std::isfinite(q.yKm) || !std::isfinite(q.vxKmS) ||
        !std::isfinite(q.vyKmS) || !std::isfinite(qz) || !std::isfinite(qvz))
      return Settled::EachDot;
    // The reach is in space: it holds the view's plane too.
    const double r = reach->moveKm + reach->roundingKm;
    const PositionAndVelocity shown = viewedState(ps, cw.view);
    const GraphicsScreen::BoxPixels covered =
        layer.boxPixels(shown.xKm - r, shown.xKm + r, shown.yKm - r, shown.yKm + r);
    if (covered.cover == GraphicsScreen::BoxCover::OnePixel) layer.setPixelShared(covered.pixel);
    const bool pixelsDone = covered.cover != GraphicsScreen::BoxCover::Each;

    // g = |CW - truth|^2 near the middle, over all three axes: g(t) <= g + |g'| |t - tm| + g2 (t -
    // tm)^2 / 2. The two differ in acceleration by the linear equations' for their difference, at
    // most 3 n^2 |d| + 2 n |v| (the cross-track term is -n^2 z), and the truth's nonlinear rest;
    // bounded over the span as the truth's reach is.
    const PositionAndVelocity& p = ps.plane;
    const double dx = q.xKm - p.xKm, dy = q.yKm - p.yKm, dz = qz - ps.zKm;
    const double dvx = q.vxKmS - p.vxKmS, dvy = q.vyKmS - p.vyKmS, dvz = qvz - ps.vzKmS;
    const double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double speed = std::sqrt(dvx * dvx + dvy * dvy + dvz * dvz);
    const double keep = 1.0 - 0.5 * c1 * h * h - c2 * h;
    // Or, often far tighter: their difference at the middle, from both states, and how fast it can
    // change, the sum of the two motions' bounds on their jerk: (gradient) |v| + 2 n |a| each.
    const auto [atx, aty, atz] = truth.accelerationAt(ps);
    // The CW equations'. Their Coriolis term turns the acceleration without changing its size,
    // which changes at most 3 n^2 |v| a second (as the truth's does in reachAround).
    const double acx = -c2 * q.vyKmS, acy = c1 * q.yKm + c2 * q.vxKmS, acz = -(n * n) * qz;
    const double cwSpeed = spatialNorm(q.vxKmS, q.vyKmS, qvz);
    double cwAccel = (spatialNorm(acx, acy, acz) + kAccelRoundingKmS2 + c1 * cwSpeed * h) / keepMagnitude;
    if (keep > 0.5)
      cwAccel = std::min(cwAccel, (c1 * (spatialNorm(q.xKm, q.yKm, qz) + cwSpeed * h) + c2 * cwSpeed) / keep);
    cwAccel *= 1.0 + 0x1p-30;
    const double truthSpeed = spatialNorm(p.vxKmS, p.vyKmS, ps.vzKmS);
    const double jerk = reach->gradientPerS2 * (truthSpeed + reach->accelKmS2 * h) + c2 * reach->accelKmS2 +
                        c1 * (cwSpeed + cwAccel * h) + c2 * cwAccel;
    const double middleDiff = spatialNorm(acx - atx, acy - aty, acz - atz) + kAccelRoundingKmS2;
    const double linear = keep > 0.5 ? (c1 * (dist + speed * h) + c2 * speed + reach->nonlinearKmS2) / keep : INFINITY;
    const double accel = std::min(linear, middleDiff + jerk * h) * (1.0 + 0x1p-30);
    const double distMax = dist + speed * h + 0.5 * accel * h * h;
    const double speedMax = speed + accel * h;
    const double g = dist * dist;
    const double g1 = 2.0 * (dx * dvx + dy * dvy + dz * dvz);
    const double g2 = 2.0 * speedMax * speedMax + 2.0 * distMax * accel;
    const double roundingG = 4.0 * (distMax + reach->roundingKm) * reach->roundingKm;
    // Where g only grows (or only shrinks) over the block, its last (first) dot is its farthest: to
    // within the rounding of the distances, so the largest found may differ from that of every dot
    // taken alone in its last bits (never from one run to another, whatever the threads).
    bool errDone = false;
    if (g1 - g2 * h > 0.0) {
      dot(b.end - 1, b.endSec);
      errDone = true;
    } else if (g1 + g2 * h < 0.0) {
      dot(b.first, b.firstSec);
      errDone = true;
    } else {
      // A distance that is not a number leaves the largest so: nothing more to seek.
      errDone =
          std::isnan(tally.errKm) || std::sqrt(g + std::fabs(g1) * h + 0.5 * g2 * h * h + roundingG) < tally.errKm;
    }
    // Every dot of the block above the Earth's surface, or each is looked at.
    const bool aboveSurface = truth.earthCentreDistanceKm(ps) - r > kEarthRadiusKm;
    if (pixelsDone && errDone && aboveSurface) {
      if (pathLayer != nullptr) spend(drawPathDots(*pathLayer, cw.shown, dots, b.first, b.end));
      return Settled::Done;
    }
    if (covered.cover == GraphicsScreen::BoxCover::Each &&
        covered.spanPx * static_cast<double>(kLeastBlockDots) >= static_cast<double>(b.end - b.first))
      return Settled::EachDot;
    return Settled::Halves;
  };
  auto eachDot = [&](const DotBlock& b) { forEachDotTime(dots, b.first, b.end, dot); };
  forEachDotBlock(dots, first, end, [&](const DotBlock& b) { settleByHalves(dots, b, settle, eachDot); });
}

std::optional<SpatialState> arrivalOf(const Scenario& s, const TruthMotion& truth, bool rendezvous) {
  if (!rendezvous) return std::nullopt;
  return truth.spatialAt(s.runTimeSec);
}

TruthSummary summaryOf(const DotTally& tally, const Scenario& s, const TruthMotion& truth, bool rendezvous) {
  TruthSummary summary;
  summary.maxErrKm = tally.errKm;
  summary.arrival = arrivalOf(s, truth, rendezvous);
  summary.cwMotion = tally.cwMotion;
  if (tally.truthNotFiniteSec != kNone) summary.truthNotFiniteSec = tally.truthNotFiniteSec;
  if (tally.belowSurfaceSec != kNone) summary.belowSurfaceSec = tally.belowSurfaceSec;
  return summary;
}

}  // namespace

std::int64_t truthPathGuessUnits(const Scenario& s) {
  return isClassicRun(s) ? kTruthPathGuessUnits : kModelTruthDotUnits;
}

double TruthSummary::arrivalMissKm() const { return arrival ? distanceFromAimKm(*arrival, aim) : 0.0; }

TruthSummary drawTruthPath(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                           const PathTimes& dots, LongWork& work, GraphicsScreen* pathLayer, PlotView view) {
  if (!isClassicRun(s)) return drawModelTruthPath(layer, s, frame, rendezvous, dots, work, pathLayer, view);
  FloatingPointFlagsGuard aside;
  const CwMotion cw(s, view);
  const TruthMotion truth(s, frame);
  // A dot's truth on its layer, its CW dot on the path's layer where that is drawn here.
  const auto mark = [&](double x, double y, double cwX, double cwY) {
    layer.plotPointShared(x, y);
    if (pathLayer != nullptr) pathLayer->plotPointShared(cwX, cwY);
  };
  // Every worker starts from the largest distance of a few dots spread over the path, found first:
  // where the distance grows (a secondary drifting away), the blocks before its end are then
  // settled at once, their distances below it. The same dots on any threads, so the same largest.
  DotTally seed;
  const std::int64_t stride = std::max(kBlockDots, dots.dotCount() / kSeedDots);
  for (std::int64_t k = stride / 2; k < dots.dotCount(); k += stride)
    takeDot(cw, truth, s.meanMotionRadS, dots.timeAt(k), seed, mark);
  std::vector<DotTally> tallies(static_cast<std::size_t>(work.threads()), seed);
  work.run(dots.dotCount(),
           [&](std::int64_t first, std::int64_t end, int worker) {
             DotTally tally = tallies[static_cast<std::size_t>(worker)];  // on this thread's stack while it works
             const auto spend = [&](std::int64_t units) { work.spent(worker, units); };
             auto dot = [&](std::int64_t, double tSec) {
               spend(kTruthDotUnits);
               takeDot(cw, truth, s.meanMotionRadS, tSec, tally, mark);
             };
             if (first == 0) dot(0, dots.timeAt(0));
             takeDots(layer, pathLayer, cw, truth, s.meanMotionRadS, dots, std::max<std::int64_t>(first, 1), end, tally,
                      dot, spend);
             tallies[static_cast<std::size_t>(worker)] = tally;
           },
           {.cost = LongWork::Cost::Told, .unitsPerItem = kTruthPathGuessUnits});
  DotTally all;
  for (const DotTally& t : tallies) all.merge(t);
  return summaryOf(all, s, truth, rendezvous);
}

TruthSummary drawTruthPathOneThread(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                                    PlotView view) {
  if (!isClassicRun(s)) return drawModelTruthPathOneThread(layer, s, frame, rendezvous, view);
  FloatingPointFlagsGuard aside;
  const CwMotion cw(s, view);
  const TruthMotion truth(s, frame);
  DotTally tally;
  forEachSummedTime(s.stepSec, s.runTimeSec, [&](double tSec) {
    takeDot(cw, truth, s.meanMotionRadS, tSec, tally,
            [&](double x, double y, double, double) { layer.plotPoint(x, y); });
  });
  return summaryOf(tally, s, truth, rendezvous);
}

}  // namespace cw
