// The real (two-body) path beside a path that is not the classic CW one (an eccentric target, or the
// Yamanaka-Ankersen motion): every dot's truth and the model's state computed, no block settled.
#pragma once

#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"
#include "plot/graphics_screen.h"
#include "plot/path_times.h"
#include "plot/truth_path.h"
#include "work/long_work.h"

namespace cw {

// What drawTruthPath does, for such a run: the truth's pixel of every dot but the start's on layer,
// the model's own on pathLayer if set, the largest distance between the two over all three axes and
// a rendezvous's arrival. The same on any number of threads; records no fault.
TruthSummary drawModelTruthPath(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                                const PathTimes& dots, LongWork& work, GraphicsScreen* pathLayer, PlotView view);
// The same one dot after the other, adding up the step.
TruthSummary drawModelTruthPathOneThread(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                                         PlotView view);

}  // namespace cw
