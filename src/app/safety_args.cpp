// Reads --safety, --aim and --drift-hours and checks them beside the target's orbit and model.
#include "app/safety_args.h"

#include <vector>

#include "base/error_text.h"
#include "base/shortest_number.h"

namespace cw {
namespace {

// Each drift from a dot is followed at most this long: some 40 days.
constexpr double kMostDriftHours = 1000.0;

}  // namespace

// The three results are nullopt for another option, a radius with an empty error, or an error
// without a radius.
std::optional<SafetyOption> readSafetyOption(const std::string& arg) {
  constexpr std::string_view kName = "--safety";
  if (arg == kName) return SafetyOption{kDefaultKeepOutRadiusKm, ""};
  // rfind from position 0 matches only at the start of arg, and requiring the '=' leaves longer
  // option names that begin alike to other readers.
  if (arg.rfind(std::string(kName) + "=", 0) != 0) return std::nullopt;
  const std::string value = arg.substr(kName.size() + 1);
  const auto v = parseFiniteNumber(value);
  if (!v || !(*v > 0))
    return SafetyOption{std::nullopt, "--safety takes a keep-out radius in km above 0, not " + quotedForMessage(value)};
  return SafetyOption{*v, ""};
}

// With the cross-track axis both forms are accepted, and a missing Z becomes 0: "1,2" gives the
// point (1, 2, 0).
AimOption readAimOption(const std::string& value, Axes axes, std::string_view crossTrackOption) {
  std::vector<double> parts;
  bool numbers = true;
  for (std::size_t start = 0;;) {
    const std::size_t comma = value.find(',', start);
    // For the last part comma is npos, and the huge length that results is cut by substr at the
    // end of the value.
    const auto v = parseFiniteNumber(std::string_view(value).substr(start, comma - start));
    if (!v) numbers = false;
    // The 0 standing in for an unreadable part is not used, since numbers is already false and the
    // result is an error.
    parts.push_back(v.value_or(0.0));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const bool spatial = axes == Axes::WithCrossTrack;
  if (numbers && (parts.size() == 2 || (parts.size() == 3 && spatial)))
    return AimOption{AimPoint{parts[0], parts[1], parts.size() == 3 ? parts[2] : 0.0}, ""};
  // Three good numbers get this far only without the cross-track axis, so the reason can name the
  // option that is needed.
  if (numbers && parts.size() == 3)
    return AimOption{std::nullopt, "--aim takes X,Y,Z only with " + std::string(crossTrackOption) + ", not " +
                                       quotedForMessage(value)};
  return AimOption{std::nullopt, "--aim takes X,Y in km (X,Y,Z with " + std::string(crossTrackOption) + "), not " +
                                     quotedForMessage(value)};
}

DriftHoursOption readDriftHoursOption(const std::string& value) {
  const auto hours = parseFiniteNumber(value);
  // The upper limit itself is accepted: 1000 hours pass and 1000.5 do not.
  if (!hours || !(*hours > 0) || *hours > kMostDriftHours)
    return DriftHoursOption{std::nullopt, "--drift-hours takes hours above 0 and at most " +
                                              shortestText(kMostDriftHours) + ", not " + quotedForMessage(value)};
  return DriftHoursOption{*hours, ""};
}

// It cannot see whether --drift-hours was given, so call it only when it was.
std::optional<std::string> checkDriftHoursArgs(const SafetyRequest& safety) {
  if (!safety.checks()) return std::string("--drift-hours needs --safety");
  return std::nullopt;
}

std::optional<std::string> checkSafetyArgs(const SafetyRequest& safety, const TargetArgs& target) {
  // An eccentricity given as 0 still counts as circular and passes, but another motion model is
  // refused even then. A hold point without the checks is held to the same rule.
  if ((safety.checks() || safety.aim) &&
      (target.eccentricity.value_or(0.0) != 0.0 || target.motionModel() != MotionModel::ClohessyWiltshire))
    return std::string("--safety and --aim take the CW motion about a circular target, not --ecc or --model ya");
  return std::nullopt;
}

}  // namespace cw
