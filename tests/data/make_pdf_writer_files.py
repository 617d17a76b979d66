#!/usr/bin/python3
"""Writes the PDF compatibility table: small scanned-page PDFs from the writers
people use (tiff2pdf, img2pdf, ImageMagick, qpdf's transformations of them, a
few put together by hand for forms no writer here makes), and for each page
the count of pure-black pixels of the image it holds, agreed by two references
outside the project: poppler's pdfimages (the image pulled out as PNG, counted
with numpy) and the picture the PDF was made from. A DCT page gets the CRC-32
and length of its JPEG bytes, agreed by pdfimages -j and qpdf's raw stream
data, and its count as libjpeg-turbo decodes those bytes (RGB (0, 0, 0)),
agreed by Pillow and djpeg; a JPEG that libjpeg-turbo finds damaged gets the
refusal the reader gives, with djpeg's reason. A file the reader must refuse
gets the refusal's text.

Run it with /usr/bin/python3 (python3-pil, python3-numpy) on a machine with
tiff2pdf, tiffcp, img2pdf, ImageMagick's convert, opj_compress, qpdf and
pdfimages; it rewrites pdf-writers/ beside it. The tests read only the written
files and counts.csv: they need none of these tools. A page whose references
disagree stops the script.

ImageMagick's policy forbids its PDF coder here; its PDFA coder is the same
writer (with PDF/A metadata, and run-length where PDF/A forbids LZW) and is
allowed.
"""
import glob
import io
import os
import random
import subprocess
import sys
import tempfile
import zlib

import numpy as np
from PIL import Image

from writers_table import counted, png_rows, refused, write_counts

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pdf-writers")


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# --- the pictures ---------------------------------------------------------------

WIDTH, HEIGHT = 77, 53  # rows of 1-bit pixels that end inside a byte


def shades(seed, values, weights):
    rng = random.Random(seed)
    picture = np.array(rng.choices(values, weights, k=WIDTH * HEIGHT))
    picture = picture.reshape((HEIGHT, WIDTH) + picture.shape[1:])
    for y, x in [(0, 0), (0, WIDTH - 1), (HEIGHT - 1, 0), (HEIGHT - 1, WIDTH - 1)]:
        picture[y, x] = values[0]  # black at the corners
    return picture


def bilevel_picture(seed=1):
    return Image.fromarray(np.where(shades(seed, [0, 255], [1, 3]) == 0, 0, 255)
                           .astype(np.uint8)).convert("1", dither=Image.Dither.NONE)


def grey_picture(seed=2):
    return Image.fromarray(shades(seed, [0, 1, 2, 40, 128, 250, 255],
                                  [6, 1, 1, 1, 1, 1, 6]).astype(np.uint8), "L")


def rgb_picture(seed=3):
    values = [(0, 0, 0), (0, 0, 1), (1, 0, 0), (0, 1, 0), (40, 40, 40), (200, 10, 10),
              (255, 255, 255)]
    rng = random.Random(seed)
    picture = np.array([values[rng.choices(range(7), [6, 1, 1, 1, 1, 1, 6])[0]]
                        for _ in range(WIDTH * HEIGHT)], dtype=np.uint8)
    picture = picture.reshape(HEIGHT, WIDTH, 3)
    picture[0, 0] = picture[-1, -1] = (0, 0, 0)
    return Image.fromarray(picture, "RGB")


def palette_picture(seed=4):
    """Indices into a table with two black entries and a near-black."""
    indices = shades(seed, [0, 1, 2, 3, 4, 5], [4, 1, 4, 1, 1, 4]).astype(np.uint8)
    picture = Image.fromarray(indices, "P")
    table = [0, 0, 0, 1, 1, 1, 255, 255, 255, 0, 0, 0, 128, 0, 0, 250, 250, 250]
    picture.putpalette(table + [255] * (768 - len(table)))
    return picture


def grey16_picture(seed=5):
    values = shades(seed, [0, 1, 255, 256, 40000, 65535], [6, 1, 1, 1, 1, 6])
    return Image.fromarray(values.astype(np.uint16), "I;16")


