// The target's circular orbit and the closed-form (Clohessy-Wiltshire) motion of the secondary relative to it.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "base/portable_math.h"
#include "mechanics/scenario.h"
#include "mechanics/units.h"

namespace cw {

// The Earth's equatorial radius, km (6378.140 km in the IAU 1976 system of astronomical constants).
constexpr double kEarthRadiusKm = 6378.14;
// The Earth's gravitational parameter GM, km^3/s^2: the value the program has always used (the
// IAU 1976 system gives 398600.5); every shown orbit and transcript depends on its digits.
constexpr double kEarthMuKm3PerS2 = 398600.485;
constexpr double kTwoPi = 2.0 * kPi;  // radians in one revolution

// Circular orbit of the target from altitudeKm: sets orbitRadiusKm, meanMotionRadS and periodSec.
void computeOrbit(Scenario& s);

// A scenario whose target is in the circular orbit at altitudeKm (km), every other field as a
// fresh Scenario has it.
Scenario circularOrbitAt(double altitudeKm);

// Along-track velocity (km/s) that gives a closed relative orbit from y0Km (km) and meanMotionRadS; sets vx0KmS.
void synchronousVx0(Scenario& s);

// A position in the target-centred frame: along-track xKm and radial yKm, km.
struct Position {
  double xKm, yKm;
};

// Target-centred in-plane position at tSec seconds after the start.
Position relativePosition(const Scenario& s, double tSec);

// Where position() can put a point, km, target-centred frame.
struct PositionBox {
  double xLoKm, xHiKm, yLoKm, yHiKm;
};

// How far a position that forEachTurnedPosition gives can be from what position() gives at the same
// time, km, either way in x and in y.
struct TurnReach {
  double xKm, yKm;
};

// A position with the velocity there (km, km/s), from one sine and cosine.
struct PositionAndVelocity {
  double xKm, yKm, vxKmS, vyKmS;
};

// A relative state with the cross-track axis too: the in-plane state, and z (km, along the target's
// orbit normal) with its rate (km/s).
struct SpatialState {
  PositionAndVelocity plane;
  double zKm = 0.0;
  double vzKmS = 0.0;
};

// Which plane of the motion a path shows: the orbit plane (x along-track, y radial) or the
// cross-track view from above (x along-track, and in y's place z, cross-track).
enum class PlotView { InPlane, CrossTrack };

// The same motion with its time-independent terms formed once, for paths of many points; gives
// exactly what relativePosition gives. In the cross-track view its y is z = z0 cos nt + (z'0 / n)
// sin nt (the cross-track motion, decoupled from the in-plane one), its x the same as in the plane.
class RelativeMotion {
 public:
  explicit RelativeMotion(const Scenario& s, PlotView view = PlotView::InPlane);
  // Target-centred frame: along-track xKm and radial yKm (km) at tSec seconds. Terms are added left
  // to right in the order constant, secular, cosine, sine, so that the last digits shown stay the same.
  Position position(double tSec) const {
    const libm::SinCos t = libm::sincos(n_ * tSec);
    const Position p = positionFrom(tSec, t.cos, t.sin);
    if (!(std::isfinite(p.xKm) && std::isfinite(p.yKm))) [[unlikely]]
      noteFaultsAt(tSec, Formed::Position);
    return p;
  }
  // Target-centred frame: the position (km) exactly as position() gives it, and the velocity
  // there (km/s), the time derivative of the same closed form, at tSec seconds.
  PositionAndVelocity positionAndVelocity(double tSec) const {
    const libm::SinCos t = libm::sincos(n_ * tSec);
    const PositionAndVelocity p = stateFrom(tSec, t.cos, t.sin);
    if (!(std::isfinite(p.xKm) && std::isfinite(p.yKm) && std::isfinite(p.vxKmS) && std::isfinite(p.vyKmS)))
        [[unlikely]]
      noteFaultsAt(tSec, Formed::PositionAndVelocity);
    return p;
  }
  // positionAndVelocity() from c and sn, the cosine and sine of meanMotionRadS * tSec, formed by
  // the caller; notes no fault.
  PositionAndVelocity stateFrom(double tSec, double c, double sn) const {
    const Position at = positionFrom(tSec, c, sn);
    PositionAndVelocity p;
    p.xKm = at.xKm;
    p.yKm = at.yKm;
    p.vxKmS = xSecularKmS_ + n_ * (c * xSinKm_ - sn * xCosKm_);
    p.vyKmS = n_ * (c * ySinKm_ - sn * yCosKm_);
    return p;
  }
  // A box holding what position() gives at every double time in [tLoSec, tHiSec] (0 <= tLoSec <=
  // tRefSec <= tHiSec), from what positionAndVelocity gave at tRefSec: the motion over the span
  // plus a generous bound on the rounding of every operation and of sin and cos. nullopt when some
  // value is so large (or not finite) that the operations might overflow: those points must each
  // be computed.
  std::optional<PositionBox> boxAround(double tRefSec, const PositionAndVelocity& ref, double tLoSec,
                                       double tHiSec) const;

