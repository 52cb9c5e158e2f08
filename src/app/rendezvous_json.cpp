// Writes the rendezvous solution's fields as one flat JSON object, named as the sweep's CSV columns.
#include "app/rendezvous_json.h"

#include <array>
#include <cmath>
#include <string_view>

#include "base/shortest_number.h"
#include "mechanics/motion_model.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"

namespace cw {
namespace {

struct JsonField {
  std::string_view name;
  double value;
};

// The fields as "name": value lines at the indent, each but the first after a comma.
void appendFields(std::string& text, const JsonField* fields, std::size_t count, std::string_view indent) {
  for (std::size_t i = 0; i < count; ++i) {
    text += i == 0 ? "\n" : ",\n";
    text += indent;
    text += '"';
    text += fields[i].name;
    text += "\": ";
    if (std::isfinite(fields[i].value))
      appendShortest(text, fields[i].value);
    else
      text += "null";
  }
}

// With the cross-track axis, the arrival's z and its rate follow the in-plane fields (the miss and
// the largest distance are over all three axes either way).
void appendTruth(std::string& text, const PlotTruth& truth, Axes axes) {
  const TruthSummary t = truth.summary.value_or(TruthSummary{});
  const SpatialState arrival = t.arrival.value_or(SpatialState{});
  const std::array<JsonField, 6> fields = {{
      {"arrival_miss_km", t.arrivalMissKm()},
      {"arrival_x_km", arrival.plane.xKm},
      {"arrival_y_km", arrival.plane.yKm},
      {"arrival_vx_mps", arrival.plane.vxKmS * kMetresPerKm},
      {"arrival_vy_mps", arrival.plane.vyKmS * kMetresPerKm},
      {"max_err_km", t.maxErrKm},
  }};
  text += ",\n  \"truth\": {\n    \"frame\": \"";
  text += truthFrameName(truth.frame);
  text += "\",";
  appendFields(text, fields.data(), fields.size(), "    ");
  if (axes == Axes::WithCrossTrack) {
    const std::array<JsonField, 2> crossTrack = {{
        {"arrival_z_km", arrival.zKm},
        {"arrival_vz_mps", arrival.vzKmS * kMetresPerKm},
    }};
    text += ',';
    appendFields(text, crossTrack.data(), crossTrack.size(), "    ");
  }
  // Only where the path goes there: the first dot below the Earth's surface.
  if (t.belowSurfaceSec) {
    text += ",\n    \"below_surface\": true,\n    \"below_surface_from_min\": ";
    appendShortest(text, *t.belowSurfaceSec / kSecondsPerMinute);
  }
  text += "\n  }";
}

// The model that solved the transfer and the target's orbit: "model" ("cw" or "ya"), "ecc" and
// "nu0_deg", after the impulses.
void appendModel(std::string& text, const Scenario& s) {
  text += ",\n  \"model\": \"";
  text += motionModelName(s.model);
  text += "\",";
  const std::array<JsonField, 2> orbit = {{
      {"ecc", s.targetOrbit.eccentricity},
      {"nu0_deg", s.targetOrbit.nu0Deg},
  }};
  appendFields(text, orbit.data(), orbit.size(), "  ");
}

}  // namespace

std::string rendezvousJson(const Scenario& scenario, const RendezvousSolution& solution, const PlotTruth* truth) {
  const RendezvousDeltaV dv = rendezvousDeltaV(solution);
  // The braking impulse cancels the arrival velocity, which the report's "Braking Delta-Vx/Vy" rows show.
  const std::array<JsonField, 10> fields = {{
      {"transfer_time_min", scenario.runTimeSec / kSecondsPerMinute},
      {"tpi_dvx_mps", dv.tpiVxMps},
      {"tpi_dvy_mps", dv.tpiVyMps},
      {"tpi_dv_mps", dv.tpiMps},
      {"brake_dvx_mps", -dv.arrivalVxMps},
      {"brake_dvy_mps", -dv.arrivalVyMps},
      {"brake_dv_mps", dv.brakingMps},
      {"total_dv_mps", dv.totalMps},
      {"arrive_vx_mps", dv.arrivalVxMps},
      {"arrive_vy_mps", dv.arrivalVyMps},
  }};
  std::string text = "{";
  appendFields(text, fields.data(), fields.size(), "  ");
  if (scenario.axes == Axes::WithCrossTrack) {
    const std::array<JsonField, 3> crossTrack = {{
        {"tpi_dvz_mps", dv.tpiVzMps},
        {"brake_dvz_mps", -dv.arrivalVzMps},
        {"arrive_vz_mps", dv.arrivalVzMps},
    }};
    text += ',';
    appendFields(text, crossTrack.data(), crossTrack.size(), "  ");
  }
  if (!isClassicRun(scenario)) appendModel(text, scenario);
  if (truth != nullptr) appendTruth(text, *truth, scenario.axes);
  text += "\n}\n";
  return text;
}

}  // namespace cw
