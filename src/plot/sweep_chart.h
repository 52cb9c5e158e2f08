// The sweep's chart on the graphics screen: total delta-V against transfer time, in the plot's font and colours.
#pragma once

#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"

namespace cw {

// Clears the screen and draws the chart: title and inputs, numbered ticks on both axes (delta-V on
// a logarithmic axis when the values span more than two decades), the curve, the least total
// delta-V marked and labelled, the singular times as dotted lines and the orbital period's
// multiples on the time axis.
void drawSweepChart(GraphicsScreen& screen, const RendezvousSweep& sweep, const SweepSummary& summary);

}  // namespace cw
