// The sweep command's run: its arguments planned, the font, and the CSV, summary and chart written out.
#include "cli/sweep_command.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "app/sweep_pass.h"
#include "app/sweep_text.h"
#include "cli/options.h"
#include "mechanics/rendezvous_sweep.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_system.h"
#include "platform/files/font_file.h"
#include "platform/files/png_writer.h"
#include "platform/notation/exit_status.h"
#include "plot/pixel_enlarging.h"
#include "plot/sweep_chart.h"

namespace cw {
namespace {

// Runs the sweep from its arguments to its exit status. runSweepCommand plans the arguments,
// answers a help request and turns exhausted memory into one line; sweepWith does the work. There
// a single pass over the transfer times feeds the CSV as text and, when a PNG is asked for,
// gathers what the chart needs, and the chart is drawn and written once the CSV is finished. A
// failed output does not stop the other: it only changes the status returned at the end. Messages
// and summaries go to stderr, which leaves stdout to the CSV.
constexpr std::string_view kSweepUsageLine =
    "Usage: cwtracer sweep --alt KM --x0 KM --y0 KM --from MIN --to MIN [--step MIN]\n"
    "                      [--csv FILE] [--png FILE [--png-scale N]] [--font FILE]\n"
    "                      [--truth[=FRAME]] [--threads N]\n";
constexpr std::string_view kStdoutName = "-";  // --csv - : the CSV to stdout

// A short count is a failure. Since stdout is buffered, success here does not mean the bytes have
// left the program; that is settled by the flush in CsvOutput::finish.
bool writeStdout(std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); }

// Where the CSV goes, a file or stdout ("-" or no name); after the first failed write the rest is dropped.
class CsvOutput {
 public:
  // From here on an empty path_ means stdout. A file that cannot be opened is only noted: the
  // sweep still runs, the chart can still be made, and finish reports the reason.
  explicit CsvOutput(const std::optional<std::string>& path) : path_(path == kStdoutName ? std::nullopt : path) {
    if (path_ && !file_.open(*path_, &error_)) failed_ = true;
  }
  void write(std::string_view bytes) {
    // Keeps the first reason in error_, as no later write can replace it, and lets the pass go on
    // for the chart's sake.
    if (failed_) return;
    if (path_) {
      failed_ = !file_.write(bytes, &error_);
    } else if (!writeStdout(bytes)) {
      failStdout();
    }
  }
  // The whole CSV is written (and the file in place); false with the reason in *error.
  bool finish(std::string* error) {
    // Commits only when every write went through, so a file cut short by an error is not put in
    // place.
    if (!failed_ && path_) failed_ = !file_.commit(&error_);
    // Output still in the buffer can fail as late as this, for example on a full disk or a closed
    // pipe, so the flush has to be tested before success is reported.
    if (!failed_ && !path_ && std::fflush(stdout) != 0) failStdout();
    *error = error_;
    return !failed_;
  }

 private:
  // Just after a write to stdout failed, while errno tells why.
  void failStdout() {
    failed_ = true;
    error_ = "cannot write the CSV to stdout: " + systemReason();
  }

