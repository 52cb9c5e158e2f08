// The truth pass of a model's path: each worker keeps its largest distance, and the largest of those
// is the path's whatever the order the chunks ran in.
#include "plot/model_truth_path.h"

#include <algorithm>
#include <vector>

#include "base/faults.h"
#include "mechanics/motion_model.h"

namespace cw {
namespace {

// The distance between the model's dot and the truth at tSec (a larger one replaces errKm), and both
// dots' pixels in the view's plane marked unless it is the start's.
template <class Mark>
void takeModelDot(const SpatialMotion& model, const PathTruth& truth, PlotView view, double tSec, double& errKm,
                  Mark&& mark) {
  const SpatialState q = model.at(tSec);
  const SpatialState p = truth.at(tSec);
  const double err = distanceKm(q, p);
  if (err > errKm) errKm = err;
  if (tSec == 0.0) return;
  const PositionAndVelocity shownTruth = viewedState(p, view);
  const PositionAndVelocity shownModel = viewedState(q, view);
  mark(shownTruth.xKm, shownTruth.yKm, shownModel.xKm, shownModel.yKm);
}

std::optional<SpatialState> arrivalOf(const Scenario& s, const PathTruth& truth, bool rendezvous) {
  if (!rendezvous) return std::nullopt;
  return truth.at(s.runTimeSec);
}

}  // namespace

TruthSummary drawModelTruthPath(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                                const PathTimes& dots, LongWork& work, GraphicsScreen* pathLayer, PlotView view) {
  FloatingPointFlagsGuard aside;
  const SpatialMotion model(s);
  const PathTruth truth(s, frame);
  std::vector<double> largest(static_cast<std::size_t>(work.threads()), 0.0);
  work.run(dots.dotCount(),
           [&](std::int64_t first, std::int64_t end, int worker) {
             double errKm = largest[static_cast<std::size_t>(worker)];
             forEachDotTime(dots, first, end, [&](std::int64_t, double tSec) {
               work.spent(worker, kModelTruthDotUnits);
               takeModelDot(model, truth, view, tSec, errKm, [&](double x, double y, double modelX, double modelY) {
                 layer.plotPointShared(x, y);
                 if (pathLayer != nullptr) pathLayer->plotPointShared(modelX, modelY);
               });
             });
             largest[static_cast<std::size_t>(worker)] = errKm;
           },
           {.cost = LongWork::Cost::Told, .unitsPerItem = kModelTruthDotUnits});
  TruthSummary summary;
  summary.maxErrKm = *std::max_element(largest.begin(), largest.end());
  summary.arrival = arrivalOf(s, truth, rendezvous);
  return summary;
}

TruthSummary drawModelTruthPathOneThread(GraphicsScreen& layer, const Scenario& s, TruthFrame frame, bool rendezvous,
                                         PlotView view) {
  FloatingPointFlagsGuard aside;
  const SpatialMotion model(s);
  const PathTruth truth(s, frame);
  TruthSummary summary;
  forEachSummedTime(s.stepSec, s.runTimeSec, [&](double tSec) {
    takeModelDot(model, truth, view, tSec, summary.maxErrKm,
                 [&](double x, double y, double, double) { layer.plotPoint(x, y); });
  });
  summary.arrival = arrivalOf(s, truth, rendezvous);
  return summary;
}

}  // namespace cw
