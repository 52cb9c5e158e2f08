// The times of the path's dots, the running sum t = t + stepSec from 0, in closed form: any dot's
// time is found at once, exactly as adding up the steps before it would give it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/checked_arithmetic.h"

namespace cw {

// Dots first .. first + count - 1 stand at startSec + j * incrementSec, j = 0 .. count - 1. Within
// one power-of-two range of t every step adds the same rounded increment, so these products and
// sums are exact and equal the running sum.
struct TimeRun {
  std::int64_t first = 0;
  std::int64_t count = 0;
  double startSec = 0.0;
  double incrementSec = 0.0;
};

class PathTimes {
 public:
  // The dots of a path that starts at t = -stepSec + stepSec and adds stepSec while t is below
  // runTimeSec: the last dot is the first t not below runTimeSec, or the last t that adding the
  // step still moved. stepSec > 0.
  PathTimes(double stepSec, double runTimeSec);

  // At least 1: the dot at the start.
  std::int64_t dotCount() const { return dotCount_; }
  // Time of dot k (0 <= k < dotCount), the running sum after k steps.
  double timeAt(std::int64_t k) const;
  // The run holding dot k.
  std::size_t runOf(std::int64_t k) const;
  const std::vector<TimeRun>& runs() const { return runs_; }
  // Raises the floating-point faults that adding up the steps one by one raises (an infinite
  // step's first sum, a sum past the largest double), for the pass that takes these times.
  void raiseStepFaults() const;

 private:
  void add(std::int64_t first, std::int64_t count, double startSec, double incrementSec);

  std::vector<TimeRun> runs_;
  std::int64_t dotCount_ = 0;
  int stepFaults_ = 0;
};

// Time of dot k of run r: exact within the run.
inline double timeInRun(const TimeRun& r, std::int64_t k) {
  return r.startSec + static_cast<double>(k - r.first) * r.incrementSec;
}

// The running sum itself, one step after the other: fn(tSec) for every dot, in order. The reference
// that PathTimes and the passes built on it are held to.
template <class Fn>
void forEachSummedTime(double stepSec, double runTimeSec, Fn&& fn) {
  double t = -stepSec;
  for (std::int64_t k = 0;; ++k) {
    const double next = (Checked(t) + stepSec).v;
    if (k > 0 && !(next > t)) break;
    t = next;
    fn(t);
    if (!(runTimeSec > t)) break;
  }
}

// Calls fn(run, first, end) for the pieces of the dots first .. end - 1 that lie in one run each, in order.
template <class Fn>
void forEachRunPiece(const PathTimes& times, std::int64_t first, std::int64_t end, Fn&& fn) {
  for (std::size_t r = first < end ? times.runOf(first) : 0; first < end; ++r) {
    const TimeRun& run = times.runs()[r];
    const std::int64_t stop = std::min(end, run.first + run.count);
    fn(run, first, stop);
    first = stop;
  }
}

// Calls fn(k, tSec) for the dots first .. end - 1 in order.
template <class Fn>
void forEachDotTime(const PathTimes& times, std::int64_t first, std::int64_t end, Fn&& fn) {
  forEachRunPiece(times, first, end, [&](const TimeRun& run, std::int64_t from, std::int64_t to) {
    for (std::int64_t k = from; k < to; ++k) fn(k, timeInRun(run, k));
  });
}

// The dots of a long pass go in blocks of this many, looked at by halves: a block whose points
// cannot matter (they cannot change the extent, or all fall on one pixel) is settled from one of
// its dots; one that can is split, down to kLeastBlockDots, whose dots are then taken one by one.
constexpr std::int64_t kBlockDots = 256;
constexpr std::int64_t kLeastBlockDots = 8;

// A block of dots [first, end) with the times of its ends and of the dot in its middle.
struct DotBlock {
  std::int64_t first, end, middle;
  double firstSec, endSec, middleSec;  // endSec: the time of dot end - 1
};

inline DotBlock dotBlock(const PathTimes& times, std::int64_t first, std::int64_t end) {
  const std::int64_t m = first + (end - first) / 2;
  return DotBlock{first, end, m, times.timeAt(first), times.timeAt(end - 1), times.timeAt(m)};
}

// Calls fn(block) for the blocks of kBlockDots (the last may be shorter) that cover [first, end).
template <class Fn>
void forEachDotBlock(const PathTimes& times, std::int64_t first, std::int64_t end, Fn&& fn) {
  for (std::int64_t p = first; p < end; p += kBlockDots) fn(dotBlock(times, p, std::min(end, p + kBlockDots)));
}

// What looking at a block of dots settled: all of it, nothing yet (its halves may settle), or
// nothing that its halves could (each dot must be taken).
enum class Settled { Done, Halves, EachDot };

// settle(block) looks at a block; one it leaves is split in halves, down to kLeastBlockDots,
// and eachDot(block) takes every dot of what is left after that.
template <class Settle, class EachDot>
void settleByHalves(const PathTimes& times, const DotBlock& b, Settle& settle, EachDot& eachDot) {
  const Settled settled = settle(b);
  if (settled == Settled::Done) return;
  if (settled == Settled::EachDot || b.end - b.first <= kLeastBlockDots) {
    eachDot(b);
    return;
  }
  const std::int64_t half = b.first + (b.end - b.first) / 2;
  settleByHalves(times, dotBlock(times, b.first, half), settle, eachDot);
  settleByHalves(times, dotBlock(times, half, b.end), settle, eachDot);
}

}  // namespace cw
