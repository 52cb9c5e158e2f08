// What happens when a burn is missed: the free drift after a missed TPI or a missed braking impulse, and the
// passive safety of a transfer, the least range of the day's free drift from each of its dots and the worst dot.
#pragma once

#include <cstdint>

#include "mechanics/closest_approach.h"
#include "mechanics/rendezvous.h"
#include "mechanics/scenario.h"

namespace cw {

// The free drift from each dot of a transfer is followed this long unless asked otherwise: about a
// day, as drift-safe guidance asks.
constexpr double kDefaultDriftHours = 24.0;
constexpr double kSecondsPerHour = 3600.0;

// The free motion in orbit's target orbit (altitude, radius, mean motion, period, axes and plot step
// kept) whose start is `start`, for runTimeSec seconds; the cross-track part only with the cross-track axis.
Scenario freeDriftFrom(const Scenario& orbit, const RelativeState& start, double runTimeSec);

// The braking impulse missed: the free motion from the transfer's end, aim, with its arrival velocity
// (solution's, as the braking impulse would cancel it), for driftSec. Aimed at the target, it starts
// at range 0: a collision course.
Scenario missedBrakeDrift(const Scenario& transfer, const RendezvousSolution& solution, const AimPoint& aim,
                          double driftSec);

// The TPI missed: the free motion from the transfer's start at rest in the frame, for driftSec. The
// secondary has no velocity of its own before the TPI (the delta-V table's TPI impulse is the whole TPI
// velocity), so that is the state the missed impulse leaves it in, whatever transfer's start velocity.
Scenario missedTpiDrift(const Scenario& transfer, double driftSec);

// The passive safety of one dot of a transfer: the closest approach of the free drift started from the
// transfer's state at dotSec (its position and velocity there) over driftSec, the drift's own start
// included; its time is counted from the dot.
ClosestApproach dayDriftFrom(const Scenario& transfer, double dotSec, double driftSec);

// The worst dot of a transfer for passive safety: the least range of dayDriftFrom over the dots taken,
// the lowest dot among equal ranges (a range that is not a number ranks below every other). The same
// whatever the order in which dots and partial results are taken, so that a pass split in any chunks on
// any number of threads finds the same bits.
struct WorstDrift {
  std::int64_t dot = -1;  // none taken yet
  double dotSec = 0.0;
  ClosestApproach closest;

  void take(std::int64_t dotIndex, double atSec, const ClosestApproach& drift);
  void take(const WorstDrift& other);
};

}  // namespace cw
