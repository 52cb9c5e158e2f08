// The least distance to the target and a keep-out sphere's crossings over a span: samples a few dozen times an orbit,
// each root between two samples refined on the closed form by Brent's method.
#include "mechanics/closest_approach.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "base/portable_math.h"
#include "mechanics/orbit.h"

namespace cw {

namespace {

// The in-plane and the cross-track motion, from one sine and cosine per time.
class Motion {
 public:
  explicit Motion(const Scenario& s)
      : inPlane_(s), crossTrack_(s, PlotView::CrossTrack), n_(s.meanMotionRadS), axes_(s.axes) {}

  RelativeState state(double tSec) const {
    const libm::SinCos k = libm::sincos(n_ * tSec);
    const PositionAndVelocity p = inPlane_.stateFrom(tSec, k.cos, k.sin);
    RelativeState r;
    r.xKm = p.xKm;
    r.yKm = p.yKm;
    r.vxKmS = p.vxKmS;
    r.vyKmS = p.vyKmS;
    if (axes_ == Axes::WithCrossTrack) {
      const PositionAndVelocity z = crossTrack_.stateFrom(tSec, k.cos, k.sin);
      r.zKm = z.yKm;
      r.vzKmS = z.vyKmS;
    }
    return r;
  }

 private:
  RelativeMotion inPlane_;
  RelativeMotion crossTrack_;  // its y is z
  double n_;
  Axes axes_;
};

// The measured distance squared at one time, and half its time derivative (km^2, km^2/s).
struct Sample {
  double tSec;
  double squareKm2;
  double halfRateKm2S;
};

Sample sampleOf(const RelativeState& r, double tSec, Distance distance) {
  const double yz = r.yKm * r.yKm + r.zKm * r.zKm;
  const double yzRate = r.yKm * r.vyKmS + r.zKm * r.vzKmS;
  if (distance == Distance::RadialCrossTrack) return {tSec, yz, yzRate};
  return {tSec, r.xKm * r.xKm + yz, r.xKm * r.vxKmS + yzRate};
}

// Brent's roots are found to a few units in the last place of the time, and never finer than this.
constexpr double kRootToleranceSec = 1e-12;
constexpr int kMostRootIterations = 200;  // far more than any root needs; a bound for values that are not finite

// The root of f in the bracket [a, b], where fa = f(a) and fb = f(b) have opposite signs, neither
// zero (Brent's method: inverse quadratic interpolation and secants, falling back to bisection):
// the bracket's end where |f| is least once the bracket is within the tolerance.
template <class F>
double brentRoot(const F& f, double a, double b, double fa, double fb) {
  double c = a;
  double fc = fa;
  double d = b - a;
  double e = d;
  for (int i = 0; i < kMostRootIterations; ++i) {
    if ((fb > 0.0) == (fc > 0.0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2.0 * std::numeric_limits<double>::epsilon() * std::fabs(b) + 0.5 * kRootToleranceSec;
    const double m = 0.5 * (c - b);
    if (!(std::fabs(m) > tol) || fb == 0.0) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p;
      double q;
      if (a == c) {
        p = 2.0 * m * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0)
        q = -q;
      else
        p = -p;
      if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = m;
      }
    } else {
      d = m;
      e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol);
    fb = f(b);
  }
  return b;
}

// The samples of a span: its start, then equal intervals of at most a period / kSamplesPerOrbit,
// ending on its end exactly.
class SampleTimes {
 public:
  SampleTimes(const Scenario& s, const TimeSpan& span) : span_(span) {
    assert(std::isfinite(span.startSec) && std::isfinite(span.endSec) && span.startSec <= span.endSec);
    const double wanted = std::ceil((span.endSec - span.startSec) * kSamplesPerOrbit / s.periodSec);
    const double most = static_cast<double>(kMostSampleIntervals);
    intervals_ = static_cast<std::int64_t>(std::clamp(std::isnan(wanted) ? 1.0 : wanted, 1.0, most));
    stepSec_ = (span.endSec - span.startSec) / static_cast<double>(intervals_);
  }
  std::int64_t intervals() const { return intervals_; }
  double timeAt(std::int64_t k) const {
    return k == intervals_ ? span_.endSec : span_.startSec + static_cast<double>(k) * stepSec_;
  }

