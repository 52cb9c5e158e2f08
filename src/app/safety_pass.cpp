// Finds a selection's safety: the closed-form searches for the path and its drifts, and the day-long
// drifts from every dot reduced per worker into the worst, whatever the order of the chunks.
#include "app/safety_pass.h"

#include <vector>

#include "base/faults.h"
#include "mechanics/closest_approach.h"
#include "plot/truth_path.h"

namespace cw {
namespace {

PathCloseness closenessOf(const Scenario& s, const TimeSpan& span, double radiusKm) {
  PathCloseness c;
  c.closest = closestApproach(s, span);
  if (s.axes == Axes::WithCrossTrack) c.radialCrossTrack = closestApproach(s, span, Distance::RadialCrossTrack);
  c.keepOut = keepOutSphere(s, span, radiusKm);
  return c;
}

// The dots taken before arrival: all but a last one at or after it.
std::int64_t dotsBeforeArrival(const Scenario& s, const PathTimes& dots) {
  const std::int64_t last = dots.dotCount() - 1;
  return dots.timeAt(last) < s.runTimeSec ? dots.dotCount() : last;
}

PathTimes driftDots(const Scenario& drift) { return PathTimes(drift.stepSec, drift.runTimeSec); }

// The least per-worker results, reduced: a WorstDrift per worker (the least range and its dot).
WorstDrift reduced(const std::vector<WorstDrift>& partial) {
  WorstDrift worst;
  for (const WorstDrift& w : partial) worst.take(w);
  return worst;
}

// The least range of the two-body motion from the drift's start, at the drift's dots.
ClosestApproach truthClosest(const Scenario& drift, TruthFrame frame, LongWork& work) {
  const TruthMotion truth(drift, frame);
  const PathTimes dots = driftDots(drift);
  std::vector<WorstDrift> partial(static_cast<std::size_t>(work.threads()));
  work.run(dots.dotCount(),
           [&](std::int64_t first, std::int64_t end, int worker) {
             WorstDrift& w = partial[static_cast<std::size_t>(worker)];
             forEachDotTime(dots, first, end, [&](std::int64_t k, double tSec) {
               work.spent(worker, kTruthDotUnits);
               const SpatialState p = truth.spatialAt(tSec);
               w.take(k, tSec, ClosestApproach{distanceFromTargetKm(p), tSec, p.plane.xKm, p.plane.yKm, p.zKm});
             });
           },
           {.cost = LongWork::Cost::Told, .unitsPerItem = kTruthDotUnits});
  return reduced(partial).closest;
}

// truthStart: where the real drift starts, read in the truth's frame (the drift's own start unless given).
MissedBurnDrift missedBurnDrift(const Scenario& drift, double radiusKm, std::optional<TruthFrame> truth,
                                const std::optional<RelativeState>& truthStart, LongWork& work) {
  MissedBurnDrift d;
  d.drift = drift;
  d.closeness = closenessOf(drift, TimeSpan{0.0, drift.runTimeSec}, radiusKm);
  if (truth) {
    d.truthDrift = truthStart ? freeDriftFrom(drift, *truthStart, drift.runTimeSec) : drift;
    d.truthClosest = truthClosest(*d.truthDrift, *truth, work);
  }
  return d;
}

// The real transfer's state at arrival, in the truth's frame: the target's circular orbit looks the
// same at every time, so the real drift from there is the two-body motion from that relative state.
std::optional<RelativeState> truthArrival(const Scenario& s, std::optional<TruthFrame> truth) {
  if (!truth) return std::nullopt;
  const SpatialState a = TruthMotion(s, *truth).spatialAt(s.runTimeSec);
  return RelativeState{a.plane.xKm, a.plane.yKm, a.zKm, a.plane.vxKmS, a.plane.vyKmS, a.vzKmS};
}

}  // namespace

std::int64_t plotSafetyUnits(const Scenario& s, bool rendezvous, const PathTimes& dots,
                             std::optional<TruthFrame> truth) {
  if (!rendezvous) return 0;
  const std::int64_t dayDrifts = (dotsBeforeArrival(s, dots) + 1) * kDayDriftGuessUnits;
  if (!truth) return dayDrifts;
  // Both drifts last an orbit at the path's step.
  Scenario drift = s;
  drift.runTimeSec = s.periodSec;
  return dayDrifts + 2 * driftDots(drift).dotCount() * kTruthDotUnits;
}

PlotSafety findPlotSafety(const Scenario& s, bool rendezvous, const RendezvousSolution& solution,
                          const SafetyRequest& request, const PathTimes& dots, std::optional<TruthFrame> truth,
                          LongWork& work) {
  FloatingPointFlagsGuard aside;
  const double radiusKm = request.keepOutRadiusKm.value_or(kDefaultKeepOutRadiusKm);
  PlotSafety out;
  out.keepOutRadiusKm = radiusKm;
  out.axes = s.axes;
  out.truth = truth;
  const double endSec = rendezvous ? s.runTimeSec : dots.timeAt(dots.dotCount() - 1);
  out.path = closenessOf(s, TimeSpan{0.0, endSec}, radiusKm);
  if (!rendezvous) return out;

  RendezvousSafety m;
  const AimPoint aim = request.aimPoint();
  m.collisionCourse = aim.xKm == 0.0 && aim.yKm == 0.0 && aim.zKm == 0.0;
  m.brake =
      missedBurnDrift(missedBrakeDrift(s, solution, aim, s.periodSec), radiusKm, truth, truthArrival(s, truth), work);
  m.tpi = missedBurnDrift(missedTpiDrift(s, s.periodSec), radiusKm, truth, std::nullopt, work);
  m.driftHours = request.driftHours;

  // Each dot before arrival, then arrival itself (dot `before`, at runTimeSec exactly).
  const double driftSec = request.driftHours * kSecondsPerHour;
  const std::int64_t before = dotsBeforeArrival(s, dots);
  std::vector<WorstDrift> partial(static_cast<std::size_t>(work.threads()));
  work.run(before + 1,
           [&](std::int64_t first, std::int64_t end, int worker) {
             WorstDrift& w = partial[static_cast<std::size_t>(worker)];
             for (std::int64_t k = first; k < end; ++k) {
               const double atSec = k < before ? dots.timeAt(k) : s.runTimeSec;
               w.take(k, atSec, dayDriftFrom(s, atSec, driftSec));
             }
           },
           {.chunkItems = kDayDriftChunkDots, .unitsPerItem = kDayDriftGuessUnits});
  m.passive = reduced(partial);
  out.missed = m;
  return out;
}

}  // namespace cw
