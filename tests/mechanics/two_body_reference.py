#!/usr/bin/env python3
"""Reference positions and velocities of escaping orbits of eccentricity just above 1, by the
universal Kepler equation in 60 digits (mpmath), for tests/mechanics/two_body_test.cpp and
tests/cli/truth_extremes_cli_test.cpp.

  python3 tests/mechanics/two_body_reference.py orbits   # the rows of kEscapingOrbits
  python3 tests/mechanics/two_body_reference.py program  # the rows of kProgramEscapes

Every input is a double (the script works in Python's doubles, IEEE as the program's are) and is
taken exactly; only the propagation is in high precision. Debian's python3-mpmath.
"""
import math
import sys
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 60
MU = 398600.485  # kEarthMuKm3PerS2
EARTH_RADIUS_KM = 6378.14


def stumpff(z):
    """C(z) and S(z); by their series near 0, where the closed forms lose digits."""
    if abs(z) < mp.mpf("1e-8"):
        c = s = mp.mpf(0)
        tc, ts = mp.mpf(1) / 2, mp.mpf(1) / 6
        for k in range(40):
            c, s = c + tc, s + ts
            tc *= -z / ((2 * k + 3) * (2 * k + 4))
            ts *= -z / ((2 * k + 4) * (2 * k + 5))
        return c, s
    if z > 0:
        w = mp.sqrt(z)
        return (1 - mp.cos(w)) / z, (w - mp.sin(w)) / w**3
    w = mp.sqrt(-z)
    return (mp.cosh(w) - 1) / -z, (mp.sinh(w) - w) / w**3


def propagate(x, y, vx, vy, t):
    """The state at t (s) of the orbit through (x, y, vx, vy) at 0: km and km/s."""
    x, y, vx, vy, t = (mp.mpf(v) for v in (x, y, vx, vy, t))
    mu = mp.mpf(MU)
    r0 = mp.sqrt(x * x + y * y)
    alpha = 2 / r0 - (vx * vx + vy * vy) / mu
    sqrt_mu = mp.sqrt(mu)
    sigma0 = (x * vx + y * vy) / sqrt_mu

    def universal(chi):
        c, s = stumpff(alpha * chi * chi)
        return sigma0 * chi * chi * c + (1 - alpha * r0) * chi**3 * s + r0 * chi - sqrt_mu * t

    # F increases with chi (its derivative is r): bisection, then Newton to the last digit.
    lo, hi = mp.mpf(0), mp.mpf(1)
    while universal(hi) < 0:
        lo, hi = hi, 2 * hi
    for _ in range(300):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if universal(mid) < 0 else (lo, mid)
    chi = mp.findroot(universal, (lo + hi) / 2, tol=mp.mpf(10) ** -55)
    z = alpha * chi * chi
    c, s = stumpff(z)
    r = chi * chi * c + sigma0 * chi * (1 - z * s) + r0 * (1 - z * c)
    f, g = 1 - chi * chi * c / r0, t - chi**3 * s / sqrt_mu
    fdot, gdot = sqrt_mu * chi * (z * s - 1) / (r * r0), 1 - chi * chi * c / r
    return f * x + g * vx, f * y + g * vy, fdot * x + gdot * vx, fdot * y + gdot * vy


def conic_state(e, periapsis_km, true_anomaly, periapsis_angle, sense):
    """The state at a true anomaly of the conic of eccentricity e (doubles)."""
    p = periapsis_km * (1 + e)
    r = p / (1 + e * math.cos(true_anomaly))
    vr = math.sqrt(MU / p) * e * math.sin(true_anomaly)
    vt = math.sqrt(MU / p) * (1 + e * math.cos(true_anomaly))
    angle = periapsis_angle + sense * true_anomaly
    c, s = math.cos(angle), math.sin(angle)
    return (r * c, r * s, vr * c - sense * vt * s, vr * s + sense * vt * c)


def text(v):
    return mp.nstr(v, 25, min_fixed=1, max_fixed=0)


def orbits():
    radius = EARTH_RADIUS_KM + 400.0
    for e in (1.000001, 1.00001, 1.0001, 1.001, 1.01, 1.03, 1.06, 1.083, 1.0999, 1.1):
        starts = {
            "at periapsis": conic_state(e, radius, 0.0, 0.0, 1),
            "past periapsis": conic_state(e, radius, math.pi / 3, 2.0, 1),
            "before periapsis, clockwise": conic_state(e, radius, -math.pi / 2, -1.0, -1),
            "inbound from four periapsis radii": conic_state(e, radius, -2 * math.pi / 3, 0.5, 1),
        }
        for name, state in starts.items():
            for minutes in (10.0, 1000.0, 7540.0, 20000.0, 100000.0):
                t = minutes * 60.0
                ref = propagate(*state, t)
                inputs = ", ".join(v.hex() for v in state + (t,))
                print(f'    {{"e {e}, {name}, {minutes:g} min", {inputs}, {", ".join(text(v) for v in ref)}}},')
    # Found by fuzz/two_body_fuzz.cpp: e = 1 + 5.6e-10 near periapsis, where the hyperbolic equation's
    # start falls short of the root and the search must go on without an upper end.
    for name, hexes in (
        ("e 1 + 5.6e-10, a start short of the root, 98.9 min",
         "0x1.fe1e35a71bbf8p+11 -0x1.07ae30e80820bp+10 -0x1.bc07729460aabp+0 -0x1.b49142a3958e1p+3 0x1.72e3ab196d96fp+12"),
    ):
        state = tuple(float.fromhex(v) for v in hexes.split())
        ref = propagate(*state)
        print(f'    {{"{name}", {", ".join(v.hex() for v in state)}, {", ".join(text(v) for v in ref)}}},')


def program():
    """The program's own start (mode 1 at 400 km, at the target, moving along-track at vx0), in its
    doubles, propagated and read back in the target's frame at the double angle n t it uses."""
    radius = 400.0 + EARTH_RADIUS_KM
    n = math.sqrt(MU / float(Fraction(radius) ** 3))
    for vx0_mps, minutes, step_min in ((3400.0, 9256.0, 4.0), (3311.0, 20000.0, 100.0), (3250.0, 100000.0, 1000.0)):
        vx0 = vx0_mps * 0.001
        state = (radius, 0.0, 0.0, n * radius + vx0)
        for at_min in sorted({minutes / 4, minutes / 2, 0.815 * minutes, minutes}):
            k = round(at_min / step_min)
            t = k * step_min * 60.0  # the running sum of the step, exact in seconds here
            x, y, _, _ = propagate(*state, t)
            angle = float(Fraction(n) * Fraction(t))
            c, s = mp.cos(angle), mp.sin(angle)
            along, radial = y * c - x * s, x * c + y * s - radius
            print(f"    {{{vx0_mps:g}, {minutes:g}, {step_min:g}, {k}, {text(along)}, {text(radial)}}},")


if __name__ == "__main__":
    {"orbits": orbits, "program": program}[sys.argv[1]]()
