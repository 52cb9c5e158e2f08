// Reads the sweep's arguments: numbers and file names into their places, then the rules that need
// them all, and from them the plan; a bad argument is one line naming it.
#include "cli/sweep_args.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "app/safety_args.h"
#include "app/target_args.h"
#include "base/shortest_number.h"
#include "cli/options.h"
#include "mechanics/motion_model.h"
#include "mechanics/orbit.h"
#include "work/long_work.h"  // kMaxThreads

namespace cw {
namespace {

// A step finer than the times' size over this would let rounding merge neighbouring times.
constexpr double kTimesPerFinestStep = 1e9;

// The raw arguments, filled by parseArgs, judged by checkArgs and then copied into the plan by
// planSweep. The optionals keep "not given" apart from a real zero: "--y0 0" is a valid start,
// while a missing --y0 is an error.
struct SweepArgs {
  std::optional<double> altitudeKm, x0Km, y0Km, z0Km, fromMin, toMin, stepMin, pngScale;
  std::optional<std::string> pngPath, csvPath, fontPath;
  std::optional<TruthFrame> truth;  // --truth[=cartesian|curvilinear]
  int threads = 0;                  // --threads N; 0: one per core
  TargetArgs target;                // --ecc E, --nu0 DEG, --model cw|ya
  bool help = false;
  std::optional<double> keepOutRadiusKm;  // --safety[=KM]
  std::optional<std::string> aimText;     // --aim X,Y[,Z], read once --z0 is known
};

// A bad argument: one line for stderr.
struct ArgError {
  // Holds no command name; the caller that prints it puts "cwtracer sweep: " in front.
  std::string message;
};

using NumberSlot = std::optional<double> SweepArgs::*;
using PathSlot = std::optional<std::string> SweepArgs::*;

// The pointer to member lets one loop store, and another check, every numeric option, so a new one
// needs a field and a table row, plus whatever range rule checkArgs should apply.
struct NumberOption {
  std::string_view name;
  std::string_view unit;
  NumberSlot slot;
  bool required;
};

// The order matters to the user: checkArgs reports the first required entry without a value, so
// with both --alt and --x0 missing it is --alt that is named.
constexpr std::array<NumberOption, 8> kNumberOptions = {{
    {"--alt", "KM", &SweepArgs::altitudeKm, true},
    {"--x0", "KM", &SweepArgs::x0Km, true},
    {"--y0", "KM", &SweepArgs::y0Km, true},
    {"--z0", "KM", &SweepArgs::z0Km, false},
    {"--from", "MIN", &SweepArgs::fromMin, true},
    {"--to", "MIN", &SweepArgs::toMin, true},
    {"--step", "MIN", &SweepArgs::stepMin, false},
    {"--png-scale", "N", &SweepArgs::pngScale, false},
}};

constexpr int kMaxPngScale = 8;  // the chart at most 5120 x 3840 pixels

struct PathOption {
  std::string_view name;
  PathSlot slot;
};

constexpr std::array<PathOption, 3> kPathOptions = {{
    {"--png", &SweepArgs::pngPath},
    {"--csv", &SweepArgs::csvPath},
    {"--font", &SweepArgs::fontPath},
}};

// Stores one option's value; an error names the option.
std::optional<ArgError> store(SweepArgs& args, std::string_view name, const std::string& value) {
  for (const NumberOption& o : kNumberOptions) {
    if (name != o.name) continue;
    // Only the form of the number is judged here. "--alt -5" is stored as -5 and refused later by
    // checkArgs, which knows the ranges.
    const auto v = parseFiniteNumber(value);
    if (!v)
      return ArgError{std::string(name) + " takes a number (" + std::string(o.unit) + "), not " +
                      quotedForMessage(value)};
    args.*o.slot = *v;
    return std::nullopt;
  }
  for (const PathOption& o : kPathOptions) {
    if (name != o.name) continue;
    // Catches "--csv=", whose value is present but empty. A lone "-" passes, and the CSV writer
    // later reads it as stdout.
    if (value.empty()) return ArgError{std::string(name) + " needs a file name"};
    args.*o.slot = value;
    return std::nullopt;
  }
  return ArgError{"unknown option " + quotedForMessage(name)};
}

// Asked before the value is looked at, so that an unknown option at the end of the line is called
// unknown. An option named here must also be handled in parseArgs or listed in a table, or store
// will still refuse it.
bool knownOption(std::string_view name) {
  if (name == "--threads" || name == "--aim" || isTargetOption(name)) return true;
  for (const NumberOption& o : kNumberOptions)
    if (name == o.name) return true;
  for (const PathOption& o : kPathOptions)
    if (name == o.name) return true;
  return false;
}

// Stops at the first bad argument. A repeated option overwrites the earlier value, and --help only
// sets a flag, so an unknown option after it is still an error.
std::optional<ArgError> parseArgs(const std::vector<std::string>& argv, SweepArgs& args) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--") {  // the end of the options: the command takes no other arguments
      if (i + 1 < argv.size()) return ArgError{"unexpected argument " + quotedForMessage(argv[i + 1])};
      break;
    }
    if (arg == "--help" || arg == "-h" || (i == 0 && arg == "help")) {
      args.help = true;
      continue;
    }
    // A negative value is not caught here: in "--x0 -5" readNamedArg has consumed the -5 together
    // with its option, so the loop never meets it as an argument of its own.
    if (arg.rfind("--", 0) != 0) return ArgError{"unexpected argument " + quotedForMessage(arg)};
    // Like --safety below, tried before readNamedArg so that the bare form does not take the next
    // argument as its value.
    if (const auto truth = readTruthOption(arg)) {
      if (!truth->frame) return ArgError{truth->error};
      args.truth = truth->frame;
      continue;
    }
    if (const auto safety = readSafetyOption(arg)) {
      if (!safety->radiusKm) return ArgError{safety->error};
      args.keepOutRadiusKm = safety->radiusKm;
      continue;
    }
    const auto [name, value] = readNamedArg(argv, i);
    if (!knownOption(name)) return ArgError{"unknown option " + quotedForMessage(name)};
    if (!value) return ArgError{plainOrQuoted(name) + " needs a value"};
    if (name == "--aim") {
      args.aimText = *value;
      continue;
    }
    if (name == "--threads") {
      args.threads = threadCountOf(*value);
      if (args.threads < 0) return ArgError{"--threads takes a whole number from 1 to " + std::to_string(kMaxThreads)};
      continue;
    }
    // Errors in these options come back through the target's error field, so it is read right
    // after each store; that keeps the first bad argument the one reported.
    if (isTargetOption(name)) {
      storeTargetArg(args.target, name, *value);
      if (!args.target.error.empty()) return ArgError{args.target.error};
      continue;
    }
    if (auto error = store(args, name, *value)) return error;
  }
  return std::nullopt;
}

