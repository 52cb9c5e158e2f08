// Formats the sweep's CSV rows in the shortest round-trip form and its summary for people.
#include "app/sweep_text.h"

#include <cmath>
#include <cstdlib>

#include "base/portable_math.h"
#include "base/printf_text.h"
#include "base/shortest_number.h"
#include "mechanics/motion_model.h"
#include "mechanics/truth_motion.h"
#include "mechanics/units.h"

namespace cw {
namespace {

constexpr std::size_t kMaxListedSingularTimes = 100;  // the summary lists the first ones, then counts the rest
constexpr int kMissDigitsAtMost = 7;                  // the summary's miss: its significant digits at most

// The exponent of v's first digit once it is rounded to `digits` significant ones, as printf
// writes it (%.*e).
int roundedExponent(double v, int digits) {
  // Taking the exponent from printed text lets a carry show: 9.96 to two digits prints as 1.0e+01,
  // so the result is 1, not 0. The value must be finite, since nan and inf print without an
  // exponent.
  const std::string text = printfText("%.*e", digits - 1, v);
  return std::atoi(text.c_str() + text.find('e') + 1);
}

// A list of singular times under its heading: the first kMaxListedSingularTimes lines of line(i),
// then how many more; "none in the range" for none.
template <typename Line>
void appendTimeList(std::string& text, const std::string& heading, std::int64_t count, Line line) {
  // An empty list gets its own line, without the unit and the colon that introduce entries.
  if (count == 0) {
    text += heading + ": none in the range.\n";
    return;
  }
  text += heading + ", minutes:\n";
  const auto listed = static_cast<std::int64_t>(kMaxListedSingularTimes);
  for (std::int64_t i = 0; i < count && i < listed; ++i) text += line(i);
  // With a count of 130, the loop writes 100 lines and this adds "... and 30 more, 130 in all."
  if (count > listed)
    text += "  ... and " + std::to_string(count - listed) + " more, " + std::to_string(count) + " in all.\n";
}

}  // namespace

std::string sweepMissText(double missKm, double precisionKm) {
  // A nan or an infinity has no digits to count, so it must leave before roundedExponent looks for
  // an exponent.
  if (!std::isfinite(missKm)) return shortestText(missKm) + " km";
  // Written as a negation so that a nan precision lands here too, along with zero and negative
  // ones: with no usable bound, seven digits are shown.
  if (!(precisionKm > 0.0)) return printfText("%.*g km", kMissDigitsAtMost, missKm);
  // Tries seven digits first and drops one at a time until the last digit's unit reaches the
  // precision. For 12.3456 km and a precision of 0.02, four digits end at 0.01, which is too fine,
  // and three end at 0.1, giving "12.3 km". A miss of zero has no first digit and skips the loop.
  for (int digits = kMissDigitsAtMost; missKm > 0.0 && digits >= 1; --digits) {
    // Worked out anew for each digit count because rounding can move the first digit: 9.96 has
    // exponent 0 at three digits but 1 at two.
    const int lastDigit = roundedExponent(missKm, digits) - digits + 1;
    if (libm::pow(10.0, lastDigit) >= precisionKm) {
      // Its trailing zeros kept, which are right too; a point that ends the digits is not.
      std::string text = printfText("%#.*g", digits, missKm);
      // The # flag keeps trailing zeros but also forces a point: 123 to three digits prints as
      // "123." and to one digit as "1.e+02". Only such a bare point is removed.
      const std::size_t point = text.find('.');
      if (point != std::string::npos && (point + 1 == text.size() || text[point + 1] == 'e')) text.erase(point, 1);
      return text + " km";
    }
  }
  // Not even the first digit: the most the miss can be, one digit rounded up.
  const double most = missKm + precisionKm;
  // For a miss of 3e-11 and a precision of 3.2e-10 the sum is 3.5e-10, the unit 1e-10 and the
  // digit 4, so the text says at most 4e-10 km. Rounding up keeps the figure an upper bound.
  const int exponent = roundedExponent(most, 1);
  const double unit = libm::pow(10.0, exponent);
  // The digit may come out as 10, as for 9.4 with unit 1; the product 10 then still prints as one
  // digit, 1e+01.
  const double digit = std::ceil(most / unit);
  return printfText("at most %.0e km, the precision of the two-body motion there", digit * unit);
}

SweepZColumns sweepZColumns(const RendezvousSweep& sweep) {
  return sweep.scenario().axes == Axes::WithCrossTrack ? SweepZColumns::With : SweepZColumns::Without;
}

std::string sweepModelColumns(const RendezvousSweep& sweep) {
  const Scenario& s = sweep.scenario();
  // sweepCsvHeader makes the same test, so header and rows gain these columns together. The text
  // starts with its own comma, and an empty one adds nothing to a row.
  if (isClassicRun(s)) return {};
  return "," + std::string(motionModelName(s.model)) + "," + shortestText(s.targetOrbit.eccentricity) + "," +
         shortestText(s.targetOrbit.nu0Deg);
}

std::string sweepCsvHeader(const RendezvousSweep& sweep) {
  std::string_view header = sweep.truth() ? kSweepTruthCsvHeader : kSweepCsvHeader;
  if (sweepZColumns(sweep) == SweepZColumns::With) header = sweep.truth() ? kSweepTruthCsvHeader3d : kSweepCsvHeader3d;
  if (isClassicRun(sweep.scenario())) return std::string(header);
  header.remove_suffix(1);  // its line end
  return std::string(header) + ",model,ecc,nu0_deg\n";
}

// The flags and modelColumns must match the sweep whose header was written, since nothing here
// checks the row against it.
void appendSweepCsvRow(std::string& out, const SweepRow& row, bool withMiss, SweepZColumns zColumns,
                       std::string_view modelColumns) {
  const bool withZ = zColumns == SweepZColumns::With;
  appendShortest(out, row.tMin);
  if (!row.deltaV) {
    // One comma for each empty field: seven for the impulse columns, eight with the miss. The
    // model columns below are still filled, as they don't depend on a solution.
    out += withMiss ? ",,,,,,,," : ",,,,,,,";
    if (withZ) out += ",,";
    out += modelColumns;
    out += '\n';
    return;
  }
  const RendezvousDeltaV& dv = *row.deltaV;
  for (double v : {dv.tpiVxMps, dv.tpiVyMps, dv.tpiMps, dv.arrivalVxMps, dv.arrivalVyMps, dv.brakingMps, dv.totalMps}) {
    out += ',';
    appendShortest(out, v);
  }
  if (withMiss) {
    out += ',';
    // The comma is already written, so a solved row without a miss leaves the field empty and
    // later columns keep their place.
    if (row.missKm) appendShortest(out, *row.missKm);
  }
  if (withZ) {
    for (double v : {dv.tpiVzMps, dv.arrivalVzMps}) {
      out += ',';
      appendShortest(out, v);
    }
  }
  out += modelColumns;
  out += '\n';
}

std::string sweepSummaryText(const RendezvousSweep& sweep, const SweepSummary& summary) {
  const SweepRange& r = sweep.range();
  std::string text = "Swept " + std::to_string(sweep.rowCount()) +
                     (sweep.rowCount() == 1 ? " transfer time" : " transfer times") + " from " +
                     shortestText(r.fromMin) + " to " + shortestText(r.toMin) + " minutes in steps of " +
                     shortestText(r.stepMin) + printfText(" (orbital period %.6f minutes).\n", sweep.periodMin());
  const Scenario& s = sweep.scenario();
  if (!isClassicRun(s))
    text += "Motion: " + std::string(motionModelLongName(s.model)) + ", the target's orbit of eccentricity " +
            shortestText(s.targetOrbit.eccentricity) + " from " + shortestText(s.targetOrbit.nu0Deg) +
            " degrees past perigee (at " + shortestText(s.altitudeKm) + " km).\n";
  if (summary.least) {
    text +=
        printfText("Least total delta-V: %.7g m/s at %.6f minutes.\n", summary.least->totalMps, summary.least->tMin);
    // Both are needed: the miss is printed below, and the frame's name is read through
    // sweep.truth().
    if (summary.least->missKm && sweep.truth()) {
      // The precision is taken at this transfer's own time, converted from minutes to seconds.
      const double precisionKm = pathTruthPrecisionKm(sweep.scenario(), summary.least->tMin * kSecondsPerMinute);
      const double missKm = *summary.least->missKm;
      const std::string frame(truthFrameName(*sweep.truth()));
      // Only nan gets this sentence; an infinite miss goes on to sweepMissText, which spells it as
      // the CSV does.
      if (std::isnan(missKm))
        text += printfText(
            "Flown in two-body motion (%s), that transfer's miss is nan: the two-body motion cannot "
            "be computed from this start.\n",
            frame.c_str());
      else
        text += printfText("Flown in two-body motion (%s), that transfer misses the target by %s.\n", frame.c_str(),
                           sweepMissText(missKm, precisionKm).c_str());
    }
  } else
    text += "Least total delta-V: none, no time in the range has a two-impulse solution.\n";
  const auto& singular = summary.singularTimesMin;
  const bool withZ = sweepZColumns(sweep) == SweepZColumns::With;
  const std::string heading = withZ ? "In-plane singular times (the in-plane solution does not exist)"
                                    : "Singular times (no two-impulse solution)";
  appendTimeList(text, heading, static_cast<std::int64_t>(singular.size()),
                 [&](std::int64_t i) { return printfText("  %.9f\n", singular[static_cast<std::size_t>(i)]); });
  if (!withZ) return text;
  // Z columns can be on while the start has no cross-track part, so this case is settled before
  // the cross-track list is used.
  if (!sweep.offPlane()) {
    text += "Cross-track singular times: none, the start lies in the target's plane.\n";
    return text;
  }
  const CrossTrackSingularTimes& cross = summary.crossTrack;
  const std::string crossHeading =
      s.model == MotionModel::YamanakaAnkersen
          ? "Cross-track singular times (the anomaly k pi on, the cross-track solution "
            "does not exist)"
          : "Cross-track singular times (k pi / n, the cross-track solution does not exist)";
  // Each time is asked for by index as its line is written, so only the listed ones are requested
  // however large the count. The cast matches %lld.
  appendTimeList(text, crossHeading, cross.count, [&](std::int64_t i) {
    return printfText("  %.9f  (k = %lld%s)\n", cross.timeMin(i), static_cast<long long>(cross.k(i)),
                      cross.wholePeriod(i) ? ", a whole period: singular in the plane too" : "");
  });
  return text;
}

}  // namespace cw
