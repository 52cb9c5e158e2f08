// The sign of a number as -1, 0 or 1: 0 for either zero and for a value that is not a number.
#pragma once

namespace cw {

constexpr int signOf(double v) { return (v > 0) - (v < 0); }

}  // namespace cw
