// The plots' data through the whole program: given whole before the plot's key wait, a JSON only for
// a rendezvous, its values those of the report, the path's ends those of the solution.
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <optional>
#include <sstream>

#include "app/driver.h"
#include "console/number_field.h"
#include "support/fake_host.h"
#include "support/path_csv.h"
#include "support/system_font.h"

namespace cw {
namespace {

using test::FakeHost;

const Font* testFont() { return test::systemFont(); }

// Keeps every plot's data and the number of the host's waits when each part came.
class RecordingSink final : public PlotDataSink {
 public:
  explicit RecordingSink(const FakeHost& host) : host_(host) {}
  struct Plot {
    std::string csv;
    std::optional<std::string> json;
    std::size_t waitsAtBegin = 0;
    std::optional<std::size_t> waitsAtEnd;  // unset while not ended
  };
  void beginPlot() override { plots.push_back({"", std::nullopt, host_.waits.size(), std::nullopt}); }
  void writeCsv(std::string_view t) override { plots.back().csv += t; }
  void writeJson(std::string_view t) override { plots.back().json = std::string(t); }
  void endPlot() override { plots.back().waitsAtEnd = host_.waits.size(); }
  std::vector<Plot> plots;

 private:
  const FakeHost& host_;
};

struct DataSession {
  FakeHost host;
  RecordingSink sink{host};
  EndReason end;
  explicit DataSession(std::string_view keys, int threads = 3) {
    host.type(keys);
    Console console(host);
    Program program(console, testFont(), threads, &sink);
    end = program.run();
  }
};

// "  \"name\": value" lines of a flat JSON object; null reads as NaN.
std::map<std::string, double> jsonFields(const std::string& json) {
  std::map<std::string, double> fields;
  EXPECT_EQ(json.rfind("{\n", 0), 0u) << json;
  EXPECT_EQ(json.substr(json.size() - 2), "}\n") << json;
  std::istringstream in(json);
  for (std::string line; std::getline(in, line);) {
    const auto open = line.find('"'), close = line.find("\": ");
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string value = line.substr(close + 3);
    if (!value.empty() && value.back() == ',') value.pop_back();
    double v = NAN;
    if (value != "null") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      EXPECT_TRUE(ec == std::errc{} && end == value.data() + value.size()) << line;
    }
    fields[line.substr(open + 1, close - open - 1)] = v;
  }
  return fields;
}

// The number field of the report row with label, as the screen shows it.
std::string reportField(const std::vector<std::string>& rows, std::string_view label) {
  for (const std::string& r : rows)
    if (r.find(label) != std::string::npos) return FakeHost::trimmed(r.substr(r.find(" = ") + 3));
  ADD_FAILURE() << "no report row " << label;
  return "";
}

TEST(PlotData, EachPlotIsGivenWholeBeforeItsKeyWaitAndOnlyARendezvousHasAJson) {
  DataSession run(" 1\n400\n1\n0\n0\n0\n2\n10\nky\n3\n400\n10\n0\n30\n0.5\n ky\n2\n400\n3\n1\n2\n0.1\nkn\n");
  EXPECT_EQ(run.end, EndReason::Normal);
  ASSERT_EQ(run.sink.plots.size(), 3u);
  std::size_t plotWaits = 0;
  for (std::size_t w = 0; w < run.host.waits.size(); ++w) {
    if (run.host.waits[w].reason != WaitReason::PlotKey) continue;
    const RecordingSink::Plot& p = run.sink.plots[plotWaits++];
    EXPECT_EQ(p.waitsAtBegin, w);  // begun and ended after the wait before, before this one
    EXPECT_EQ(p.waitsAtEnd, w);
    EXPECT_FALSE(test::readPathCsv(p.csv).empty());
  }
  EXPECT_EQ(plotWaits, 3u);
  EXPECT_FALSE(run.sink.plots[0].json);
  EXPECT_TRUE(run.sink.plots[1].json);
  EXPECT_FALSE(run.sink.plots[2].json);
}

// The JSON holds the numbers the rendezvous table shows rounded; the path leaves with the TPI
// velocity and arrives at the target with the arrival velocity.
TEST(PlotData, RendezvousJsonIsTheReportUnroundedAndThePathEndsAsItSays) {
  DataSession run(" 3\n400\n10\n0\n30\n0.5\n kn\n");
  ASSERT_EQ(run.sink.plots.size(), 1u);
  ASSERT_TRUE(run.sink.plots[0].json);
  const auto json = jsonFields(*run.sink.plots[0].json);
  const std::vector<std::string>* report = nullptr;
  for (const auto& w : run.host.waits)
    for (const std::string& r : w.rows)
      if (r.find("Rendezvous Orbit") != std::string::npos) report = &w.rows;
  ASSERT_NE(report, nullptr);
  const std::pair<const char*, const char*> shown[] = {
      {"Time to rendezvous", "transfer_time_min"},
      {"TPI Delta-Vx", "tpi_dvx_mps"},
      {"TPI Delta-Vy", "tpi_dvy_mps"},
      {"TPI Delta-V ", "tpi_dv_mps"},
      {"Braking Delta-Vx", "arrive_vx_mps"},
      {"Braking Delta-Vy", "arrive_vy_mps"},
      {"Braking Delta-V ", "brake_dv_mps"},
      {"Total Delta-V", "total_dv_mps"},
  };
  for (const auto& [label, key] : shown) {
    ASSERT_TRUE(json.count(key)) << key;
    EXPECT_EQ(formatNumberField(NumberField::Six, json.at(key)), reportField(*report, label)) << key;
  }
  EXPECT_EQ(json.size(), 10u);
  EXPECT_EQ(json.at("brake_dvx_mps"), -json.at("arrive_vx_mps"));
  EXPECT_EQ(json.at("brake_dvy_mps"), -json.at("arrive_vy_mps"));
  EXPECT_EQ(json.at("total_dv_mps"), json.at("tpi_dv_mps") + json.at("brake_dv_mps"));

  const auto rows = test::readPathCsv(run.sink.plots[0].csv);
  ASSERT_EQ(rows.size(), 61u);  // 30 minutes in steps of 0.5
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * (std::fabs(b) + 1e-3); };
  EXPECT_TRUE(near(rows.front().vxMps, json.at("tpi_dvx_mps")) && near(rows.front().vyMps, json.at("tpi_dvy_mps")));
  EXPECT_EQ(rows.back().tMin, 30.0);
  EXPECT_NEAR(rows.back().xKm, 0.0, 1e-12);
  EXPECT_NEAR(rows.back().yKm, 0.0, 1e-12);
  EXPECT_TRUE(near(rows.back().vxMps, json.at("arrive_vx_mps")) && near(rows.back().vyMps, json.at("arrive_vy_mps")))
      << rows.back().vxMps << " " << rows.back().vyMps;
}

// Ctrl+Break while the data is written: the plot is never shown and its data never ended.
TEST(PlotData, CtrlBreakDuringTheDataEndsBeforeThePlotIsShown) {
  FakeHost host;
  host.type(" 2\n400\n3\n1\n2\n0.00001\nkn\n");  // 9 million dots
  struct BreakingSink final : PlotDataSink {
    FakeHost& host;
    int ended = 0;
    explicit BreakingSink(FakeHost& h) : host(h) {}
    void beginPlot() override {}
    void writeCsv(std::string_view) override { host.breakDuringWork = true; }
    void writeJson(std::string_view) override {}
    void endPlot() override { ++ended; }
  } sink(host);
  Console console(host);
  Program program(console, testFont(), 4, &sink);
  EXPECT_EQ(program.run(), EndReason::Break);
  EXPECT_EQ(sink.ended, 0);
  for (const auto& w : host.waits) EXPECT_NE(w.reason, WaitReason::PlotKey);
}

}  // namespace
}  // namespace cw
