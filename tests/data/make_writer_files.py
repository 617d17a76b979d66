#!/usr/bin/python3
"""Writes the compatibility tables' files: small TIFF and PNG sheets from the
writers people use (ImageMagick, libtiff's tools, Pillow, Qt), and for each
page the count of pure-black pixels that two independent readers agree on.

Run it from anywhere on a machine with /usr/bin/convert, tiffcp, tiff2bw,
python3-pil and Qt's headers; it rewrites tiff-writers/ and png-writers/ beside
it. The tests read only the written files and counts.csv (writers_table.py): they need none of
these tools. A file whose two counts disagree stops the script.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image, ImageSequence

from writers_table import counted, png_rows, run_qt_writer, write_counts

HERE = os.path.dirname(os.path.abspath(__file__))
CONVERT = "/usr/bin/convert"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


# --- the pictures -----------------------------------------------------------

def scan_picture(width, height, seed):
    """Black at the four corners and along the first and last rows and columns
    in places, near-blacks that must not count, greys, white."""
    rng = random.Random(seed)
    image = Image.new("RGB", (width, height), (255, 255, 255))
    shades = [(0, 0, 0)] * 6 + [(1, 1, 1), (0, 0, 1), (1, 0, 0), (0, 1, 0), (40, 40, 40),
                                (128, 128, 128), (250, 250, 250)] + [(255, 255, 255)] * 6
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), rng.choice(shades))
    for x, y in [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]:
        image.putpixel((x, y), (0, 0, 0))
    return image


def bilevel(image):
    return image.convert("L").point(lambda v: 0 if v < 100 else 255).convert(
        "1", dither=Image.Dither.NONE)


# --- two readers --------------------------------------------------------------

def count_magick(path, page):
    """ImageMagick: every pixel as 16-bit red, green, blue."""
    raw = subprocess.run([CONVERT, f"{path}[{page}]", "-depth", "16", "rgb:-"],
                         check=True, capture_output=True).stdout
    return sum(1 for i in range(0, len(raw), 6) if raw[i:i + 6] == b"\0" * 6)


def count_pillow(path, page):
    """Pillow, for the modes it reads exactly."""
    with Image.open(path) as image:
        frame = ImageSequence.Iterator(image)[page]
        mode = frame.mode
        if mode == "P":
            palette = frame.getpalette()
            black = {i for i in range(len(palette) // 3) if palette[3 * i:3 * i + 3] == [0, 0, 0]}
            return sum(1 for v in frame.getdata() if v in black)
        if mode in ("1", "L", "I", "I;16", "I;16B", "I;16L"):
            return sum(1 for v in frame.getdata() if v == 0)
        if mode == "LA":
            return sum(1 for v in frame.getdata() if v[0] == 0)
        if mode in ("RGB", "RGBA"):
            return sum(1 for v in frame.getdata() if v[:3] == (0, 0, 0))
    return None


def count_png_here(path):
    """A small PNG decoder of our own, for what Pillow widens (16-bit colour)."""
    data = open(path, "rb").read()
    position, idat, header, palette = 8, b"", None, None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if interlace:
        return None
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bpp = max(1, depth * channels // 8)
    stride = (width * depth * channels + 7) // 8
    raw = zlib.decompress(idat)
    black = 0
    for row in png_rows(raw, height, stride, bpp):
        for x in range(width):
            samples = []
            for s in range(channels):
                bit = (x * channels + s) * depth
                if depth >= 8:
                    value = int.from_bytes(row[bit // 8:bit // 8 + depth // 8], "big")
                else:
                    value = (row[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                samples.append(value)
            if colour == 3:
                black += samples[0] < len(palette) and palette[samples[0]] == b"\0\0\0"
            elif colour in (0, 4):
                black += samples[0] == 0
            else:
                black += samples[:3] == [0, 0, 0]
    return black


def pages_of(path):
    with Image.open(path) as image:
        return getattr(image, "n_frames", 1)


def agreed_counts(path):
    rows = []
    for page in range(pages_of(path)):
        magick = count_magick(path, page)
        second = count_pillow(path, page)
        if path.endswith(".png") and (second is None or "16" in os.path.basename(path)):
            second = count_png_here(path)
        if second is None:
            sys.exit(f"no second reader for {path}")
        if magick != second:
            sys.exit(f"{path} page {page}: ImageMagick counts {magick}, the other {second}")
        with Image.open(path) as image:
            image.seek(page)
            rows.append(counted(os.path.basename(path), image.width, image.height, magick,
                                page=page))
    return rows


# --- the writers ----------------------------------------------------------------

QT_WRITER = r"""
#include <QGuiApplication>
#include <QImage>
int main(int argc, char** argv)
{
    QImage source(argv[1]);
    const QImage::Format formats[] = {QImage::Format_Mono, QImage::Format_Grayscale8,
                                      QImage::Format_RGB32, QImage::Format_Grayscale16,
                                      QImage::Format_RGBA64, QImage::Format_Indexed8};
    const char* names[] = {"mono", "grey8", "rgb32", "grey16", "rgba64", "indexed8"};
    for (int i = 0; i < 6; ++i)
        if (!source.convertToFormat(formats[i], Qt::ThresholdDither)
                 .save(QString(argv[2]) + "/qt-" + names[i] + ".png"))
            return 1;
    return 0;
}
"""


def write_qt(scratch, source, out):
    run_qt_writer(scratch, QT_WRITER, source, out)


def make_tiffs(scratch, out):
    scan = scan_picture(37, 23, 7)
    scan_png = os.path.join(scratch, "scan.png")
    scan.save(scan_png)
    ink = bilevel(scan_picture(65, 9, 11))
    ink_tif = os.path.join(scratch, "ink.tif")
    ink.save(ink_tif)
    grey = scan.convert("L")

    def at(name):
        return os.path.join(out, name)

    # Pillow
    for compression in ["raw", "group4", "group3", "tiff_lzw", "packbits", "tiff_adobe_deflate"]:
        ink.save(at(f"pillow-bilevel-{compression}.tif"), compression=compression)
    grey.save(at("pillow-grey8-lzw.tif"), compression="tiff_lzw")
    scan.save(at("pillow-rgb8-deflate.tif"), compression="tiff_adobe_deflate")
    scan.quantize(16).save(at("pillow-palette4.tif"))
    scan.convert("RGBA").save(at("pillow-rgba8.tif"))
    bilevel(scan_picture(1, 1, 3)).save(at("pillow-1x1.tif"))
    # ImageMagick
    magick = [
        ("magick-bilevel-g4.tif", ["-threshold", "40%", "-type", "bilevel",
                                   "-compress", "Group4"]),
        ("magick-bilevel-fax.tif", ["-threshold", "40%", "-type", "bilevel", "-compress", "Fax"]),
        ("magick-grey2.tif", ["-colorspace", "Gray", "-depth", "2"]),
        ("magick-grey4-zip.tif", ["-colorspace", "Gray", "-depth", "4", "-compress", "Zip"]),
        ("magick-grey16-lzw.tif", ["-colorspace", "Gray", "-depth", "16", "-compress", "LZW"]),
        ("magick-rgb16.tif", ["-depth", "16", "-type", "TrueColor"]),
        ("magick-palette8-rle.tif", ["-type", "Palette", "-compress", "RLE"]),
        ("magick-rgb8-tiled.tif", ["-define", "tiff:tile-geometry=16x16", "-type", "TrueColor"]),
        ("magick-grey8-rows3.tif", ["-colorspace", "Gray", "-define", "tiff:rows-per-strip=3"]),
    ]
    for name, options in magick:
        run(CONVERT, scan_png, *options, at(name))
    # libtiff's own tools
    for codec in ["g4", "g3", "g3:2d", "lzw", "packbits", "zip", "none"]:
        run("tiffcp", "-c", codec, ink_tif, at(f"tiffcp-bilevel-{codec.replace(':', '-')}.tif"))
    rgb_tif = os.path.join(scratch, "rgb.tif")
    scan.save(rgb_tif)
    run("tiffcp", "-c", "lzw:2", rgb_tif, at("tiffcp-rgb8-lzw-predictor.tif"))
    run("tiffcp", "-t", "-w", "16", "-l", "16", "-c", "g4", ink_tif,
        at("tiffcp-bilevel-tiled.tif"))
    run("tiffcp", "-f", "lsb2msb", "-c", "g4", ink_tif, at("tiffcp-bilevel-lsb2msb.tif"))
    # fax-style pages (a 1 bit is black) from ImageMagick's Group 4, recoded
    for codec in ["none", "packbits", "lzw"]:
        run("tiffcp", "-c", codec, at("magick-bilevel-g4.tif"),
            at(f"tiffcp-miniswhite-{codec}.tif"))
    run("tiff2bw", rgb_tif, at("tiff2bw-grey8.tif"))
    run("tiffcp", "-c", "g4", at("magick-bilevel-g4.tif"), at("pillow-bilevel-raw.tif"),
        at("tiffcp-bilevel-lzw.tif"), at("multipage-three.tif"))
    run("tiffcp", at("tiff2bw-grey8.tif"), at("pillow-palette4.tif"), at("magick-rgb16.tif"),
        at("multipage-mixed.tif"))


def make_pngs(scratch, out):
    scan = scan_picture(37, 23, 7)
    scan_png = os.path.join(scratch, "scan.png")
    scan.save(scan_png)
    ink = bilevel(scan_picture(65, 9, 11))

    def at(name):
        return os.path.join(out, name)

    # Pillow
    ink.save(at("pillow-bilevel.png"))
    scan.convert("L").save(at("pillow-grey8.png"))
    scan.save(at("pillow-rgb8.png"))
    scan.convert("RGBA").save(at("pillow-rgba8.png"))
    scan.quantize(5).save(at("pillow-palette.png"), bits=4)
    scan.convert("LA").save(at("pillow-grey-alpha8.png"))
    scan.save(at("pillow-rgb8-interlaced.png"), interlace=1)
    bilevel(scan_picture(1, 1, 3)).save(at("pillow-1x1.png"))
    # ImageMagick
    magick = [
        ("magick-grey1.png", ["-threshold", "40%", "-define", "png:bit-depth=1",
                              "-define", "png:color-type=0"]),
        ("magick-grey2.png", ["-colorspace", "Gray", "-define", "png:bit-depth=2",
                              "-define", "png:color-type=0"]),
        ("magick-grey4.png", ["-colorspace", "Gray", "-define", "png:bit-depth=4",
                              "-define", "png:color-type=0"]),
        ("magick-grey16.png", ["-colorspace", "Gray", "-depth", "16",
                               "-define", "png:color-type=0"]),
        ("magick-rgb16.png", ["-depth", "16", "-define", "png:color-type=2"]),
        ("magick-rgba16.png", ["-depth", "16", "-alpha", "on", "-define", "png:color-type=6"]),
        ("magick-palette8.png", ["PNG8:"]),
        ("magick-grey8-interlaced.png", ["-colorspace", "Gray", "-interlace", "PNG",
                                         "-define", "png:color-type=0"]),
        ("magick-bilevel-interlaced.png", ["-threshold", "40%", "-interlace", "PNG",
                                           "-define", "png:bit-depth=1",
                                           "-define", "png:color-type=0"]),
    ]
    for name, options in magick:
        if options == ["PNG8:"]:
            run(CONVERT, scan_png, "PNG8:" + at(name))
        else:
            run(CONVERT, scan_png, *options, at(name))
    # Qt
    write_qt(scratch, scan_png, out)


def main():
    for folder, maker, suffix in [("tiff-writers", make_tiffs, ".tif"),
                                  ("png-writers", make_pngs, ".png")]:
        out = os.path.join(HERE, folder)
        for name in os.listdir(out):
            if name.endswith(suffix) or name == "counts.csv":
                os.remove(os.path.join(out, name))
        with tempfile.TemporaryDirectory() as scratch:
            maker(scratch, out)
        rows = []
        for name in sorted(os.listdir(out)):
            if name.endswith(suffix):
                rows += agreed_counts(os.path.join(out, name))
        write_counts(out, rows)
        print(f"{folder}: {len(rows)} pages")


main()
