// What the plot shows of an approach's safety (--safety): the rows under the right panel, the keep-out
// sphere's circle, the closest point marked and the drift after a missed braking impulse drawn dim.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "console/console.h"
#include "mechanics/closest_approach.h"
#include "mechanics/orbit.h"
#include "mechanics/safety.h"
#include "mechanics/scenario.h"
#include "mechanics/truth_motion.h"
#include "plot/font.h"
#include "plot/graphics_screen.h"
#include "work/long_work.h"

namespace cw {

// The colours of the safety marks: apart from the path (white) and the truth (light red).
inline constexpr std::uint8_t kColourKeepOut = kColourYellow;
inline constexpr std::uint8_t kColourClosest = kColourLightGreen;
inline constexpr std::uint8_t kColourDrift = kColourDarkGrey;  // the missed brake's drift, dim
inline constexpr std::uint8_t kColourDriftTruth = kColourRed;  // its two-body path, dim red

// How near one path comes to the target over its span: the least range and, with the cross-track
// axis, the least radial / cross-track distance (each with its time and place), and the keep-out
// sphere's first entry and time inside.
struct PathCloseness {
  ClosestApproach closest;
  std::optional<ClosestApproach> radialCrossTrack;  // with the cross-track axis
  KeepOut keepOut;
};

// A drift after a missed burn: its free motion (from its own t = 0) and how near it comes; with the
// truth, the start whose two-body motion is the real drift (the missed TPI's: the same; the missed
// brake's: the real transfer's state at arrival, which it coasts on from) and that motion's least
// range at the drift's dots.
struct MissedBurnDrift {
  Scenario drift;
  PathCloseness closeness;
  std::optional<Scenario> truthDrift;
  std::optional<ClosestApproach> truthClosest;
};

// What a rendezvous adds: the drifts after a missed brake (from arrival, one orbit) and a missed TPI
// (from the start at rest, one orbit), and the worst dot of the transfer's day-long drifts.
struct RendezvousSafety {
  MissedBurnDrift brake;
  bool collisionCourse = false;  // aimed at the target: the brake's drift starts at range 0
  MissedBurnDrift tpi;
  WorstDrift passive;
  double driftHours = kDefaultDriftHours;
};

// Everything one plot shows of the safety checks; both views of a selection show the same.
struct PlotSafety {
  double keepOutRadiusKm = 0.0;
  Axes axes = Axes::InPlane;
  PathCloseness path;                      // the plotted path (a rendezvous's up to arrival)
  std::optional<RendezvousSafety> missed;  // mode 3
  std::optional<TruthFrame> truth;         // the brake's drift drawn with its two-body path too
};

// The right panel's rows under the existing ones (from row 11, col 62): the path's least range
// ("Rmin", in metres below 1 km), its time ("at"), the keep-out entry ("Kin", "never" where it is
// never entered) and time inside ("Kdur"), with the cross-track axis the least radial / cross-track
// distance ("RCmn"); for a rendezvous under them the missed brake's drift (or that it starts on a
// collision course), the missed TPI's and the worst dot of the day's drifts ("Rmin", "dot").
void writeSafetyPanel(Console& console, const PlotSafety& safety);

// What drawSafetyMarks is guessed to cost, in LongWork::spent's units (the brake's drift's dots, and
// with the truth its truth's), for the progress note.
std::int64_t safetyMarkUnits(const PlotSafety& safety);

// Over a finished plot of half-range halfRangeKm in the view: the keep-out sphere's circle where its
// radius is more than a pixel and the brake's drift (its dots after the first, and with the truth its
// two-body path), each under everything drawn, then the closest point marked over it (a small cross).
// setWindow sets the plot's world window on a layer. Records no fault.
void drawSafetyMarks(GraphicsScreen& screen, const Font& font, const std::function<void(GraphicsScreen&)>& setWindow,
                     const PlotSafety& safety, double halfRangeKm, PlotView view, LongWork& work);

}  // namespace cw
