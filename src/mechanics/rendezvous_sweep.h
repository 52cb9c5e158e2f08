// The rendezvous solved for every transfer time of a range: the rows, the least total delta-V and
// the singular times where the two-impulse solution does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mechanics/motion_model.h"
#include "mechanics/rendezvous.h"
#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"

namespace cw {

constexpr std::int64_t kMaxSweepRows = 10'000'000;
constexpr int kDefaultSweepIntervals = 1000;        // the default step divides the range into this many
constexpr double kSingularTimeToleranceMin = 1e-9;  // singular times are bracketed this closely, minutes
// The determinant is sampled at least this often per orbital period (its zeros lie at least 0.4 of
// a period apart, so no pair of them falls between two samples), over at most kMaxSweepPeriods.
// About an eccentric target's YA motion the zeros come closer, 0.4 (1 - e) of a period apart at the
// least (leastDeterminantZeroSpacing): as many more samples a period, over as many fewer periods.
constexpr int kDeterminantSamplesPerPeriod = 16;
constexpr double kMaxSweepPeriods = 2'500'000;

// Transfer times fromMin, fromMin + stepMin, ... up to toMin, in minutes.
struct SweepRange {
  double fromMin = 0.0;
  double toMin = 0.0;
  double stepMin = 0.0;
};

// The step that divides fromMin..toMin into kDefaultSweepIntervals, kept to twelve significant
// digits so that the times stay short decimals.
double defaultSweepStepMin(double fromMin, double toMin);

// How many times the range holds (both ends, when the step reaches toMin to within a billionth of
// a step); nullopt when the range is not finite, empty or backwards, the step not above 0, or the
// count above kMaxSweepRows.
std::optional<std::int64_t> sweepRowCount(const SweepRange& range);

// Whether the orbit serves a sweep: a mean motion above 0 and a finite period (an altitude so high
// that the radius cubed overflows gives neither).
bool sweepOrbitUsable(const Scenario& scenario);
// Whether the range spans at most sweepPeriodsAllowed of the orbit's periods, counted in seconds.
bool sweepSpanAllowed(const Scenario& scenario, const SweepRange& range);
// The determinant's samples a period for the scenario's model (kDeterminantSamplesPerPeriod for CW),
// and the periods a sweep may span (kMaxSweepPeriods for CW): as many samples in all either way.
std::int64_t determinantSamplesPerPeriod(const Scenario& scenario);
double sweepPeriodsAllowed(const Scenario& scenario);

// One transfer time: the solver's determinant and, where the solution exists (a finite, non-zero
// determinant and finite impulses), the impulses in m/s.
struct SweepRow {
  double tMin = 0.0;
  double determinantSec = 0.0;
  std::optional<RendezvousDeltaV> deltaV;
  // With the truth asked for, where the solution exists: how far from the target the secondary
  // arrives when the TPI is flown in two-body motion, km.
  std::optional<double> missKm;
  // For a start off the plane: the sign of sin nT, which the cross-track solution divides by and
  // which changes at each cross-track singular time; 0 for a start in the plane.
  int crossTrackSign = 0;
};

// Half turns (k) beyond this give cross-track singular times that doubles no longer tell apart
// (2^53 of them, some 10^11 years in a low orbit): none is counted there.
constexpr std::int64_t kMaxCrossTrackHalfTurns = std::int64_t{1} << 53;

// The cross-track singular times of a span of minutes, k pi / n (crossTrackSingularTimeSec) for
// k = firstK .. firstK + count - 1, or for the YA motion the target's anomaly's k-th half turn
// (ModelRendezvous::crossTrackSingularTimeSec: model, targetOrbit and perigeeRadiusKm say which).
// Odd k are cross-track only; even k are whole periods, where the in-plane solution fails too (the
// determinant vanishes there).
struct CrossTrackSingularTimes {
  double meanMotionRadS = 0.0;
  std::int64_t firstK = 1;
  std::int64_t count = 0;
  MotionModel model = MotionModel::ClohessyWiltshire;
  TargetOrbit targetOrbit;
  double perigeeRadiusKm = 0.0;
  std::int64_t k(std::int64_t i) const { return firstK + i; }
  double timeMin(std::int64_t i) const;
  bool wholePeriod(std::int64_t i) const { return k(i) % 2 == 0; }
  friend bool operator==(const CrossTrackSingularTimes&, const CrossTrackSingularTimes&) = default;
};

// Those of the scenario's orbit and model from fromMin to toMin, both included (k >= 1, at most
// kMaxCrossTrackHalfTurns); none for a mean motion not above 0 or a span not finite.
CrossTrackSingularTimes crossTrackSingularTimesIn(const Scenario& scenario, double fromMin, double toMin);

class RendezvousSweep {
 public:
  // scenario: the orbit (computeTargetOrbit done), its model and the start x0Km, y0Km (and z0Km);
  // range: a valid one (sweepRowCount gives a count) with fromMin >= 0, a usable orbit and an allowed
  // span. truth: each row's miss, the start read in that frame (cartesian about an eccentric target).
  // aim: where every transfer ends (the target unless given), which the miss is measured from.
  RendezvousSweep(const Scenario& scenario, const SweepRange& range, std::optional<TruthFrame> truth = std::nullopt,
                  const AimPoint& aim = {});