def count_picture(picture):
    """Pure-black pixels of a picture as Pillow holds it."""
    if picture.mode == "P":
        table = picture.getpalette()
        black = [i for i in range(len(table) // 3) if table[3 * i:3 * i + 3] == [0, 0, 0]]
        return int(np.isin(np.array(picture), black).sum())
    array = np.array(picture)
    if picture.mode in ("RGB", "RGBA"):
        return int((array[..., :3] == 0).all(axis=-1).sum())
    if picture.mode == "LA":
        return int((array[..., 0] == 0).sum())
    return int((array == 0).sum())


# --- the references ---------------------------------------------------------------

def pdfimages_counts(path):
    """Every image of the file as poppler decodes it, counted. pdfimages writes
    a stencil mask's samples as whether they paint (1), not as the colour they
    paint in: those are counted, the fill being black."""
    listing = subprocess.run(["pdfimages", "-list", path], check=True, capture_output=True,
                             text=True).stdout.splitlines()[2:]
    with tempfile.TemporaryDirectory() as scratch:
        run("pdfimages", "-png", path, os.path.join(scratch, "image"))
        names = sorted(glob.glob(os.path.join(scratch, "image-*.png")))
        return [int((np.array(Image.open(name)) != 0).sum()) if line.split()[2] == "stencil"
                else count_picture(Image.open(name)) for name, line in zip(names, listing)]


def image_object_ids(path):
    listing = subprocess.run(["pdfimages", "-list", path], check=True, capture_output=True,
                             text=True).stdout.splitlines()[2:]
    return [line.split()[10] for line in listing]


def predicted_grey16_counts(path):
    """16-bit grey, which pdfimages narrows to 8 bits: each image's Flate data
    (PNG predictors) as qpdf finds it in the file, decoded here and counted."""
    counts = []
    for number in image_object_ids(path):
        raw = subprocess.run(["qpdf", "--show-object=" + number, "--raw-stream-data", path],
                             check=True, capture_output=True).stdout
        data = zlib.decompress(raw)
        black = 0
        for row in png_rows(data, HEIGHT, 2 * WIDTH, 2):
            black += sum(1 for x in range(WIDTH) if row[2 * x] == 0 and row[2 * x + 1] == 0)
        counts.append(black)
    return counts


def pdfimages_jpegs(path):
    with tempfile.TemporaryDirectory() as scratch:
        run("pdfimages", "-j", path, os.path.join(scratch, "image"))
        return [open(name, "rb").read()
                for name in sorted(glob.glob(os.path.join(scratch, "image-*.jpg")))]


def jpeg_count(jpeg):
    """The pure-black pixels of a JPEG as libjpeg-turbo decodes it (Pillow and
    djpeg agreeing), or the reader's refusal with djpeg's reason."""
    with tempfile.TemporaryDirectory() as scratch:
        name = os.path.join(scratch, "page.jpg")
        with open(name, "wb") as out:
            out.write(jpeg)
        decoded = subprocess.run(["djpeg", "-rgb", "-ppm", name], capture_output=True)
        if decoded.returncode != 0:
            reason = decoded.stderr.decode().strip().splitlines()[-1]
            return "", "Bitmap image is not valid (" + reason + ")"
        by_djpeg = np.asarray(Image.open(io.BytesIO(decoded.stdout)).convert("RGB"))
        by_pillow = np.asarray(Image.open(name).convert("RGB"))
        counts = [int((picture.reshape(-1, 3).max(axis=1) == 0).sum())
                  for picture in (by_djpeg, by_pillow)]
        if counts[0] != counts[1]:
            sys.exit(f"djpeg counts {counts[0]}, Pillow {counts[1]}")
        return counts[0], ""


def qpdf_dct_streams(path):
    """The raw data of every DCT stream of the file, page by page, as qpdf stores it."""
    listing = subprocess.run(["pdfimages", "-list", path], check=True, capture_output=True,
                             text=True).stdout.splitlines()[2:]
    streams = []
    for line in listing:
        fields = line.split()
        if fields[8] == "jpeg":
            # qpdf ends with 3 when it had to repair the file (tiff2pdf's JPEG
            # stream lengths are wrong).
            shown = subprocess.run(
                ["qpdf", "--show-object=" + fields[10], "--raw-stream-data", path],
                capture_output=True)
            if shown.returncode not in (0, 3):
                sys.exit(f"qpdf cannot show the JPEG of {path}")
            streams.append(shown.stdout)
    return streams


def checksum(data):
    return f"{zlib.crc32(data):08x}:{len(data)}"


# --- hand-made PDFs -------------------------------------------------------------------

def raw_pdf(objects):
    """Objects 1 .. n (1 the catalog), with a cross-reference table."""
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return out


def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def one_image_page(image, content, extra_resources=b"", extra_objects=()):
    """A page of 144 x 96 points drawing image /Im0 (object 5) by content."""
    return raw_pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 96] /Contents 4 0 R"
        b" /Resources << /XObject << /Im0 5 0 R >> " + extra_resources + b">> >>",
        stream(b"", content),
        image,
    ] + list(extra_objects))


