// Reads --ecc, --nu0 and --model into their places and checks the rules between them and --truth.
#include "app/target_args.h"

#include <cmath>

#include "base/error_text.h"
#include "base/float_chars.h"
#include "mechanics/motion_model.h"

namespace cw {
namespace {

constexpr std::string_view kEcc = "--ecc";
constexpr std::string_view kNu0 = "--nu0";
constexpr std::string_view kModel = "--model";
constexpr double kLargestNu0Deg = 360.0;

// An empty error means no bad value so far, so a message passed here must not be empty.
void keepFirst(TargetArgs& args, std::string message) {
  if (args.error.empty()) args.error = std::move(message);
}

}  // namespace

std::optional<double> parseFiniteNumber(std::string_view text) {
  // from_chars accepts no leading plus, so one is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = fromChars(text.data(), text.data() + text.size(), v);
  // The end check refuses trailing characters, as in "0.1x", and the finite check refuses "inf"
  // and "nan", which std::from_chars can read.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

TargetOrbit TargetArgs::orbit() const { return {eccentricity.value_or(0.0), nu0Deg.value_or(0.0)}; }

MotionModel TargetArgs::motionModel() const { return model.value_or(defaultMotionModel(eccentricity.value_or(0.0))); }

bool isTargetOption(std::string_view name) { return name == kEcc || name == kNu0 || name == kModel; }

// The name must be one that isTargetOption accepts: whatever is neither --model nor --ecc is
// handled as --nu0.
void storeTargetArg(TargetArgs& args, std::string_view name, const std::string& value) {
  if (name == kModel) {
    args.model = motionModelNamed(value);
    if (!args.model) keepFirst(args, "--model takes cw or ya, not " + quotedForMessage(value));
    return;
  }
  const std::optional<double> v = parseFiniteNumber(value);
  if (name == kEcc) {
    // Not "!(v >= 0)": -0 reads as a circle too.
    if (!v || !(*v >= 0.0 && *v < 1.0)) {
      keepFirst(args, "--ecc takes an eccentricity from 0 to less than 1, not " + quotedForMessage(value));
      return;
    }
    // Stores -0 as plain 0, so its sign is not carried into the orbit.
    args.eccentricity = *v == 0.0 ? 0.0 : *v;
    return;
  }
  if (!v || !(std::fabs(*v) <= kLargestNu0Deg)) {
    keepFirst(args, "--nu0 takes a true anomaly from -360 to 360 degrees, not " + quotedForMessage(value));
    return;
  }
  args.nu0Deg = *v;
}

std::optional<std::string> checkTargetArgs(const TargetArgs& args, std::optional<TruthFrame> truth) {
  // Comes first because a refused value leaves its field unset: a bad --ecc beside a good --nu0
  // would otherwise be reported as a missing --ecc.
  if (!args.error.empty()) return args.error;
  // Tests whether --ecc was given, not its value, so --ecc 0 with --nu0 30 passes.
  if (args.nu0Deg && !args.eccentricity)
    return std::string("--nu0 needs --ecc E (without it the target's orbit is a circle)");
  // A missing --ecc counts as 0, and an absent truth never equals Curvilinear, so neither triggers
  // this error.
  if (args.eccentricity.value_or(0.0) != 0.0 && truth == TruthFrame::Curvilinear)
    return std::string(
        "--truth=curvilinear needs a circular target: beside an eccentric one (--ecc) the truth is read "
        "as cartesian");
  return std::nullopt;
}

}  // namespace cw
