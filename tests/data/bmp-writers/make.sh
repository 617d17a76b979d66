#!/bin/sh
# Makes the compatibility table's sheets: small pictures with black pixels in
# the first and last columns and rows and near-blacks beside them, written by
# the BMP writers found on Debian in every form each offers, and counts.csv,
# the pure-black pixels of each as two independent readers (Pillow and
# ImageMagick) decode them, in the form of every writers' table
# (../writers_table.py); a file on which they disagree is left out.
# Kept for the record: the test reads the committed files, not these tools.
#
# Needs: ImageMagick 6 (/usr/bin/convert), netpbm, python3-pil. The Qt files
# come from a throwaway program, named by QT_BMP_SAVER, that loads the PNG
# given to it and writes it with QImage::save as qt-FORMAT.bmp after
# convertToFormat(Format_Mono, Format_Indexed8, Format_Grayscale8,
# Format_RGB888, Format_RGB32, Format_ARGB32, Format_RGB16), no dithering.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert
PY=/usr/bin/python3

# 1. The sources: 61 x 37 in colour (with alpha and without), grey and black
#    and white;
#    and 62 and 63 wide for the run-length forms, whose rows pad differently.
$PY - <<'PYEOF'
from PIL import Image
def picture(w, h):
    img = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    px = img.load()
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) and y % 3 != 1 or y in (0, h - 1) and x % 4 != 2:
                px[x, y] = (0, 0, 0, 255)
            elif (x + 2 * y) % 11 < 2:
                px[x, y] = (0, 0, 0, 255)
            elif (x * 7 + y) % 13 == 0:
                px[x, y] = (1, 1, 1, 255)        # near-black grey
            elif (x * 5 + y * 3) % 17 == 0:
                px[x, y] = (0, 0, 1, 255)        # near-black blue
            elif (x + y * 5) % 19 == 0:
                px[x, y] = (128, 128, 128, 255)
            elif (x * 3 + y) % 23 == 0:
                px[x, y] = (200, 30, 30, 255)
            elif (x + y) % 29 == 0:
                px[x, y] = (0, 0, 0, 128)        # black, half transparent
            elif (x + y) % 31 == 0:
                px[x, y] = (255, 255, 255, 0)
    return img
for w in (61, 62, 63):
    img = picture(w, 37)
    suffix = "" if w == 61 else "-%d" % w
    img.save("/tmp/tavo-bmp-src%s-alpha.png" % suffix)
    img.convert("RGB").save("/tmp/tavo-bmp-src%s.png" % suffix)
    img.convert("RGB").save("/tmp/tavo-bmp-src%s.ppm" % suffix)
    img.convert("L").save("/tmp/tavo-bmp-src%s.pgm" % suffix)
    img.convert("1", dither=Image.Dither.NONE).save("/tmp/tavo-bmp-src%s.pbm" % suffix)
PYEOF
S=/tmp/tavo-bmp-src

# 2. ImageMagick: each BMP version, each picture type, plain and run-length.
for v in BMP2 BMP3 BMP; do
    for t in Bilevel Grayscale Palette TrueColor; do
        $IM $S.png -type $t $v:im-$v-$t.bmp
    done
    for t in GrayscaleAlpha PaletteAlpha TrueColorAlpha; do
        $IM $S-alpha.png -type $t $v:im-$v-$t.bmp
    done
    for w in "" -62 -63; do
        $IM $S$w.png -type Palette -compress RLE $v:im-$v-Palette-rle$w.bmp
        $IM $S$w.png -colorspace Gray -type Palette -compress RLE $v:im-$v-GreyPalette-rle$w.bmp
        $IM $S$w.png -type Bilevel -compress RLE $v:im-$v-Bilevel-rle$w.bmp
    done
    $IM $S.png -colors 12 -compress RLE $v:im-$v-12colours-rle.bmp
done

# 3. netpbm: 1, 4, 8 and 24 bits, Windows and OS/2 headers.
for h in windows os2; do
    ppmtobmp -$h -bpp 1 $S.pbm > netpbm-$h-1.bmp
    pnmquant 16 $S.ppm 2>/dev/null | ppmtobmp -$h -bpp 4 > netpbm-$h-4.bmp
    ppmtobmp -$h -bpp 8 $S.pgm > netpbm-$h-8.bmp
    pnmquant 256 $S.ppm 2>/dev/null | ppmtobmp -$h -bpp 8 > netpbm-$h-8colour.bmp
    ppmtobmp -$h -bpp 24 $S.ppm > netpbm-$h-24.bmp
done

# 4. Pillow: every mode its writer takes.
$PY - <<PYEOF
from PIL import Image
src = Image.open("$S-alpha.png")
for mode in ("1", "L", "P", "RGB", "RGBA"):
    img = src.convert(mode) if mode != "P" else src.convert("RGB").quantize(40)
    img.save("pil-%s.bmp" % mode)
PYEOF

# 5. Qt's QImage::save, when the throwaway program is at hand.
if [ -n "${QT_BMP_SAVER:-}" ]; then
    QT_QPA_PLATFORM=offscreen "$QT_BMP_SAVER" $S-alpha.png
fi

# 6. The counts, where Pillow and ImageMagick agree.
$PY - <<'PYEOF'
import glob, subprocess, sys
from PIL import Image
sys.path.insert(0, "..")
from writers_table import counted, write_counts
lines = []
for name in sorted(glob.glob("*.bmp")):
    img = Image.open(name)
    w, h = img.size
    rgb = img.convert("RGBA" if img.mode in ("RGBA", "LA", "PA") else "RGB").getdata()
    pil = sum(1 for p in rgb if p[0] == 0 and p[1] == 0 and p[2] == 0)
    raw = subprocess.run(["/usr/bin/convert", name, "-alpha", "off", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    im = sum(1 for i in range(0, len(raw), 3) if raw[i:i + 3] == b"\0\0\0")
    if pil != im:
        print("left out, the readers disagree:", name, pil, im)
        continue
    lines.append(counted(name, w, h, pil))
write_counts(".", lines)
print(len(lines), "files")
PYEOF
rm -f $S*