def packed_rows(bits):
    """A 1-bit picture's rows, a 1 bit for white, each padded to a byte."""
    rows = np.packbits(np.array(bits, dtype=np.uint8), axis=1)
    return rows.tobytes()


def make_hand(scratch):
    bilevel = bilevel_picture(7)
    white = np.array(bilevel, dtype=bool)
    draw = b"q 144 0 0 96 0 0 cm /Im0 Do Q"
    size = b"/Width %d /Height %d" % (WIDTH, HEIGHT)
    made = {}
    # A scan stored with 1 for black, read through /Decode [1 0].
    made["hand-inverted-1bit.pdf"] = (one_image_page(stream(
        b"/Type /XObject /Subtype /Image " + size + b" /ColorSpace /DeviceGray"
        b" /BitsPerComponent 1 /Decode [1 0] /Filter /FlateDecode",
        zlib.compress(packed_rows(~white))), draw), bilevel)
    # A stencil mask painted black: its 0 samples paint.
    made["hand-image-mask.pdf"] = (one_image_page(stream(
        b"/Type /XObject /Subtype /Image " + size + b" /ImageMask true /BitsPerComponent 1"
        b" /Filter /FlateDecode", zlib.compress(packed_rows(white))),
        b"q 0 g 144 0 0 96 0 0 cm /Im0 Do Q"), bilevel)
    # An OCR'd page: the scan, and over it text in render mode 3 (invisible).
    made["hand-ocr-text.pdf"] = (one_image_page(stream(
        b"/Type /XObject /Subtype /Image " + size + b" /ColorSpace /DeviceGray"
        b" /BitsPerComponent 1 /Filter /FlateDecode", zlib.compress(packed_rows(white))),
        draw + b"\nBT 3 Tr /F1 12 Tf 10 70 Td (Caro amico, ti scrivo) Tj"
        b" 0 -20 Td (cosi mi distraggo un po') Tj ET",
        b"/Font << /F1 6 0 R >> ",
        [b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]), bilevel)
    for name, (data, picture) in made.items():
        open(os.path.join(OUT, name), "wb").write(data)
        picture.save(os.path.join(scratch, name + ".png"))
    return {name: os.path.join(scratch, name + ".png") for name in made}


# --- the writers ------------------------------------------------------------------------

