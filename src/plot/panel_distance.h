// A distance as the plot's panel rows show it: in metres below 1 km, where the field's two decimals
// of a km would hide what it is.
#pragma once

#include <string_view>

#include "mechanics/units.h"

namespace cw {

struct PanelDistance {
  double value = 0.0;
  std::string_view unit;  // " m" or " km", after the field
};

inline PanelDistance panelDistance(double km) {
  if (km < 1.0) return {km * kMetresPerKm, " m"};
  return {km, " km"};
}

}  // namespace cw
