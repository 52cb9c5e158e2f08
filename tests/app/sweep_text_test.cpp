// The sweep's CSV rows against mode 3's own report for the same times, and read back bit for bit.
#include "app/sweep_text.h"

#include <gtest/gtest.h>

#include <charconv>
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

}  // namespace
}  // namespace cw
