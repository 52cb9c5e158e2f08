// The safety checks of a plot (and a rendezvous's hold point) in its JSON document: the objects
// "closest", "keep_out" and for a rendezvous "drift", "tpi_drift" and "passive_safety".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mechanics/rendezvous.h"
#include "plot/safety_marks.h"

namespace cw {

// document with the objects added before its closing brace: an "aim" object (x_km, y_km, and z_km
// with the cross-track axis) where aim is set, and the safety's objects where safety is set. A
// document that is empty (a plot of mode 1 or 2) becomes one of those objects alone.
//   "closest": {"range_km", "t_min", "x_km", "y_km"[, "z_km", "rc_min_km", "rc_t_min"]}
//   "keep_out": {"radius_km", "entry_min" (null where never entered), "inside_min"}
//   "drift", "tpi_drift" (a rendezvous's missed brake, missed TPI): {"span_min", "collision_course"
//     (the brake's only), "closest", "keep_out"[, "truth": {"frame", "range_km", "t_min", ...}]}
//   "passive_safety": {"drift_hours", "dot_t_min" (the worst dot), "closest" (its drift's, its time
//     from the dot)}
// Every number in the shortest form; one that is not finite is null.
std::string withSafetyJson(std::string document, Axes axes, const std::optional<AimPoint>& aim,
                           const PlotSafety* safety);

// The most bytes the objects can add, whatever their numbers.
constexpr std::uint64_t kSafetyJsonBytesAtMost = 8192;

}  // namespace cw
