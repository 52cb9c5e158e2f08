// The safety checks of one selection (--safety): the path's closest approach and keep-out sphere, and for
// a rendezvous the drifts after a missed burn and the worst dot of the day-long drifts, found on all cores.
#pragma once

#include <cstdint>
#include <optional>

#include "mechanics/rendezvous.h"
#include "mechanics/safety.h"
#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"
#include "plot/path_times.h"
#include "plot/safety_marks.h"
#include "work/long_work.h"

namespace cw {

// The keep-out sphere's radius when --safety names none, km.
constexpr double kDefaultKeepOutRadiusKm = 0.2;

// What --safety[=KM], --drift-hours and --aim ask of a run.
struct SafetyRequest {
  std::optional<double> keepOutRadiusKm;   // --safety: the checks, with this sphere; none without it
  double driftHours = kDefaultDriftHours;  // --drift-hours: how long each dot's free drift is followed
  std::optional<AimPoint> aim;             // --aim: where a rendezvous ends (the target unless set)
  bool checks() const { return keepOutRadiusKm.has_value(); }
  AimPoint aimPoint() const { return aim.value_or(AimPoint{}); }
};

// The day-long drifts from the dots go in chunks of this many: each a few milliseconds.
constexpr std::int64_t kDayDriftChunkDots = 64;
// What a dot's day-long drift is guessed to cost, in LongWork::spent's units (its closeness over the
// day, in closed form), for the progress note.
constexpr std::int64_t kDayDriftGuessUnits = 64;

// What findPlotSafety is guessed to cost, in LongWork::spent's units, for the progress note: a
// rendezvous's dots' drifts (and, with the truth, its two drifts' dots).
std::int64_t plotSafetyUnits(const Scenario& s, bool rendezvous, const PathTimes& dots,
                             std::optional<TruthFrame> truth);

// The safety of the path of s, whose dots are `dots`: its closeness over the path drawn (a
// rendezvous's, whose solution flies s, up to arrival at runTimeSec); for a rendezvous aimed at
// request.aimPoint() the drift after a missed brake from arrival and the one after a missed TPI from rest at
// the start, one orbit each (with the truth the least range of their two-body motion at their
// dots), and the worst of the day-long drifts (request.driftHours) from each dot before arrival and
// from arrival itself. The drifts run on work's threads, one partial result per worker: the same
// bits on any number of threads. Records no fault.
PlotSafety findPlotSafety(const Scenario& s, bool rendezvous, const RendezvousSolution& solution,
                          const SafetyRequest& request, const PathTimes& dots, std::optional<TruthFrame> truth,
                          LongWork& work);

}  // namespace cw
