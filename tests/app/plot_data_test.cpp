// The plots' data through the whole program: given whole before the plot's key wait, a JSON only for
// a rendezvous, its values those of the report, the path's ends those of the solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>

#include "app/driver.h"
#include "app/rendezvous_json.h"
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
  // What wants was asked: the dots, the bound of the bytes, and how many screens had been shown then.
  struct Ask {
    std::int64_t dots;
    std::uint64_t bytesAtMost;
    std::size_t shownBefore;
  };
  bool wants(std::int64_t dots, std::uint64_t bytesAtMost) override {
    asks.push_back({dots, bytesAtMost, host_.shown.size()});
    return wanted;
  }
  void beginPlot() override { plots.push_back({"", std::nullopt, host_.waits.size(), std::nullopt}); }
  void writeCsv(std::string_view t) override { plots.back().csv += t; }
  void writeJson(std::string_view t) override { plots.back().json = std::string(t); }
  void endPlot() override { plots.back().waitsAtEnd = host_.waits.size(); }
  void dropPlot() override { ++drops; }
  std::vector<Plot> plots;
  std::vector<Ask> asks;
  bool wanted = true;
  int drops = 0;

 private:
  const FakeHost& host_;
};

struct DataSession {
  FakeHost host;
  RecordingSink sink{host};
  EndReason end;
  explicit DataSession(std::string_view keys, int threads = 3, std::optional<TruthFrame> truth = std::nullopt,
                       bool wanted = true) {
    host.type(keys);
    sink.wanted = wanted;
    Console console(host);
    Program program(console, testFont(), threads, &sink, truth);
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

// The sink is asked before "Working ...." is shown, with the dots of the path and a bound the
// data keeps to, with the truth's columns and without; a sink that does not want it gets nothing
// and the plot is shown all the same.
TEST(PlotData, TheSinkIsAskedBeforeTheWorkWithABoundTheDataKeepsTo) {
  const std::string keys = " 3\n400\n10\n0\n30\n0.5\n ky\n2\n400\n3\n1\n2\n0.1\nkn\n";
  for (const std::optional<TruthFrame> truth : {std::optional<TruthFrame>{}, std::optional(TruthFrame::Curvilinear)}) {
    DataSession run(keys, 3, truth);
    ASSERT_EQ(run.sink.asks.size(), 2u);
    ASSERT_EQ(run.sink.plots.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
      const RecordingSink::Ask& ask = run.sink.asks[p];
      const RecordingSink::Plot& plot = run.sink.plots[p];
      EXPECT_EQ(ask.shownBefore, p) << "asked before the plot's own \"Working ....\"";
      EXPECT_EQ(ask.dots, static_cast<std::int64_t>(std::count(plot.csv.begin(), plot.csv.end(), '\n')) - 1);
      EXPECT_GE(ask.bytesAtMost, plot.csv.size() + plot.json.value_or("").size());
    }
  }
  DataSession unwanted(keys, 3, std::nullopt, false);
  EXPECT_EQ(unwanted.sink.asks.size(), 2u);
  EXPECT_TRUE(unwanted.sink.plots.empty());
  EXPECT_EQ(std::count_if(unwanted.host.waits.begin(), unwanted.host.waits.end(),
                          [](const test::Snapshot& w) { return w.reason == WaitReason::PlotKey; }),
            2);
}

// The abandon key while the data is written: the plot is not shown, its data is dropped at once
// (never ended), and the next plot's data comes whole before its key wait.
TEST(PlotData, AnAbandonedPlotDropsItsDataAndTheNextIsWhole) {
  FakeHost host;
  host.type(" 2\n400\n3\n1\n2\n0.001\ny\n3\n400\n10\n0\n30\n0.5\n kn\n");
  struct AbandoningSink final : PlotDataSink {
    FakeHost& host;
    RecordingSink rest;
    explicit AbandoningSink(FakeHost& h) : host(h), rest(h) {}
    bool wants(std::int64_t dots, std::uint64_t bytes) override { return rest.wants(dots, bytes); }
    void beginPlot() override { rest.beginPlot(); }
    void writeCsv(std::string_view t) override {
      if (rest.plots.size() == 1) host.abandonsDuringWork = 1;  // the first plot's data: abandoned
      rest.writeCsv(t);
    }
    void writeJson(std::string_view t) override { rest.writeJson(t); }
    void endPlot() override { rest.endPlot(); }
    void dropPlot() override { rest.dropPlot(); }
  } sink(host);
  Console console(host);
  Program program(console, testFont(), 1, &sink);  // one thread: the rows are handed on where the keys are seen
  EXPECT_EQ(program.run(), EndReason::Normal);
  EXPECT_EQ(sink.rest.drops, 1);
  ASSERT_EQ(sink.rest.plots.size(), 2u);
  EXPECT_FALSE(sink.rest.plots[0].waitsAtEnd);
  std::vector<std::size_t> plotWaits;
  for (std::size_t w = 0; w < host.waits.size(); ++w)
    if (host.waits[w].reason == WaitReason::PlotKey) plotWaits.push_back(w);
  ASSERT_EQ(plotWaits.size(), 1u);
  EXPECT_EQ(sink.rest.plots[1].waitsAtEnd, plotWaits[0]);
  EXPECT_TRUE(sink.rest.plots[1].json);
  EXPECT_EQ(test::readPathCsv(sink.rest.plots[1].csv).size(), 61u);
}

// The rendezvous JSON stays within its bound with the longest numbers in every field, the truth's too.
TEST(PlotData, RendezvousJsonKeepsToItsBound) {
  constexpr double kLongest = -2.2250738585072014e-308;
  Scenario s;
  s.runTimeSec = kLongest;
  const RendezvousSolution solution{kLongest, kLongest, kLongest, kLongest};
  PlotTruth truth{TruthFrame::Curvilinear, true, TruthSummary{}};
  truth.summary->maxErrKm = kLongest;
  truth.summary->arrival = SpatialState{{kLongest, kLongest, kLongest, kLongest}, kLongest, kLongest};
  const std::string json = rendezvousJson(s, solution, &truth);
  EXPECT_NE(json.find("-2.2250738585072014e-308"), std::string::npos) << json;
  EXPECT_LE(json.size(), kRendezvousJsonBytesAtMost);
  // With the cross-track axis: its fields, the truth's too.
  s.axes = Axes::WithCrossTrack;
  const RendezvousSolution spatial{kLongest, kLongest, kLongest, kLongest, kLongest, kLongest};
  const std::string json3d = rendezvousJson(s, spatial, &truth);
  EXPECT_NE(json3d.find("\"arrival_vz_mps\": -2.2250738585072014e-305"), std::string::npos) << json3d;
  EXPECT_LE(json3d.size(), kRendezvousJsonBytesAtMost);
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
