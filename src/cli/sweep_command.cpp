// The sweep command's edge: its arguments, the font, and the CSV, summary and chart written out.
#include "cli/sweep_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "app/sweep_pass.h"
#include "app/sweep_text.h"
#include "base/shortest_number.h"
#include "cli/options.h"
#include "mechanics/orbit.h"
#include "mechanics/rendezvous_sweep.h"
#include "platform/files/atomic_file.h"
#include "platform/files/font_file.h"
#include "platform/files/png_writer.h"
#include "platform/notation/exit_status.h"
#include "plot/sweep_chart.h"

namespace cw {
namespace {

constexpr std::string_view kSweepUsageLine =
    "Usage: cwtracer sweep --alt KM --x0 KM --y0 KM --from MIN --to MIN [--step MIN]\n"
    "                      [--csv FILE] [--png FILE [--png-scale N]] [--font FILE]\n"
    "                      [--truth[=FRAME]] [--threads N]\n";
constexpr std::string_view kStdoutName = "-";  // --csv - : the CSV to stdout
// A step finer than this fraction of the times' size would let rounding merge neighbouring times.
constexpr double kMinStepFraction = 1e-9;

struct SweepArgs {
  std::optional<double> altitudeKm, x0Km, y0Km, fromMin, toMin, stepMin, pngScale;
  std::optional<std::string> pngPath, csvPath, fontPath;
  std::optional<TruthFrame> truth;  // --truth[=cartesian|curvilinear]
  int threads = 0;                  // --threads N; 0: one per core
  bool help = false;
};

// A bad argument: one line for stderr.
struct ArgError {
  std::string message;
};

using NumberSlot = std::optional<double> SweepArgs::*;
using PathSlot = std::optional<std::string> SweepArgs::*;

struct NumberOption {
  std::string_view name;
  std::string_view unit;
  NumberSlot slot;
  bool required;
};

constexpr std::array<NumberOption, 7> kNumberOptions = {{
    {"--alt", "KM", &SweepArgs::altitudeKm, true},
    {"--x0", "KM", &SweepArgs::x0Km, true},
    {"--y0", "KM", &SweepArgs::y0Km, true},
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

// The whole text as a finite number, or nullopt.
std::optional<double> parseFiniteNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Stores one option's value; an error names the option.
std::optional<ArgError> store(SweepArgs& args, std::string_view name, const std::string& value) {
  for (const NumberOption& o : kNumberOptions) {
    if (name != o.name) continue;
    const auto v = parseFiniteNumber(value);
    if (!v)
      return ArgError{std::string(name) + " takes a number (" + std::string(o.unit) + "), not " +
                      quotedForMessage(value)};
    args.*o.slot = *v;
    return std::nullopt;
  }
  for (const PathOption& o : kPathOptions) {
    if (name != o.name) continue;
    if (value.empty()) return ArgError{std::string(name) + " needs a file name"};
    args.*o.slot = value;
    return std::nullopt;
  }
  return ArgError{"unknown option " + quotedForMessage(name)};
}

bool knownOption(std::string_view name) {
  if (name == "--threads") return true;
  for (const NumberOption& o : kNumberOptions)
    if (name == o.name) return true;
  for (const PathOption& o : kPathOptions)
    if (name == o.name) return true;
  return false;
}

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
    if (arg.rfind("--", 0) != 0) return ArgError{"unexpected argument " + quotedForMessage(arg)};
    if (const auto truth = readTruthOption(arg)) {
      if (!truth->frame) return ArgError{truth->error};
      args.truth = truth->frame;
      continue;
    }
    const auto [name, value] = readNamedArg(argv, i);
    if (!knownOption(name)) return ArgError{"unknown option " + quotedForMessage(name)};
    if (!value) return ArgError{plainOrQuoted(name) + " needs a value"};
    if (name == "--threads") {
      args.threads = threadCountOf(*value);
      if (args.threads < 0) return ArgError{"--threads takes a whole number from 1 to " + std::to_string(kMaxThreads)};
      continue;
    }
    if (auto error = store(args, name, *value)) return error;
  }
  return std::nullopt;
}

// The checks that need every value: what is missing, and the rules between them.
std::optional<ArgError> checkArgs(const SweepArgs& a) {
  for (const NumberOption& o : kNumberOptions)
    if (o.required && !(a.*o.slot)) return ArgError{std::string(o.name) + " " + std::string(o.unit) + " is missing"};
  if (!(*a.altitudeKm > 0)) return ArgError{"--alt must be greater than 0 km, not " + shortestText(*a.altitudeKm)};
  const Scenario orbit = circularOrbitAt(*a.altitudeKm);
  if (!sweepOrbitUsable(orbit))
    return ArgError{"--alt " + shortestText(*a.altitudeKm) + " km is too high: its orbital period cannot be computed"};
  if (*a.fromMin < 0) return ArgError{"--from must not be negative, not " + shortestText(*a.fromMin)};
  if (!(*a.fromMin < *a.toMin))
    return ArgError{"--from (" + shortestText(*a.fromMin) + ") must be less than --to (" + shortestText(*a.toMin) +
                    ")"};
  if (a.stepMin && !(*a.stepMin > 0)) return ArgError{"--step must be greater than 0, not " + shortestText(*a.stepMin)};
  if (a.pngScale && !(*a.pngScale >= 1 && *a.pngScale <= kMaxPngScale && *a.pngScale == std::floor(*a.pngScale)))
    return ArgError{"--png-scale takes a whole number from 1 to " + std::to_string(kMaxPngScale) + ", not " +
                    shortestText(*a.pngScale)};
  if (a.pngScale && !a.pngPath) return ArgError{"--png-scale needs --png FILE"};
  const double step = a.stepMin ? *a.stepMin : defaultSweepStepMin(*a.fromMin, *a.toMin);
  const std::string stepName = a.stepMin ? "--step" : "the default step";
  if (step < kMinStepFraction * std::max(std::fabs(*a.fromMin), std::fabs(*a.toMin)))
    return ArgError{stepName + " (" + shortestText(step) + ") is too fine for times up to --to (" +
                    shortestText(*a.toMin) + "): it must be at least " + shortestText(kMinStepFraction) + " of them"};
  if (!sweepRowCount({*a.fromMin, *a.toMin, step}))
    return ArgError{stepName + " (" + shortestText(step) + ") gives more than " + std::to_string(kMaxSweepRows) +
                    " rows from --from to --to"};
  if (!sweepSpanAllowed(orbit, {*a.fromMin, *a.toMin, step}))
    return ArgError{"--to lies more than " + shortestText(kMaxSweepPeriods) + " orbital periods (of " +
                    shortestText(orbit.periodSec / kSecondsPerMinute) + " minutes) after --from"};
  return std::nullopt;
}

bool writeStdout(std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); }

// Where the CSV goes, a file or stdout ("-" or no name); after the first failed write the rest is dropped.
class CsvOutput {
 public:
  explicit CsvOutput(const std::optional<std::string>& path) : path_(path == kStdoutName ? std::nullopt : path) {
    if (path_ && !file_.open(*path_, &error_)) failed_ = true;
  }
  void write(std::string_view bytes) {
    if (failed_) return;
    if (path_) {
      failed_ = !file_.write(bytes, &error_);
    } else if (!writeStdout(bytes)) {
      failed_ = true;
      error_ = "cannot write the CSV to stdout";
    }
  }
  // The whole CSV is written (and the file in place); false with the reason in *error.
  bool finish(std::string* error) {
    if (!failed_ && path_) failed_ = !file_.commit(&error_);
    if (!failed_ && !path_ && std::fflush(stdout) != 0) {
      failed_ = true;
      error_ = "cannot write the CSV to stdout";
    }
    *error = error_;
    return !failed_;
  }

