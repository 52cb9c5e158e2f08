// Tests of the safety's JSON objects: their bound with the longest numbers, and where they go in a
// document, a rendezvous's or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/rendezvous_json.h"
#include "app/safety_json.h"

namespace cw {
namespace {

constexpr double kLongest = -2.2250738585072014e-308;

ClosestApproach longestClosest() { return {kLongest, kLongest, kLongest, kLongest, kLongest}; }

PathCloseness longestCloseness() {
  PathCloseness c;
  c.closest = longestClosest();
  c.radialCrossTrack = longestClosest();
  c.keepOut = KeepOut{kLongest, kLongest};
  return c;
}

// Every object there is (the cross-track fields, both drifts with their truth, the passive safety),
// every number at its longest: within the bound the data's room is asked for.
TEST(SafetyJson, KeepsToItsBound) {
  PlotSafety s;
  s.keepOutRadiusKm = kLongest;
  s.axes = Axes::WithCrossTrack;
  s.truth = TruthFrame::Curvilinear;
  s.path = longestCloseness();
  RendezvousSafety m;
  m.brake.drift.runTimeSec = kLongest;
  m.brake.closeness = longestCloseness();
  m.brake.truthClosest = longestClosest();
  m.tpi = m.brake;
  m.passive.take(0, kLongest, longestClosest());
  m.driftHours = kLongest;
  s.missed = m;
  const std::string json = withSafetyJson("", Axes::WithCrossTrack, AimPoint{kLongest, kLongest, kLongest}, &s);
  EXPECT_EQ(std::count(json.begin(), json.end(), '{'), std::count(json.begin(), json.end(), '}'));
  EXPECT_GE(std::count(json.begin(), json.end(), 'e'), 40) << json;
  EXPECT_LE(json.size(), kSafetyJsonBytesAtMost);
}

// After a rendezvous's own fields, before its closing brace, with a comma between; alone for a plot
// of mode 1 or 2; only the aim where the checks are off.
TEST(SafetyJson, GoesBeforeTheDocumentsClosingBrace) {
  Scenario s;
  s.runTimeSec = 1800;
  const std::string rendezvous = rendezvousJson(s, RendezvousSolution{});
  const std::string aimed = withSafetyJson(rendezvous, Axes::InPlane, AimPoint{1.0, 0.0, 0.0}, nullptr);
  EXPECT_EQ(aimed, rendezvous.substr(0, rendezvous.size() - 3) +
                       ",\n  \"aim\": {\n    \"x_km\": 1,\n    \"y_km\": 0\n  }\n}\n");
  PlotSafety safety;
  safety.keepOutRadiusKm = 0.2;
  safety.path.closest = {0.5, 60.0, 0.5, 0.0, 0.0};
  EXPECT_EQ(
      withSafetyJson("", Axes::InPlane, std::nullopt, &safety),
      "{\n  \"closest\": {\n    \"range_km\": 0.5,\n    \"t_min\": 1,\n    \"x_km\": 0.5,\n    \"y_km\": 0\n  },\n"
      "  \"keep_out\": {\n    \"radius_km\": 0.2,\n    \"entry_min\": null,\n    \"inside_min\": 0\n  }\n}\n");
}

}  // namespace
}  // namespace cw
