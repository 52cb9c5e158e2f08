// The places a fatal error report names ("Error 5 at pgm-ctr: 181"): one fixed number for each
// place in the program that can stop it, so that a report stays the same however the code changes.
#pragma once

namespace cw {

enum class ReportPlace : int {
  kLine = 7,                // a dialog's line, placed at its row (app/screen_line)
  kPlotTitle = 51,          // the plot's title (plot/plot_screen)
  kPlotPanelLine = 57,      // a line of the plot's side panels
  kPlotFont = 181,          // the plot's font: without one the plot cannot be drawn
  kPlotDirection = 213,     // a direction label of the plot's axes
  kPlotLegend = 229,        // the plot's legend of the two paths (with the truth)
  kPlotTruthAgainst = 241,  // the truth held against a CW motion that is not a number at some dot
};

constexpr int placeNumber(ReportPlace place) { return static_cast<int>(place); }

}  // namespace cw
