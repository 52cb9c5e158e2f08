// The safety checks asked for by name (--safety[=KM], --aim X,Y[,Z], --drift-hours H), as the command
// line and the web page's links both take them: each value's rule and the rule beside the target's
// orbit and motion model.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/safety_pass.h"
#include "app/target_args.h"
#include "mechanics/scenario.h"

namespace cw {

// --safety or --safety=KM, whose value only ever follows '=' (a bare --safety takes the default
// radius, kDefaultKeepOutRadiusKm): nullopt when arg is some other option; else the keep-out
// sphere's radius (finite, above 0), or the reason it is none.
struct SafetyOption {
  std::optional<double> radiusKm;
  std::string error;
};
std::optional<SafetyOption> readSafetyOption(const std::string& arg);

// --aim's value: "X,Y" (km, along-track and radial), or "X,Y,Z" where axes has the cross-track axis,
// which crossTrackOption names for the reason ("--3d"); else the reason it is none.
struct AimOption {
  std::optional<AimPoint> point;
  std::string error;
};
AimOption readAimOption(const std::string& value, Axes axes, std::string_view crossTrackOption);

// --drift-hours H's value: hours above 0 and at most some 40 days; else the reason it is none.
struct DriftHoursOption {
  std::optional<double> hours;
  std::string error;
};
DriftHoursOption readDriftHoursOption(const std::string& value);
// --drift-hours needs --safety: the reason, where it was given beside safety without the checks.
std::optional<std::string> checkDriftHoursArgs(const SafetyRequest& safety);

// The safety checks and the hold point follow the CW motion about a circle alone: the reason, where
// safety asks for either beside another target or model.
std::optional<std::string> checkSafetyArgs(const SafetyRequest& safety, const TargetArgs& target);

}  // namespace cw
