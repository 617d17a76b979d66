#!/usr/bin/python3
"""Writes the JPEG compatibility table: small sheets from the writers people
use (libjpeg-turbo's cjpeg, ImageMagick, Pillow, OpenCV, Qt) in the forms they
write (grey, 4:2:0, 4:2:2, 4:4:4, progressive, restart markers, arithmetic
coding, RGB with Adobe's marker, EXIF orientation), and for each file what two
independent readers agree on: the size and form, the pixel density and EXIF
orientation, the pure-black pixels of the RGB decoding and the 256-bin
histogram of the grey decoding. Files no reader should measure (CMYK) are
listed with the message they fail with.

Run it from anywhere on a machine with libjpeg-turbo-progs, ImageMagick,
python3-pil, python3-opencv, python3-numpy and Qt's headers; it rewrites
jpeg-writers/ beside it. The tests read only the written files and the two
tables: they need none of these tools. A file on which the readers disagree
stops the script.
"""
import os
import struct
import subprocess
import sys
import tempfile

import cv2
import numpy as np
from PIL import Image, ImageDraw

from writers_table import counted, refused, run_qt_writer, write_counts

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "jpeg-writers")
CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


# --- the picture ------------------------------------------------------------------

def scan_picture(width=61, height=45):
    """Handwriting-like strokes and a solid block of black (which stays pure
    black after lossy coding), dark greys, near-blacks and coloured ink on
    white paper; its size no multiple of a block."""
    image = Image.new("RGB", (width, height), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    draw.rectangle([3, 3, 24, 16], fill=(0, 0, 0))
    draw.rectangle([30, 4, 40, 14], fill=(1, 1, 1))
    draw.rectangle([44, 4, 56, 14], fill=(0, 0, 1))
    draw.line([(2, 40), (20, 22), (34, 38), (58, 20)], fill=(0, 0, 0), width=3)
    draw.ellipse([36, 26, 52, 42], outline=(60, 60, 60), width=2)
    draw.line([(5, 30), (25, 30)], fill=(20, 30, 140), width=2)
    draw.rectangle([width - 3, height - 3, width - 1, height - 1], fill=(0, 0, 0))
    return image


# --- the writers ------------------------------------------------------------------

QT_WRITER = r"""
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
int main(int argc, char** argv)
{
    QImage source(argv[1]);
    const QString out = QString(argv[2]) + "/qt-";
    struct { QImage::Format format; const char* name; bool progressive; bool optimized; } forms[] = {
        {QImage::Format_RGB32, "rgb32", false, false},
        {QImage::Format_Grayscale8, "grey8", false, false},
        {QImage::Format_RGB32, "progressive", true, false},
        {QImage::Format_RGB888, "optimized", false, true},
    };
    for (const auto& form : forms) {
        QImageWriter writer(out + form.name + ".jpg", "jpeg");
        writer.setQuality(80);
        writer.setProgressiveScanWrite(form.progressive);
        writer.setOptimizedWrite(form.optimized);
        if (!writer.write(source.convertToFormat(form.format)))
            return 1;
    }
    return 0;
}
"""


def write_qt(scratch, source):
    run_qt_writer(scratch, QT_WRITER, source, OUT)


def exif_block(orientation, big_endian, resolution=None):
    """A first image directory with the orientation and, when given, the X and
    Y resolution per inch."""
    order = ">" if big_endian else "<"
    entries = [(0x0112, 3, 1, struct.pack(order + "HH", orientation, 0))]
    extra = b""
    count = 1 + (3 if resolution else 0)
    data_at = 8 + 2 + 12 * count + 4
    if resolution:
        for tag in (0x011A, 0x011B):
            entries.append((tag, 5, 1, struct.pack(order + "I", data_at + len(extra))))
            extra += struct.pack(order + "II", resolution, 1)
        entries.append((0x0128, 3, 1, struct.pack(order + "HH", 2, 0)))
    body = (b"MM" if big_endian else b"II") + struct.pack(order + "HI", 42, 8)
    body += struct.pack(order + "H", count)
    for tag, kind, n, value in entries:
        body += struct.pack(order + "HHI", tag, kind, n) + value
    body += struct.pack(order + "I", 0) + extra
    return b"Exif\0\0" + body


def make_files(scratch):
    scan = scan_picture()
    ppm = os.path.join(scratch, "scan.ppm")
    pgm = os.path.join(scratch, "scan.pgm")
    png = os.path.join(scratch, "scan.png")
    scan.save(ppm)
    scan.convert("L").save(pgm)
    scan.save(png)

    def at(name):
        return os.path.join(OUT, name)

    def cjpeg(name, *options, source=ppm):
        with open(at(name), "wb") as out:
            subprocess.run(["cjpeg", "-quality", "90", *options, source], check=True, stdout=out)

    # libjpeg-turbo's own writer
    cjpeg("cjpeg-grey.jpg", source=pgm)
    cjpeg("cjpeg-420.jpg", "-sample", "2x2")
    cjpeg("cjpeg-422.jpg", "-sample", "2x1")
    cjpeg("cjpeg-440.jpg", "-sample", "1x2")
    cjpeg("cjpeg-444.jpg", "-sample", "1x1")
    cjpeg("cjpeg-411.jpg", "-sample", "4x1")
    cjpeg("cjpeg-progressive.jpg", "-progressive")
    cjpeg("cjpeg-progressive-grey.jpg", "-progressive", source=pgm)
    cjpeg("cjpeg-restart.jpg", "-restart", "1")
    cjpeg("cjpeg-restart-blocks.jpg", "-restart", "3B", "-sample", "1x1")
    cjpeg("cjpeg-arithmetic.jpg", "-arithmetic")
    cjpeg("cjpeg-arithmetic-progressive.jpg", "-arithmetic", "-progressive")
    cjpeg("cjpeg-rgb.jpg", "-rgb")
    cjpeg("cjpeg-optimized.jpg", "-optimize")
    # ImageMagick
    magick = [
        ("magick-420.jpg", ["-quality", "85", "-sampling-factor", "2x2"]),
        ("magick-444.jpg", ["-quality", "95", "-sampling-factor", "1x1"]),
        ("magick-grey.jpg", ["-quality", "90", "-colorspace", "Gray"]),
        ("magick-progressive.jpg", ["-quality", "90", "-interlace", "JPEG"]),
        ("magick-density-cm.jpg", ["-quality", "90", "-units", "PixelsPerCentimeter",
                                   "-density", "118"]),
    ]
    for name, options in magick:
        run(CONVERT, png, *options, at(name))
    # Pillow
    scan.save(at("pillow-420.jpg"), quality=88, subsampling=2)
    scan.save(at("pillow-422.jpg"), quality=88, subsampling=1)
    scan.save(at("pillow-444.jpg"), quality=88, subsampling=0)
    scan.convert("L").save(at("pillow-grey.jpg"), quality=88)
    scan.save(at("pillow-progressive.jpg"), quality=75, progressive=True, optimize=True)
    scan.save(at("pillow-dpi300.jpg"), quality=90, dpi=(300, 300))
    scan.save(at("pillow-exif-orientation6.jpg"), quality=90,
              exif=exif_block(6, False, resolution=200))
    scan.save(at("pillow-exif-orientation8-motorola.jpg"), quality=90,
              exif=exif_block(8, True))
    # OpenCV (blue, green, red)
    bgr = np.asarray(scan)[:, :, ::-1]
    cv2.imwrite(at("opencv-420.jpg"), bgr, [cv2.IMWRITE_JPEG_QUALITY, 92])
    cv2.imwrite(at("opencv-grey.jpg"), cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY),
                [cv2.IMWRITE_JPEG_QUALITY, 92])
    cv2.imwrite(at("opencv-progressive.jpg"), bgr,
                [cv2.IMWRITE_JPEG_QUALITY, 92, cv2.IMWRITE_JPEG_PROGRESSIVE, 1])
    cv2.imwrite(at("opencv-restart.jpg"), bgr,
                [cv2.IMWRITE_JPEG_QUALITY, 92, cv2.IMWRITE_JPEG_RST_INTERVAL, 2])
    cv2.imwrite(at("opencv-optimized.jpg"), bgr,
                [cv2.IMWRITE_JPEG_QUALITY, 80, cv2.IMWRITE_JPEG_OPTIMIZE, 1])
    # Qt
    write_qt(scratch, png)
    # Sound files of a form no reader here measures.
    # (ImageMagick's CMYK is stored as YCCK, libjpeg's default for it.)
    run(CONVERT, png, "-quality", "90", "-colorspace", "CMYK", at("refused-magick-ycck.jpg"))
    scan.convert("CMYK").save(at("refused-pillow-cmyk.jpg"), quality=90)