def make_files(scratch):
    """Writes the files; returns each one's source picture (None for DCT pages)."""
    def at(name):
        return os.path.join(OUT, name)

    def tmp(name):
        return os.path.join(scratch, name)

    bilevel = bilevel_picture()
    bilevel.save(tmp("bilevel.png"))
    bilevel.save(tmp("bilevel.tif"))
    run("tiffcp", "-c", "g4", tmp("bilevel.tif"), tmp("g4.tif"))
    grey = grey_picture()
    grey.save(tmp("grey.png"))
    grey.save(tmp("grey.tif"))
    grey.save(tmp("grey.pgm"))
    run("tiffcp", "-c", "lzw", tmp("grey.tif"), tmp("grey-lzw.tif"))
    rgb = rgb_picture()
    rgb.save(tmp("rgb.png"))
    rgb.save(tmp("rgb.tif"))
    rgb.save(tmp("rgb.ppm"))
    rgb.save(tmp("rgb.jpg"), quality=90)
    run("tiffcp", "-c", "jpeg", "-r", "16", tmp("rgb.tif"), tmp("rgb-jpeg.tif"))
    palette = palette_picture()
    palette.save(tmp("palette.png"))
    grey16 = grey16_picture()
    grey16.save(tmp("grey16.png"))
    pages = [bilevel_picture(10 + n) for n in range(3)]
    for n, page in enumerate(pages):
        page.save(tmp(f"page{n}.tif"))
    run("tiffcp", "-c", "g4", *[tmp(f"page{n}.tif") for n in range(3)], tmp("three-g4.tif"))

    sources = {}
    # tiff2pdf: G4 and JPEG passed through, LZW decoded (stored plain, or with -z in Flate).
    run("tiff2pdf", "-o", at("tiff2pdf-g4.pdf"), tmp("g4.tif"))
    run("tiff2pdf", "-o", at("tiff2pdf-lzw.pdf"), tmp("grey-lzw.tif"))
    run("tiff2pdf", "-z", "-o", at("tiff2pdf-lzw-zip.pdf"), tmp("grey-lzw.tif"))
    run("tiff2pdf", "-o", at("tiff2pdf-jpeg.pdf"), tmp("rgb-jpeg.tif"))
    run("tiff2pdf", "-o", at("tiff2pdf-three-pages.pdf"), tmp("three-g4.tif"))
    # The TIFF table's three-page document (G4, white as 0 and as 1), for the
    # tests to count against the TIFF reader.
    three = os.path.join(HERE, "tiff-writers", "multipage-three.tif")
    run("tiff2pdf", "-o", at("tiff2pdf-multipage-three.pdf"), three)
    with Image.open(three) as document:
        sources["tiff2pdf-multipage-three.pdf"] = []
        for n in range(document.n_frames):
            document.seek(n)
            sources["tiff2pdf-multipage-three.pdf"].append(document.copy())
    sources.update({"tiff2pdf-g4.pdf": [bilevel], "tiff2pdf-lzw.pdf": [grey],
                    "tiff2pdf-lzw-zip.pdf": [grey], "tiff2pdf-jpeg.pdf": [None],
                    "tiff2pdf-three-pages.pdf": pages})
    # img2pdf: PNG (Flate with PNG predictors), JPEG and JPEG 2000 embedded as they
    # are, TIFF G4 as CCITT.
    run("opj_compress", "-i", tmp("grey.pgm"), "-o", tmp("grey.jp2"))
    run("opj_compress", "-i", tmp("rgb.ppm"), "-o", tmp("rgb.jp2"))
    run("opj_compress", "-i", tmp("grey.pgm"), "-o", tmp("grey-tiled.j2k"), "-t", "32,16",
        "-n", "2")
    for name, source, picture in [
            ("img2pdf-png-bilevel.pdf", "bilevel.png", bilevel),
            ("img2pdf-png-grey.pdf", "grey.png", grey),
            ("img2pdf-png-rgb.pdf", "rgb.png", rgb),
            ("img2pdf-png-palette.pdf", "palette.png", palette),
            ("img2pdf-png-grey16.pdf", "grey16.png", grey16),
            ("img2pdf-tiff-g4.pdf", "g4.tif", bilevel),
            ("img2pdf-jpeg.pdf", "rgb.jpg", None),
            ("img2pdf-jpx-grey.pdf", "grey.jp2", grey),
            ("img2pdf-jpx-rgb.pdf", "rgb.jp2", rgb),
            ("img2pdf-j2k-tiled.pdf", "grey-tiled.j2k", grey)]:
        run("img2pdf", tmp(source), "-o", at(name))
        sources[name] = [picture]
    # ImageMagick, through its PDFA coder.
    for name, options, source, picture in [
            ("magick-group4.pdf", ["-compress", "Group4"], "bilevel.png", bilevel),
            ("magick-zip.pdf", ["-compress", "Zip"], "grey.png", grey),
            ("magick-rle-rgb.pdf", ["-compress", "RLE"], "rgb.png", rgb),
            ("magick-rle-palette.pdf", ["-compress", "RLE"], "palette.png", palette),
            ("magick-jpeg.pdf", ["-compress", "JPEG"], "rgb.png", None)]:
        run("convert", tmp(source), *options, "PDFA:" + at(name))
        sources[name] = [picture]
    # qpdf's transformations.
    run("qpdf", "--object-streams=generate", at("tiff2pdf-g4.pdf"), at("qpdf-object-streams.pdf"))
    run("qpdf", "--linearize", at("img2pdf-png-grey.pdf"), at("qpdf-linearized.pdf"))
    run("qpdf", "--encrypt", "", "owner", "256", "--", at("img2pdf-png-rgb.pdf"),
        at("qpdf-encrypted-aes256.pdf"))
    run("qpdf", "--allow-weak-crypto", "--encrypt", "", "owner", "128", "--use-aes=n", "--",
        at("img2pdf-png-palette.pdf"), at("qpdf-encrypted-rc4.pdf"))
    sources.update({"qpdf-object-streams.pdf": [bilevel], "qpdf-linearized.pdf": [grey],
                    "qpdf-encrypted-aes256.pdf": [rgb], "qpdf-encrypted-rc4.pdf": [palette]})
    # Hand-made.
    for name, path in make_hand(scratch).items():
        sources[name] = [Image.open(path)]
    return sources


