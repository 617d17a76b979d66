#!/usr/bin/python3
"""Writes small sheets of every stored form and threshold_sheets.txt: each
sheet's lumas as the ink rule defines them, computed here with numpy from the
samples written (not read back), their histogram, the pure-black count, and
the threshold OpenCV's THRESH_OTSU picks from those lumas.

Run with Debian's python3-pil, python3-numpy and python3-opencv (the tests
only read the sheets and the table), in this folder:
    /usr/bin/python3 make_threshold_sheets.py > threshold_sheets.txt

Each sheet line: name width height black otsu ink(otsu-1) ink(otsu)
ink(otsu+1) ink_mass, then the non-empty bins as luma:count. ink_mass is the
mean of (255 - luma) / 255, to 15 significant digits. A last line "pooled"
gives OpenCV's threshold of all the sheets' lumas together and the ink of
each sheet under it, in the order of the sheet lines.

The pages are drawn so that Otsu's threshold and its neighbours each hold
pixels: a count one off in the comparison changes the ink.
"""
import struct
import zlib
from decimal import Decimal, getcontext
from fractions import Fraction

import cv2
import numpy as np
from PIL import Image

W, H = 61, 47
rng = np.random.default_rng(20261218)


# ---- the rule, from the samples ----

def luma_rgb8(r, g, b):
    r, g, b = (np.asarray(c, dtype=np.int64) for c in (r, g, b))
    return ((19595 * r + 38470 * g + 7471 * b + 32768) >> 16).astype(np.uint8)


def eight_of_16(v):
    return ((np.asarray(v, dtype=np.int64) * 255 + 32767) // 65535).astype(np.int64)


def over_white8(c, a):
    c, a = np.asarray(c, dtype=np.int64), np.asarray(a, dtype=np.int64)
    return (c * a + 255 * (255 - a) + 127) // 255


def over_white16(c, a):
    c, a = np.asarray(c, dtype=np.int64), np.asarray(a, dtype=np.int64)
    return (c * a + 65535 * (65535 - a) + 32767) // 65535


# ---- pages ----

def handwriting(low=20, high=180, paper=(120, 255), share=0.3):
    """Lumas 0-255 of a page: paper with noise, strokes of many greys."""
    page = rng.integers(paper[0], paper[1] + 1, size=(H, W))
    ink = rng.random((H, W)) < share
    page[ink] = rng.integers(low, high + 1, size=int(ink.sum()))
    return page.astype(np.int64)


# ---- writers of our own, for forms Pillow does not write ----

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, bits):
    """One row of samples (already flattened per pixel) as PNG stores them."""
    if bits == 16:
        return b"".join(struct.pack(">H", int(s)) for s in samples)
    if bits == 8:
        return bytes(int(s) for s in samples)
    out = bytearray()
    per = 8 // bits
    for i in range(0, len(samples), per):
        byte = 0
        for j in range(per):
            value = int(samples[i + j]) if i + j < len(samples) else 0
            byte |= value << (8 - bits * (j + 1))
        out.append(byte)
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def write_png(path, pixels, bits, colour_type, palette=None, trns=None, interlaced=False):
    """pixels: H x W x samples array of sample values."""
    h, w = pixels.shape[:2]
    pixels = pixels.reshape(h, w, -1)
    raw = bytearray()
    if interlaced:
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, h, dy):
                cols = list(range(x0, w, dx))
                if not cols:
                    continue
                raw.append(0)
                raw += pack_row(pixels[y, cols].reshape(-1), bits)
    else:
        for y in range(h):
            raw.append(0)
            raw += pack_row(pixels[y].reshape(-1), bits)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, bits, colour_type, 0, 0,
                                           1 if interlaced else 0))
    if palette is not None:
        data += png_chunk(b"PLTE", bytes(int(c) for rgb in palette for c in rgb))
    if trns is not None:
        data += png_chunk(b"tRNS", trns)
    data += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def write_min_is_white_tiff(path, samples):
    """An uncompressed 8-bit min-is-white grey TIFF, one strip."""
    h, w = samples.shape
    strip = bytes(int(s) for s in samples.reshape(-1))
    tags = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 0),
            (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, h), (279, 4, 1, len(strip))]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(tags) + 4
    data_offset = ifd_offset + ifd_size
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(tags))
    for tag, kind, count, value in tags:
        if tag == 273:
            value = data_offset
        if kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += strip
    with open(path, "wb") as f:
        f.write(out)


