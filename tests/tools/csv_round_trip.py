#!/usr/bin/python3
"""lisanza-report's csv and tsv forms, read back with Python's csv module.

A mixed run (good sheets, one of them with a comma, a quote and a line break
in its name, a missing sheet and a damaged one) must give, record by record,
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
    missing = os.path.join(folder, "missing.bmp")
    damaged = os.path.join(folder, "damaged.bmp")
    write_sheet(a, 10, 10, 7)
    write_sheet(odd, 3, 7, 5)
    write_sheet(b, 20, 10, 0)
    with open(a, "rb") as good, open(damaged, "wb") as cut:
        cut.write(good.read()[:100])  # a file cut short

    # Today's message for the damaged sheet, as the text form gives it.
    damage = run([damaged])[2].rstrip("\n").split("): ", 1)[1]

    status, report, errors = run([a, odd, b])
    check(status == 0, "the text report of the good sheets: " + errors)
    report_sheets, report_average = text_report_figures(report)
    check(len(report_sheets) == 3, "three sheets in the text report")

    words = ["--format", "csv", a, odd, missing, damaged, b]
    status, out, errors = run(words)
    csv_out = out
    check(status == 1, "a run with failed sheets exits with 1, not %d" % status)
    check(b"\r" not in out, "the csv lines end in LF")
    check(errors.splitlines() == [
        "lisanza-report: Cannot open file %s." % missing,
        "lisanza-report: sheet 4 (%s): %s" % (damaged, damage)],
        "one message for each failed sheet: " + errors)
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
    check(rows[0] == ["record", "number", "path", "page", "width", "height", "black_pixels",
                      "total_pixels", "ratio", "lisanza_vok", "lisanza_mvok", "error"],
          "the header line: %r" % rows[0])
    check(len(rows) == 7, "a header, five sheets and the pooled record: %r" % rows)

    good_rows = [rows[1], rows[2], rows[5]]
    for row, path, figures in zip(good_rows, [a, odd, b], report_sheets):
        check(row[:4] == ["sheet", row[1], path, ""], "record of %r: %r" % (path, row))
        check(tuple(row[4:11]) == figures, "figures of %r: %r, report %r" % (path, row, figures))
        check(row[11] == "", "no error for %r" % path)
    check([r[1] for r in rows[1:6]] == ["1", "2", "3", "4", "5"], "the sheets' numbers")
    for row, path, error in [(rows[3], missing, "Cannot open file %s." % missing),
                             (rows[4], damaged, damage)]:
        check(row == ["sheet", row[1], path] + [""] * 8 + [error], "failed record %r" % row)

    pooled = rows[6]
    check(pooled[0] == "pooled" and pooled[1] == "3", "three sheets pooled: %r" % pooled)
    check(pooled[6] == str(7 + 5 + 0) and pooled[7] == str(100 + 21 + 200), "pooled sums")
    check(pooled[10] == report_average, "pooled average %r, report %r" % (pooled, report_average))

    # The numbers do not follow the locale, as the text report does.
    status, italian, _ = run(words, locale="it_IT.UTF-8")
    check(italian == out, "the csv is the same under an Italian locale")
    _, italian_report, _ = run([a, odd, b], locale="it_IT.UTF-8")
    check(b"Lisanza media: " + report_average.replace(".", ",").encode() in italian_report,
          "the Italian text report has the same average")

    # Tab-separated: no quoting; the line break of the name shows as "?".
    status, out, _ = run(["--format", "tsv"] + words[2:])
    check(status == 1, "tsv exits with 1 too")
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline=""), delimiter="\t",
                           quoting=csv.QUOTE_NONE))
    check(len(rows) == 7 and all(len(r) == 12 for r in rows), "tsv: 7 lines of 12 fields")
    check(rows[2][2] == odd.replace("\n", "?"), "tsv path %r" % rows[2][2])
    check(tuple(rows[2][4:11]) == report_sheets[1], "tsv figures %r" % rows[2])
    check(rows[6][10] == report_average, "tsv pooled %r" % rows[6])

    # A NUL-separated list on standard input gives the same records.
    listed = b"".join(p.encode() + b"\0" for p in [a, odd, missing, damaged, b])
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
