// Fuzzes the truth's two-body solver over every conic it takes (Kepler's equation, the universal
// form near e = 1 on either side, the hyperbolic form), from 100 km to 10^6 km at periapsis and for
// up to 10^7 s: every state finite, energy and angular momentum kept, the polar angle the position's,
// and the motion the same flown in one go as in two legs (the second from where the first ends),
// which a root of the universal Kepler equation stopped short of would break.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "mechanics/orbit.h"
#include "mechanics/two_body.h"

namespace {

constexpr double kMu = cw::kEarthMuKm3PerS2;
constexpr double kPi = std::numbers::pi;

// The input as fractions in [0, 1), eight bytes each (missing bytes are zeros).
class Fractions {
 public:
  Fractions(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  double next() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i, ++at_) v = (v << 8) | (at_ < size_ ? data_[at_] : 0u);
    return static_cast<double>(v >> 11) * 0x1p-53;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Conic {
  double e, periapsisKm, trueAnomalyRad, periapsisAngleRad, sense;
};

cw::InertialState stateOn(const Conic& c) {
  const double p = c.periapsisKm * (1.0 + c.e);
  const double r = p / (1.0 + c.e * std::cos(c.trueAnomalyRad));
  const double vr = std::sqrt(kMu / p) * c.e * std::sin(c.trueAnomalyRad);
  const double vt = std::sqrt(kMu / p) * (1.0 + c.e * std::cos(c.trueAnomalyRad));
  const double angle = c.periapsisAngleRad + c.sense * c.trueAnomalyRad;
  const double cs = std::cos(angle), sn = std::sin(angle);
  return {r * cs, r * sn, vr * cs - c.sense * vt * sn, vr * sn + c.sense * vt * cs};
}

double radius(const cw::InertialState& s) { return std::hypot(s.xKm, s.yKm); }
double speed(const cw::InertialState& s) { return std::hypot(s.vxKmS, s.vyKmS); }
bool finite(const cw::InertialState& s) {
  return std::isfinite(s.xKm) && std::isfinite(s.yKm) && std::isfinite(s.vxKmS) && std::isfinite(s.vyKmS);
}

[[noreturn]] void fail(const char* what, const Conic& c, double t1, double t2, double got, double bound) {
  std::fprintf(stderr,
               "two-body: %s: e %.17g, periapsis %.17g km, anomaly %.17g, angle %.17g, sense %g, t %.17g + %.17g s: "
               "%.17g (bound %.17g)\n",
               what, c.e, c.periapsisKm, c.trueAnomalyRad, c.periapsisAngleRad, c.sense, t1, t2, got, bound);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fractions in(data, size);
  // Half the inputs within 0.1 of e = 1 on either side, down to 1e-12 from it; the others 0 to 3.
  const double u = in.next();
  Conic c{};
  if (u < 0.5) {
    const double side = u < 0.25 ? -1.0 : 1.0;
    c.e = 1.0 + side * std::pow(10.0, -1.0 - 11.0 * std::fmod(u, 0.25) * 4.0);
  } else {
    c.e = (u - 0.5) * 6.0;
  }
  c.periapsisKm = 100.0 * std::pow(10.0, 4.0 * in.next());
  const double anomalyMax = c.e < 1.0 ? kPi : 0.98 * std::acos(-1.0 / c.e);
  c.trueAnomalyRad = (2.0 * in.next() - 1.0) * anomalyMax;
  c.periapsisAngleRad = 2.0 * kPi * in.next();
  c.sense = in.next() < 0.5 ? -1.0 : 1.0;
  const double t1 = std::pow(10.0, 7.0 * in.next()) - 1.0;
  const double t2 = std::pow(10.0, 7.0 * in.next()) - 1.0;

  const cw::InertialState start = stateOn(c);
  if (!finite(start) || !(radius(start) < 1e9)) return 0;
  const cw::KeplerOrbit orbit(start, kMu);
  const cw::OrbitPoint first = orbit.at(t1);
  const cw::OrbitPoint whole = orbit.at(t1 + t2);
  if (!finite(first.state) || !finite(whole.state)) fail("a state not finite", c, t1, t2, 0, 0);

  // Energy and angular momentum, to far less than their rounding could lose.
  const double e0 = cw::orbitEnergyKm2S2(start, kMu), h0 = cw::angularMomentumKm2S(start);
  const double energyScale = 0.5 * speed(start) * speed(start) + kMu / radius(start) +
                             0.5 * speed(whole.state) * speed(whole.state) + kMu / radius(whole.state);
  const double de = std::fabs(cw::orbitEnergyKm2S2(whole.state, kMu) - e0);
  if (!(de <= 1e-9 * energyScale)) fail("energy", c, t1, t2, de, 1e-9 * energyScale);
  const double dh = std::fabs(cw::angularMomentumKm2S(whole.state) - h0);
  const double momentumScale = radius(start) * speed(start) + radius(whole.state) * speed(whole.state);
  if (!(dh <= 1e-9 * momentumScale)) fail("angular momentum", c, t1, t2, dh, 1e-9 * momentumScale);

  // The polar angle is the position's, to within its rounding.
  const double turned = whole.polarAngleRad - std::atan2(whole.state.yKm, whole.state.xKm);
  const double off = std::fabs(turned - 2.0 * kPi * std::nearbyint(turned / (2.0 * kPi)));
  if (!(off <= 1e-9 * (1.0 + std::fabs(whole.polarAngleRad)))) fail("polar angle", c, t1, t2, off, 1e-9);

  // In two legs: the second orbit, from the first's end, is the same but for the rounding of that
  // start, which the flight carries on. Its energy and angular momentum differ from the first's by
  // dE and dh: a changed energy drifts along the orbit by up to about 3 t dE / v over t (v the least
  // speed, at least |h| over the farthest radius), a changed angular momentum moves it by about r
  // dh / h; beside those, the size of the orbit and how far it is flown bound the rounding. (Not from
  // a start far out and nearly radial: its angular momentum r x v, a small difference of large terms,
  // is itself rounded so much that no propagator could keep the bound.)
  const double h1 = cw::angularMomentumKm2S(first.state);
  const double across = radius(first.state) * speed(first.state) / std::fabs(h1);
  if (!(across <= 100.0)) return 0;
  const cw::KeplerOrbit second(first.state, kMu);
  const cw::InertialState legs = second.at(t2).state;
  const double dr = std::hypot(legs.xKm - whole.state.xKm, legs.yKm - whole.state.yKm);
  const double semiMajorKm = std::fabs(1.0 / (2.0 / radius(start) - speed(start) * speed(start) / kMu));
  const double farthest = std::max(
      {orbit.bound() ? (1.0 + orbit.eccentricity()) * semiMajorKm : 0.0, radius(first.state), radius(whole.state)});
  const double leastSpeed = std::fabs(h0) / farthest;
  const double de1 = std::fabs(cw::orbitEnergyKm2S2(first.state, kMu) - e0);
  const double dh1 = std::fabs(h1 - h0);
  const double scale =
      radius(first.state) + radius(whole.state) + speed(whole.state) * (t1 + t2) + speed(first.state) * t2;
  const double drift = t2 * de1 > 0.0 ? 4.0 * t2 * de1 / leastSpeed : 0.0;
  const double bound = 2e-11 * scale + drift + 4.0 * radius(whole.state) * dh1 / std::fabs(h0);
  if (!(dr <= bound)) fail("two legs", c, t1, t2, dr, bound);
  return 0;
}
