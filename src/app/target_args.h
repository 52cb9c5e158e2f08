// The target's orbit and the motion model asked for by name (--ecc E, --nu0 DEG, --model cw|ya), as
// the program, `cwtracer sweep` and the web page's links take them: each value's rule, the rules
// between them and with --truth, and the target they ask for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"

namespace cw {

struct TargetArgs {
  std::optional<double> eccentricity;  // --ecc E: 0 <= E < 1
  std::optional<double> nu0Deg;        // --nu0 DEG: -360 to 360
  std::optional<MotionModel> model;    // --model cw|ya
  std::string error;                   // the usage error of the first bad value, if any

  // The orbit asked for: a circle without --ecc, the start at perigee without --nu0.
  TargetOrbit orbit() const;
  // The model asked for, else YA about an eccentric target and CW about a circle.
  MotionModel motionModel() const;
};

// Whether name is one of the three options.
bool isTargetOption(std::string_view name);
// Reads the value of one of them into args; a bad value leaves its usage error in args.error (the
// first one stays).
void storeTargetArg(TargetArgs& args, std::string_view name, const std::string& value);
// The rules between them: --nu0 needs --ecc, and the truth beside an eccentric target is read as
// cartesian only. The usage error of the first broken one (a bad value's first of all).
std::optional<std::string> checkTargetArgs(const TargetArgs& args, std::optional<TruthFrame> truth);

// The whole text as a finite number ("+" in front allowed), or nullopt.
std::optional<double> parseFiniteNumber(std::string_view text);

}  // namespace cw