# --- what the file holds, by two readers -------------------------------------------

def frame_marker(path):
    """The frame header's marker (SOF0 ... SOF15), walking the segments."""
    data = open(path, "rb").read()
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return marker
        at += 2 + int.from_bytes(data[at + 2:at + 4], "big")
    sys.exit(f"{path}: no frame header")


def pillow_facts(path):
    with Image.open(path) as image:
        colours = {"L": "grey", "RGB": "ycbcr", "CMYK": "cmyk"}[image.mode]
        if image.mode == "RGB" and image.info.get("adobe_transform") == 0:
            colours = "rgb"
        exif = image.getexif()
        orientation = exif.get(0x0112, 1)
        if orientation not in range(1, 9):
            orientation = 1
        # JFIF's density where it names a unit, else EXIF's, else JFIF's ratio.
        density = (0, 0, "none")
        jfif_unit = image.info.get("jfif_unit")
        jfif = image.info.get("jfif_density")
        if jfif and jfif_unit in (1, 2) and min(jfif) > 0:
            density = (jfif[0], jfif[1], "inch" if jfif_unit == 1 else "cm")
        elif 0x011A in exif and 0x011B in exif:
            unit = {1: "none", 2: "inch", 3: "cm"}[exif.get(0x0128, 2)]
            density = (float(exif[0x011A]), float(exif[0x011B]), unit)
        elif jfif and min(jfif) > 0:
            density = (jfif[0], jfif[1], "none")
        rgb = np.asarray(image.convert("RGB"))
        black = int((rgb.reshape(-1, 3).max(axis=1) == 0).sum())
    with Image.open(path) as image:
        if image.mode != "L":
            image.draft("L", image.size)  # the library's own grey decoding
        grey = np.asarray(image)
        if image.mode != "L" or grey.shape != rgb.shape[:2]:
            sys.exit(f"{path}: Pillow gives no grey decoding of the full size")
    histogram = np.bincount(grey.ravel(), minlength=256).tolist()
    return {"width": rgb.shape[1], "height": rgb.shape[0], "colours": colours,
            "orientation": orientation, "density": density, "black": black,
            "grey": histogram}


