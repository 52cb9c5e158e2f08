// A reference for the two-body propagator built another way: a high-order Taylor-series integration
// of r'' = -mu r / |r|^3 in long double, with the series' coefficients from the usual recurrences.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "mechanics/two_body.h"

namespace cw::test {

class TaylorOrbit {
 public:
  static constexpr int kOrder = 28;

  TaylorOrbit(const InertialState& s, double muKm3S2)
      : mu_(muKm3S2), x_(s.xKm), y_(s.yKm), vx_(s.vxKmS), vy_(s.vyKmS) {}

  // Integrates on to tSec (not before the time reached), in steps of a small fraction of the local
  // orbital time scale r / v_circular.
  InertialState at(double tSec) {
    const long double target = tSec;
    while (t_ < target) {
      const long double r = std::sqrt(x_ * x_ + y_ * y_);
      const long double scale = r * std::sqrt(r / mu_);  // 1 / local mean motion, s
      const long double h = std::min(target - t_, kStepFraction * scale);
      step(h);
      t_ += h;
    }
    return {static_cast<double>(x_), static_cast<double>(y_), static_cast<double>(vx_), static_cast<double>(vy_)};
  }

 private:
  static constexpr long double kStepFraction = 0.03L;

  void step(long double h) {
    std::array<long double, kOrder + 1> X{}, Y{}, rho{}, u{};
    X[0] = x_;
    Y[0] = y_;
    X[1] = vx_;
    Y[1] = vy_;
    const long double p = -1.5L;  // u = rho^p
    for (int k = 0; k + 2 <= kOrder; ++k) {
      long double sum = 0;
      for (int j = 0; j <= k; ++j) sum += X[j] * X[k - j] + Y[j] * Y[k - j];
      rho[k] = sum;
      if (k == 0) {
        u[0] = std::pow(rho[0], p);
      } else {
        long double acc = 0;
        for (int j = 0; j < k; ++j) acc += (p * (k - j) - j) * rho[k - j] * u[j];
        u[k] = acc / (k * rho[0]);
      }
      long double ax = 0, ay = 0;
      for (int j = 0; j <= k; ++j) {
        ax += X[j] * u[k - j];
        ay += Y[j] * u[k - j];
      }
      X[k + 2] = -mu_ * ax / ((k + 1) * (k + 2));
      Y[k + 2] = -mu_ * ay / ((k + 1) * (k + 2));
    }
    long double px = 0, py = 0, qx = 0, qy = 0;
    for (int k = kOrder; k >= 0; --k) {
      px = px * h + X[k];
      py = py * h + Y[k];
      if (k >= 1) {
        qx = qx * h + k * X[k];
        qy = qy * h + k * Y[k];
      }
    }
    x_ = px;
    y_ = py;
    vx_ = qx;
    vy_ = qy;
  }

  long double mu_;
  long double t_ = 0;
  long double x_, y_, vx_, vy_;
};

}  // namespace cw::test
