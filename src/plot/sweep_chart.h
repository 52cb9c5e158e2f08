// The sweep's chart on the graphics screen: total delta-V against transfer time, in the plot's font
// and colours, and with the truth the miss distance on an axis of its own.
#pragma once

#include <vector>

#include "mechanics/rendezvous_sweep.h"
#include "plot/graphics_screen.h"
#include "plot/sweep_curve.h"

namespace cw {

// The chart's world window: its unit square is the data box, narrower when a miss axis stands to
// its right. Set it on a screen before building curves with it.
void setSweepChartWindow(GraphicsScreen& screen, bool withMissAxis);

// The curves from every row of the sweep, one after the other, through the chart's window.
SweepCurves sweepCurvesOf(const RendezvousSweep& sweep);

// Clears the screen and draws the chart: title and inputs, numbered ticks on both axes (delta-V on
// a logarithmic axis when the values span more than two decades), the curve, the least total
// delta-V marked and labelled, the singular times as dotted lines (for a start off the plane the
// cross-track ones as dashed lines of their own, with a legend naming both) and the orbital
// period's multiples on the time axis; with the miss curve, it in light magenta on an axis of its own at the
// right, under everything else.
void drawSweepChart(GraphicsScreen& screen, const RendezvousSweep& sweep, const SweepSummary& summary,
                    const SweepCurves& curves);
// The same with the curves formed here from the rows.
void drawSweepChart(GraphicsScreen& screen, const RendezvousSweep& sweep, const SweepSummary& summary);

// Over a drawn chart (--safety): the pixel columns of the data box where unsafeColumns holds (one
// flag per pixel column of the screen; none where it is empty) shaded in dark grey under everything
// drawn, and at the left of the title row the shading's sample and its name.
void shadeUnsafeSweepSpans(GraphicsScreen& screen, const std::vector<bool>& unsafeColumns, bool withMissAxis);

}  // namespace cw