// The target's orbit the arguments ask for, and the model followed about it.
Scenario sweepOrbitOf(const SweepArgs& a) {
  // Needs --alt to be present, as the optional is read unchecked. checkArgs and planSweep both
  // call this with the same arguments, so the orbit that was checked is the orbit that is swept.
  Scenario orbit;
  orbit.altitudeKm = *a.altitudeKm;
  orbit.targetOrbit = a.target.orbit();
  orbit.model = a.target.motionModel();
  // Must follow the assignments above, since it computes the orbit from them; checkArgs reads the
  // resulting period.
  computeTargetOrbit(orbit);
  return orbit;
}

// The checks that need every value: what is missing, and the rules between them.
std::optional<ArgError> checkArgs(const SweepArgs& a) {
  // Has to come first: the checks below read altitudeKm, fromMin and toMin without asking again
  // whether they are there.
  for (const NumberOption& o : kNumberOptions)
    if (o.required && !(a.*o.slot)) return ArgError{std::string(o.name) + " " + std::string(o.unit) + " is missing"};
  if (const auto problem = checkTargetArgs(a.target, a.truth)) return ArgError{*problem};
  // The safety columns and the hold point, by the program's own rule (the aim's value is read below).
  SafetyRequest safety;
  safety.keepOutRadiusKm = a.keepOutRadiusKm;
  // Marks only that a hold point was asked for. Its coordinates are not the user's, which are read
  // at the end.
  if (a.aimText) safety.aim = AimPoint{};
  if (const auto problem = checkSafetyArgs(safety, a.target)) return ArgError{*problem};
  if (!(*a.altitudeKm > 0)) return ArgError{"--alt must be greater than 0 km, not " + shortestText(*a.altitudeKm)};
  const Scenario orbit = sweepOrbitOf(a);
  // An orbit without a usable period is refused before the span check further down, which counts
  // in periods.
  if (!sweepOrbitUsable(orbit))
    return ArgError{"--alt " + shortestText(*a.altitudeKm) + " km is too high: its orbital period cannot be computed"};
  if (*a.fromMin < 0) return ArgError{"--from must not be negative, not " + shortestText(*a.fromMin)};
  if (!(*a.fromMin < *a.toMin))
    return ArgError{"--from (" + shortestText(*a.fromMin) + ") must be less than --to (" + shortestText(*a.toMin) +
                    ")"};
  if (a.stepMin && !(*a.stepMin > 0)) return ArgError{"--step must be greater than 0, not " + shortestText(*a.stepMin)};
  // The scale was read as a floating-point number, so 2.5 gets this far and fails the floor test.
  // What passes is whole, and the later cast to int loses nothing.
  if (a.pngScale && !(*a.pngScale >= 1 && *a.pngScale <= kMaxPngScale && *a.pngScale == std::floor(*a.pngScale)))
    return ArgError{"--png-scale takes a whole number from 1 to " + std::to_string(kMaxPngScale) + ", not " +
                    shortestText(*a.pngScale)};
  if (a.pngScale && !a.pngPath) return ArgError{"--png-scale needs --png FILE"};
  const double step = a.stepMin ? *a.stepMin : defaultSweepStepMin(*a.fromMin, *a.toMin);
  const std::string stepName = a.stepMin ? "--step" : "the default step";
  // By now 0 <= --from < --to holds, so the larger of the two is --to. With --to 300 the finest
  // step is 300 / 1e9 = 3e-7 minutes, and "--step 1e-7" is refused.
  const double finestStep = std::max(std::fabs(*a.fromMin), std::fabs(*a.toMin)) / kTimesPerFinestStep;
  if (step < finestStep)
    return ArgError{stepName + " (" + shortestText(step) + ") is too fine for times up to --to (" +
                    shortestText(*a.toMin) + "): it must be at least " + shortestText(finestStep) + " (" +
                    shortestText(1 / kTimesPerFinestStep) + " of them)"};
  // A step can pass the fineness test and still give too many rows: 0 to 300 by 0.00001 would be
  // about 30 million, over the 10 million the help text allows.
  if (!sweepRowCount({*a.fromMin, *a.toMin, step}))
    return ArgError{stepName + " (" + shortestText(step) + ") gives more than " + std::to_string(kMaxSweepRows) +
                    " rows from --from to --to"};
  if (!sweepSpanAllowed(orbit, {*a.fromMin, *a.toMin, step}))
    return ArgError{"--to lies more than " + shortestText(sweepPeriodsAllowed(orbit)) + " orbital periods (of " +
                    shortestText(orbit.periodSec / kSecondsPerMinute) + " minutes) after --from"};
  // The point itself is dropped here; this pass only makes sure the text can be read, so that
  // planSweep may read it again without a check.
  if (a.aimText) {
    const AimOption aim = readAimOption(*a.aimText, a.z0Km ? Axes::WithCrossTrack : Axes::InPlane, "--z0");
    if (!aim.point) return ArgError{aim.error};
  }
  return std::nullopt;
}

}  // namespace