  // The positions of the dots at tSec = startSec + j * incrementSec, j = 0 .. count - 1 (each time
  // an exact double, as those within a run of a path are), with one sine and cosine for them all:
  // the first dot's are turned by the increment's angle from one dot to the next. fn(j, tSec, p)
  // takes each position p, which lies within turnReach of what position(tSec) gives.
  template <class Fn>
  void forEachTurnedPosition(double startSec, double incrementSec, std::int64_t count, Fn&& fn) const {
    const libm::SinCos turn = libm::sincos(n_ * incrementSec);
    const libm::SinCos at = libm::sincos(n_ * startSec);
    double c = at.cos;
    double sn = at.sin;
    for (std::int64_t j = 0; j < count; ++j) {
      const double tSec = startSec + static_cast<double>(j) * incrementSec;
      fn(j, tSec, positionFrom(tSec, c, sn));
      const double nextCos = c * turn.cos - sn * turn.sin;
      sn = sn * turn.cos + c * turn.sin;
      c = nextCos;
    }
  }
  // The reach of forEachTurnedPosition's positions for count dots incrementSec apart, none later
  // than tHiSec (0 <= every time <= tHiSec): the error of sin and cos and of the rounding of their
  // angles, the turns' own (each a few units of 2^-53, taken as 2^-48), and the rounding of the
  // positions formed from them. nullopt where some value is too large (or not finite) for the
  // bound, or a turn is a radian or more: those dots must each be computed.
  std::optional<TurnReach> turnReach(double incrementSec, std::int64_t count, double tHiSec) const;

  // position() from c and sn, the cosine and sine of meanMotionRadS * tSec, formed by the caller (who
  // needs them too).
  Position positionFrom(double tSec, double c, double sn) const {
    return {xConstKm_ + tSec * xSecularKmS_ + c * xCosKm_ + sn * xSinKm_, yConstKm_ + c * yCosKm_ + sn * ySinKm_};
  }

 private:
  // Does the arithmetic of position(tSec) (and of the velocity) again, noting the faults it raises:
  // a fault there always leaves a result that is not finite, so only such results come here.
  enum class Formed { Position, PositionAndVelocity };
  void noteFaultsAt(double tSec, Formed formed) const;

  double n_;
  double xConstKm_, xSecularKmS_, xCosKm_, xSinKm_;
  double yConstKm_, yCosKm_, ySinKm_;
};

// The CW state in all three axes at tSec, from the motion of the plane and that of the cross-track
// view (RelativeMotion(s, PlotView::CrossTrack)), c and sn the cosine and sine of n tSec; notes no fault.
inline SpatialState spatialStateFrom(const RelativeMotion& plane, const RelativeMotion& crossTrack, double tSec,
                                     double c, double sn) {
  const PositionAndVelocity z = crossTrack.stateFrom(tSec, c, sn);
  return {plane.stateFrom(tSec, c, sn), z.yKm, z.vyKmS};
}

// A state in the view's plane, as the view's motion holds it: x, and y or (cross-track) z in y's place.
inline PositionAndVelocity viewedState(const SpatialState& p, PlotView view) {
  if (view == PlotView::CrossTrack) return {p.plane.xKm, p.zKm, p.plane.vxKmS, p.vzKmS};
  return p.plane;
}

}  // namespace cw