# ---- the sheets: (name, lumas, black) ----

sheets = []


def add(name, lumas, black, few_lumas=False):
    """few_lumas: a form of a few lumas (4 bits, 2 bits, a small palette),
    whose threshold's neighbour above may hold no pixel."""
    sheets.append((name, np.asarray(lumas, dtype=np.int64).reshape(H, W), int(black), few_lumas))


# 8-bit grey, Pillow.
g = handwriting()
g[0, :5] = 0
Image.fromarray(g.astype(np.uint8), "L").save("grey8.png")
add("grey8.png", g, (g == 0).sum())

# The same lumas as a TIFF (Pillow) and interlaced (our writer).
Image.fromarray(g.astype(np.uint8), "L").save("grey8.tif")
add("grey8.tif", g, (g == 0).sum())
write_png("grey8-interlaced.png", g, 8, 0, interlaced=True)
add("grey8-interlaced.png", g, (g == 0).sum())

# 8-bit min-is-white TIFF: the stored value 255 is black.
mw = handwriting(low=10, high=160)
mw[1, :3] = 0
write_min_is_white_tiff("miniswhite8.tif", 255 - mw)
add("miniswhite8.tif", mw, (mw == 0).sum())

# 16-bit grey: values at the edges of the rounding to 8 bits.
edges = np.array([0, 1, 128, 129, 385, 386, 257 * 60 - 128, 257 * 60 + 128, 65534, 65535])
v16 = handwriting() * 257 + rng.integers(-128, 129, size=(H, W))
v16 = np.clip(v16, 0, 65535)
v16.reshape(-1)[: edges.size] = edges
write_png("grey16.png", v16, 16, 0)
add("grey16.png", eight_of_16(v16), (v16 == 0).sum())

# 4-bit and 2-bit grey, the 2-bit one interlaced.
v4 = handwriting() // 17
write_png("grey4.png", v4, 4, 0)
add("grey4.png", v4 * 17, (v4 == 0).sum(), True)
v2 = rng.integers(0, 4, size=(H, W))
write_png("grey2-interlaced.png", v2, 2, 0, interlaced=True)
add("grey2-interlaced.png", v2 * 85, (v2 == 0).sum(), True)

# 8-bit RGB: blue ink on cream paper (Pillow), as PNG, TIFF and BMP.
paper = np.stack([rng.integers(150, 256, (H, W)), rng.integers(140, 250, (H, W)),
                  rng.integers(120, 220, (H, W))], axis=-1)
ink = rng.random((H, W)) < 0.3
paper[ink] = np.stack([rng.integers(10, 170, ink.sum()), rng.integers(20, 170, ink.sum()),
                       rng.integers(90, 220, ink.sum())], axis=-1)
paper[2, :4] = 0
paper[2, 4] = (0, 0, 1)  # luma 0, not pure black
rgb = paper.astype(np.uint8)
rgb_lumas = luma_rgb8(rgb[..., 0], rgb[..., 1], rgb[..., 2])
rgb_black = (rgb.reshape(-1, 3) == 0).all(axis=1).sum()
for name in ("rgb8.png", "rgb8.tif", "rgb8.bmp"):
    Image.fromarray(rgb, "RGB").save(name)
    add(name, rgb_lumas, rgb_black)

# 16-bit RGB (our writer).
rgb16 = np.clip(paper * 257 + rng.integers(-128, 129, size=paper.shape), 0, 65535)
rgb16[2, :4] = 0
write_png("rgb16.png", rgb16, 16, 2)
r8 = [eight_of_16(rgb16[..., i]) for i in range(3)]
add("rgb16.png", luma_rgb8(*r8), (rgb16.reshape(-1, 3) == 0).all(axis=1).sum())

# 8-bit RGBA (Pillow): alpha over white paper.
alpha = rng.integers(0, 256, size=(H, W))
alpha[rng.random((H, W)) < 0.5] = 255
alpha[2, :4] = 255
rgba = np.dstack([rgb, alpha.astype(np.uint8)])
Image.fromarray(rgba, "RGBA").save("rgba8.png")
over = [over_white8(rgb[..., i], alpha) for i in range(3)]
add("rgba8.png", luma_rgb8(*over), ((np.stack(over, -1) == 0).all(axis=-1)).sum())

