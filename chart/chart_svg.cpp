/*
 * Writes a chart as an SVG document built in memory, and on request puts those bytes in a file.
 * ChartSvg lays out the run, opens the root element and then writes the parts from back to front,
 * since SVG paints in document order. SvgWriter's shape and group methods leave their element
 * open, so that callers can add attributes before End adds a title and closes it. Titles are
 * looked up in the run by the sheet indices held in the geometry, so both must belong together.
 */
#include "chart/chart_svg.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <map>

#include "chart/chart_colours.h"
#include "chart/chart_texts.h"
#include "measure/text/printable_path.h"
#include "output/line_file.h"

namespace tavo::chart {

namespace {

// A coordinate with at most two decimals, as C writes it, without trailing
// zeros: the same on every machine and in every locale.
QString Number(double value)
{
    QString text = QString::number(value, 'f', 2);
    // The loop stops at the decimal point, so whole numbers keep their own zeros: 12.50 becomes
    // 12.5, and 100.00 becomes "100." and then 100.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value such as -0.001 is rounded to "-0.00" and trimmed to "-0", which is
    // written as plain 0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString Colour(std::uint32_t rgb)
{
    // Padding to six hexadecimal digits keeps dark colours valid: 0xFF gives #0000ff.
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// A text as XML may hold it: a character XML 1.0 forbids (a path's bytes that
// are no UTF-8 may bring one) becomes U+FFFD.
QString XmlText(const std::string& utf8)
{
    QString text = QString::fromUtf8(utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Tab and newline are the control characters kept; a carriage return is replaced with the
        // others.
        const bool control = c < 0x20 && c != u'\n' && c != u'\t';
        const bool surrogate = QChar::isSurrogate(c);
        const bool paired = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                            text.at(i + 1).isLowSurrogate();
        // A high surrogate followed by a low one is a single valid character, so both halves are
        // skipped. This must come before the test below, which would replace each half.
        if (paired) {
            ++i;
            continue;
        }
        if (control || surrogate || c == 0xFFFE || c == 0xFFFF)
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

// A thin layer over QXmlStreamWriter. Line, PooledLine, Rect and Group each need a matching End.
// Attributes have to be written before a title or child element, because the writer takes them
// only while the start tag is still open. The byte array is written to directly and must outlive
// this object.
class SvgWriter {
public:
    explicit SvgWriter(QByteArray* bytes) : xml_(bytes)
    {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(1);
    }

    QXmlStreamWriter& Xml() { return xml_; }

    void Attribute(const char* name, double value)
    {
        xml_.writeAttribute(QLatin1String(name), Number(value));
    }

    void Line(const ChartLine& line, const char* className = nullptr)
    {
        xml_.writeStartElement(QStringLiteral("line"));
        if (className)
            xml_.writeAttribute(QStringLiteral("class"), QLatin1String(className));
        Attribute("x1", line.from.x());
        Attribute("y1", line.from.y());
        Attribute("x2", line.to.x());
        Attribute("y2", line.to.y());
    }

    // The pooled lisanza's dashed red line, across the plot or in the legend.
    void PooledLine(const ChartLine& line, const char* className)
    {
        Line(line, className);
        xml_.writeAttribute(QStringLiteral("stroke"), Colour(kPooledColour));
        xml_.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("1.5"));
        // SVG dash lengths are in user units, not pen widths, so 6 and 3 here match the painter's
        // pattern of 4 and 2 at width 1.5.
        xml_.writeAttribute(QStringLiteral("stroke-dasharray"), QStringLiteral("6 3"));
    }

    void Rect(const QRectF& rect, const char* className)
    {
        xml_.writeStartElement(QStringLiteral("rect"));
        xml_.writeAttribute(QStringLiteral("class"), QLatin1String(className));
        Attribute("x", rect.x());
        Attribute("y", rect.y());
        Attribute("width", rect.width());
        Attribute("height", rect.height());
    }

    // Closes the element opened last, with a title inside when there is one.
    void End(const std::string& title = {})
    {
        // The title goes in just before the closing tag, so an element's attributes must be
        // complete by now. An empty title writes no title element.
        if (!title.empty())
            xml_.writeTextElement(QStringLiteral("title"), XmlText(title));
        xml_.writeEndElement();
    }

    void Group(const char* className, std::initializer_list<std::pair<const char*, QString>> style)
    {
        xml_.writeStartElement(QStringLiteral("g"));
        xml_.writeAttribute(QStringLiteral("class"), QLatin1String(className));
        for (const auto& [name, value] : style)
            xml_.writeAttribute(QLatin1String(name), value);
    }

private:
    QXmlStreamWriter xml_;
};

// Bars thinner than a pixel drawn as the window draws them: an area whose
// columns reach the tallest bar of each, in a paler colour, and the shortest
// in the bars' own. A path for each colour and part, column after column.
void WriteArea(SvgWriter& svg, const ChartGeometry& geometry)
{
    // The map's order depends on the keys alone, which keeps the order of the paths the same from
    // one export to the next.
    std::map<std::pair<std::uint32_t, bool>, QString> paths; // colour, full: outline
    const double bottom = geometry.plot.bottom();
    for (const DenseColumn& column : DenseColumns(geometry, 1)) {
        if (!column.measured)
            continue;
        for (const bool full : {false, true}) {
            // Each column adds a closed box one unit wide: left 10, bottom 400 and top 250 give
            // "M10 400V250h1V400z". A column without height adds nothing.
            const double top = full ? column.low : column.high;
            if (top < bottom)
                paths[{column.colour, full}] += QStringLiteral("M%1 %2V%3h1V%2z")
                    .arg(Number(column.left), Number(bottom), Number(top));
        }
    }
    svg.Group("area", {{"shape-rendering", QStringLiteral("crispEdges")}});
    // The paler parts of every colour are written first, so that the full ones lie over them.
    for (const bool full : {false, true}) {
        for (const auto& [key, outline] : paths) {
            if (key.second != full)
                continue;
            svg.Xml().writeStartElement(QStringLiteral("path"));
            svg.Xml().writeAttribute(QStringLiteral("fill"),
                                     Colour(full ? key.first : ReachedBySome(key.first)));
            svg.Xml().writeAttribute(QStringLiteral("d"), outline);
            svg.End();
        }
    }
    svg.End();
}

// Writes the bars, then the failure crosses, then the document lines, each in a group that carries
// their shared style. Merged bars use a fill opacity of 0 rather than no fill, because by default
// a browser ignores the pointer over a shape whose fill is none and the title would never show.
void WriteBars(SvgWriter& svg, const ChartGeometry& geometry, const ChartRun& run)
{
    // Bars thinner than a pixel are drawn as an area; each stays, unseen, for
    // its title.
    const bool merged = BarsMerge(geometry, 1);
    if (merged)
        WriteArea(svg, geometry);
    // Thin bars side by side meet edge to edge, without seams between them.
    if (merged)
        svg.Group("bars", {{"shape-rendering", QStringLiteral("crispEdges")},
                           {"fill-opacity", QStringLiteral("0")}});
    else
        svg.Group("bars", {{"shape-rendering", QStringLiteral("crispEdges")}});
    for (const ChartBar& bar : geometry.bars) {
        if (bar.failed)
            continue;
        svg.Rect(bar.rect, "bar");
        svg.Xml().writeAttribute(QStringLiteral("fill"), Colour(bar.colour));
        // bar.sheet is an index into run.sheets, not the sheet's number in the list.
        svg.End(SheetHoverText(run.sheets[static_cast<std::size_t>(bar.sheet)]));
    }
    svg.End();

    svg.Group("failed", {{"fill", QStringLiteral("none")},
                         {"stroke", Colour(kFailedColour)},
                         {"stroke-width", QStringLiteral("1.5")}});
    for (const ChartBar& bar : geometry.bars) {
        if (!bar.failed)
            continue;
        const QRectF& box = bar.rect;
        svg.Xml().writeStartElement(QStringLiteral("path"));
        svg.Xml().writeAttribute(QStringLiteral("class"), QStringLiteral("failed"));
        // Two strokes in one path, so that the cross has a single title: a box from 10,20 to 17,27
        // gives "M10 20L17 27M10 27L17 20".
        svg.Xml().writeAttribute(
            QStringLiteral("d"),
            QStringLiteral("M%1 %2L%3 %4M%1 %4L%3 %2")
                .arg(Number(box.left()), Number(box.top()), Number(box.right()),
                     Number(box.bottom())));
        svg.End(SheetHoverText(run.sheets[static_cast<std::size_t>(bar.sheet)]));
    }
    svg.End();

    svg.Group("documents", {{"stroke-width", QStringLiteral("3")}});
    for (const DocumentSpan& document : geometry.documents) {
        svg.Line(document.line, "document");
        svg.Xml().writeAttribute(QStringLiteral("stroke"), Colour(document.colour));
        // The path is taken from the document's first sheet.
        svg.End(PrintablePath(run.sheets[static_cast<std::size_t>(document.firstSheet)].sheet.path));
    }
    svg.End();
}

void WriteBins(SvgWriter& svg, const ChartGeometry& geometry)
{
    svg.Group("bins", {{"fill", Colour(kBinColour)}});
    for (const ChartBin& bin : geometry.bins) {
        svg.Rect(bin.rect, "bin");
        svg.End(BinText(bin.lower, bin.upper, bin.count));
    }
    svg.End();
}

// The viewer shifts each text by its anchor, so no font is measured here. Start is SVG's default
// and needs no attribute.
void WriteLabels(SvgWriter& svg, const ChartGeometry& geometry)
{
    svg.Group("labels", {{"fill", Colour(kTextColour)}});
    for (const ChartLabel& label : geometry.labels) {
        QXmlStreamWriter& xml = svg.Xml();
        xml.writeStartElement(QStringLiteral("text"));
        svg.Attribute("x", label.baseline.x());
        svg.Attribute("y", label.baseline.y());
        if (label.anchor == TextAnchor::Middle)
            xml.writeAttribute(QStringLiteral("text-anchor"), QStringLiteral("middle"));
        else if (label.anchor == TextAnchor::End)
            xml.writeAttribute(QStringLiteral("text-anchor"), QStringLiteral("end"));
        xml.writeCharacters(XmlText(label.text));
        xml.writeEndElement();
    }
    svg.End();
}

} // namespace

QSizeF ExportSize()
{
    return {960, 480};
}

std::string ChartSvg(const ChartRun& run, ChartMode mode, bool sorted, QSizeF size)
{
    // Only mode and order are set; the rest of the view keeps its defaults, so a zoom in the
    // window has no effect here.
    ChartView view;
    view.mode = mode;
    view.sorted = sorted;
    const ChartGeometry geometry = LayOutChart(run, view, size);

    QByteArray bytes;
    SvgWriter svg(&bytes);
    QXmlStreamWriter& xml = svg.Xml();
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("svg"));
    // Without this namespace a browser shows the file as plain XML instead of a picture.
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    svg.Attribute("width", size.width());
    svg.Attribute("height", size.height());
    // The view box equals the size, so one user unit is one chart pixel, and the drawing still
    // scales when a viewer resizes it.
    xml.writeAttribute(QStringLiteral("viewBox"),
                       QStringLiteral("0 0 %1 %2").arg(Number(size.width()), Number(size.height())));
    xml.writeAttribute(QStringLiteral("font-family"),
                       QStringLiteral("DejaVu Sans, Verdana, Arial, sans-serif"));
    svg.Attribute("font-size", kFontPixels);

    svg.Rect(QRectF(QPointF(), size), "background");
    xml.writeAttribute(QStringLiteral("fill"), Colour(kBackgroundColour));
    svg.End();

    svg.Group("grid", {{"stroke", Colour(kGridColour)}});
    for (const ChartLine& line : geometry.grid) {
        svg.Line(line);
        svg.End();
    }
    svg.End();

    if (mode == ChartMode::Sheets)
        WriteBars(svg, geometry, run);
    else
        WriteBins(svg, geometry);

    // The title reads run.pooledDensity without a test of its own: the layout must place this line
    // only for a run that has a pooled value.
    if (geometry.pooled) {
        svg.PooledLine(*geometry.pooled, "pooled");
        svg.End(PooledText(*run.pooledDensity));
    }

    svg.Group("axes", {{"stroke", Colour(kAxisColour)}});
    for (const ChartLine& line : geometry.axes) {
        svg.Line(line);
        svg.End();
    }
    svg.End();

    WriteLabels(svg, geometry);
    // Written after the labels and without a title, since it only explains the line in the plot.
    if (geometry.legendLine) {
        svg.PooledLine(*geometry.legendLine, "legend");
        svg.End();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The bytes are complete only after the end of the document has been written.
    return bytes.toStdString();
}

void WriteChartSvgFile(const std::string& path, const ChartRun& run)
{
    // The whole document is built before WriteBytesToFile is called, so an exception while
    // building it leaves the file untouched.
    WriteBytesToFile(path, ChartSvg(run, ChartMode::Sheets, false));
}

} // namespace tavo::chart
