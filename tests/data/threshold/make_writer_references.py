#!/usr/bin/python3
"""Writes writer_references.txt: the luma histogram and OpenCV's Otsu
threshold of each one-page sheet in the writer folders beside this one
(files made by ImageMagick, Pillow, Qt, libtiff's tools, netpbm), each
decoded by OpenCV and turned into lumas here by the ink rule. Files OpenCV
does not read are left out, and so are BMPs with alpha: OpenCV lays them over
white paper, while a BMP is measured by the colour it shows (alpha ignored).

Run with Debian's python3-opencv and python3-numpy, in this folder:
    /usr/bin/python3 make_writer_references.py > writer_references.txt

Each line: the file (from tests/data), OpenCV's threshold, then the non-empty
bins as luma:count.
"""
import glob
import os

import cv2
import numpy as np


def luma_rgb8(r, g, b):
    r, g, b = (np.asarray(c, dtype=np.int64) for c in (r, g, b))
    return (19595 * r + 38470 * g + 7471 * b + 32768) >> 16


def eight_of_16(v):
    return (np.asarray(v, dtype=np.int64) * 255 + 32767) // 65535


def over_white8(c, a):
    c, a = np.asarray(c, dtype=np.int64), np.asarray(a, dtype=np.int64)
    return (c * a + 255 * (255 - a) + 127) // 255


def over_white16(c, a):
    c, a = np.asarray(c, dtype=np.int64), np.asarray(a, dtype=np.int64)
    return (c * a + 65535 * (65535 - a) + 32767) // 65535


def lumas(path):
    a = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    if a is None:
        return None
    if a.ndim == 2:
        return eight_of_16(a) if a.dtype == np.uint16 else a.astype(np.int64)
    wide = a.dtype == np.uint16
    b, g, r = a[..., 0], a[..., 1], a[..., 2]
    if a.shape[2] == 4:
        if path.endswith(".bmp"):
            return None
        alpha = a[..., 3]
        b, g, r = ([eight_of_16(over_white16(c, alpha)) for c in (b, g, r)] if wide
                   else [over_white8(c, alpha) for c in (b, g, r)])
    elif wide:
        b, g, r = (eight_of_16(c) for c in (b, g, r))
    return luma_rgb8(r, g, b)


os.chdir("..")
files = sorted(glob.glob("png-writers/*.png") + glob.glob("tiff-writers/*.tif")
               + glob.glob("bmp-writers/*.bmp"))
for path in files:
    if "multipage" in path:
        continue
    values = lumas(path)
    if values is None:
        continue
    flat = values.astype(np.uint8).reshape(-1)
    threshold = int(cv2.threshold(flat.reshape(1, -1), 0, 255,
                                  cv2.THRESH_BINARY + cv2.THRESH_OTSU)[0])
    bins = np.bincount(flat, minlength=256)
    print(path, threshold, " ".join(f"{v}:{c}" for v, c in enumerate(bins) if c))