# 16-bit grey with alpha (our writer): composed in 16 bits, then rounded.
ga = np.dstack([v16, np.where(rng.random((H, W)) < 0.5, 65535,
                              rng.integers(0, 65536, size=(H, W)))])
write_png("greya16.png", ga, 16, 4)
composed = over_white16(ga[..., 0], ga[..., 1])
add("greya16.png", eight_of_16(composed), (composed == 0).sum())

# 8-bit RGB with a colour key (tRNS): the keyed colour is blank paper.
key = (200, 210, 190)
keyed = rgb.copy()
keyed[rng.random((H, W)) < 0.2] = key
write_png("rgb8-keyed.png", keyed, 8, 2, trns=struct.pack(">HHH", *key))
kl = luma_rgb8(keyed[..., 0], keyed[..., 1], keyed[..., 2]).astype(np.int64)
is_key = (keyed == np.array(key, dtype=np.uint8)).all(axis=-1)
kl[is_key] = 255
add("rgb8-keyed.png", kl, ((keyed == 0).all(axis=-1) & ~is_key).sum())

# Palettes: 8-bit (Pillow), 8-bit BMP (Pillow), 4-bit with alphas (our writer).
colours = rng.integers(0, 256, size=(200, 3))
colours[0] = 0
colours[1] = (0, 0, 1)
index = rng.integers(0, 200, size=(H, W))
pal = Image.fromarray(index.astype(np.uint8), "P")
pal.putpalette([int(c) for rgb3 in colours for c in rgb3])
pal.save("palette8.png")
pal.save("palette8.bmp")
pl = luma_rgb8(colours[:, 0], colours[:, 1], colours[:, 2])[index]
add("palette8.png", pl, (index == 0).sum(), True)
add("palette8.bmp", pl, (index == 0).sum(), True)

colours4 = rng.integers(0, 256, size=(16, 3))
colours4[0] = 0
colours4[1] = 0
alphas4 = np.array([255, 128] + list(rng.integers(0, 256, size=10)), dtype=np.int64)
index4 = rng.integers(0, 16, size=(H, W))
write_png("palette4-alpha.png", index4, 4, 3, palette=colours4, trns=bytes(int(a) for a in alphas4))
full_alpha = np.concatenate([alphas4, np.full(16 - alphas4.size, 255)])
over4 = [over_white8(colours4[:, i], full_alpha) for i in range(3)]
pl4 = luma_rgb8(*over4)[index4]
black4 = (np.stack(over4, -1) == 0).all(axis=-1)[index4]
add("palette4-alpha.png", pl4, black4.sum(), True)


# ---- the table ----

def otsu(lumas):
    t, _ = cv2.threshold(lumas.astype(np.uint8).reshape(1, -1), 0, 255,
                         cv2.THRESH_BINARY + cv2.THRESH_OTSU)
    return int(t)


def fifteen(fraction):
    getcontext().prec = 40
    d = Decimal(fraction.numerator) / Decimal(fraction.denominator)
    if d == 0:
        return "0"
    text = format(d, ".15g")
    if "e" in text or "E" in text:
        raise SystemExit("ink mass needs exponent notation")
    return text.rstrip("0").rstrip(".") if "." in text else text


all_lumas = np.concatenate([s[1].reshape(-1) for s in sheets])
pooled = otsu(all_lumas)
for name, lumas, black, few_lumas in sheets:
    t = otsu(lumas)
    flat = lumas.reshape(-1)
    inks = [int((flat <= n).sum()) for n in (t - 1, t, t + 1)]
    assert inks[0] < inks[1] and (few_lumas or inks[1] < inks[2]), \
        name + ": the threshold's neighbours hold no pixel"
    mass = Fraction(int((255 - flat).sum()), 255 * flat.size)
    bins = np.bincount(flat, minlength=256)
    pairs = " ".join(f"{v}:{c}" for v, c in enumerate(bins) if c)
    print(name, W, H, black, t, *inks, fifteen(mass), pairs)
print("pooled", pooled, *(int((s[1] <= pooled).sum()) for s in sheets))