  std::optional<std::string> path_;
  AtomicFile file_;
  bool failed_ = false;
  std::string error_;
};

// The chart, each pixel made scale x scale pixels (its font so scaled by a whole multiple).
bool writeChartPng(const GraphicsScreen& screen, const std::string& path, int scale, std::string* error) {
  // The view only points at the screen's pixels, so the usual scale of 1 needs no copy. Below, the
  // enlarged buffer likewise has to live until writePng returns.
  const PixelView chart{screen.pixels().data(), kPixelWidth, kPixelHeight};
  if (scale == 1) return writePng(path, chart, error);
  const std::vector<std::uint8_t> large = enlargedFrame(chart, scale);
  // At scale 3 the 640 x 480 chart is written as 1920 x 1440. The width and height must be those
  // of the enlarged buffer.
  return writePng(path, PixelView{large.data(), kPixelWidth * scale, kPixelHeight * scale}, error);
}

// Prints and also returns the status, so a caller can leave with it in one statement.
int usageError(const std::string& message) {
  std::cerr << "cwtracer sweep: " << message << '\n';
  return kExitUsage;
}

// The sweep of args; begun is set once its pass begins (its output is then lost if it stops).
int sweepWith(const SweepPlan& args, bool& begun) {
  std::optional<Font> font;
  // The font is loaded only for a chart, so a sweep that writes just the CSV runs on a machine
  // without one.
  if (args.pngPath) {
    RunFont loaded = loadRunFont(args.fontPath.value_or(""));
    // A refused font counts as a bad argument (status 2), while finding no font at all is a fatal
    // error (status 1). Both leave before the CSV output is opened, so no CSV is begun for a run
    // that cannot draw its chart.
    if (loaded.refused) return usageError(loaded.error);
    if (!loaded.font) {
      std::cerr << "cwtracer sweep: the chart needs a font: " << loaded.error << '\n';
      return kExitFatal;
    }
    // After this, font is set exactly when --png was given. The chart depends on it, which is why
    // the PNG path can be read below without a test.
    font = std::move(loaded.font);
  }

  // Without --aim the default point is passed, and the transfers then end at the target itself.
  const RendezvousSweep sweep(args.scenario, args.range, args.truth, args.aim.value_or(AimPoint{}));

  // The chart comes after the CSV, from the same pass: a reader of the CSV that stops early (head,
  // on stdout whether named "-" or /dev/stdout, or a FIFO) makes the CSV's writes fail (status 3)
  // rather than end the program before the chart is written.
  if (font) std::signal(SIGPIPE, SIG_IGN);
  std::optional<GraphicsScreen> chart;
  if (font) {
    chart.emplace(*font);
    // Done before the pass, because runSweepPass is handed this same screen.
    setSweepChartWindow(*chart, sweep.truth().has_value());
  }
  CsvOutput csv(args.csvPath);
  LongWork work(nullptr, threadsToUse(args.threads), sweep.sampleCount());
  // Set at the last moment before the pass. Memory that runs out while the font, sweep, chart or
  // workers are being set up is therefore still reported as a failure before the run.
  begun = true;
  // The callback returns nothing, so a failed CSV write does not end the pass; csv remembers the
  // failure until finish is called.
  const SweepPassResult pass = runSweepPass(
      sweep, work, [&](std::string_view text) { csv.write(text); }, chart ? &*chart : nullptr, args.keepOutRadiusKm);

  int status = kExitOk;
  std::string error;
  // Only the status changes here and the run goes on: when the reader of the CSV has gone, the
  // chart is still written and the run ends with status 3.
  if (!csv.finish(&error)) {
    std::cerr << "cwtracer sweep: " << error << '\n';
    status = kExitOutputLost;
  }
  if (chart) {
    drawSweepChart(*chart, sweep, pass.summary, pass.curves);
    // Needs the finished pass for the unsafe columns, and is told whether the chart also carries
    // the miss curve.
    if (args.keepOutRadiusKm) shadeUnsafeSweepSpans(*chart, pass.safety.unsafeColumns, pass.curves.withMiss);
    if (!writeChartPng(*chart, *args.pngPath, static_cast<int>(args.pngScale.value_or(1)), &error)) {
      std::cerr << "cwtracer sweep: cannot write the chart: " << error << '\n';
      status = kExitOutputLost;
    }
  }
  // Printed even when an output was lost, since the results were computed all the same.
  std::cerr << sweepSummaryText(sweep, pass.summary);
  if (args.keepOutRadiusKm) std::cerr << sweepSafetySummaryText(pass.safety, *args.keepOutRadiusKm);
  return status;
}

}  // namespace