# Files the reader refuses, with what it says.
REFUSED = {
    "qpdf-protected.pdf": "PDF document is protected by a password",
    "magick-cmyk.pdf": "PDF images in CMYK colours cannot be measured",
}


def make_refused(scratch):
    run("qpdf", "--encrypt", "user", "owner", "256", "--",
        os.path.join(OUT, "img2pdf-png-grey.pdf"), os.path.join(OUT, "qpdf-protected.pdf"))
    rgb_picture().save(os.path.join(scratch, "cmyk-source.png"))
    run("convert", os.path.join(scratch, "cmyk-source.png"), "-colorspace", "CMYK",
        "-compress", "Zip", "PDFA:" + os.path.join(OUT, "magick-cmyk.pdf"))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.endswith(".pdf") or name == "counts.csv":
            os.remove(os.path.join(OUT, name))
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        sources = make_files(scratch)
        make_refused(scratch)
    for name in sorted(sources):
        path = os.path.join(OUT, name)
        pictures = sources[name]
        if pictures == [None]:
            jpegs, raws = pdfimages_jpegs(path), qpdf_dct_streams(path)
            if len(jpegs) != 1 or jpegs != raws:
                sys.exit(f"{name}: pdfimages and qpdf disagree on the JPEG bytes")
            black, refusal = jpeg_count(jpegs[0])
            if refusal:
                rows.append(refused(name, refusal, width=WIDTH, height=HEIGHT,
                                    jpeg=checksum(jpegs[0])))
            else:
                rows.append(counted(name, WIDTH, HEIGHT, black, jpeg=checksum(jpegs[0])))
            continue
        counted = predicted_grey16_counts(path) if "16" in name else pdfimages_counts(path)
        expected = [count_picture(picture) for picture in pictures]
        if counted != expected:
            sys.exit(f"{name}: pdfimages counts {counted}, the pictures {expected}")
        for page, (picture, black) in enumerate(zip(pictures, counted)):
            rows.append(counted(name, picture.width, picture.height, black, page=page))
    for name, message in sorted(REFUSED.items()):
        rows.append(refused(name, message))
    write_counts(OUT, rows, ["jpeg"])
    print(f"pdf-writers: {len(rows)} pages")


main()
