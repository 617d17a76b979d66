/*
 * Paints a made-up scan of a handwritten A4 page and turns it into the bytes of a bitmap file. The
 * page is built from back to front: white paper, grid, script, then dust. One random generator,
 * seeded by the caller, feeds both words and dust, so adding or reordering a draw changes what is
 * painted after it. The image then goes to the sheet writer as a black-or-not mask or as rows of
 * 24-bit colours.
 */
#include "handwritten_page.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <random>
#include <vector>

#include "sheet_writer.h"

namespace tavo::testing {

namespace {

// An inch is 25.4 mm, so 5 mm at 300 dpi gives 59.06 pixels. The fraction is kept, so that
// repeated steps across the page do not pile up rounding errors.
double Millimetres(int dpi, double mm)
{
    return dpi * mm / 25.4;
}

// One line of script: each word slightly turned, raised and scaled, as a hand
// never writes two words alike.
void WriteLine(QPainter& painter, std::mt19937& random, const QFont& font, QPointF at,
               const QString& text, const QColor& ink)
{
    // The turn is in degrees; the lift and the gap between words are fractions of the em, so the
    // script keeps its look when the dpi changes.
    std::uniform_real_distribution<double> turn(-1.6, 1.6);
    std::uniform_real_distribution<double> lift(-0.05, 0.05);
    std::uniform_real_distribution<double> size(0.94, 1.06);
    const double em = font.pixelSize();
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QFont wordFont = font;
        wordFont.setPixelSize(static_cast<int>(em * size(random)));
        QPainterPath path;
        path.addText(0, 0, wordFont, word);
        painter.save();
        // The painter applies these to the path in reverse: slant, turn, then move, so each word
        // turns about the left end of its own baseline and not about the page corner.
        painter.translate(at.x(), at.y() + lift(random) * em);
        painter.rotate(turn(random));
        painter.shear(-0.08, 0);
        painter.fillPath(path, ink);
        painter.restore();
        // The width is that of the unturned word. The position is this function's own copy, and
        // nothing wraps: text too long for the page runs off its right edge.
        at.rx() += path.boundingRect().width() + em * 0.32;
    }
}

} // namespace

QImage HandwrittenPage(int dpi, unsigned seed)
{
    // A4 as scanners size it: 2480 x 3508 at 300 dpi, 4960 x 7016 at 600.
    const int width = dpi * 2480 / 300;
    // Multiplying before dividing keeps other resolutions right: 200 dpi gives 1653 x 2338, while
    // dpi / 300 alone would be 0.
    const int height = dpi * 3508 / 300;
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    std::mt19937 random(seed);

    QPainter painter(&page);
    // Squared paper, 5 mm.
    const double square = Millimetres(dpi, 5);
    painter.setPen(QPen(QColor(176, 206, 232), std::max(1.0, dpi / 150.0)));
    for (double x = square; x < width; x += square)
        painter.drawLine(QPointF(x, 0), QPointF(x, height));
    for (double y = square; y < height; y += square)
        painter.drawLine(QPointF(0, y), QPointF(width, y));

    painter.setRenderHint(QPainter::Antialiasing);
    // Where this font is not installed Qt picks another, and the same seed then gives a different
    // page.
    QFont script(QStringLiteral("Z003"));
    script.setPixelSize(static_cast<int>(Millimetres(dpi, 7.5)));
    QFont small = script;
    small.setPixelSize(static_cast<int>(Millimetres(dpi, 5.5)));

    const QColor black(0, 0, 0);
    const QColor blueBlack(16, 22, 52); // looks black, counts nothing
    const QColor pencil(78, 78, 82);
    const QColor lightNote(150, 150, 150);
    const double left = Millimetres(dpi, 20);
    double line = Millimetres(dpi, 30);
    // Baselines move in whole 5 mm squares: 30 mm down is six of them, and the steps times 1.5 or
    // 0.5 below are three squares or one. The script therefore stays on the grid lines, apart from
    // each word's lift.
    const double lineStep = 2 * square;

    WriteLine(painter, random, small, {left + 18 * square, line}, QStringLiteral("Bologna, 12 marzo"), black);
    line += lineStep * 1.5;
    const QStringList verses = {
        QStringLiteral("Nel mezzo del cammin di nostra vita"),
        QStringLiteral("mi ritrovai per una selva oscura,"),
        QStringLiteral("ch\u00E9 la diritta via era smarrita."),
        QStringLiteral("Ahi quanto a dir qual era \u00E8 cosa dura"),
        QStringLiteral("esta selva selvaggia e aspra e forte"),
        QStringLiteral("che nel pensier rinova la paura!"),
        QStringLiteral("Tant\u2019\u00E8 amara che poco \u00E8 pi\u00F9 morte;"),
        QStringLiteral("ma per trattar del ben ch\u2019i\u2019 vi trovai,"),
        QStringLiteral("dir\u00F2 de l\u2019altre cose ch\u2019i\u2019 v\u2019ho scorte."),
    };
    for (const QString& verse : verses) {
        WriteLine(painter, random, script, {left, line}, verse, black);
        line += lineStep;
    }
    line += lineStep * 0.5;
    WriteLine(painter, random, script, {left, line},
              QStringLiteral("Ricopiato in bella con la penna blu scuro"), blueBlack);
    line += lineStep;
    WriteLine(painter, random, script, {left, line},
              QStringLiteral("e qui una nota a matita, da cancellare"), pencil);
    line += lineStep;
    WriteLine(painter, random, small, {left, line},
              QStringLiteral("(appunto a matita chiara)"), lightNote);
    line += lineStep * 1.5;
    const QStringList prose = {
        QStringLiteral("Il poeta si smarrisce nella selva del peccato e"),
        QStringLiteral("incontra tre fiere: la lonza, il leone e la lupa."),
        QStringLiteral("Virgilio gli viene in aiuto e lo guida."),
    };
    for (const QString& sentence : prose) {
        WriteLine(painter, random, script, {left, line}, sentence, black);
        line += lineStep;
    }

    // Specks of dust on the scanner glass: pure black, so they count.
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::uniform_real_distribution<double> across(0, width);
    std::uniform_real_distribution<double> down(0, height);
    for (int speck = 0; speck < 12; ++speck)
        painter.fillRect(QRectF(across(random), down(random), dpi / 150.0, dpi / 150.0), black);
    painter.end();
    return page;
}

// Scan lines are read as QRgb, so the page must be in a 32-bit format such as the RGB32 of
// HandwrittenPage.
std::string PageBitmap(const QImage& page, PageForm form)
{
    const int width = page.width();
    const int height = page.height();
    if (form == PageForm::Mono1) {
        Mask mask = Mask::Blank(width, height);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            // RGB32 keeps 0xFF in the top byte, so black is stored as 0xFF000000 and equals 0 only
            // once that byte is masked off.
            for (int x = 0; x < width; ++x)
                mask.black[static_cast<std::size_t>(y) * width + x] = (line[x] & 0xFFFFFF) == 0;
        }
        return WriteSheet(mask, SheetForm::Mono1);
    }
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Stored bottom row first.
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(height - 1 - y));
        auto& row = rows[static_cast<std::size_t>(y)];
        row.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = line[x] & 0xFFFFFF;
    }
    RawSheet sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.bitCount = 24;
    sheet.pixels = PackRows(rows, 24);
    return WriteRawSheet(sheet);
}

} // namespace tavo::testing
