// A reference for the two-body propagator built another way: a high-order Taylor-series integration
// of r'' = -mu r / |r|^3 in long double, with the series' coefficients from the usual recurrences;
// in the plane, or in space.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "mechanics/truth_motion.h"
#include "mechanics/two_body.h"

namespace cw::test {

class TaylorOrbit {
 public:
  static constexpr int kOrder = 28;

  TaylorOrbit(const InertialState& s, double muKm3S2)
      : mu_(muKm3S2), x_(s.xKm), y_(s.yKm), vx_(s.vxKmS), vy_(s.vyKmS) {}
  TaylorOrbit(const SpatialInertialState& s, double muKm3S2)
      : mu_(muKm3S2), x_(s.xKm), y_(s.yKm), z_(s.zKm), vx_(s.vxKmS), vy_(s.vyKmS), vz_(s.vzKmS) {}

  // Integrates on to tSec (not before the time reached), in steps of a small fraction of the local
  // orbital time scale r / v_circular.
  InertialState at(double tSec) {
    integrateTo(tSec);
    return {static_cast<double>(x_), static_cast<double>(y_), static_cast<double>(vx_), static_cast<double>(vy_)};
  }
  // The same in space, in long double: x, y, z, vx, vy, vz.
  std::array<long double, 6> spatialAt(double tSec) {
    integrateTo(tSec);
    return {x_, y_, z_, vx_, vy_, vz_};
  }

 private:
  static constexpr long double kStepFraction = 0.03L;

  void integrateTo(double tSec) {
    const long double target = tSec;
    while (t_ < target) {
      const long double r = std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
      const long double scale = r * std::sqrt(r / mu_);  // 1 / local mean motion, s
      const long double h = std::min(target - t_, kStepFraction * scale);
      step(h);
      t_ += h;
    }
  }

  void step(long double h) {
    std::array<long double, kOrder + 1> X{}, Y{}, Z{}, rho{}, u{};
    X[0] = x_;
    Y[0] = y_;
    Z[0] = z_;
    X[1] = vx_;
    Y[1] = vy_;
    Z[1] = vz_;
    const long double p = -1.5L;  // u = rho^p
    for (int k = 0; k + 2 <= kOrder; ++k) {
      long double sum = 0;
      for (int j = 0; j <= k; ++j) sum += X[j] * X[k - j] + Y[j] * Y[k - j] + Z[j] * Z[k - j];
      rho[k] = sum;
      if (k == 0) {
        u[0] = std::pow(rho[0], p);
      } else {
        long double acc = 0;
        for (int j = 0; j < k; ++j) acc += (p * (k - j) - j) * rho[k - j] * u[j];
        u[k] = acc / (k * rho[0]);
      }
      long double ax = 0, ay = 0, az = 0;
      for (int j = 0; j <= k; ++j) {
        ax += X[j] * u[k - j];
        ay += Y[j] * u[k - j];
        az += Z[j] * u[k - j];
      }
      X[k + 2] = -mu_ * ax / ((k + 1) * (k + 2));
      Y[k + 2] = -mu_ * ay / ((k + 1) * (k + 2));
      Z[k + 2] = -mu_ * az / ((k + 1) * (k + 2));
    }
    long double px = 0, py = 0, pz = 0, qx = 0, qy = 0, qz = 0;
    for (int k = kOrder; k >= 0; --k) {
      px = px * h + X[k];
      py = py * h + Y[k];
      pz = pz * h + Z[k];
      if (k >= 1) {
        qx = qx * h + k * X[k];
        qy = qy * h + k * Y[k];
        qz = qz * h + k * Z[k];
      }
    }
    x_ = px;
    y_ = py;
    z_ = pz;
    vx_ = qx;
    vy_ = qy;
    vz_ = qz;
  }

  long double mu_;
  long double t_ = 0;
  long double x_, y_, z_ = 0, vx_, vy_, vz_ = 0;
};

}  // namespace cw::test
