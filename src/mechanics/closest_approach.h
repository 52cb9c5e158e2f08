// How near the secondary comes to the target over a span of its closed-form motion: the least range (or the
// least radial / cross-track distance) and its time, and a keep-out sphere's first entry and the time spent inside.
#pragma once

#include <cstdint>
#include <optional>

#include "mechanics/scenario.h"

namespace cw {

// The state at tSec seconds from the start: the in-plane part exactly as RelativeMotion's
// positionAndVelocity gives it, and with the cross-track axis the cross-track part too. Notes no fault.
RelativeState stateAt(const Scenario& s, double tSec);

// A span of time from the scenario's start, s: startSec <= endSec, both finite.
struct TimeSpan {
  double startSec = 0.0;
  double endSec = 0.0;
};

// Which distance from the target is measured: the range (in the plane, or in three dimensions with
// the cross-track axis), or the distance in the radial / cross-track plane, the along-track position
// left out (the measure of passive safety, since the along-track position is the least certain; in the
// plane it is the radial distance alone).
enum class Distance { Range, RadialCrossTrack };

// The span is sampled this many times per orbit (in equal intervals, at least one, at most
// kMostSampleIntervals), and the squared distance's derivative found changing sign between samples:
// a least is lost only where a least and a greatest of the distance come closer together than the
// samples' spacing (and then by no more than the distance changes between them).
constexpr int kSamplesPerOrbit = 32;
constexpr std::int64_t kMostSampleIntervals = std::int64_t{1} << 20;

// The least distance over a span and where it is reached.
struct ClosestApproach {
  double distanceKm = 0.0;  // the range, or the radial / cross-track distance, as asked
  double tSec = 0.0;        // when: the earliest time of the least distance, s from the start
  double xKm = 0.0;         // the secondary's position then, km (zKm 0 in the plane)
  double yKm = 0.0;
  double zKm = 0.0;
};

// The least distance of the free motion of s over span, the span's ends included: each sign change
// of the squared distance's derivative from - to + between samples is refined (Brent's method on
// the closed form) to a few units in the last place of its time. Notes no fault; a motion that is
// not finite gives a distance that is not either.
ClosestApproach closestApproach(const Scenario& s, const TimeSpan& span, Distance distance = Distance::Range);

// A keep-out sphere about the target over a span: when the secondary first comes inside it (the range
// below radiusKm; the span's start where it starts inside) and how long it is inside in all.
struct KeepOut {
  std::optional<double> entrySec;  // none where the sphere is never entered
  double insideSec = 0.0;
};

// The sphere of radiusKm (km) about the target over span, for the range of closestApproach: the span
// cut where the range's derivative changes sign, and in each piece (where the range is monotone) its
// crossing of radiusKm refined on the closed form (Brent's method on range^2 - radiusKm^2).
KeepOut keepOutSphere(const Scenario& s, const TimeSpan& span, double radiusKm);

}  // namespace cw
