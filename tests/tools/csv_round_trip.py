#!/usr/bin/python3
"""lisanza-report's csv and tsv forms, read back with Python's csv module.

A mixed run (good sheets, one of them with a comma, a quote and a line break
in its name, a TIFF document of three pages, a missing sheet, a damaged one and
a document whose second page is damaged) must give, record by record,
the figures of the text report of the good sheets, the failures in their
records, and exit status 1. Usage: csv_round_trip.py LISANZA_REPORT
"""

import csv
import io
import os
import re
import struct
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def write_sheet(path, width, height, black):
    """A 24-bit BMP whose first `black` pixels are pure black, the rest white."""
    stride = (width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row += b"\0\0\0" if y * width + x < black else b"\xff\xff\xff"
        rows += row + b"\0" * (stride - len(row))
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(header + rows)


def write_document(path, pages, damaged_page=None):
    """An uncompressed 8-bit grey TIFF of the (width, height, black) pages, in
    order; the strip of damaged_page (0-based) lies past the end of the file."""
    out = bytearray(b"II*\0\0\0\0\0")
    link = 4  # where the offset of the next directory goes
    for index, (width, height, black) in enumerate(pages):
        strip = bytes(0 if i < black else 255 for i in range(width * height))
        strip_at = len(out) if index != damaged_page else 1 << 30
        out += strip + b"\0" * (len(strip) % 2)
        struct.pack_into("<I", out, link, len(out))
        entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 1),
                   (273, 4, strip_at), (277, 3, 1), (278, 4, height), (279, 4, len(strip))]
        out += struct.pack("<H", len(entries))
        for tag, kind, value in entries:
            out += struct.pack("<HHI" + ("Hxx" if kind == 3 else "I"), tag, kind, 1, value)
        link = len(out)
        out += b"\0\0\0\0"
    with open(path, "wb") as document:
        document.write(out)


def run(words, locale="C", stdin=b""):
    done = subprocess.run([TOOL] + words, input=stdin, capture_output=True,
                          env={"LC_ALL": locale})
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def text_report_figures(report):
    """Per sheet: width, height, black, total, ratio, VoK, mVoK; and the average."""
    text = report.decode("utf-8")
    sheets = re.findall(
        r"Larghezza immagine: (\d+)px\r\nAltezza immagine: (\d+)px\r\n"
        r"Nero: (\d+) px\r\nTotale: (\d+) px\r\nRapporto scritto / foglio: (\S+)\r\n"
        r"Lisanza: (\S+) VoK = (\S+) mVoK\r\n", text)
    average = re.search(r"\r\nLisanza media: (\S+) mVoK\r\n$", text).group(1)
    return sheets, average