 private:
  std::optional<std::string> path_;
  AtomicFile file_;
  bool failed_ = false;
  std::string error_;
};

// The chart, each pixel made scale x scale pixels (its font so scaled by a whole multiple).
bool writeChartPng(const GraphicsScreen& screen, const std::string& path, int scale, std::string* error) {
  const std::vector<std::uint8_t>& chart = screen.pixels();
  if (scale == 1) return writePng(path, PixelView{chart.data(), kPixelWidth, kPixelHeight}, error);
  const int width = kPixelWidth * scale, height = kPixelHeight * scale;
  std::vector<std::uint8_t> large(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      large[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          chart[static_cast<std::size_t>(y / scale) * kPixelWidth + static_cast<std::size_t>(x / scale)];
  return writePng(path, PixelView{large.data(), width, height}, error);
}

int usageError(const ArgError& e) {
  std::cerr << "cwtracer sweep: " << e.message << '\n';
  return kExitUsage;
}

}  // namespace

SweepPlanResult planSweep(const std::vector<std::string>& argv) {
  SweepArgs args;
  if (const auto error = parseArgs(argv, args)) return {std::nullopt, error->message};
  SweepPlan plan;
  plan.help = args.help;
  if (args.help) return {plan, {}};
  if (const auto error = checkArgs(args)) return {std::nullopt, error->message};
  plan.scenario = circularOrbitAt(*args.altitudeKm);
  plan.scenario.x0Km = *args.x0Km;
  plan.scenario.y0Km = *args.y0Km;
  plan.range = {*args.fromMin, *args.toMin,
                args.stepMin ? *args.stepMin : defaultSweepStepMin(*args.fromMin, *args.toMin)};
  plan.csvPath = args.csvPath;
  plan.pngPath = args.pngPath;
  plan.fontPath = args.fontPath;
  plan.pngScale = args.pngScale;
  plan.truth = args.truth;
  plan.threads = args.threads;
  return {plan, {}};
}

int runSweepCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    std::cerr << kSweepUsageLine << "see cwtracer sweep --help\n";
    return kExitUsage;
  }
  const SweepPlanResult planned = planSweep(argv);
  if (!planned.plan) return usageError(ArgError{planned.error});
  const SweepPlan& args = *planned.plan;
  if (args.help) {
    std::cout << sweepUsageText();
    return kExitOk;
  }