  const Scenario& scenario() const { return scenario_; }
  const SweepRange& range() const { return range_; }
  const std::optional<TruthFrame>& truth() const { return truth_; }
  const AimPoint& aim() const { return aim_; }
  double periodMin() const { return scenario_.periodSec / kSecondsPerMinute; }
  std::int64_t rowCount() const { return rowCount_; }
  // Whether the start lies off the target's plane (z0Km not 0): the cross-track part is solved too
  // and has singular times of its own.
  bool offPlane() const { return scenario_.z0Km != 0.0; }
  // The cross-track singular times of the range; none for a start in the plane.
  CrossTrackSingularTimes crossTrackSingularTimes() const;

  // Time i (0 .. rowCount - 1): fromMin + i * stepMin, the last one toMin when the step reaches it,
  // and rounded to the decimals of fromMin and stepMin where that undoes only the sum's rounding.
  double timeMin(std::int64_t i) const;
  SweepRow row(std::int64_t i) const { return rowAt(timeMin(i)); }
  // The mode-3 solution for a transfer of tMin minutes (tMin * 60 seconds), as mode 3 forms it (by
  // the scenario's model).
  SweepRow rowAt(double tMin) const;
  double determinantAt(double tMin) const;
  // Samples from one row time to the next (the first of them at the row): at least
  // kDeterminantSamplesPerPeriod a period.
  std::int64_t samplesPerRow() const;
  // The times the samples between are anchored to: the rows, then toMin when no row is toMin.
  std::int64_t anchorCount() const { return anchorCount_; }
  // All the samples, numbered in time order: row i is sample i * samplesPerRow(), the ones after it
  // lie before the next row (or toMin), and the last is toMin.
  std::int64_t sampleCount() const;
  // The rows whose samples lie in [firstSample, endSample): rows firstRow .. endRow - 1.
  struct RowRange {
    std::int64_t firstRow, endRow;
  };
  RowRange rowsAmongSamples(std::int64_t firstSample, std::int64_t endSample) const;

 private:
  Scenario scenario_;
  ModelRendezvous model_;
  SweepRange range_;
  std::optional<TruthFrame> truth_;
  AimPoint aim_;
  std::int64_t rowCount_ = 0;
  std::int64_t anchorCount_ = 0;
  std::optional<int> gridDecimals_;
  double halfGridPlace_ = 0.0;  // half the last place of the grid's decimals
};

struct SweepLeast {
  double tMin = 0.0;
  double totalMps = 0.0;
  std::optional<double> missKm;  // with the truth: the miss at that time
};

struct SweepSummary {
  std::optional<SweepLeast> least;       // nullopt when no time of the range has a solution
  std::vector<double> singularTimesMin;  // ascending: the in-plane ones, where the determinant vanishes
  CrossTrackSingularTimes crossTrack;    // for a start off the plane
};

// The least total delta-V and the times in the range where the determinant changes sign or is
// zero, each to kSingularTimeToleranceMin, and for a start off the plane the cross-track singular
// times. The least is sought among the rows and the samples between them (at least
// kDeterminantSamplesPerPeriod a period, so a coarse step misses no valley of the total wider than
// that), then refined between the best one's neighbours, on each side apart of a cross-track
// singular time between them (the total grows without bound on either side of it).
SweepSummary summarizeSweep(const RendezvousSweep& sweep);

// A transfer time within this share of a singular time is near it (the delta-V grows without
// bound towards a singular time).
constexpr double kNearSingularShare = 0.01;

// Whether a transfer of transferMin minutes lies within kNearSingularShare of a singular time of
// the scenario's orbit, as summarizeSweep finds them (and, for a start off the plane, of its
// cross-track motion: crossTrackSingularTimeSec); false for a time or an orbit a sweep cannot
// take. Notes no arithmetic fault.
bool nearSingularTime(const Scenario& scenario, double transferMin);

// The same in spans of consecutive samples (once each, on several threads), joined in order: the
// best sample of a span with the samples on either side of it, and its singular times.
struct SweepBestSample {
  SweepLeast best;
  double beforeMin = 0.0;
  double afterMin = 0.0;
};
struct SweepSpan {
  std::optional<SweepBestSample> least;
  std::vector<double> singularTimesMin;
};
// The samples firstSample .. endSample - 1; rows: the rows among them (rowsAmongSamples), as row()
// gives them, formed by the caller who needs them too.
SweepSpan scanSweepSpan(const RendezvousSweep& sweep, std::int64_t firstSample, std::int64_t endSample,
                        const std::vector<SweepRow>& rows);
// The spans' results, in sample order, as summarizeSweep finds them.
SweepSummary joinSweepSpans(const RendezvousSweep& sweep, const std::vector<SweepSpan>& spans);

}  // namespace cw
