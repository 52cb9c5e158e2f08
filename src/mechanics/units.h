// The units of the mechanics and the conversions the screens use: km and m, seconds and minutes, pi and degrees.
#pragma once

#include <numbers>

namespace cw {

constexpr double kMetresPerKm = 1000.0;     // km/s times this is metres per second, as shown ("mps")
constexpr double kKmPerMetre = 0.001;       // an entered mps times this is km/s
constexpr double kSecondsPerMinute = 60.0;  // entered minutes times this, shown seconds divided by it
constexpr double kPi = std::numbers::pi;    // the double 3.141592653589793

constexpr double kRadPerDegree = kPi / 180.0;  // an entered angle in degrees times this is radians

}  // namespace cw