  std::optional<Font> font;
  if (args.pngPath) {
    RunFont loaded = loadRunFont(args.fontPath.value_or(""));
    if (loaded.refused) return usageError(ArgError{loaded.error});
    if (!loaded.font) {
      std::cerr << "cwtracer sweep: the chart needs a font: " << loaded.error << '\n';
      return kExitFatal;
    }
    font = std::move(loaded.font);
  }

  const RendezvousSweep sweep(args.scenario, args.range, args.truth);

  // The chart comes after the CSV, from the same pass: a reader of stdout that stops early (head)
  // makes the CSV's writes fail rather than end the program before the chart is written.
  if (font && !args.csvPath) std::signal(SIGPIPE, SIG_IGN);
  std::optional<GraphicsScreen> chart;
  if (font) {
    chart.emplace(*font);
    setSweepChartWindow(*chart, sweep.truth().has_value());
  }
  CsvOutput csv(args.csvPath);
  LongWork work(nullptr, args.threads > 0 ? args.threads : coreCount(), sweep.sampleCount());
  const SweepPassResult pass = runSweepPass(
      sweep, work, [&](std::string_view text) { csv.write(text); }, chart ? &*chart : nullptr);

  int status = kExitOk;
  std::string error;
  if (!csv.finish(&error)) {
    std::cerr << "cwtracer sweep: " << error << '\n';
    status = kExitOutputLost;
  }
  if (chart) {
    drawSweepChart(*chart, sweep, pass.summary, pass.curves);
    if (!writeChartPng(*chart, *args.pngPath, static_cast<int>(args.pngScale.value_or(1)), &error)) {
      std::cerr << "cwtracer sweep: cannot write the chart: " << error << '\n';
      status = kExitOutputLost;
    }
  }
  std::cerr << sweepSummaryText(sweep, pass.summary);
  return status;
}

std::string sweepUsageText() {
  return std::string(kSweepUsageLine) +
         "Solves the mode-3 rendezvous (the same solver and units) for every transfer time\n"
         "from --from to --to minutes and writes one CSV row per time:\n"
         "  t_min,tpi_dvx_mps,tpi_dvy_mps,tpi_dv_mps,\n"
         "  arrive_vx_mps,arrive_vy_mps,brake_dv_mps,total_dv_mps\n"
         "(the TPI impulse, the arrival velocity that the braking impulse cancels, their\n"
         "magnitudes and the total, in m/s; a time with no two-impulse solution has empty\n"
         "impulse fields). A summary goes to stderr: the least total delta-V and its time\n"
         "(sought among the rows and at least 16 times a period between them, then refined\n"
         "between the best one's neighbours), and the singular times in the range, where\n"
         "the solver's determinant vanishes: the first 100, then how many more and in all\n"
         "(\"... and 99 more, 199 in all\").\n"
         "\n"
         "  --alt KM       altitude of the target's circular orbit (greater than 0)\n"
         "  --x0 KM        start of the secondary, along-track\n"
         "  --y0 KM        start of the secondary, radial (up)\n"
         "  --from MIN     first transfer time (0 or more)\n"
         "  --to MIN       last transfer time (more than --from, and at most 2500000\n"
         "                 orbital periods after it)\n"
         "  --step MIN     between the times (default: a thousandth of the range);\n"
         "                 at most 10000000 rows\n"
         "  --csv FILE     write the CSV to FILE instead of stdout ('-': stdout)\n"
         "  --png FILE     draw a 640x480 chart of the total delta-V against the time\n"
         "  --png-scale N  draw the chart N times larger (1 to 8), its font by N too\n"
         "  --font FILE    8x16 code page 437 font for the chart (also CWTRACER_FONT)\n"
         "  -h, --help     show this help (also: cwtracer sweep help)\n"
         "  --truth[=FRAME] fly each TPI in two-body motion too: a last column\n"
         "                 miss_km, the distance from the target at arrival (the start\n"
         "                 read as cartesian, the default, or curvilinear offsets); the\n"
         "                 summary and the chart give the miss as well\n"
         "  --threads N    solve the rows on N threads (default: one per core)\n"
         "\n"
         "Files are written whole or not at all; a device, a FIFO or a pipe is written in\n"
         "place. Exit status: 0 done; 1 no font was found for the chart; 2 a bad argument\n"
         "(one line on stderr); 3 a file could not be written.\n"
         "\n"
         "Example:\n"
         "  cwtracer sweep --alt 400 --x0 10 --y0 0 --from 1 --to 300 --png dv.png >dv.csv\n";
}

}  // namespace cw
