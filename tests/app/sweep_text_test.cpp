// The sweep's CSV rows against mode 3's own report for the same times, and read back bit for bit.
#include "app/sweep_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "console/number_field.h"
#include "plot/test_font.h"
#include "support/fake_host.h"
#include "support/scenarios.h"

namespace cw {
namespace {

// Starts with one empty field and opens another at each comma, so empty columns are kept:
// "0,,,,,,,\n" gives "0" and seven empty strings. The newline is dropped.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',')
      fields.emplace_back();
    else if (c != '\n')
      fields.back() += c;
  }
  return fields;
}

// The whole field must be a number: an empty field or trailing characters fail the expectation.
double readBack(const std::string& field) {
  double v = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  EXPECT_TRUE(ec == std::errc{} && end == field.data() + field.size()) << field;
  return v;
}

RendezvousSweep spec400KmSweep() {
  return RendezvousSweep(test::orbitAt(400, 10, 0), {1, 300, defaultSweepStepMin(1, 300)});
}

// The number fields of the rendezvous table that mode 3 shows after the time is typed.
std::vector<std::string> modeThreeReport(const std::string& transferMin) {
  test::FakeHost host;
  // The keys in order: a space leaves the title, 3 picks the mode, then altitude, X, Y, transfer
  // time and a step of 5; a space leaves the table, k the plot, and n ends the program.
  host.type(" 3\n400\n10\n0\n" + transferMin + "\n5\n kn\n");
  Console console(host);
  const Font font = test::syntheticFont();
  Program(console, &font).run();
  for (const test::Snapshot& shot : host.waits) {
    if (shot.rows[2].find("Rendezvous Orbit") == std::string::npos) continue;
    std::vector<std::string> fields;
    // Screen rows count from 1, in the order of the CSV's columns. The "=" stands at index 47 and
    // a blank follows, so the nine characters from index 49 are the padded number, such as "
    // 30.00".
    for (int row : {6, 9, 10, 12, 15, 16, 18, 21})
      fields.push_back(shot.rows[static_cast<std::size_t>(row - 1)].substr(49, 9));
    return fields;
  }
  // The empty result makes the caller's size check stop the test before it indexes the report.
  ADD_FAILURE() << "no rendezvous table for " << transferMin;
  return {};
}

TEST(SweepTextTest, RowsRoundToModeThreesReport) {
  const RendezvousSweep sweep = spec400KmSweep();
  for (std::int64_t i : {0, 97, 333, 431, 500, 925, 1000}) {
    std::string line;
    appendSweepCsvRow(line, sweep.row(i));
    const std::vector<std::string> fields = csvFields(line);
    ASSERT_EQ(fields.size(), 8u) << line;
    // The time is typed exactly as the CSV writes it, so the report is worked out for the row's
    // own time and not a rounded one.
    const std::vector<std::string> report = modeThreeReport(fields[0]);
    ASSERT_EQ(report.size(), 8u);
    for (std::size_t f = 0; f < fields.size(); ++f)
      EXPECT_EQ(report[f], formatNumberField(NumberField::Six, readBack(fields[f]))) << line << " field " << f;
  }
}

TEST(SweepTextTest, FieldsReadBackToTheRowsValues) {
  const RendezvousSweep sweep = spec400KmSweep();
  for (std::int64_t i = 0; i < sweep.rowCount(); i += 37) {
    const SweepRow row = sweep.row(i);
    std::string line;
    appendSweepCsvRow(line, row);
    const std::vector<std::string> f = csvFields(line);
    ASSERT_EQ(f.size(), 8u);
    ASSERT_TRUE(row.deltaV);
    const RendezvousDeltaV& dv = *row.deltaV;
    const double want[] = {row.tMin,        dv.tpiVxMps,     dv.tpiVyMps,   dv.tpiMps,
                           dv.arrivalVxMps, dv.arrivalVyMps, dv.brakingMps, dv.totalMps};
    // Exact equality without a tolerance: the text must carry enough digits to give back the same
    // double.
    for (std::size_t k = 0; k < f.size(); ++k) EXPECT_EQ(readBack(f[k]), want[k]) << line;
  }
}

