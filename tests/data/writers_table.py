"""The writers' tables, one form for every format: in each folder a
counts.csv whose columns are file, page (from 0), width, height, written (the
pure-black pixels the reference readers agreed on; empty for a refused page)
and refusal (the message that refuses the file or the page), then the
format's own columns. The scripts that make the folders write it here; the
tests read it by the columns' names.
"""
import os
import subprocess

COLUMNS = ["file", "page", "width", "height", "written", "refusal"]


def counted(file, width, height, written, page=0, **own):
    """A page measured: its size and count, and the format's own columns."""
    return dict(file=file, page=page, width=width, height=height, written=written, **own)


def refused(file, message, page=0, width=0, height=0, **own):
    """A file or page refused with message (a whole file refused: 0 x 0)."""
    return dict(file=file, page=page, width=width, height=height, written="",
                refusal=message, **own)


def png_rows(data, height, stride, bpp):
    """The rows of inflated PNG image data (a filter byte, then stride bytes,
    a row; bpp bytes a pixel, at least 1), unfiltered, top to bottom."""
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = data[start], bytearray(data[start + 1:start + 1 + stride])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = row
        yield row


def run_qt_writer(scratch, code, *arguments):
    """Builds the Qt program whose C++ source is code in scratch, and runs it
    with arguments."""
    program = os.path.join(scratch, "qt_writer")
    source = os.path.join(scratch, "qt_writer.cpp")
    with open(source, "w") as out:
        out.write(code)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Gui"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["g++", "-std=c++17", "-fPIC", source, "-o", program, *flags], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([program, *arguments], check=True, stdout=subprocess.DEVNULL)


def write_counts(folder, rows, own_columns=()):
    """Writes folder/counts.csv: the rows in order, a missing cell empty."""
    names = COLUMNS + list(own_columns)
    with open(os.path.join(folder, "counts.csv"), "w") as table:
        table.write(",".join(names) + "\n")
        for row in rows:
            unknown = set(row) - set(names)
            if unknown:
                raise ValueError(f"{row.get('file')}: columns {sorted(unknown)} not in the table")
            table.write(",".join(str(row.get(name, "")) for name in names) + "\n")
