// Writes the rendezvous solution's fields as one flat JSON object, named as the sweep's CSV columns.
#include "app/rendezvous_json.h"

#include <array>
#include <cmath>
#include <string_view>

#include "base/shortest_number.h"
#include "mechanics/rendezvous.h"
#include "mechanics/units.h"

namespace cw {
namespace {

struct JsonField {
  std::string_view name;
  double value;
};

}  // namespace

std::string rendezvousJson(const Scenario& scenario, const RendezvousSolution& solution) {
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
  for (std::size_t i = 0; i < fields.size(); ++i) {
    text += i == 0 ? "\n  \"" : ",\n  \"";
    text += fields[i].name;
    text += "\": ";
    if (std::isfinite(fields[i].value))
      appendShortest(text, fields[i].value);
    else
      text += "null";
  }
  text += "\n}\n";
  return text;
}

}  // namespace cw
