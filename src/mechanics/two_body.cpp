// Two-body propagation: Kepler's equation by Newton's method (sine and cosine carried along by
// their series once the steps are small), and the universal Kepler equation with Stumpff functions,
// by Newton's method kept inside a bracket.
#include "mechanics/two_body.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "base/portable_math.h"
#include "mechanics/orbit.h"
#include "mechanics/units.h"

namespace cw {
namespace {

// 2 pi as the sum of a double of 33 significant bits and the rest (Cody and Waite's reduction).
constexpr double kTwoPiHigh = 0x1.921fb544p+2;
constexpr double kTwoPiLow = 0x1.0b4611a626331p-32;
constexpr int kMaxNewtonSteps = 100;
// Newton's steps and bisections of the universal Kepler equation for an escaping orbit: a bisection
// at least every other step, so that even from a poor start the bracket closes in time.
constexpr int kMaxEscapingSteps = 200;
constexpr int kMaxBracketWidenings = 2100;  // doubling from the smallest double reaches any double
// Below this step sin and cos move on by their series (its next term is below 2^-80).
constexpr double kSeriesStepRad = 0x1p-8;
// The error left after a Halley step of this size (about the step cubed, times at most e / (1 - e)^3
// < 10^3 below kKeplerMaxEccentricity) is below 2^-55 rad.
constexpr double kHalleyLastStepRad = 0x1p-26;
// Stumpff functions by their series below this |z| (the twentieth term is below 2^-100).
constexpr double kStumpffSeriesBound = 1.0;
constexpr int kStumpffSeriesTerms = 20;

// sin and cos of x + d from those of x, |d| <= kSeriesStepRad.
libm::SinCos advanceSinCos(double d, libm::SinCos x) {
  // Taylor's coefficients 1 / k!, as products: the divisions would cost more than the rest.
  constexpr double k3 = 1.0 / 6.0, k5 = 1.0 / 120.0, k7 = 1.0 / 5040.0, k9 = 1.0 / 362880.0;
  constexpr double k2 = 0.5, k4 = 1.0 / 24.0, k6 = 1.0 / 720.0, k8 = 1.0 / 40320.0;
  const double d2 = d * d;
  const double sd = d + d * d2 * (-k3 + d2 * (k5 + d2 * (-k7 + d2 * k9)));
  const double cd = 1.0 + d2 * (-k2 + d2 * (k4 + d2 * (-k6 + d2 * k8)));
  return {x.sin * cd + x.cos * sd, x.cos * cd - x.sin * sd};
}

// The eccentric anomaly E, rad, with its sine and cosine.
struct EccentricAnomaly {
  double rad;
  libm::SinCos sinCos;
};

// E - e sin E = m for |m| <= pi, 0 <= e < kKeplerMaxEccentricity. Halley's steps: from E = m two of
// them leave no error a double can show for the small eccentricities of relative motion.
EccentricAnomaly solveKepler(double m, double e) {
  EccentricAnomaly a{e < 0.1 ? m : m + 0.85 * e * (m >= 0.0 ? 1.0 : -1.0), {}};
  a.sinCos = libm::sincos(a.rad);
  for (int k = 0; k < kMaxNewtonSteps; ++k) {
    const double f = a.rad - e * a.sinCos.sin - m;
    const double f1 = 1.0 - e * a.sinCos.cos;
    const double d = -2.0 * f * f1 / (2.0 * f1 * f1 - f * e * a.sinCos.sin);
    a.rad += d;
    a.sinCos = std::fabs(d) <= kSeriesStepRad ? advanceSinCos(d, a.sinCos) : libm::sincos(a.rad);
    // Halley's steps cube the error: after one below kHalleyLastStepRad the next is below the last bit.
    if (!(std::fabs(d) > kHalleyLastStepRad)) break;
  }
  return a;
}

// From the hyperbolic anomaly: 2 atan(sqrt((e + 1) / (e - 1)) tanh(H / 2)).
double hyperbolaTrueAnomaly(double bigH, double factor) { return 2.0 * libm::atan(factor * libm::tanh(0.5 * bigH)); }

// e sinh H - H = m >= 0 for e > 1 by Newton's method from h0 above the root (the function is convex
// for H > 0, so the steps close in monotonically), until a step is below tolerance (1 + H).
double solveHyperbolicKeplerFrom(double m, double e, double h0, double tolerance) {
  double h = h0;
  for (int k = 0; k < kMaxNewtonSteps; ++k) {
    const double f = e * libm::sinh(h) - h - m;
    const double d = f / (e * libm::cosh(h) - 1.0);
    h -= d;
    if (!(std::fabs(d) > tolerance * (1.0 + h))) break;
  }
  return h;
}

// e sinh H - H = m for e >= kHyperbolicMinEccentricity, from Danby's start (the function is odd).
double solveHyperbolicKepler(double m, double e) {
  const double sign = m < 0.0 ? -1.0 : 1.0;
  const double am = std::fabs(m);
  return sign * solveHyperbolicKeplerFrom(am, e, libm::log(2.0 * am / e + 1.8), 0x1p-53);
}

struct Stumpff {
  double c;  // C(z) = (1 - cos sqrt z) / z
  double s;  // S(z) = (sqrt z - sin sqrt z) / sqrt z^3
};

Stumpff stumpff(double z) {
  if (std::fabs(z) < kStumpffSeriesBound) {
    // C = sum (-z)^k / (2k + 2)!, S = sum (-z)^k / (2k + 3)!, from the smallest term up.
    double termC[kStumpffSeriesTerms];
    double termS[kStumpffSeriesTerms];
    double tc = 0.5;
    double ts = 1.0 / 6.0;
    for (int k = 0; k < kStumpffSeriesTerms; ++k) {
      termC[k] = tc;
      termS[k] = ts;
      tc *= -z / ((2.0 * k + 3.0) * (2.0 * k + 4.0));
      ts *= -z / ((2.0 * k + 4.0) * (2.0 * k + 5.0));
    }
    Stumpff st{0.0, 0.0};
    for (int k = kStumpffSeriesTerms - 1; k >= 0; --k) {
      st.c += termC[k];
      st.s += termS[k];
    }
    return st;
  }
  if (z > 0.0) {
    const double w = std::sqrt(z);
    const double h = libm::sin(0.5 * w);
    return {2.0 * h * h / z, (w - libm::sin(w)) / (z * w)};
  }
  const double w = std::sqrt(-z);
  const double h = libm::sinh(0.5 * w);
  return {2.0 * h * h / -z, (libm::sinh(w) - w) / (-z * w)};
}

// Double-double arithmetic (Dekker's, without fused products): a value as the unevaluated sum of two
// doubles, good to about 2^-104 of it.
struct Wide {
  double hi;
  double lo;
};

Wide twoSum(double a, double b) {
  const double s = a + b;
  const double v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}

// a as hi + lo with each half 26 bits or fewer, so that their products are exact.
Wide split(double a) {
  constexpr double kSplitter = 0x1p27 + 1.0;
  const double c = kSplitter * a;
  const double hi = c - (c - a);
  return {hi, a - hi};
}

Wide twoProduct(double a, double b) {
  const double p = a * b;
  const Wide x = split(a), y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide add(Wide a, Wide b) {
  const Wide s = twoSum(a.hi, b.hi);
  return twoSum(s.hi, s.lo + a.lo + b.lo);
}

// n / d: the quotient's double, corrected by what it leaves of n.
Wide divide(Wide n, Wide d) {
  const double q = n.hi / d.hi;
  const Wide qd = twoProduct(q, d.hi);
  const double rest = ((n.hi - qd.hi) - qd.lo + n.lo - q * d.lo) / d.hi;
  return twoSum(q, rest);
}

// 1 / a of an escaping orbit, 2 / r - v^2 / mu: near e = 1 a small difference of two terms of
// 2 / r's size, whose rounding in double alone (some 10^-20 per km) would move the position by
// 1e-7 km within 1e5 minutes of a nearly parabolic flight.
double escapingAlphaPerKm(const InertialState& s, double mu) {
  const Wide r2 = add(twoProduct(s.xKm, s.xKm), twoProduct(s.yKm, s.yKm));
  const double root = std::sqrt(r2.hi);
  const Wide rootSquared = twoProduct(root, root);
  const Wide r = twoSum(root, ((r2.hi - rootSquared.hi) - rootSquared.lo + r2.lo) / (2.0 * root));
  const Wide twoOverR = divide({2.0, 0.0}, r);
  const Wide v2 = add(twoProduct(s.vxKmS, s.vxKmS), twoProduct(s.vyKmS, s.vyKmS));
  const Wide v2OverMu = divide(v2, {mu, 0.0});
  const Wide alpha = add(twoOverR, {-v2OverMu.hi, -v2OverMu.lo});
  return alpha.hi + alpha.lo;
}

}  // namespace

double ellipseTrueAnomaly(double bigE, double beta) {
  const libm::SinCos t = libm::sincos(bigE);
  return bigE + 2.0 * libm::atan(beta * t.sin / (1.0 - beta * t.cos));
}

double orbitEnergyKm2S2(const InertialState& s, double muKm3S2) {
  return 0.5 * (s.vxKmS * s.vxKmS + s.vyKmS * s.vyKmS) - muKm3S2 / libm::hypot(s.xKm, s.yKm);
}

double angularMomentumKm2S(const InertialState& s) { return s.xKm * s.vyKmS - s.yKm * s.vxKmS; }

KeplerOrbit::KeplerOrbit(const InertialState& start, double muKm3S2)
    : start_(start), mu_(muKm3S2), sqrtMu_(std::sqrt(muKm3S2)) {
  assert(muKm3S2 > 0);
  const InertialState& s = start;
  r0Km_ = libm::hypot(s.xKm, s.yKm);
  const double v2 = s.vxKmS * s.vxKmS + s.vyKmS * s.vyKmS;
  const double rv = s.xKm * s.vxKmS + s.yKm * s.vyKmS;
  alphaPerKm_ = 2.0 / r0Km_ - v2 / mu_;
  sigma0_ = rv / sqrtMu_;
  angle0Rad_ = libm::atan2(s.yKm, s.xKm);
  hSign_ = angularMomentumKm2S(s) >= 0.0 ? 1.0 : -1.0;
  // The eccentricity vector ((v^2 - mu / r) r - (r . v) v) / mu.
  const double k = v2 - mu_ / r0Km_;
  const double ex = (k * s.xKm - rv * s.vxKmS) / mu_;
  const double ey = (k * s.yKm - rv * s.vyKmS) / mu_;
  e_ = libm::hypot(ex, ey);
  kepler_ = alphaPerKm_ > 0.0 ? e_ < kKeplerMaxEccentricity : e_ >= kHyperbolicMinEccentricity;
  if (!kepler_ && alphaPerKm_ < 0.0) {
    const double wide = escapingAlphaPerKm(s, mu_);
    if (wide < 0.0 && std::isfinite(wide)) alphaPerKm_ = wide;
  }
  if (!kepler_) return;
  // |a|, b and n; for a hyperbola b = |a| sqrt(e^2 - 1) and n = sqrt(mu / |a|^3).
  aKm_ = 1.0 / std::fabs(alphaPerKm_);
  bKm_ = aKm_ * std::sqrt(std::fabs((1.0 - e_) * (1.0 + e_)));
  nRadS_ = std::sqrt(mu_ * std::fabs(alphaPerKm_)) * std::fabs(alphaPerKm_);
  if (e_ > 0.0) {
    px_ = ex / e_;
    py_ = ey / e_;
  } else {
    px_ = s.xKm / r0Km_;
    py_ = s.yKm / r0Km_;
  }
  qx_ = -hSign_ * py_;
  qy_ = hSign_ * px_;
  const double xi = s.xKm * px_ + s.yKm * py_;
  const double eta = s.xKm * qx_ + s.yKm * qy_;
  if (bound()) {
    e0Rad_ = libm::atan2(eta / bKm_, xi / aKm_ + e_);
    m0Rad_ = e0Rad_ - e_ * libm::sin(e0Rad_);
    nuFactor_ = e_ / (1.0 + std::sqrt((1.0 - e_) * (1.0 + e_)));
    nu0Rad_ = ellipseTrueAnomaly(e0Rad_, nuFactor_);
  } else {
    e0Rad_ = libm::asinh(eta / bKm_);  // the hyperbolic anomaly H
    m0Rad_ = e_ * libm::sinh(e0Rad_) - e0Rad_;
    nuFactor_ = std::sqrt((e_ + 1.0) / (e_ - 1.0));
    nu0Rad_ = hyperbolaTrueAnomaly(e0Rad_, nuFactor_);
  }
}

// e sinh H0 = r0 . v0 / sqrt(mu |a|) and e cosh H0 = 1 + r0 / |a| give the start's hyperbolic
// anomaly H0 = atanh(their ratio) and e; the hyperbolic Kepler equation then gives H at tSec, and
// chi = (H - H0) sqrt(|a|). Near e = 1 the equation in H loses digits, but not so many that the
// start is far from the root.
double KeplerOrbit::hyperbolicStartChi(double tSec) const {
  const double k = std::sqrt(-alphaPerKm_);
  const double eSinh = sigma0_ * k;
  const double eCosh = 1.0 - alphaPerKm_ * r0Km_;
  const double h0 = 0.5 * libm::log((eCosh + eSinh) / (eCosh - eSinh));
  const double e = std::max(eCosh / libm::cosh(h0), 1.0 + 0x1p-40);
  const double m = (eSinh - h0) + sqrtMu_ * k * k * k * tSec;
  // Near e = 1 and the periapsis the equation is nearly the cubic e H^3 / 6 = m, whose root is above
  // the equation's and far nearer it than Danby's start. To 2^-30: there sinh H - H has lost digits
  // of its own, and the universal form's steps take it on.
  const double am = std::fabs(m);
  const double h = solveHyperbolicKeplerFrom(
      am, e, std::min(libm::log(2.0 * am / e + 1.8), libm::pow(6.0 * am / e, 1.0 / 3.0)), 0x1p-30);
  return ((m < 0.0 ? -h : h) - h0) / k;
}

double KeplerOrbit::periodSec() const {
  if (!bound()) return std::numeric_limits<double>::infinity();
  return kTwoPi / (std::sqrt(mu_ * alphaPerKm_) * alphaPerKm_);
}

OrbitPoint KeplerOrbit::at(double tSec, Angle polarAngle) const {
  if (tSec == 0.0) return {start_, angle0Rad_};
  if (!kepler_) return atUniversal(tSec);
  return bound() ? atElliptic(tSec, polarAngle) : atHyperbolic(tSec, polarAngle);
}

OrbitPoint KeplerOrbit::atElliptic(double tSec, Angle polarAngle) const {
  const double m = m0Rad_ + nRadS_ * tSec;
  // m less its whole turns, by 2 pi in two parts: the first's products with the turns are exact.
  const double turns = std::nearbyint(m * (1.0 / kTwoPi));
  const double mTurn = (m - turns * kTwoPiHigh) - turns * kTwoPiLow;
  const EccentricAnomaly anomaly = solveKepler(mTurn, e_);
  const double bigE = anomaly.rad;
  const double sinE = anomaly.sinCos.sin;
  const double cosE = anomaly.sinCos.cos;
  const double xi = aKm_ * (cosE - e_);
  const double eta = bKm_ * sinE;
  const double rate = nRadS_ / (1.0 - e_ * cosE);  // dE/dt
  const double vxi = -aKm_ * sinE * rate;
  const double veta = bKm_ * cosE * rate;
  OrbitPoint p;
  p.state = {xi * px_ + eta * qx_, xi * py_ + eta * qy_, vxi * px_ + veta * qx_, vxi * py_ + veta * qy_};
  if (polarAngle == Angle::Give)
    p.polarAngleRad = angle0Rad_ + hSign_ * (ellipseTrueAnomaly(bigE + turns * kTwoPi, nuFactor_) - nu0Rad_);
  return p;
}

OrbitPoint KeplerOrbit::atHyperbolic(double tSec, Angle polarAngle) const {
  const double m = m0Rad_ + nRadS_ * tSec;
  const double bigH = solveHyperbolicKepler(m, e_);
  const double ch = libm::cosh(bigH);
  const double sh = libm::sinh(bigH);
  const double xi = aKm_ * (e_ - ch);
  const double eta = bKm_ * sh;
  const double rate = nRadS_ / (e_ * ch - 1.0);  // dH/dt
  const double vxi = -aKm_ * sh * rate;
  const double veta = bKm_ * ch * rate;
  OrbitPoint p;
  p.state = {xi * px_ + eta * qx_, xi * py_ + eta * qy_, vxi * px_ + veta * qx_, vxi * py_ + veta * qy_};
  if (polarAngle == Angle::Give)
    p.polarAngleRad = angle0Rad_ + hSign_ * (hyperbolaTrueAnomaly(bigH, nuFactor_) - nu0Rad_);
  return p;
}

OrbitPoint KeplerOrbit::atUniversal(double tSec) const {
  // A bound orbit comes back every period: the time is taken within one.
  double turns = 0.0;
  double t = tSec;
  if (bound()) {
    const double period = periodSec();
    turns = std::floor(tSec / period);
    t = tSec - turns * period;
  }
  const double target = sqrtMu_ * t;
  const double oneMinusAlphaR0 = 1.0 - alphaPerKm_ * r0Km_;
  // F(chi) = sigma0 chi^2 C + (1 - alpha r0) chi^3 S + r0 chi - sqrt(mu) t, increasing: F' = r > 0.
  struct UniversalTerms {
    double f;
    double r;
    Stumpff st;  // of z = alpha chi^2
  };
  const auto eval = [&](double chi) {
    const double z = alphaPerKm_ * chi * chi;
    const Stumpff st = stumpff(z);
    return UniversalTerms{sigma0_ * chi * chi * st.c + oneMinusAlphaR0 * chi * chi * chi * st.s + r0Km_ * chi - target,
                          chi * chi * st.c + sigma0_ * chi * (1.0 - z * st.s) + r0Km_ * (1.0 - z * st.c), st};
  };
  const bool escaping = alphaPerKm_ < 0.0;
  double chi = 0.0;
  if (t > 0.0 && escaping) {
    // F grows as e^(sqrt(-alpha) chi) once chi is past a few 1 / sqrt(-alpha): from far above the
    // root Newton's method would creep down by about that much a step. It starts from the
    // hyperbolic Kepler equation's answer instead, with no upper end known until F is seen positive;
    // a step that does not halve the last gives way to a bisection.
    double lo = 0.0;
    double hi = std::numeric_limits<double>::infinity();
    chi = hyperbolicStartChi(t);
    if (!(chi > 0.0 && chi < std::numeric_limits<double>::max())) chi = target / r0Km_;
    double lastStep = std::numeric_limits<double>::infinity();
    for (int k = 0; k < kMaxEscapingSteps; ++k) {
      const UniversalTerms at = eval(chi);
      if (at.f == 0.0) break;
      (at.f < 0.0 ? lo : hi) = chi;
      const double newton = chi - at.f / at.r;
      const double step = std::fabs(newton - chi);
      if (!(step > 0x1p-52 * chi)) {  // at the root to the last bit or so
        chi = std::clamp(newton, lo, hi);
        break;
      }
      double next = newton;
      if (!(newton > lo && newton < hi) || !(step <= 0.5 * lastStep)) {
        if (!std::isfinite(hi))
          next = 2.0 * chi;
        else if (lo > 0.0 && hi > 4.0 * lo)
          next = std::sqrt(lo) * std::sqrt(hi);
        else
          next = lo + 0.5 * (hi - lo);
      }
      lastStep = std::fabs(next - chi);
      chi = next;
      if (std::isfinite(hi) && !(hi - lo > 0x1p-52 * hi)) break;
    }
  } else if (t > 0.0) {
    double lo = 0.0;
    double hi = target / r0Km_;
    if (!(hi > 0.0)) hi = std::numeric_limits<double>::min();
    for (int k = 0; k < kMaxBracketWidenings; ++k) {
      if (!(eval(hi).f < 0.0)) break;
      lo = hi;
      hi *= 2.0;
    }
    chi = lo + 0.5 * (hi - lo);
    for (int k = 0; k < kMaxNewtonSteps; ++k) {
      const UniversalTerms at = eval(chi);
      if (at.f == 0.0) break;
      (at.f < 0.0 ? lo : hi) = chi;
      double next = chi - at.f / at.r;
      if (!(next > lo && next < hi)) next = lo + 0.5 * (hi - lo);
      const double step = std::fabs(next - chi);
      chi = next;
      if (!(step > 0x1p-52 * std::fabs(chi)) || !(hi - lo > 0x1p-52 * hi)) break;
    }
  }
  const UniversalTerms last = eval(chi);
  const double r = last.r;
  const Stumpff st = last.st;
  const double chi2 = chi * chi;
  const double z = alphaPerKm_ * chi2;
  const double fLag = 1.0 - chi2 * st.c / r0Km_;
  // g = t - chi^3 S / sqrt(mu); escaping, from F = 0 without that difference, which near e = 1
  // is a small part of t.
  const double gLag =
      escaping ? (sigma0_ * chi2 * st.c + r0Km_ * chi * (1.0 - z * st.s)) / sqrtMu_ : t - chi2 * chi * st.s / sqrtMu_;
  const double fDot = sqrtMu_ * chi * (z * st.s - 1.0) / (r * r0Km_);
  const double gDot = 1.0 - chi2 * st.c / r;
  const InertialState& s0 = start_;
  OrbitPoint p;
  p.state = {fLag * s0.xKm + gLag * s0.vxKmS, fLag * s0.yKm + gLag * s0.vyKmS, fDot * s0.xKm + gDot * s0.vxKmS,
             fDot * s0.yKm + gDot * s0.vyKmS};
  // The polar angle moves in the sense of the angular momentum only, and less than a turn in t.
  double swept =
      hSign_ * libm::atan2(s0.xKm * p.state.yKm - s0.yKm * p.state.xKm, s0.xKm * p.state.xKm + s0.yKm * p.state.yKm);
  if (swept < 0.0) swept += kTwoPi;
  p.polarAngleRad = angle0Rad_ + hSign_ * (swept + kTwoPi * turns);
  return p;
}

}  // namespace cw
