// The plot: title, side panels, axes, labels, ticks and the path on the graphics screen, then a key.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "mechanics/scenario.h"
#include "plot/font.h"

namespace cw {

constexpr double PLOT_ASPECT = 1.32;
// The path is drawn (and sampled) for at most this many steps, so a run of absurd length still ends.
constexpr std::int64_t kMaxPathSteps = 20'000'000;

// Shows the plot of the scenario's path on a fresh graphics screen, waits for a key and returns
// with the text screen blank. Without a font the graphics screen cannot be shown: fatal error 5.
// maxPathSteps bounds the dots drawn after the first.
void drawPlot(Console& console, const Scenario& scenario, const Font* font, std::int64_t maxPathSteps = kMaxPathSteps);

}  // namespace cw
