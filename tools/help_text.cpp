/*
 * Builds the text of --help from two blocks of fixed text with the table of sheet codes between
 * them. The table is made from kSheetCodes on each call, while the rest is written by hand and
 * restates rules kept elsewhere, so it has to be changed along with them.
 */
#include "tools/command_line.h"

#include "measure/sheet_codes.h"

namespace tavo::report {

namespace {

// The --code table: each code in a column five wide, then its paper.
std::string SheetCodeLines()
{
    std::string lines;
    // SheetCodeNamed searches this same table, so a code added to it is accepted by --code and
    // listed here without a change to either function. The lines keep the table's order.
    for (const SheetCode& sheet : kSheetCodes) {
        // A copy is needed for the padding, as the table's entry is const here.
        std::string code(sheet.code);
        // resize both pads and cuts: "0" gets four blanks and "Q10" two. A code of five letters
        // would touch its paper's name, and a longer one would lose its end, so the width has to
        // grow with the longest code and leave at least one blank.
        code.resize(5, ' ');
        // The blanks in front line the codes up with the wrapped lines of the option's
        // description. They are part of the layout of the fixed text, so moving that text's
        // columns means changing them too.
        lines += "                        " + code + std::string(sheet.paper) + "\n";
    }
    // The last line ends in a line end as well, which lets the second block of the help start
    // straight with its next option.
    return lines;
}

} // namespace

// The option names, value forms and defaults told here have to match ParseCommandLine and Options:
// code "0" and the text form are the initial values there, and "black" is what a run without
// --threshold does. The parser's messages send the user to this text, so an option it accepts but
// this text lacks would be hard to find. The text for -0 should likewise keep saying that it
// belongs to --files-from, since the parser refuses it alone.
std::string HelpText()
{
    // The raw literal starts right after its opening bracket, so "usage:" is the first thing
    // printed, with no blank line above it. Quotes, backslashes and line breaks print as they
    // stand, but a closing bracket directly followed by a double quote would end the literal.
    // Adding the blocks with + works because SheetCodeLines returns a std::string; two bare
    // literals can't be added. In the luma formula the weights sum to 65536 and 32768 is half of
    // that, so the shift rounds to the nearest: white gives 255, and pure green (0, 255, 0) gives
    // 150.
    return R"(usage: lisanza-report [OPTION]... SHEET...
       lisanza-report [OPTION]... --files-from LIST [SHEET]...

Measures the lisanza of scanned handwritten sheets as TAVO's "Calcola"
does: the share of pure-black pixels of each sheet divided by 0.5, in VoK
and mVoK, and the lisanza pooled over all sheets (total black pixels over
total pixels). The report goes to standard output.

A sheet is a BMP, TIFF, PNG, JPEG or PDF file (.bmp, .tif, .tiff, .png, .jpg,
.jpeg, .jpe, .pdf, in any case). Each page of a multi-page TIFF or PDF is a
sheet of its own, measured in the file's order. A PDF page is measured on the
one scanned image it draws, pixel for pixel at the image's own size; a page
that draws no image or several, and images in JBIG2, CMYK or DeviceN, are
refused with a message that names the page. A JPEG counts the pixels its
decoding gives as (0, 0, 0); a lossy scan has few of them.

Options:
  --code CODE         the kind of paper the sheets were written on (default 0;
                        in any case, q10 is Q10):
)" + SheetCodeLines() + R"(  --format FORM       text (default), csv, tsv or json; see below
  --threshold RULE    which pixels count as written (default black):
                        black        pure black only, as TAVO always counted
                        N            a fixed threshold 0 to 255: every pixel
                                     whose luma is at most N
                        otsu         a threshold for each sheet, chosen from
                                     its luma histogram by Otsu's method
                        otsu-pooled  one Otsu threshold from all the sheets'
                                     histograms together
                        a pixel's luma is 0 (black) to 255 (white): grey
                        as stored, colour as (19595 R + 38470 G + 7471 B +
                        32768) >> 16, 16-bit samples rounded to 8 bits first
  --margins T,R,B,L{mm|%}
                      measure each sheet inside margins (top, right, bottom,
                        left), in millimetres or in per cent of the sheet's
                        height (T, B) and width (L, R), as 20,15,20,25mm or
                        5,5,5,5%: its total is the pixels inside, and its
                        black, ink, histogram and threshold are theirs. Each
                        margin is rounded half up to whole pixels, at most
                        the sheet; millimetres take the file's resolution
                        (BMP pixels per metre, TIFF resolution and unit, PNG
                        pHYs). A sheet without one, or that the margins
                        leave no pixel of, fails with its message
  --files-from LIST   also measure the sheets named in the file LIST, one path
                        a line (LF or CR LF), empty lines skipped; - reads
                        standard input
  -0, --null          the paths of --files-from end in a NUL byte instead of a
                        line end, as find -print0 writes them
  --html PAGE         after a run in which every sheet was measured, also
                        write its nameplate as the HTML page PAGE; a PAGE
                        that would replace a sheet, a list, a picture or
                        the report is refused
  --chart FILE.svg    also write the chart of the run as the window's
                        "Grafico" draws it: a bar per sheet, its height the
                        sheet's lisanza in mVoK, the pooled lisanza across, a
                        sheet that failed a gap; an SVG file with a title on
                        each bar. The text form writes it after a completed
                        run, the machine forms once every sheet is recorded.
                        The name must end in .svg and is refused as PAGE is
  -h, --help          print this help and exit
  --version           print the version and those of Qt and libjpeg-turbo,
                        and exit
  --                  every later word is a sheet, even one that starts with -

The sheets named on the command line come first, then those of each list.
A folder is not a sheet: name the sheets inside it.

Output forms:
  text  the report exactly as TAVO's "Salva risultati" saves it: Italian, CR LF
        line ends, numbers and date in the locale's form. The run stops at the
        first sheet that fails and leaves the report as far as it got.
  csv   one header line, one record per sheet, then one "pooled" record;
        comma-separated, quoted as RFC 4180 does, LF line ends. Columns:
          record        sheet, or pooled
          number        the sheet's number; for pooled, the sheets it pools
          path          the sheet's path
          page          the page within a multi-page TIFF or PDF; empty for a
                        file of one page
          width, height the sheet's size in pixels
          black_pixels  pure-black pixels; for pooled, their sum
          total_pixels  all pixels; for pooled, their sum
          ratio         black over total pixels
          lisanza_vok   the lisanza in VoK
          lisanza_mvok  the lisanza in mVoK; for pooled, the averaged lisanza
          error         why the sheet failed; empty when it was measured
        With --threshold, five columns follow:
          threshold_rule  black, fixed, otsu or otsu-pooled
          threshold     the sheet's threshold; empty under black (and for
                        pooled under otsu)
          ink_pixels    the pixels counted: those of luma at most the
                        threshold (pure black under black); ratio and lisanza
                        are of these
          ink_mass      the grey-weighted ink, the mean of (255 - luma) / 255
                        over the sheet's pixels; empty under black
          note          a word about the sheet (see below); empty for none
        With --margins, four columns come last: region_left, region_top,
        region_width, region_height, the pixels measured (empty for a sheet
        that failed and for pooled)
  tsv   the same table, tab-separated, without quoting; a tab or line end in
        a path shows as "?"
  json  one object: "code", "date" (YYYY-MM-DD), "sheets" (one object per
        sheet with the fields above but record; null where a field has no
        value) and "pooled" ("sheets", "black_pixels", "total_pixels",
        "lisanza_mvok"; with --threshold, the five columns above, and under
        a rule other than black each sheet's and the pooled "histogram": 256
        pixel counts, luma 0 to 255)
  The machine forms write numbers with a "." decimal point and the report's
  15 significant digits, whatever the locale. A sheet that fails does not
  stop them: its record carries the message, its figures are left out of the
  pooled ones, and the exit status is 1. With no sheet measured, the pooled
  lisanza is empty (null in json).

Messages on standard error begin with "lisanza-report: " and name the sheet.
Under black, a sheet with almost no pure black (fewer than 1 pixel in 1000)
but many dark pixels (at least 1 in 100 of luma at most 127), as a grey or
colour scan has, is pointed out there, and in the note column with
--threshold; the text report is unchanged.

Exit status:
  0  every sheet was measured and every file written
  1  a sheet failed, or the report, the page or the chart could not be
     written
  2  the command line is wrong (an unknown option, a missing or wrong value,
     no sheet, a folder as a sheet, a list that cannot be read, a page or a
     chart that would replace a file the run reads or writes); nothing is
     written

The numbers and the date of the text form follow LC_ALL, LC_NUMERIC, LC_TIME
and LANG. See lisanza-report(1).
)";
}

} // namespace tavo::report
