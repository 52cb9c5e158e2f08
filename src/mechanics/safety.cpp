// The drifts after a missed burn, each a free motion from the state the miss leaves, and the worst dot of a
// transfer's day-long drifts, kept the same whatever order the dots come in.
#include "mechanics/safety.h"

#include <cmath>

namespace cw {

Scenario freeDriftFrom(const Scenario& orbit, const RelativeState& start, double runTimeSec) {
  Scenario s;
  s.altitudeKm = orbit.altitudeKm;
  s.orbitRadiusKm = orbit.orbitRadiusKm;
  s.meanMotionRadS = orbit.meanMotionRadS;
  s.periodSec = orbit.periodSec;
  s.axes = orbit.axes;
  s.x0Km = start.xKm;
  s.y0Km = start.yKm;
  s.vx0KmS = start.vxKmS;
  s.vy0KmS = start.vyKmS;
  if (orbit.axes == Axes::WithCrossTrack) {
    s.z0Km = start.zKm;
    s.vz0KmS = start.vzKmS;
  }
  s.runTimeSec = runTimeSec;
  s.stepSec = orbit.stepSec;
  return s;
}

Scenario missedBrakeDrift(const Scenario& transfer, const RendezvousSolution& solution, const AimPoint& aim,
                          double driftSec) {
  RelativeState arrival;
  arrival.xKm = aim.xKm;
  arrival.yKm = aim.yKm;
  arrival.zKm = aim.zKm;
  arrival.vxKmS = solution.arrivalVxKmS;
  arrival.vyKmS = solution.arrivalVyKmS;
  arrival.vzKmS = solution.arrivalVzKmS;
  return freeDriftFrom(transfer, arrival, driftSec);
}

Scenario missedTpiDrift(const Scenario& transfer, double driftSec) {
  RelativeState atRest;
  atRest.xKm = transfer.x0Km;
  atRest.yKm = transfer.y0Km;
  atRest.zKm = transfer.z0Km;
  return freeDriftFrom(transfer, atRest, driftSec);
}

ClosestApproach dayDriftFrom(const Scenario& transfer, double dotSec, double driftSec) {
  const Scenario drift = freeDriftFrom(transfer, stateAt(transfer, dotSec), driftSec);
  return closestApproach(drift, TimeSpan{0.0, driftSec});
}

namespace {

// Whether drift a at dot da is worse than drift b at dot db: a total order, for a reduction that
// does not depend on the order it is done in.
bool worse(double a, std::int64_t da, double b, std::int64_t db) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && (!std::isnan(b) || da < db);
  return a < b || (a == b && da < db);
}

}  // namespace

void WorstDrift::take(std::int64_t dotIndex, double atSec, const ClosestApproach& drift) {
  if (dot < 0 || worse(drift.distanceKm, dotIndex, closest.distanceKm, dot)) {
    dot = dotIndex;
    dotSec = atSec;
    closest = drift;
  }
}

void WorstDrift::take(const WorstDrift& other) {
  if (other.dot >= 0) take(other.dot, other.dotSec, other.closest);
}

}  // namespace cw