with tempfile.TemporaryDirectory() as folder:
    a = os.path.join(folder, "a.bmp")
    odd = os.path.join(folder, 'x,"y\n.bmp')
    b = os.path.join(folder, "b.bmp")
    doc = os.path.join(folder, "doc.tif")
    missing = os.path.join(folder, "missing.bmp")
    damaged = os.path.join(folder, "damaged.bmp")
    broken = os.path.join(folder, "broken.tif")
    both_good = os.path.join(folder, "both-good.tif")  # broken.tif's good pages
    write_sheet(a, 10, 10, 7)
    write_sheet(odd, 3, 7, 5)
    write_sheet(b, 20, 10, 0)
    write_document(doc, [(5, 4, 3), (6, 2, 12), (4, 4, 0)])
    write_document(broken, [(3, 3, 2), (6, 2, 5), (2, 2, 4)], damaged_page=1)
    write_document(both_good, [(3, 3, 2), (2, 2, 4)])
    with open(a, "rb") as good, open(damaged, "wb") as cut:
        cut.write(good.read()[:100])  # a file cut short

    # Today's messages for the damaged sheet and page, as the text form gives
    # them; it stops at the damaged page.
    damage = run([damaged])[2].rstrip("\n").split("): ", 1)[1]
    status, report, errors = run([broken])
    page_damage = errors.rstrip("\n").split("): ", 1)[1]
    check(status == 1 and b"[pagina 2/3]" in report and b"[pagina 3/3]" not in report,
          "the text form stops at the damaged page: %r" % report)

    good_paths = [a, odd, doc, doc, doc, broken, broken, b]
    good_pages = ["", "", "1", "2", "3", "1", "3", ""]
    status, report, errors = run([a, odd, doc, both_good, b])
    check(status == 0, "the text report of the good sheets: " + errors)
    report_sheets, report_average = text_report_figures(report)
    check(len(report_sheets) == 8, "eight sheets in the text report")

    words = ["--format", "csv", a, odd, doc, missing, damaged, broken, b]
    status, out, errors = run(words)
    csv_out = out
    check(status == 1, "a run with failed sheets exits with 1, not %d" % status)
    check(b"\r" not in out, "the csv lines end in LF")
    check(errors.splitlines() == [
        "lisanza-report: Cannot open file %s." % missing,
        "lisanza-report: sheet 7 (%s): %s" % (damaged, damage),
        "lisanza-report: sheet 9 (%s [pagina 2/3]): %s" % (broken, page_damage)],
        "one message for each failed sheet: " + errors)
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
    check(rows[0] == ["record", "number", "path", "page", "width", "height", "black_pixels",
                      "total_pixels", "ratio", "lisanza_vok", "lisanza_mvok", "error"],
          "the header line: %r" % rows[0])
    check(len(rows) == 13, "a header, eleven sheets and the pooled record: %r" % rows)
    check([r[1] for r in rows[1:12]] == [str(n) for n in range(1, 12)], "the sheets' numbers")

    good_rows = [rows[n] for n in (1, 2, 3, 4, 5, 8, 10, 11)]
    for row, path, page, figures in zip(good_rows, good_paths, good_pages, report_sheets):
        check(row[:4] == ["sheet", row[1], path, page], "record of %r: %r" % (path, row))
        check(tuple(row[4:11]) == figures, "figures of %r: %r, report %r" % (path, row, figures))
        check(row[11] == "", "no error for %r" % path)
    for row, path, error in [(rows[6], missing, "Cannot open file %s." % missing),
                             (rows[7], damaged, damage)]:
        check(row == ["sheet", row[1], path] + [""] * 8 + [error], "failed record %r" % row)
    # A damaged page keeps its page, and its size when that was read.
    row = rows[9]
    check(row[:4] == ["sheet", "9", broken, "2"] and row[4:6] in (["6", "2"], ["", ""])
          and row[6:] == [""] * 5 + [page_damage], "failed page %r" % row)

    pooled = rows[12]
    check(pooled[0] == "pooled" and pooled[1] == "8", "eight sheets pooled: %r" % pooled)
    check(pooled[6] == str(7 + 5 + 15 + 6 + 0) and pooled[7] == str(100 + 21 + 48 + 13 + 200),
          "pooled sums %r" % pooled)
    check(pooled[10] == report_average, "pooled average %r, report %r" % (pooled, report_average))

    # The numbers do not follow the locale, as the text report does.
    status, italian, _ = run(words, locale="it_IT.UTF-8")
    check(italian == out, "the csv is the same under an Italian locale")
    _, italian_report, _ = run([a, odd, doc, both_good, b], locale="it_IT.UTF-8")
    check(b"Lisanza media: " + report_average.replace(".", ",").encode() in italian_report,
          "the Italian text report has the same average")

    # Tab-separated: no quoting; the line break of the name shows as "?".
    status, out, _ = run(["--format", "tsv"] + words[2:])
    check(status == 1, "tsv exits with 1 too")
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline=""), delimiter="\t",
                           quoting=csv.QUOTE_NONE))
    check(len(rows) == 13 and all(len(r) == 12 for r in rows), "tsv: 13 lines of 12 fields")
    check(rows[2][2] == odd.replace("\n", "?"), "tsv path %r" % rows[2][2])
    check(tuple(rows[2][4:11]) == report_sheets[1], "tsv figures %r" % rows[2])
    check(rows[4][2:4] == [doc, "2"] and tuple(rows[4][4:11]) == report_sheets[3],
          "tsv page %r" % rows[4])
    check(rows[12][10] == report_average, "tsv pooled %r" % rows[12])

    # A NUL-separated list on standard input gives the same records.
    listed = b"".join(p.encode() + b"\0" for p in [a, odd, doc, missing, damaged, broken, b])
    status, from_list, _ = run(["--format", "csv", "-0", "--files-from", "-"], stdin=listed)
    check((status, from_list) == (1, csv_out), "-0 --files-from - gives the same csv")

    # Thousands of sheets from a list file make one pooled figure, as the text
    # report of the same list does.
    sheet_list = os.path.join(folder, "list")
    with open(sheet_list, "w") as out_list:
        out_list.write("".join("%s\n%s\n" % (a, b) for _ in range(1500)) + "\n")
    status, out, errors = run(["--format", "csv", "--files-from", sheet_list])
    check(status == 0, "3000 sheets: " + errors)
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
    check(len(rows) == 3002 and rows[3000][1] == "3000", "3000 records")
    _, report, _ = run(["--files-from", sheet_list])
    check(rows[-1][:2] == ["pooled", "3000"] and rows[-1][6] == str(1500 * 7)
          and rows[-1][7] == str(1500 * 300), "pooled sums of 3000 sheets %r" % rows[-1])
    check(rows[-1][10] == text_report_figures(report)[1], "the same pooled average")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
