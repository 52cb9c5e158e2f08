// The elementary functions the program computes with, from one source in every build (musl's,
// carried in third_party/musl-libm): the page and the native program give the same last digits.
#pragma once

extern "C" {
double cw_libm_sin(double x);
double cw_libm_cos(double x);
void cw_libm_sincos(double x, double* sinX, double* cosX);
double cw_libm_pow(double base, double exponent);
double cw_libm_log10(double x);
double cw_libm_log(double x);
double cw_libm_atan(double x);
double cw_libm_atan2(double y, double x);
double cw_libm_sinh(double x);
double cw_libm_cosh(double x);
double cw_libm_tanh(double x);
double cw_libm_asinh(double x);
double cw_libm_hypot(double x, double y);
}

namespace cw::libm {

// The system's libm rounds its own way (glibc's and the browser's musl differ in the last bit now
// and then); the program calls these instead of the std:: functions of the same names.
inline double sin(double x) { return cw_libm_sin(x); }
inline double cos(double x) { return cw_libm_cos(x); }
inline double pow(double base, double exponent) { return cw_libm_pow(base, exponent); }
inline double log10(double x) { return cw_libm_log10(x); }
inline double log(double x) { return cw_libm_log(x); }
inline double atan(double x) { return cw_libm_atan(x); }
inline double atan2(double y, double x) { return cw_libm_atan2(y, x); }
inline double sinh(double x) { return cw_libm_sinh(x); }
inline double cosh(double x) { return cw_libm_cosh(x); }
inline double tanh(double x) { return cw_libm_tanh(x); }
inline double asinh(double x) { return cw_libm_asinh(x); }
inline double hypot(double x, double y) { return cw_libm_hypot(x, y); }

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