// The order is fixed: parseArgs fills the fields, checkArgs proves the required ones present and
// in range, and only then are the optionals read without a test.
SweepPlanResult planSweep(const std::vector<std::string>& argv) {
  SweepArgs args;
  if (const auto error = parseArgs(argv, args)) return {std::nullopt, error->message};
  SweepPlan plan;
  plan.help = args.help;
  // Leaves before checkArgs, so help works without --alt and the other required options. Such a
  // plan has nothing but its help flag filled in.
  if (args.help) return {plan, {}};
  if (const auto error = checkArgs(args)) return {std::nullopt, error->message};
  plan.scenario = sweepOrbitOf(args);
  plan.scenario.x0Km = *args.x0Km;
  plan.scenario.y0Km = *args.y0Km;
  if (args.z0Km) {  // the 3-D rendezvous, its Z columns even for a start in the plane
    plan.scenario.z0Km = *args.z0Km;
    plan.scenario.axes = Axes::WithCrossTrack;
  }
  // The same choice of step as in checkArgs, so the range planned is the one that passed the row
  // and span limits. The two must change together.
  plan.range = {*args.fromMin, *args.toMin,
                args.stepMin ? *args.stepMin : defaultSweepStepMin(*args.fromMin, *args.toMin)};
  plan.csvPath = args.csvPath;
  plan.pngPath = args.pngPath;
  plan.fontPath = args.fontPath;
  plan.pngScale = args.pngScale;
  plan.truth = args.truth;
  plan.threads = args.threads;
  plan.keepOutRadiusKm = args.keepOutRadiusKm;
  // Must come after the axes are set from --z0 above. The same text was read with the same axes in
  // checkArgs, so the point is there.
  if (args.aimText) plan.aim = readAimOption(*args.aimText, plan.scenario.axes, "--z0").point;
  return {plan, {}};
}

}  // namespace cw
