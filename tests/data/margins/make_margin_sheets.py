#!/usr/bin/python3
"""Writes the sheets of this folder and margin_references.txt: for each sheet
and margins, the region inside the margins and its counts, by Pillow/numpy
crops of the decoded pixels.

The region: each margin in whole pixels is value * resolution / unit length
(millimetres) or value * width or height / 100 (per cent), rounded half up
and at most the sheet's size, in exact fractions; the resolution as the file
stores it (a BMP's pixels per metre, a PNG's pHYs, a TIFF's rational and
unit, read here from the bytes or from Pillow's tags).

Run with Debian's python3-pil and python3-numpy, in this folder:
    /usr/bin/python3 make_margin_sheets.py > margin_references.txt

Each line: the file (from tests/data; "@N" names a document's page N), the margins as lisanza-report takes
them, then either the region (left top width height), its pure-black pixels
and its pixels of luma at most 128, or "fails" and the failure's first words.
"""
import os
import struct
import subprocess
import zlib
from fractions import Fraction
from math import floor

import numpy as np
from PIL import Image

HERE = "margins/"


def luma(rgb):
    r, g, b = (rgb[..., i].astype(np.int64) for i in range(3))
    return (19595 * r + 38470 * g + 7471 * b + 32768) >> 16


def writing(width, height, seed):
    """White paper with black and grey strokes, the same for a seed."""
    rng = np.random.default_rng(seed)
    page = np.full((height, width, 3), 255, np.uint8)
    for _ in range(width * height // 60):
        x, y = rng.integers(0, width), rng.integers(0, height)
        length = rng.integers(1, 12)
        colour = (0, 0, 0) if rng.random() < 0.6 else tuple(int(v) for v in rng.integers(0, 200, 3))
        page[y, x:x + length] = colour
    return page


def bmp_with_resolution(path, page, across, down):
    Image.fromarray(page).save(path)
    with open(path, "r+b") as f:
        f.seek(38)
        f.write(struct.pack("<ii", across, down))


def png_with_phys(path, page, across, down):
    Image.fromarray(page).save(path)
    data = open(path, "rb").read()
    body = struct.pack(">IIB", across, down, 1)
    chunk = struct.pack(">I", 9) + b"pHYs" + body + struct.pack(">I", zlib.crc32(b"pHYs" + body))
    at = data.index(b"IDAT") - 4
    open(path, "wb").write(data[:at] + chunk + data[at:])


def top_down_bmp(path, page, across, down):
    """A 32-bit BMP whose rows are stored top down (a negative height)."""
    height, width = page.shape[:2]
    pixels = np.zeros((height, width, 4), np.uint8)
    pixels[..., 0], pixels[..., 1], pixels[..., 2] = page[..., 2], page[..., 1], page[..., 0]
    data = pixels.tobytes()
    info = struct.pack("<IiiHHIIiiII", 40, width, -height, 1, 32, 0, len(data), across, down, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    open(path, "wb").write(header + info + data)


def make_sheets():
    bmp_with_resolution(HERE + "sheet-300dpi.bmp", writing(200, 150, 1), 11811, 11811)
    png_with_phys(HERE + "sheet-200x100dpi.png", writing(180, 120, 2), 7874, 3937)
    Image.fromarray(writing(160, 140, 3)).save(
        HERE + "sheet-cm.tif", tiffinfo={282: Fraction(60), 283: Fraction(81, 2), 296: 3})
    Image.fromarray(writing(120, 90, 4)).save(HERE + "sheet-72dpi.tif", dpi=(72, 72))
    top_down_bmp(HERE + "sheet-topdown.bmp", writing(90, 70, 6), 3937, 5906)
    # A document whose pages differ in size and resolution (joined by
    # libtiff's tiffcp).
    Image.fromarray(writing(100, 80, 7)).save(HERE + "page-a.tif", dpi=(200, 200))
    Image.fromarray(writing(140, 60, 8)).save(
        HERE + "page-b.tif", tiffinfo={282: Fraction(50), 283: Fraction(30), 296: 3})
    subprocess.run(["tiffcp", HERE + "page-a.tif", HERE + "page-b.tif", HERE + "sheet-pages.tif"],
                   check=True)
    os.remove(HERE + "page-a.tif")
    os.remove(HERE + "page-b.tif")
    # A grey scan: light paper, grey writing, and the scanner's black border.
    rng = np.random.default_rng(5)
    page = np.full((160, 220, 3), 232, np.uint8)
    for _ in range(260):
        x, y = rng.integers(30, 190), rng.integers(30, 130)
        page[y:y + 2, x:x + rng.integers(2, 8)] = 150
    page[:22, :] = 0
    page[-22:, :] = 0
    page[:, :26] = 0
    page[:, -26:] = 0
    bmp_with_resolution(HERE + "border-scan.bmp", page, 11811, 11811)


def resolution(path):
    """Pixels per unit across and down, and the unit in millimetres; None."""
    if path.endswith(".bmp"):
        data = open(path, "rb").read()
        if struct.unpack("<I", data[14:18])[0] < 40:
            return None
        across, down = struct.unpack("<ii", data[38:46])
        return (Fraction(across), Fraction(down), Fraction(1000)) if across > 0 and down > 0 else None
    if path.endswith(".png"):
        data = open(path, "rb").read()
        at = 8
        while at + 8 <= len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            if kind in (b"IDAT", b"IEND"):
                return None
            if kind == b"pHYs":
                across, down, unit = struct.unpack(">IIB", data[at + 8:at + 17])
                return (Fraction(across), Fraction(down), Fraction(1000)) if unit == 1 else None
            at += 12 + length
        return None
    path, _, page = path.partition("@")
    image = Image.open(path)
    image.seek(int(page or 1) - 1)
    tags = image.tag_v2
    if 282 not in tags or 283 not in tags:
        return None
    unit = tags.get(296, 2)
    if unit not in (2, 3):
        return None
    x, y = tags[282], tags[283]
    return (Fraction(x.numerator, x.denominator), Fraction(y.numerator, y.denominator),
            Fraction(254, 10) if unit == 2 else Fraction(10))


def region(path, width, height, margins):
    unit = "mm" if margins.endswith("mm") else "%"
    values = [Fraction(v) for v in margins[: -len(unit)].split(",")]
    if unit == "mm":
        res = resolution(path)
        if res is None:
            return "no resolution"
        across, down, mm = res
        scales = [down / mm, across / mm, down / mm, across / mm]
    else:
        scales = [Fraction(height, 100), Fraction(width, 100), Fraction(height, 100), Fraction(width, 100)]
    sizes = [height, width, height, width]
    top, right, bottom, left = (min(floor(v * s + Fraction(1, 2)), n)
                                for v, s, n in zip(values, scales, sizes))
    if left + right >= width or top + bottom >= height:
        return "leave nothing"
    return left, top, width - left - right, height - top - bottom


CASES = [
    ("margins/sheet-topdown.bmp", ["2,3,4,1.5mm", "10,10,10,10%", "0,0,0,0.1mm"]),
    ("margins/sheet-pages.tif@1", ["2,3,4,1.5mm", "10,10,10,10%"]),
    ("margins/sheet-pages.tif@2", ["2,3,4,1.5mm", "10,10,10,10%"]),
    ("margins/sheet-300dpi.bmp", ["0.1,0.1,0.1,0.1mm", "2,3,4,1.5mm", "0,0,0,0mm", "10,0,0,0mm", "0.05,0.05,0.05,0.05mm",
                                  "5,5,5,5%", "12.5,0,0,33.3%", "0,10,0,10mm", "0,0,100,0mm"]),
    ("margins/sheet-200x100dpi.png", ["2,2,2,2mm", "1,7.5,3,0.2mm", "10,20,30,40%"]),
    ("margins/sheet-cm.tif", ["2,2,2,2mm", "3.3,1,0,4mm", "0,0,0,25%"]),
    ("margins/sheet-72dpi.tif", ["5,5,5,5mm", "12.7,0,0,12.7mm", "20,20,20,20%"]),
    ("margins/border-scan.bmp", ["0,0,0,0%", "3,3,3,3mm", "15,15,15,15%"]),
    ("threshold/rgb8.png", ["10,10,10,10%", "0,50,0,0%", "1,1,1,1mm"]),
    ("threshold/rgb8.bmp", ["10,20,30,40%", "1,2,3,4mm"]),
    ("threshold/grey8.tif", ["7,7,7,7%", "25.4,25.4,25.4,25.4mm"]),
    ("bmp-writers/pil-RGB.bmp", ["5,10,15,20%", "2,2,2,2mm"]),
    ("bmp-writers/qt-RGB32.bmp", ["3,3,3,3mm"]),
    ("bmp-writers/qt-RGB16.bmp", ["2,1,3,1mm"]),
    ("bmp-writers/qt-Grayscale8.bmp", ["1,2,3,4mm"]),
    ("bmp-writers/pil-1.bmp", ["2,3,4,1.5mm"]),
    ("threshold/palette8.bmp", ["5,10,15,20%"]),
    ("bmp-writers/netpbm-windows-24.bmp", ["1,1,1,1mm", "20,20,20,20%"]),
    ("png-writers/pillow-rgb8-interlaced.png", ["20,10,5,30%", "1,1,1,1mm"]),
    ("png-writers/qt-rgb32.png", ["1,2,1,2mm"]),
    ("tiff-writers/magick-rgb8-tiled.tif", ["15,15,15,15%"]),
    ("tiff-writers/pillow-rgb8-deflate.tif", ["30,0,0,40%"]),
]


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    make_sheets()
    for path, all_margins in CASES:
        file, _, page = path.partition("@")
        image = Image.open(file)
        image.seek(int(page or 1) - 1)
        width, height = image.size
        rgb = np.asarray(image.convert("RGB"))
        for margins in all_margins:
            place = region(path, width, height, margins)
            if isinstance(place, str):
                print(path, margins, "fails", place)
                continue
            left, top, w, h = place
            crop = rgb[top:top + h, left:left + w]
            black = int(np.all(crop == 0, axis=2).sum())
            ink = int((luma(crop) <= 200).sum())
            print(path, margins, left, top, w, h, black, ink)


main()