TEST(SweepTextTest, ATimeWithoutASolutionHasEmptyImpulseFields) {
  std::string line;
  appendSweepCsvRow(line, SweepRow{0.0, 0.0, std::nullopt, std::nullopt});
  EXPECT_EQ(line, "0,,,,,,,\n");
}

// A long list of singular times is cut after the first hundred, and says how many there are.
TEST(SweepTextTest, TheSingularTimesListIsCutWithItsCount) {
  SweepSummary summary;
  // With 199 times, 1 to 199, the list ends at 100 and counts 199 - 100 = 99 more.
  for (int i = 1; i <= 199; ++i) summary.singularTimesMin.push_back(i);
  const std::string text = sweepSummaryText(spec400KmSweep(), summary);
  EXPECT_NE(text.find("  100.000000000\n  ... and 99 more, 199 in all.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("101.000000000"), std::string::npos);
  // Exactly a hundred times still fit, so no closing count may appear.
  summary.singularTimesMin.resize(100);
  EXPECT_EQ(sweepSummaryText(spec400KmSweep(), summary).find("more"), std::string::npos);
}

// The summary's miss keeps the digits down to the last whose unit reaches the truth's precision,
// seven at most, its trailing zeros with them; below the precision, the most it can be.
TEST(SweepTextTest, TheMissKeepsTheDigitsThePrecisionLeavesRight) {
  struct Case {
    double missKm;
    double precisionKm;
    const char* want;
  };
  for (const Case& c : std::vector<Case>{
           {0.835236812345, 2.4e-10, "0.8352368 km"},
           {3.453255e-07, 1.09e-09, "3.5e-07 km"},
           {3.453255e-07, 5e-10, "3.45e-07 km"},
           {3.453255e-07, 1e-9, "3.45e-07 km"},  // the last digit's unit is the precision itself
           {9.996e-07, 2e-09, "1.00e-06 km"},    // rounding up carries into a new first digit
           {0.12, 1e-12, "0.1200000 km"},        // its zeros are right
           {8.33e-09, 1.2e-10, "8e-09 km"},      // one digit: no point
           {2.9e-12, 6.4e-12, "at most 1e-11 km, the precision of the two-body motion there"},
           {3.1e-10, 2.4e-10, "at most 6e-10 km, the precision of the two-body motion there"},
           {0.0, 2e-11, "at most 2e-11 km, the precision of the two-body motion there"},
           {std::numeric_limits<double>::infinity(), 1e-10, "inf km"},
           {-std::numeric_limits<double>::quiet_NaN(), 1e-10, "nan km"},  // as the CSV spells it, never "-nan"
       })
    EXPECT_EQ(sweepMissText(c.missKm, c.precisionKm), c.want) << c.missKm << " " << c.precisionKm;
}

// The summary's line of the miss takes the precision at the least's time and place: the 150 000 km
// sweep's miss, 3.4548e-07 km computed exactly, of which two digits stand above the precision.
TEST(SweepTextTest, TheSummaryMissIsThatOfItsPrecision) {
  const RendezvousSweep far(test::orbitAt(150000, 0.1, 0.05), {100, 20000, defaultSweepStepMin(100, 20000)},
                            TruthFrame::Cartesian);
  SweepSummary summary;
  summary.least = SweepLeast{4782.625214, 0.001, 3.453255e-07};
  EXPECT_NE(sweepSummaryText(far, summary).find("(cartesian), that transfer misses the target by 3.5e-07 km.\n"),
            std::string::npos)
      << sweepSummaryText(far, summary);
}

// With --z0 the Z components come after all of today's columns, after the miss too when there is
// one, and read back to the row's values; a time without a solution leaves them empty with the rest.
TEST(SweepTextTest, TheZColumnsComeLast) {
  const std::string inPlane(kSweepCsvHeader.substr(0, kSweepCsvHeader.size() - 1));
  struct Case {
    std::optional<TruthFrame> truth;
    std::string header;
    std::string empty;
  };
  const Case cases[] = {
      {std::nullopt, inPlane + ",tpi_dvz_mps,arrive_vz_mps\n", "0,,,,,,,,,\n"},
      {TruthFrame::Cartesian, inPlane + ",miss_km,tpi_dvz_mps,arrive_vz_mps\n", "0,,,,,,,,,,\n"},
  };
  for (const Case& c : cases) {
    const RendezvousSweep sweep(test::offPlane(test::orbitAt(400, 10, 0), 1.5), {0, 60, 30}, c.truth);
    EXPECT_EQ(sweepCsvHeader(sweep), c.header);
    const std::size_t columns = csvFields(c.header).size();
    std::string empty;
    appendSweepCsvRow(empty, sweep.row(0), c.truth.has_value(), sweepZColumns(sweep));
    EXPECT_EQ(empty, c.empty);
    const SweepRow row = sweep.row(1);
    ASSERT_TRUE(row.deltaV);
    std::string line;
    appendSweepCsvRow(line, row, c.truth.has_value(), sweepZColumns(sweep));
    const std::vector<std::string> f = csvFields(line);
    ASSERT_EQ(f.size(), columns) << line;
    EXPECT_EQ(readBack(f[columns - 2]), row.deltaV->tpiVzMps) << line;
    EXPECT_EQ(readBack(f[columns - 1]), row.deltaV->arrivalVzMps) << line;
    EXPECT_EQ(readBack(f[7]), row.deltaV->totalMps) << line;
    if (c.truth) {
      EXPECT_EQ(readBack(f[8]), *row.missKm) << line;
    }
  }
  // Asked for with a start in the plane (--z0 0): the columns are there, with zeros.
  const RendezvousSweep flat(test::offPlane(test::orbitAt(400, 10, 0), 0), {0, 60, 30});
  std::string line;
  appendSweepCsvRow(line, flat.row(1), false, sweepZColumns(flat));
  EXPECT_EQ(line.substr(line.size() - 5), ",0,0\n") << line;
}

// With the Z columns the summary names the in-plane singular times and the cross-track ones apart,
// each cross-track one with its k and the whole periods among them marked.
TEST(SweepTextTest, TheSummaryTellsTheCrossTrackSingularTimesApart) {
  const RendezvousSweep off(test::offPlane(test::orbitAt(400, 10, 0), 1), {1, 300, defaultSweepStepMin(1, 300)});
  const std::string text = sweepSummaryText(off, summarizeSweep(off));
  EXPECT_NE(text.find("\nIn-plane singular times (the in-plane solution does not exist), minutes:\n"
                      "  92.560460956\n  130.207541546\n  185.120921912\n  226.337922215\n  277.681382867\n"
                      "Cross-track singular times (k pi / n, the cross-track solution does not exist), minutes:\n"
                      "  46.280230478  (k = 1)\n"
                      "  92.560460956  (k = 2, a whole period: singular in the plane too)\n"
                      "  138.840691434  (k = 3)\n"
                      "  185.120921912  (k = 4, a whole period: singular in the plane too)\n"
                      "  231.401152390  (k = 5)\n"
                      "  277.681382868  (k = 6, a whole period: singular in the plane too)\n"),
            std::string::npos)
      << text;
  struct Case {
    double z0Km, fromMin, toMin;
    const char* ending;
  };
  const Case cases[] = {
      {1, 1, 40,
       "In-plane singular times (the in-plane solution does not exist): none in the range.\n"
       "Cross-track singular times (k pi / n, the cross-track solution does not exist): none in the range.\n"},
      {0, 1, 300, "  277.681382867\nCross-track singular times: none, the start lies in the target's plane.\n"},
  };
  for (const Case& c : cases) {
    const RendezvousSweep sweep(test::offPlane(test::orbitAt(400, 10, 0), c.z0Km),
                                {c.fromMin, c.toMin, defaultSweepStepMin(c.fromMin, c.toMin)});
    const std::string summary = sweepSummaryText(sweep, summarizeSweep(sweep));
    EXPECT_EQ(summary.substr(summary.size() - std::string_view(c.ending).size()), c.ending) << summary;
  }
  // A long list is cut after the first hundred as the in-plane one is.
  SweepSummary many = summarizeSweep(off);
  many.crossTrack.count = 250;
  const std::string cut = sweepSummaryText(off, many);
  EXPECT_NE(cut.find("  (k = 100, a whole period: singular in the plane too)\n  ... and 150 more, 250 in all.\n"),
            std::string::npos)
      << cut;
}

}  // namespace
}  // namespace cw
