// The truth pass over a path's dots, split in chunks like the plot's own: each worker keeps its own
// largest distance, and the largest of those is the path's whatever the order the chunks ran in.
#include "plot/truth_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/faults.h"
#include "base/portable_math.h"
#include "mechanics/orbit.h"
#include "plot/plot_screen.h"

namespace cw {
namespace {

// The rounding of an acceleration formed from a state, km/s^2: a few units of 2^-53 of the gravity
// at the surface, 1e-2 km/s^2, which its terms are below.
constexpr double kAccelRoundingKmS2 = 1e-16;

// The distance between the CW dot and the truth at tSec (a larger one replaces errKm), and the
// truth's pixel (and the CW dot's) marked unless it is the start's.
template <class Mark>
void takeDot(const RelativeMotion& cw, const TruthMotion& truth, double n, double tSec, double& errKm, Mark&& mark) {
  const libm::SinCos t = libm::sincos(n * tSec);
  const double c = t.cos;
  const double sn = t.sin;
  const Position q = cw.positionFrom(tSec, c, sn);
  const PositionAndVelocity p = truth.at(tSec, c, sn);
  const double err = distanceKm({q.xKm, q.yKm, 0.0, 0.0}, p);
  if (err > errKm) errKm = err;
  if (tSec != 0.0) mark(p.xKm, p.yKm, q.xKm, q.yKm);
}

// The dots of [first, end) (all after the first) by blocks and their halves, as the plot's own
// pass takes them. A block is settled from the truth at its middle dot when the bound on the motion
// (TruthMotion::reachAround) shows where its pixels lie (none on the screen, or one), and when the
// CW-truth distance cannot make the largest so far larger (its square is bounded by its value, its
// rate and a bound on its second derivative at the middle) or only grows, or only shrinks, over the
// block: then its last (or first) dot is its largest.
template <class Dot>
void takeDots(GraphicsScreen& layer, GraphicsScreen* pathLayer, const RelativeMotion& cw, const TruthMotion& truth,
              double n, const PathTimes& dots, std::int64_t first, std::int64_t end, double& errKm, Dot& dot) {
  auto settle = [&](const DotBlock& b) {
    const double tm = b.middleSec;
    const libm::SinCos t = libm::sincos(n * tm);
    const PositionAndVelocity p = truth.at(tm, t.cos, t.sin);
    const PositionAndVelocity q = cw.positionAndVelocity(tm);
    const double h = std::max(tm - b.firstSec, b.endSec - tm);
    const auto reach = truth.reachAround(p, h, b.endSec);
    if (!reach || !std::isfinite(q.xKm) || !std::isfinite(q.yKm) || !std::isfinite(q.vxKmS) || !std::isfinite(q.vyKmS))
      return Settled::EachDot;
    const double r = reach->moveKm + reach->roundingKm;
    const GraphicsScreen::BoxPixels covered = layer.boxPixels(p.xKm - r, p.xKm + r, p.yKm - r, p.yKm + r);
    if (covered.cover == GraphicsScreen::BoxCover::OnePixel) layer.setPixelShared(covered.pixel);
    const bool pixelsDone = covered.cover != GraphicsScreen::BoxCover::Each;

    // g = |CW - truth|^2 near the middle: g(t) <= g + |g'| |t - tm| + g2 (t - tm)^2 / 2. The two
    // differ in acceleration by the linear equations' for their difference, at most 3 n^2 |d| +
    // 2 n |v|, and the truth's nonlinear rest; bounded over the span as the truth's reach is.
    const double dx = q.xKm - p.xKm, dy = q.yKm - p.yKm;
    const double dvx = q.vxKmS - p.vxKmS, dvy = q.vyKmS - p.vyKmS;
    const double dist = std::sqrt(dx * dx + dy * dy);
    const double speed = std::sqrt(dvx * dvx + dvy * dvy);
    const double c1 = 3.0 * n * n, c2 = 2.0 * n;
    const double keep = 1.0 - 0.5 * c1 * h * h - c2 * h;
    if (!(keep > 0.5)) return Settled::EachDot;
    // Or, often far tighter: their difference at the middle, from both states, and how fast it can
    // change, the sum of the two motions' bounds on their jerk: (gradient) |v| + 2 n |a| each.
    const auto [atx, aty] = truth.accelerationAt(p);
    const double acx = -c2 * q.vyKmS, acy = c1 * q.yKm + c2 * q.vxKmS;  // the CW equations'
    const double cwSpeed = libm::hypot(q.vxKmS, q.vyKmS);
    const double cwAccel = (c1 * (libm::hypot(q.xKm, q.yKm) + cwSpeed * h) + c2 * cwSpeed) / keep;
    const double truthSpeed = libm::hypot(p.vxKmS, p.vyKmS);
    const double jerk = reach->gradientPerS2 * (truthSpeed + reach->accelKmS2 * h) + c2 * reach->accelKmS2 +
                        c1 * (cwSpeed + cwAccel * h) + c2 * cwAccel;
    const double middleDiff = libm::hypot(acx - atx, acy - aty) + kAccelRoundingKmS2;
    const double accel =
        std::min((c1 * (dist + speed * h) + c2 * speed + reach->nonlinearKmS2) / keep, middleDiff + jerk * h) *
        (1.0 + 0x1p-30);
    const double distMax = dist + speed * h + 0.5 * accel * h * h;
    const double speedMax = speed + accel * h;
    const double g = dist * dist;
    const double g1 = 2.0 * (dx * dvx + dy * dvy);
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
      errDone = std::sqrt(g + std::fabs(g1) * h + 0.5 * g2 * h * h + roundingG) < errKm;
    }
    if (pixelsDone && errDone) {
      if (pathLayer != nullptr) drawPathDots(*pathLayer, cw, dots, b.first, b.end);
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

std::optional<PositionAndVelocity> arrivalOf(const Scenario& s, const TruthMotion& truth, bool rendezvous) {
  if (!rendezvous) return std::nullopt;
  return truth.at(s.runTimeSec);
}

}  // namespace

double TruthSummary::arrivalMissKm() const { return arrival ? libm::hypot(arrival->xKm, arrival->yKm) : 0.0; }

TruthSummary drawTruthPath(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                           const PathTimes& dots, LongWork& work, GraphicsScreen* pathLayer) {
  FloatingPointFlagsGuard aside;
  const RelativeMotion cw(s);
  const TruthMotion truth(s, frame);
  std::vector<double> largest(static_cast<std::size_t>(work.threads()), 0.0);
  work.run(dots.dotCount(), [&](std::int64_t first, std::int64_t end, int worker) {
    double errKm = largest[static_cast<std::size_t>(worker)];
    auto dot = [&](std::int64_t, double tSec) {
      takeDot(cw, truth, s.meanMotionRadS, tSec, errKm, [&](double x, double y, double cwX, double cwY) {
        layer.plotPointShared(x, y);
        if (pathLayer != nullptr) pathLayer->plotPointShared(cwX, cwY);
      });
    };
    if (first == 0) dot(0, dots.timeAt(0));
    takeDots(layer, pathLayer, cw, truth, s.meanMotionRadS, dots, std::max<std::int64_t>(first, 1), end, errKm, dot);
    largest[static_cast<std::size_t>(worker)] = errKm;
  });
  TruthSummary summary;
  summary.maxErrKm = *std::max_element(largest.begin(), largest.end());
  summary.arrival = arrivalOf(s, truth, rendezvous);
  return summary;
}

TruthSummary drawTruthPathOneThread(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous) {
  FloatingPointFlagsGuard aside;
  const RelativeMotion cw(s);
  const TruthMotion truth(s, frame);
  TruthSummary summary;
  forEachSummedTime(s.stepSec, s.runTimeSec, [&](double tSec) {
    takeDot(cw, truth, s.meanMotionRadS, tSec, summary.maxErrKm,
            [&](double x, double y, double, double) { layer.plotPoint(x, y); });
  });
  summary.arrival = arrivalOf(s, truth, rendezvous);
  return summary;
}

}  // namespace cw