 private:
  TimeSpan span_;
  std::int64_t intervals_;
  double stepSec_;
};

// Which turns of the distance cut the pieces: its leasts only (where the squared distance's derivative
// goes from - to +), or every turn (either way), so that over each piece the distance is monotone.
enum class Cuts { AtLeasts, AtEveryTurn };

// Calls piece(a, b) in time order for the pieces of the span between consecutive samples, each cut
// once more where the derivative of the squared distance changes sign inside it (the way cuts asks),
// at its root refined on the closed form. The pieces' ends are the same samples where they meet.
template <class Piece>
void forEachPiece(const Motion& motion, const SampleTimes& times, Distance distance, Cuts cuts, Piece&& piece) {
  const auto at = [&](double tSec) { return sampleOf(motion.state(tSec), tSec, distance); };
  const auto rate = [&](double tSec) { return at(tSec).halfRateKm2S; };
  Sample a = at(times.timeAt(0));
  for (std::int64_t k = 1; k <= times.intervals(); ++k) {
    const Sample b = at(times.timeAt(k));
    const bool least = a.halfRateKm2S < 0.0 && b.halfRateKm2S > 0.0;
    const bool most = a.halfRateKm2S > 0.0 && b.halfRateKm2S < 0.0;
    if (least || (most && cuts == Cuts::AtEveryTurn)) {
      const Sample c = at(brentRoot(rate, a.tSec, b.tSec, a.halfRateKm2S, b.halfRateKm2S));
      piece(a, c);
      piece(c, b);
    } else {
      piece(a, b);
    }
    a = b;
  }
}

}  // namespace

RelativeState stateAt(const Scenario& s, double tSec) { return Motion(s).state(tSec); }

// Every sample and every refined least is a candidate, in time order: the first of equal distances stays.
ClosestApproach closestApproach(const Scenario& s, const TimeSpan& span, Distance distance) {
  const Motion motion(s);
  Sample best = sampleOf(motion.state(span.startSec), span.startSec, distance);
  forEachPiece(motion, SampleTimes(s, span), distance, Cuts::AtLeasts, [&](const Sample&, const Sample& b) {
    if (b.squareKm2 < best.squareKm2) best = b;
  });
  const RelativeState r = motion.state(best.tSec);
  return {std::sqrt(best.squareKm2), best.tSec, r.xKm, r.yKm, r.zKm};
}

// Inside is the range below radiusKm: a piece that starts at or above it and ends below it enters
// there, one that starts below it and ends at or above it leaves there.
KeepOut keepOutSphere(const Scenario& s, const TimeSpan& span, double radiusKm) {
  const Motion motion(s);
  const double radiusSquareKm2 = radiusKm * radiusKm;
  const auto excess = [&](double tSec) {
    return sampleOf(motion.state(tSec), tSec, Distance::Range).squareKm2 - radiusSquareKm2;
  };
  const auto crossing = [&](const Sample& a, const Sample& b) {
    const double fa = a.squareKm2 - radiusSquareKm2;
    return fa == 0.0 ? a.tSec : brentRoot(excess, a.tSec, b.tSec, fa, b.squareKm2 - radiusSquareKm2);
  };
  KeepOut out;
  double enteredSec = span.startSec;
  bool inside = excess(span.startSec) < 0.0;
  if (inside) out.entrySec = span.startSec;
  forEachPiece(motion, SampleTimes(s, span), Distance::Range, Cuts::AtEveryTurn, [&](const Sample& a, const Sample& b) {
    const bool endsInside = b.squareKm2 < radiusSquareKm2;
    if (!inside && endsInside) {
      enteredSec = crossing(a, b);
      if (!out.entrySec) out.entrySec = enteredSec;
    } else if (inside && !endsInside) {
      out.insideSec += crossing(a, b) - enteredSec;
    }
    inside = endsInside;
  });
  if (inside) out.insideSec += span.endSec - enteredSec;
  return out;
}

}  // namespace cw
