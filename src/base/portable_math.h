// Sine, cosine, power and base-10 logarithm from one source in every build (musl's, carried in
// third_party/musl-libm): the page and the native program give the same last digits.
#pragma once

extern "C" {
double cw_libm_sin(double x);
double cw_libm_cos(double x);
void cw_libm_sincos(double x, double* sinX, double* cosX);
double cw_libm_pow(double base, double exponent);
double cw_libm_log10(double x);
}

namespace cw::libm {

// The system's libm rounds its own way (glibc's and the browser's musl differ in the last bit now
// and then); the core calls these instead of std::sin, std::cos, std::pow and std::log10.
inline double sin(double x) { return cw_libm_sin(x); }
inline double cos(double x) { return cw_libm_cos(x); }
inline double pow(double base, double exponent) { return cw_libm_pow(base, exponent); }
inline double log10(double x) { return cw_libm_log10(x); }

struct SinCos {
  double sin, cos;
};
// Both from one reduction of the argument; each equal to what sin and cos give alone.
inline SinCos sincos(double x) {
  SinCos r;
  cw_libm_sincos(x, &r.sin, &r.cos);
  return r;
}

}  // namespace cw::libm
