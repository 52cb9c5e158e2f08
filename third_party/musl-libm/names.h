/* Read before every file of this folder: renames musl's functions and tables into cwtracer's own
   (cw_libm_...), so that they never meet the system's libm, and fixes what could make two builds
   round differently. */
#ifndef CW_LIBM_NAMES_H
#define CW_LIBM_NAMES_H

#include <float.h>
/* The system's declarations first, under their own names: the renames below apply to these files' code only. */
#include <math.h>

/* double_t must be double and no product may be fused into an add: then every operation is one
   IEEE double operation, the same on x86-64 and in WebAssembly (also -ffp-contract=off). */
_Static_assert(FLT_EVAL_METHOD == 0, "these functions need double arithmetic without excess precision");
#undef __FP_FAST_FMA

#define hidden __attribute__((__visibility__("hidden")))

#define sin cw_libm_sin
#define cos cw_libm_cos
#define sincos cw_libm_sincos
#define log10 cw_libm_log10
#define pow cw_libm_pow
#define exp cw_libm_exp
#define expm1 cw_libm_expm1
#define log cw_libm_log
#define log1p cw_libm_log1p
#define atan cw_libm_atan
#define atan2 cw_libm_atan2
#define sinh cw_libm_sinh
#define cosh cw_libm_cosh
#define tanh cw_libm_tanh
#define asinh cw_libm_asinh
#define hypot cw_libm_hypot
#define __expo2 cw_libm_expo2
#define __log_data cw_libm_log_data
#define __sin cw_libm_kernel_sin
#define __cos cw_libm_kernel_cos
#define __rem_pio2 cw_libm_rem_pio2
#define __rem_pio2_large cw_libm_rem_pio2_large
#define __pow_log_data cw_libm_pow_log_data
#define __exp_data cw_libm_exp_data
#define __math_oflow cw_libm_math_oflow
#define __math_uflow cw_libm_math_uflow
#define __math_xflow cw_libm_math_xflow
#define __math_invalid cw_libm_math_invalid
#define __math_divzero cw_libm_math_divzero

/* The renamed functions, declared under their new names (math.h declared the old ones). */
double sin(double);
double cos(double);
void sincos(double, double *, double *);
double log10(double);
double pow(double, double);
double exp(double);
double expm1(double);
double log(double);
double log1p(double);
double atan(double);
double atan2(double, double);
double sinh(double);
double cosh(double);
double tanh(double);
double asinh(double);
double hypot(double, double);

#endif