int runSweepCommand(const std::vector<std::string>& argv) {
  // No arguments at all is an error, so the short usage goes to stderr with status 2. An asked-for
  // help goes to stdout with status 0.
  if (argv.empty()) {
    std::cerr << kSweepUsageLine << "see cwtracer sweep --help\n";
    return kExitUsage;
  }
  const SweepPlanResult planned = planSweep(argv);
  if (!planned.plan) return usageError(planned.error);
  // Refers into planned, which therefore has to stay alive until the sweep returns.
  const SweepPlan& args = *planned.plan;
  if (args.help) {
    std::cout << sweepUsageText();
    return kExitOk;
  }

  // Memory that runs out is told in one line, before the sweep (status 2) or during it (3).
  bool begun = false;
  // When the exception is caught, the objects made in sweepWith have been destroyed and their
  // memory given back, which leaves room to print the message. The flag begun is declared outside
  // the try so that the handler can still read it.
  try {
    return sweepWith(args, begun);
  } catch (const std::bad_alloc&) {
    std::cerr << "cwtracer sweep: " << (begun ? kOutOfMemoryInRun : kOutOfMemoryBefore) << '\n';
    return begun ? kExitOutputLost : kExitUsage;
  }
}

// The limits here (scale 8, 10000000 rows, 2500000 periods) and the column names are typed into
// the text. A change to kMaxPngScale, kMaxSweepRows, the period limit or the CSV's columns has to
// be repeated here.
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
         "  --alt KM       altitude of the target's orbit, its perigee's with --ecc (> 0)\n"
         "  --x0 KM        start of the secondary, along-track\n"
         "  --y0 KM        start of the secondary, radial (up)\n"
         "  --z0 KM        start of the secondary, cross-track (along the orbit normal):\n"
         "                 the 3-D rendezvous, its magnitudes and totals 3-D norms; last\n"
         "                 columns tpi_dvz_mps,arrive_vz_mps (after miss_km too), and\n"
         "                 the cross-track singular times (k pi / n) apart in the\n"
         "                 summary and on the chart (dashed lines)\n"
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
         "  --threads N    solve the rows on N threads (at most one per core)\n"
         "  --safety[=KM]  each row's safety with a keep-out sphere of KM about the\n"
         "                 target (default 0.2): last columns closest_km (the transfer's\n"
         "                 least range up to arrival), drift_closest_km (the least range\n"
         "                 of the drift after a missed brake, an orbit from arrival) and\n"
         "                 keep_out (1 where the transfer enters the sphere before\n"
         "                 arrival, else 0). A row is safe where neither comes inside\n"
         "                 the sphere: the summary gives the least total delta-V among\n"
         "                 the safe rows too, and the chart shades the unsafe spans\n"
         "  --aim X,Y      end every transfer at the hold point X,Y km (along-track,\n"
         "                 radial; X,Y,Z with --z0) instead of the target; the miss is\n"
         "                 measured from it\n"
         "  --ecc E        the target's orbit eccentric (0 <= E < 1), its perigee at --alt\n"
         "  --nu0 DEG      the target's true anomaly at t = 0 (default 0: at perigee)\n"
         "  --model NAME   cw or ya: Clohessy-Wiltshire's motion, the orbit's mean motion\n"
         "                 taken for a circle's, or Yamanaka-Ankersen's (the default\n"
         "                 with --ecc E > 0); the CSV then names both in three last\n"
         "                 columns model,ecc,nu0_deg, and the summary too\n"
         "\n"
         "Files are written whole or not at all; a device, a FIFO or a pipe is written in\n"
         "place. Exit status: 0 done; 1 no font was found for the chart; 2 a bad argument\n"
         "(one line on stderr); 3 a file could not be written.\n"
         "\n"
         "Example:\n"
         "  cwtracer sweep --alt 400 --x0 10 --y0 0 --from 1 --to 300 --png dv.png >dv.csv\n";
}

}  // namespace cw