def other_facts(path):
    """OpenCV's pixels (the file's rows as stored) and ImageMagick's header."""
    flags = cv2.IMREAD_IGNORE_ORIENTATION
    bgr = cv2.imread(path, cv2.IMREAD_COLOR | flags)
    grey = cv2.imread(path, cv2.IMREAD_GRAYSCALE | flags)
    out = subprocess.run([IDENTIFY, "-format", "%w %h %[orientation] %x %y %U", path],
                         check=True, capture_output=True, text=True).stdout.split()
    orientations = ["Undefined", "TopLeft", "TopRight", "BottomRight", "BottomLeft",
                    "LeftTop", "RightTop", "RightBottom", "LeftBottom"]
    return {"width": int(out[0]), "height": int(out[1]),
            "orientation": max(1, orientations.index(out[2])),
            "black": int((bgr.reshape(-1, 3).max(axis=1) == 0).sum()),
            "grey": np.bincount(grey.ravel(), minlength=256).tolist(),
            "density": (float(out[3]), float(out[4]), out[5])}


def agreed(path):
    first = pillow_facts(path)
    second = other_facts(path)
    for key in ("width", "height", "orientation", "black", "grey"):
        if first[key] != second[key]:
            sys.exit(f"{path}: the readers disagree on {key}")
    x, y, unit = first["density"]
    magick_unit = {"PixelsPerInch": "inch", "PixelsPerCentimeter": "cm"}.get(second["density"][2])
    if unit in ("inch", "cm") and (magick_unit != unit or abs(second["density"][0] - x) > 0.01
                                   or abs(second["density"][1] - y) > 0.01):
        sys.exit(f"{path}: the readers disagree on the density")
    marker = frame_marker(path)
    first["progressive"] = int(marker in (0xC2, 0xCA))
    first["arithmetic"] = int(marker in (0xC9, 0xCA))
    return first


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.endswith(".jpg") or name.endswith(".csv"):
            os.remove(os.path.join(OUT, name))
    with tempfile.TemporaryDirectory() as scratch:
        make_files(scratch)
    rows = []
    for name in sorted(os.listdir(OUT)):
        if not name.endswith(".jpg"):
            continue
        path = os.path.join(OUT, name)
        if name.startswith("refused-"):
            with Image.open(path) as image:
                if image.mode != "CMYK":
                    sys.exit(f"{path}: not CMYK")
                # Adobe's transform 2: YCCK, else CMYK as stored
                space = "YCCK" if image.info.get("adobe_transform") == 2 else "CMYK"
            rows.append(refused(name, f"JPEG pictures in {space} colours cannot be measured"))
            continue
        facts = agreed(path)
        x, y, unit = facts["density"]
        rows.append(counted(name, facts["width"], facts["height"], facts["black"],
                            colours=facts["colours"], progressive=facts["progressive"],
                            arithmetic=facts["arithmetic"], orientation=facts["orientation"],
                            density_x=f"{x:g}", density_y=f"{y:g}", density_unit=unit,
                            grey_histogram=" ".join(str(v) for v in facts["grey"])))
    write_counts(OUT, rows, ["colours", "progressive", "arithmetic", "orientation", "density_x",
                             "density_y", "density_unit", "grey_histogram"])
    print(f"jpeg-writers: {len(rows)} files")


main()
