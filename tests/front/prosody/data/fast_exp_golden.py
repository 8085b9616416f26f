#!/usr/bin/env python3
"""Golden values of the phrasing layers' fast exponential and sigmoid, computed in float32 with NumPy
(no contraction: every operation rounds). Prints C++ table rows: input bits, fast_exp bits, sigmoid bits."""
import numpy as np

f = np.float32

def fast_exp(v):
    t = f(f(12102203.0) * f(v)) + f(1065353216.0)
    t = f(t)
    if t < 0:
        t = f(0)
    if t > f(2139095040.0):
        t = f(2139095040.0)
    i = np.int64(int(t)) & 0xFFFFFFFF
    e = np.array([i & 0x7F800000], dtype=np.uint32).view(np.float32)[0]
    m = np.array([(i & 0x007FFFFF) | 0x3F800000], dtype=np.uint32).view(np.float32)[0]
    p = f(f(0.013555747456848621) * m)
    p = f(p + f(-0.0021906199399381876)); p = f(p * m)
    p = f(p + f(0.16661714017391205)); p = f(p * m)
    p = f(p + f(0.31214672327041626)); p = f(p * m)
    p = f(p + f(0.5098710060119629))
    return f(e * p)

def sigmoid(x):
    return f(1.0 / (float(fast_exp(f(-x))) + 1.0))

def bits(x):
    return int(np.array([x], dtype=np.float32).view(np.uint32)[0])

for x in [0.0, 1.0, -1.0, 0.5, -2.75, 3.14159, 10.0, -10.0, 42.5, -60.25, 87.0, 88.5, 89.0, -87.0, -88.5, -100.0, 1e-3]:
    x = f(x)
    print("    {0x%08X, 0x%08X, 0x%08X},  // %r" % (bits(x), bits(fast_exp(x)), bits(sigmoid(x)), float(x)))
