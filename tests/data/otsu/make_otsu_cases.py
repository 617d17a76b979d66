#!/usr/bin/python3
"""Writes otsu_cases.txt: luma histograms and the threshold OpenCV's
THRESH_OTSU picks for a picture of exactly those pixels.

Run with Debian's python3-opencv and python3-numpy (the tests only read the
table): /usr/bin/python3 make_otsu_cases.py > otsu_cases.txt

Each line: a name, OpenCV's threshold, then the non-empty bins as luma:count.
"""
import cv2
import numpy as np

rng = np.random.default_rng(20240611)


def opencv_threshold(bins):
    values = np.repeat(np.arange(256, dtype=np.uint8), bins)
    picture = values.reshape(1, -1)
    threshold, _ = cv2.threshold(picture, 0, 255, cv2.THRESH_BINARY + cv2.THRESH_OTSU)
    return int(threshold)


def sparse(pairs):
    bins = np.zeros(256, dtype=np.int64)
    for value, count in pairs:
        bins[value] += count
    return bins


def bimodal(dark, dark_spread, light, light_spread, dark_pixels, light_pixels):
    lumas = np.concatenate([rng.normal(dark, dark_spread, dark_pixels),
                            rng.normal(light, light_spread, light_pixels)])
    lumas = np.clip(np.rint(lumas), 0, 255).astype(np.int64)
    return np.bincount(lumas, minlength=256)


cases = []
# One luma: no split has two classes.
for value in (0, 1, 128, 254, 255):
    cases.append((f"single-{value}", sparse([(value, 1000)])))
cases.append(("single-one-pixel", sparse([(77, 1)])))
# Two lumas, near and far, even and uneven.
for a, b, na, nb in ((0, 255, 500, 500), (100, 101, 1, 1), (100, 101, 3, 7), (0, 1, 10, 1),
                     (254, 255, 5, 5), (10, 200, 1, 99999), (10, 200, 99999, 1),
                     (37, 38, 123456, 654321)):
    cases.append((f"two-{a}x{na}-{b}x{nb}", sparse([(a, na), (b, nb)])))
# Across an empty stretch every split weighs the same in exact arithmetic;
# in doubles mu1 is multiplied and divided by q1 at each empty bin, and the
# first rounding upwards wins.
for k in range(20):
    a, b = sorted(int(v) for v in rng.choice(256, size=2, replace=False))
    na, nb = (int(v) for v in rng.integers(1, 1000000, 2))
    cases.append((f"gap-two-{k}", sparse([(a, na), (b, nb)])))
for k in range(10):
    values = sorted(int(v) for v in rng.choice(256, size=3, replace=False))
    cases.append((f"gap-three-{k}", sparse([(v, int(rng.integers(1, 100000))) for v in values])))
# Three or four lumas placed so that two splits tie or nearly tie.
cases.append(("tie-three-even", sparse([(0, 100), (128, 100), (255, 100)])))
cases.append(("tie-symmetric", sparse([(50, 7), (100, 3), (150, 3), (200, 7)])))
cases.append(("tie-mirror", sparse([(10, 1000), (11, 1), (244, 1), (245, 1000)])))
cases.append(("tie-center", sparse([(0, 1), (127, 5), (128, 5), (255, 1)])))
for k in range(6):
    n = int(rng.integers(1, 50))
    m = int(rng.integers(1, 50))
    a = int(rng.integers(0, 120))
    span = int(rng.integers(1, 60))
    cases.append((f"tie-near-{k}", sparse([(a, n), (a + span, m), (255 - a - span, m), (255 - a, n)])))
# Every luma.
cases.append(("all-even", np.full(256, 40, dtype=np.int64)))
cases.append(("all-ramp", np.arange(1, 257, dtype=np.int64)))
cases.append(("all-ramp-down", np.arange(256, 0, -1, dtype=np.int64)))
for k in range(4):
    cases.append((f"all-random-{k}", rng.integers(1, 5000, 256).astype(np.int64)))
# Random, dense and sparse.
for k in range(8):
    bins = rng.integers(0, 1000, 256).astype(np.int64)
    bins[rng.random(256) < 0.5] = 0
    cases.append((f"random-half-{k}", bins))
for k in range(8):
    bins = np.zeros(256, dtype=np.int64)
    chosen = rng.choice(256, size=int(rng.integers(2, 9)), replace=False)
    bins[chosen] = rng.integers(1, 100000, chosen.size)
    cases.append((f"random-few-{k}", bins))
# Handwriting on paper: a small dark class and a large light one.
for k, (dark, ds, light, ls, nd, nl) in enumerate((
        (40, 15, 230, 8, 20000, 600000), (90, 30, 200, 20, 50000, 400000),
        (20, 5, 245, 3, 3000, 900000), (120, 25, 180, 25, 100000, 300000),
        (60, 40, 160, 40, 200000, 200000), (0, 2, 255, 2, 1000, 1000000))):
    cases.append((f"bimodal-{k}", bimodal(dark, ds, light, ls, nd, nl)))
# A page's worth of pixels (over 2^24), where the smallest class is below
# FLT_EPSILON and its split is skipped.
cases.append(("page-speck", sparse([(0, 1), (30, 40), (250, 20000000)])))
cases.append(("page-two-specks", sparse([(0, 1), (2, 1), (200, 17000000), (255, 3)])))
cases.append(("page-edge", sparse([(5, 2), (6, 2), (128, 9000000), (129, 9000000), (255, 1)])))
cases.append(("page-bimodal", bimodal(50, 20, 235, 6, 600000, 30000000)))

for name, bins in cases:
    threshold = opencv_threshold(bins)
    pairs = " ".join(f"{i}:{int(c)}" for i, c in enumerate(bins) if c)
    print(f"{name} {threshold} {pairs}")
