#!/usr/bin/env python3
"""What a user would write instead of cwtracer's mode 3: the same rendezvous plotted with numpy and
matplotlib into a 640 x 480 PNG (400 km, from 10 km ahead on the target's track, 30 minutes,
a dot every half minute).  usage: peer_mode3.py OUT.png"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

MU_KM3_S2 = 398600.485
EARTH_RADIUS_KM = 6378.14
alt_km, x0_km, y0_km, transfer_min, step_min = 400.0, 10.0, 0.0, 30.0, 0.5

n = np.sqrt(MU_KM3_S2 / (EARTH_RADIUS_KM + alt_km) ** 3)  # mean motion, rad/s
T = transfer_min * 60.0
s, c = np.sin(n * T), np.cos(n * T)
# Clohessy-Wiltshire (x along-track, y radial): the start velocity that reaches the target at T.
a = np.array([[4 * s / n - 3 * T, -2 * (1 - c) / n], [2 * (1 - c) / n, s / n]])
b = -np.array([x0_km + 6 * (s - n * T) * y0_km, (4 - 3 * c) * y0_km])
vx0, vy0 = np.linalg.solve(a, b)
t = np.arange(0.0, T + 1e-9, step_min * 60.0)
st, ct = np.sin(n * t), np.cos(n * t)
x = x0_km + 6 * (st - n * t) * y0_km + (4 * st / n - 3 * t) * vx0 - 2 * (1 - ct) / n * vy0
y = (4 - 3 * ct) * y0_km + 2 * (1 - ct) / n * vx0 + st / n * vy0

fig = plt.figure(figsize=(6.4, 4.8), dpi=100, facecolor="black")
ax = fig.add_subplot(facecolor="black")
ax.plot(x, y, ".", color="yellow", markersize=2)
ax.plot([0], [0], "+", color="white")
ax.set_title(f"Rendezvous in {transfer_min:g} min: dV {1000 * np.hypot(vx0, vy0):.2f} m/s", color="white")
ax.set_xlabel("x, km (along-track)", color="white")
ax.set_ylabel("y, km (radial)", color="white")
ax.tick_params(colors="white")
fig.savefig(sys.argv[1], facecolor="black")
