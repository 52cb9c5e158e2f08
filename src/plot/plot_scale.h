// Sampling the path for its extent and choosing the rounded plot half-range, km.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "mechanics/scenario.h"

namespace cw {

class FaultRecorder;

// trunc(runTimeSec / stepSec) stored as a 16-bit integer; a quotient outside the 16-bit range is
// recorded as an integer-store fault and gives nullopt.
std::optional<std::int16_t> computeSampleCount(const Scenario& s, FaultRecorder& faults);

// Samples the path at i * stepSec for i = 0 .. sampleCount + 1 (both ends included), records the
// extent in plotScale and sets its halfRangeKm. sampleCount >= 0. everyChunk, when given, runs
// after every kSamplesPerChunk samples (a long sampling stays interruptible).
constexpr std::int64_t kSamplesPerChunk = 1 << 16;
void computePlotScale(Scenario& s, std::int64_t sampleCount, const std::function<void()>& everyChunk = {});

// Bounds from a tabulated mantissa times a power of ten that hold [minValue, maxValue] (either order).
void choosePlotRange(double minValue, double maxValue, double& lowerBound, double& upperBound);

}  // namespace cw
