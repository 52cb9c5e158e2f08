// A block's dots with their positions found by turning one sine and cosine from dot to dot, each
// within a known reach of its own: a pass settles a dot from that where the reach decides what the
// dot does, and computes the dot itself only where it does not.
#pragma once

#include <cstdint>

#include "mechanics/orbit.h"
#include "plot/path_times.h"

namespace cw {

// What a pass's dots cost, for LongWork::spent: a turned dot, a dot computed with its own sine and
// cosine, and a block looked at from its middle dot (its position, its bound and what they settle).
constexpr std::int64_t kTurnedDotUnits = 1;
constexpr std::int64_t kComputedDotUnits = 4;
constexpr std::int64_t kBlockLookUnits = 8;
// What a path's dot is guessed to cost in the plot's passes (most of them turned), for the progress
// note before a pass has told it.
constexpr std::int64_t kPathDotGuessUnits = 2;

// Every dot of [b.first, b.end) in order: near(k, tSec, p, reach) with its turned position p, which
// lies within reach of motion.position(tSec), where that bound exists; else exact(k, tSec), which
// must compute the dot itself.
template <class Near, class Exact>
void forEachTurnedDot(const RelativeMotion& motion, const PathTimes& dots, const DotBlock& b, Near&& near,
                      Exact&& exact) {
  forEachRunPiece(dots, b.first, b.end, [&](const TimeRun& run, std::int64_t first, std::int64_t end) {
    const auto reach = motion.turnReach(run.incrementSec, end - first, timeInRun(run, end - 1));
    if (!reach) {
      for (std::int64_t k = first; k < end; ++k) exact(k, timeInRun(run, k));
      return;
    }
    motion.forEachTurnedPosition(
        timeInRun(run, first), run.incrementSec, end - first,
        [&](std::int64_t j, double tSec, const Position& p) { near(first + j, tSec, p, *reach); });
  });
}

}  // namespace cw
