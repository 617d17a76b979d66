/*
 * Opens the sheet viewer on small files written for the purpose and checks what a user would see:
 * titles, figures, zoom, panning, error boxes, ink strips and the behaviour while a sheet loads.
 * Most tests go through Open, which returns once the load has delivered its view; the loading
 * tests build the window themselves around a loader they can hold. Pixels are judged from grabs of
 * the widgets, turned into mark classes or mapped back to sheet coordinates by the view itself. A
 * recorder stands in for the shell throughout, so a test can check that no message box was asked
 * for.
 */
#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "output/default_error_box.h"
#include "testing/scratch_settings.h"
#include "testing/sheet_writer.h"
#include "testing/shell_recorder.h"
#include "testing/tiff_test_files.h"
#include "viewer/ink_profile_strip.h"
#include "viewer/load_stop.h"
#include "viewer/sheet_marks.h"
#include "viewer/sheet_view.h"
#include "viewer/sheet_viewer.h"
#include "viewer/sheet_viewer_window.h"

using tavo::ShellRecorder;
using tavo::viewer::MarkClass;
using tavo::viewer::SheetView;
using tavo::viewer::SheetViewerWindow;

// The viewer as the main window opens it, offscreen.
class SheetViewerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function, and around each row where a _data
    // function supplies a table, so no window, file or recorded event passes from one case to the
    // next.
    void init();
    void cleanup();
    void opensAWindowOfItsOwnTitledWithTheFileName();
    void aPageOfADocumentIsTitledWithItsPage();
    void opensAPdfPageAndAJpeg();
    void showsAJpegUprightAsItsExifOrientationSays();
    void opensOnTheMainWindowWideEnoughForItsFigures_data();
    void opensOnTheMainWindowWideEnoughForItsFigures();
    void aSheetThatCannotBeReadShowsTheCalculationsMessage_data();
    void aSheetThatCannotBeReadShowsTheCalculationsMessage();
    void zoomCommands();
    void wheelZoomsAboutThePointerAndDraggingPans();
    void fittedViewShowsASingleCountedPixel();
    void actualSizeShowsThePixelsAtFullResolution();
    void zoomedInBeyondTheOverviewDecodesOnlyTheResolutionNeeded_data();
    void zoomedInBeyondTheOverviewDecodesOnlyTheResolutionNeeded();
    void opensAtOnceAndAnswersWhileTheSheetLoads();
    void closingTheWindowStopsTheLoad();
    void showsWhereTheInkLiesBesideAndBeneathTheSheet();

private:
    QString WriteSheet(const QString& name, const std::string& bytes);
    // Gives null when no window appears or no view arrives in time, so callers check the result
    // before using it.
    SheetViewerWindow* Open(const QString& path, QSize size = QSize(600, 400));

    std::unique_ptr<tavo::testing::ScratchSettings> settings_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ShellRecorder> shell_;
    // Declared after shell_, which it refers to, so that it is also destroyed first.
    std::unique_ptr<tavo::ScopedShell> scopedShell_;
};

namespace {

// At factor 2 the overview is 1500 pixels wide, so the sheet has detail that the overview lacks
// and a zoom to real size needs a finer tile.
constexpr int kWideWidth = 3000; // overview factor 2
constexpr int kWideHeight = 40;
// The two marks share a row but fall in different overview blocks: 2501 / 2 is column 1250 and
// 2504 / 2 is column 1252. Neither can cover the other in the overview.
const QPoint kCountedPixel(2501, 17);
const QPoint kDarkPixel(2504, 17);

SheetViewerWindow* OpenedWindow()
{
    // With several viewers open the last one listed wins, whichever was opened first, so callers
    // use this while a single viewer exists. Null when there is none.
    SheetViewerWindow* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SheetViewerWindow*>(widget))
            found = window;
    return found;
}

int ViewerWindowCount()
{
    // Hidden windows count too until they are deleted, so a falling count shows that a window is
    // gone and not merely out of sight.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<SheetViewerWindow*>(widget) != nullptr;
    return count;
}

// A 24-bit sheet, white but for the given pixels, top row first.
std::string Rgb24Sheet(int width, int height, const QList<QPair<QPoint, std::uint32_t>>& pixels)
{
    // The points index the rows unchecked and must lie inside the sheet; if a point is given
    // twice, the later colour stands.
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(height),
                                                 std::vector<std::uint32_t>(static_cast<std::size_t>(width), 0xFFFFFF));
    for (const auto& [at, colour] : pixels)
        rows[static_cast<std::size_t>(at.y())][static_cast<std::size_t>(at.x())] = colour;
    tavo::testing::RawSheet sheet;
    sheet.width = width;
    // A negative height marks a bitmap stored top row first, which is the order of rows. With a
    // positive height the sheet would be read upside down and every y in these tests would be
    // mirrored.
    sheet.height = -height;
    sheet.bitCount = 24;
    sheet.pixels = tavo::testing::PackRows(rows, 24);
    return tavo::testing::WriteRawSheet(sheet);
}

std::string WideSheet()
{
    // The second pixel is one step off pure black in each channel: it looks the same to the eye
    // but is classed as dark, not counted.
    return Rgb24Sheet(kWideWidth, kWideHeight, {{kCountedPixel, 0x000000}, {kDarkPixel, 0x010101}});
}

// Where the counted and dark pixels are on the screen.
struct SeenMarks {
    QList<QPoint> counted;
    QList<QPoint> dark;
};

SeenMarks Marks(SheetView* view)
{
    // The grab paints the viewport as it stands now, so a tile still being decoded is not in it.
    // Tests that need full resolution wait for ShownFactor or TilePending first.
    const QImage shown = view->viewport()->grab().toImage();
    SeenMarks seen;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const MarkClass mark = tavo::viewer::ClassOfShownColour(shown.pixel(x, y));
            if (mark == MarkClass::Counted)
                seen.counted << QPoint(x, y);
            else if (mark == MarkClass::Dark)
                seen.dark << QPoint(x, y);
        }
    return seen;
}

// The sheet lines (rows for a strip beside the view, columns for one beneath
// it) where a profile strip shows ink, from the view's own mapping.
QList<int> InkedLines(const QWidget* strip, const SheetView* view, bool rows)
{
    // Grabbing is not a const operation in Qt, hence the cast.
    const QImage shown = const_cast<QWidget*>(strip)->grab().toImage();
    QList<int> lines;
    const int length = rows ? shown.height() : shown.width();
    const int depth = rows ? shown.width() : shown.height();
    for (int at = 0; at < length; ++at) {
        bool inked = false;
        // One pixel of the ink colour anywhere across the strip marks the line, and the search
        // stops there. The mask drops the alpha byte, which a grabbed image carries and the colour
        // constant does not.
        for (int across = 0; across < depth && !inked; ++across)
            inked = (shown.pixel(rows ? across : at, rows ? at : across) & 0xFFFFFF)
                == tavo::viewer::kCountedColour;
        if (!inked)
            continue;
        // The strip and the viewport are separate widgets, so the position goes through screen
        // coordinates. This also makes the check depend on where the strip really stands: a strip
        // shifted against the view gives wrong sheet lines.
        const QPoint inView = view->viewport()->mapFromGlobal(
            strip->mapToGlobal(rows ? QPoint(0, at) : QPoint(at, 0)));
        // The half pixel takes the middle of the screen pixel, so a point on the border of two
        // sheet lines does not tip to the wrong one.
        const QPointF sheet = view->SheetPointAt(QPointF(inView) + QPointF(0.5, 0.5));
        lines << static_cast<int>(std::floor(rows ? sheet.y() : sheet.x()));
    }
    return lines;
}

QToolButton* Button(QWidget* window, const char* name)
{
    // Null when the window has no button of that object name.
    return window->findChild<QToolButton*>(QString::fromLatin1(name));
}

} // namespace

void SheetViewerTest::init()
{
    settings_ = std::make_unique<tavo::testing::ScratchSettings>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    shell_ = std::make_unique<ShellRecorder>();
    // From here on, what the program asks of the shell lands in shell_->events.
    scopedShell_ = std::make_unique<tavo::ScopedShell>(*shell_);
}

void SheetViewerTest::cleanup()
{
    // The list is a copy, so deleting windows while walking it is sound. Viewers owned by a test's
    // local main window are already gone, since that window died when the test function returned;
    // what remains are those without a parent.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<SheetViewerWindow*>(widget))
            delete widget;
    // The windows go first, while the recorder can still take what they report. Then the recorder
    // is uninstalled before it is destroyed, and the directory goes last, once no viewer is left
    // to read from it.
    scopedShell_.reset();
    shell_.reset();
    dir_.reset();
}

QString SheetViewerTest::WriteSheet(const QString& name, const std::string& bytes)
{
    // The program takes paths as bytes in the file system's encoding and Qt as QString, so each
    // path is encoded on its way out and the QString is kept for the test.
    const QString path = dir_->filePath(name);
    tavo::testing::WriteFile(QFile::encodeName(path).toStdString(), bytes);
    return path;
}

SheetViewerWindow* SheetViewerTest::Open(const QString& path, QSize size)
{
    tavo::OpenSheetViewer(nullptr, QFile::encodeName(path).toStdString());
    SheetViewerWindow* window = OpenedWindow();
    // The resize comes before the wait, so the fitted scale is worked out for the requested size.
    // View() stays null until the load has finished, and the waits run the event loop that
    // delivers it. On a timeout the window is left for cleanup to delete.
    if (window) {
        window->resize(size);
        if (!QTest::qWaitForWindowExposed(window) ||
            !QTest::qWaitFor([window] { return window->View() != nullptr; }))
            return nullptr;
    }
    return window;
}

void SheetViewerTest::opensAWindowOfItsOwnTitledWithTheFileName()
{
    const QString path = WriteSheet(QStringLiteral("scan.bmp"),
                                    Rgb24Sheet(3, 1, {{QPoint(0, 0), 0x000000}, {QPoint(2, 0), 0x000000}}));
    QWidget mainWindow;
    mainWindow.show();
    tavo::OpenSheetViewer(&mainWindow, QFile::encodeName(path).toStdString());

    // A QPointer turns null when its window is deleted, which is how the end of this test sees the
    // deletion.
    QPointer<SheetViewerWindow> window = OpenedWindow();
    QVERIFY(window);
    QCOMPARE(ViewerWindowCount(), 1);
    QVERIFY(window->isVisible());
    QTRY_VERIFY(window->View());
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), &mainWindow);
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QCOMPARE(window->windowTitle(), QStringLiteral("scan.bmp"));
    QVERIFY(shell_->events.empty());

    // The line breaks are turned into the separator before splitting, so the comparison covers the
    // figures and their order but not how they are spread over lines.
    const QStringList figures = window->findChild<QLabel*>(QStringLiteral("figures"))
                                    ->text()
                                    .replace(QLatin1Char('\n'), QStringLiteral("   \u00B7   "))
                                    .split(QStringLiteral("   \u00B7   "));
    // Two black pixels of three give 2 / 3, printed to 15 significant digits as 0.666666666666667.
    // The last figure gives one value in two units, the second a thousand times the first.
    QCOMPARE(figures, (QStringList{
                          QStringLiteral("Larghezza immagine: 3px"),
                          QStringLiteral("Altezza immagine: 1px"),
                          QStringLiteral("Nero: 2 px"),
                          QStringLiteral("Totale: 3 px"),
                          QStringLiteral("Rapporto scritto / foglio: 0.666666666666667"),
                          QStringLiteral("Lisanza: 1.33333333333333 VoK = 1333.33333333333 mVoK"),
                      }));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("legendCounted"))->text(),
             QStringLiteral("Pixel contati (nero puro)"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("legendDark"))->text(),
             QStringLiteral("Pixel scuri non contati"));

    // A second sheet gets a window of its own; closing one deletes it.
    tavo::OpenSheetViewer(&mainWindow, QFile::encodeName(path).toStdString());
    QCOMPARE(ViewerWindowCount(), 2);
    // Deletion after a close comes through the event loop, hence the wait. The count of one
    // afterwards shows that the second window outlived the first.
    window->close();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(ViewerWindowCount(), 1);
}

// The viewer shows the page asked for, with the figures the count gives it.
void SheetViewerTest::aPageOfADocumentIsTitledWithItsPage()
{
    const QString path = dir_->filePath(QStringLiteral("document.tif"));
    // The masks run row by row: on the 5 wide page, index 7 is column 2 of row 1 and index 14 is
    // column 4 of row 2. The first page is blank and 6 wide, so showing the wrong page would fail
    // on both the width and the count.
    std::vector<bool> first(6 * 2, false);
    std::vector<bool> second(5 * 3, false);
    second[0] = second[7] = second[14] = true;
    tavo::testing::WriteTiff(QFile::encodeName(path).toStdString(),
                             {tavo::testing::G4Page(6, 2, first),
                              tavo::testing::G4Page(5, 3, second)});
    QWidget mainWindow;
    mainWindow.show();
    const std::string bytes = QFile::encodeName(path).toStdString();
    // Page 2 of 2; these numbers are what the title shows in brackets.
    tavo::OpenSheetViewer(&mainWindow, tavo::SheetRef{bytes, 2, 2});
    QPointer<SheetViewerWindow> window = OpenedWindow();
    QVERIFY(window);
    QTRY_VERIFY(window->View());
    QVERIFY(shell_->events.empty());
    QCOMPARE(window->windowTitle(), QStringLiteral("document.tif [pagina 2/2]"));
    const QString figures = window->findChild<QLabel*>(QStringLiteral("figures"))->text();
    QVERIFY2(figures.contains(QStringLiteral("Larghezza immagine: 5px")), qPrintable(figures));
    QVERIFY2(figures.contains(QStringLiteral("Nero: 3 px")), qPrintable(figures));
}

// A PDF page and a JPEG open as any sheet does, with the count's figures.
void SheetViewerTest::opensAPdfPageAndAJpeg()
{
    const std::string data = TAVO_TEST_DATA;
    // A reference made from a path alone stands for a file shown without a page, so its title is
    // the bare file name.
    const struct {
        tavo::SheetRef ref;
        QString title;
        QString width;
        QString black;
    } sheets[] = {
        {tavo::SheetRef{data + "/pdf-writers/tiff2pdf-three-pages.pdf", 2, 3},
         QStringLiteral("tiff2pdf-three-pages.pdf [pagina 2/3]"),
         QStringLiteral("Larghezza immagine: 77px"), QStringLiteral("Nero: 1019 px")},
        {tavo::SheetRef{data + "/pdf-writers/img2pdf-jpeg.pdf"}, QStringLiteral("img2pdf-jpeg.pdf"),
         QStringLiteral("Larghezza immagine: 77px"), QStringLiteral("Nero: 64 px")},
        {tavo::SheetRef{data + "/jpeg-writers/cjpeg-grey.jpg"}, QStringLiteral("cjpeg-grey.jpg"),
         QStringLiteral("Larghezza immagine: 61px"), QStringLiteral("Nero: 532 px")},
    };
    QWidget mainWindow;
    mainWindow.show();
    for (const auto& sheet : sheets) {
        tavo::OpenSheetViewer(&mainWindow, sheet.ref);
        QPointer<SheetViewerWindow> window = OpenedWindow();
        QVERIFY(window);
        QTRY_VERIFY(window->View());
        QVERIFY(shell_->events.empty());
        QCOMPARE(window->windowTitle(), sheet.title);
        const QString figures = window->findChild<QLabel*>(QStringLiteral("figures"))->text();
        QVERIFY2(figures.contains(sheet.width), qPrintable(figures));
        QVERIFY2(figures.contains(sheet.black), qPrintable(figures));
        // The next round looks the window up again with OpenedWindow, which could return this one
        // if it were still there.
        delete window;
    }
}

namespace {

// The part of the view's picture that is not the grey around the page.
QRect PageShown(QWidget* viewport)
{
    // Joining one-pixel rectangles gives the bounding box of what is not grey. The first join
    // starts from a null rectangle, which adds nothing, and the result stays null if the whole
    // viewport is grey.
    const QImage shot = viewport->grab().toImage();
    QRect page;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != qRgb(0x6E, 0x6E, 0x6E))
                page |= QRect(x, y, 1, 1);
        }
    }
    return page;
}

} // namespace

// A JPEG whose EXIF block says to turn it a quarter is shown turned: its
// stored 61 x 45 rows stand 45 wide and 61 tall; a sheet point is still one
// of its stored rows (the page's top right corner is the stored top left).
void SheetViewerTest::showsAJpegUprightAsItsExifOrientationSays()
{
    SheetViewerWindow* window =
        Open(QString::fromStdString(std::string(TAVO_TEST_DATA) + "/jpeg-writers/pillow-exif-orientation6.jpg"),
             QSize(600, 500));
    QVERIFY(window);
    SheetView* view = window->View();
    QVERIFY(view->IsFitting());
    const QRect page = PageShown(view->viewport());
    // Upright, the height is 61 / 45, about 1.36 times the width, just over the 4 / 3 tested; the
    // 4 pixels allow for rounding. A page shown 360 wide stands about 488 tall and must exceed
    // 476, while unturned it would be only about 266.
    QVERIFY2(page.height() > page.width() * 4 / 3 - 4, qPrintable(QStringLiteral("%1 x %2")
                                                            .arg(page.width()).arg(page.height())));
    // QRect::right() is the last column inside the rectangle, so one more gives the page's outer
    // edge. The corner has to map to the stored origin to within one stored pixel.
    const QPointF corner = view->SheetPointAt(QPointF(page.right() + 1, page.top()));
    QVERIFY2(std::abs(corner.x()) < 1 && std::abs(corner.y()) < 1,
             qPrintable(QStringLiteral("%1, %2").arg(corner.x()).arg(corner.y())));
    // The figures describe the stored picture, so the width stays 61 although the page is shown 45
    // wide.
    const QString figures = window->findChild<QLabel*>(QStringLiteral("figures"))->text();
    QVERIFY2(figures.contains(QStringLiteral("Larghezza immagine: 61px")), qPrintable(figures));
}

void SheetViewerTest::opensOnTheMainWindowWideEnoughForItsFigures_data()
{
    // Where the main window's centre is, in hundredths of the screen.
    QTest::addColumn<QPoint>("mainPlace");
    // Only from the middle of the screen can the viewer be centred on the main window. Near a
    // corner it has to be moved to stay on the screen, so there the test asks only for that.
    QTest::addColumn<bool>("centred");
    QTest::newRow("main window in the middle") << QPoint(50, 50) << true;
    QTest::newRow("main window at the top left") << QPoint(10, 10) << false;
    QTest::newRow("main window at the bottom right") << QPoint(95, 95) << false;
}

void SheetViewerTest::opensOnTheMainWindowWideEnoughForItsFigures()
{
    QFETCH(QPoint, mainPlace);
    QFETCH(bool, centred);
    // The longest figures a sheet has: fractions with every digit they can take.
    const QString path = WriteSheet(
        QStringLiteral("scan.bmp"),
        Rgb24Sheet(3, 1, {{QPoint(0, 0), 0x000000}, {QPoint(2, 0), 0x000000}}));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget mainWindow;
    mainWindow.resize(300, 200);
    // The rectangle is placed by its centre and then used for its top left corner, since a widget
    // is moved by its corner.
    QRect mainFrame(QPoint(), mainWindow.size());
    mainFrame.moveCenter(QPoint(screen.left() + screen.width() * mainPlace.x() / 100,
                                screen.top() + screen.height() * mainPlace.y() / 100));
    mainWindow.move(mainFrame.topLeft());
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    tavo::OpenSheetViewer(&mainWindow, QFile::encodeName(path).toStdString());
    SheetViewerWindow* window = OpenedWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(window->View());
    // The frame is measured, not the contents, so the title bar and borders have to be on the
    // screen as well.
    const QRect placed = window->frameGeometry();
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                 .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    // One pixel is allowed because the centre of an even size falls between two pixels and is
    // rounded.
    if (centred)
        QVERIFY((placed.center() - mainWindow.frameGeometry().center()).manhattanLength() <= 1);

    // Each line of figures fits the window's width: no figure wraps onto a line of its own.
    const auto* figures = window->findChild<QLabel*>(QStringLiteral("figures"));
    for (const QString& line : figures->text().split(QLatin1Char('\n')))
        QVERIFY2(figures->fontMetrics().horizontalAdvance(line) <= figures->contentsRect().width(),
                 qPrintable(line));
    // The label has to be exactly as tall as its text laid out without wrapping; a wrapped figure
    // would make it one line taller.
    QCOMPARE(figures->height(), figures->fontMetrics().size(0, figures->text()).height());
}

void SheetViewerTest::aSheetThatCannotBeReadShowsTheCalculationsMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty name: no file at all
    QTest::addColumn<QString>("message");  // %1: the path

    // The bad bitmaps start from a valid sheet and have one thing changed, so the message can come
    // from nothing else.
    std::string notBitmap = Rgb24Sheet(4, 4, {});
    notBitmap[0] = 'X';
    std::string twoPlanes = Rgb24Sheet(4, 4, {});
    tavo::testing::PutLe16(twoPlanes, tavo::testing::field::kPlanes, 2);
    // A 6-byte header and one 16-byte entry make 22 bytes, which is also the offset stored at 18;
    // the length stored at 14 is the 100 bytes appended below. The directory is consistent, so the
    // refusal is about the kind of picture and not about damage.
    std::string icon(22, '\0'); // one 16 x 16 entry, then its bytes
    icon[2] = 1;
    icon[4] = 1;
    icon[6] = 16;
    icon[7] = 16;
    icon[10] = 1;
    icon[12] = 32;
    tavo::testing::PutLe32(icon, 14, 100);
    tavo::testing::PutLe32(icon, 18, 22);
    icon.append(100, '\0');

    QTest::newRow("missing") << QStringLiteral("missing.bmp") << QByteArray()
                             << QStringLiteral("Cannot open file %1.");
    QTest::newRow("not BM") << QStringLiteral("bad.bmp") << QByteArray::fromStdString(notBitmap)
                            << QStringLiteral("Bitmap image is not valid.");
    QTest::newRow("two planes") << QStringLiteral("planes.bmp") << QByteArray::fromStdString(twoPlanes)
                                << QStringLiteral("Bitmap image is not valid.");
    // The bytes are a valid bitmap: the extension alone gets this file refused.
    QTest::newRow("gif") << QStringLiteral("photo.gif") << QByteArray::fromStdString(Rgb24Sheet(4, 4, {}))
                         << QStringLiteral("Unknown picture file extension (.gif)");
    // The same valid bitmap under a name that promises a JPEG; here the message tells what the
    // file really holds.
    QTest::newRow("bitmap named jpg") << QStringLiteral("photo.jpg") << QByteArray::fromStdString(Rgb24Sheet(4, 4, {}))
                                      << QStringLiteral("the file holds a BMP picture, not a JPEG.");
    QTest::newRow("icon") << QStringLiteral("logo.ico") << QByteArray::fromStdString(icon)
                          << QStringLiteral("Can only modify an image if it contains a bitmap.");
    QTest::newRow("empty") << QStringLiteral("empty.bmp") << QByteArray("")
                           << QStringLiteral("Invalid floating point operation.");
}

void SheetViewerTest::aSheetThatCannotBeReadShowsTheCalculationsMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = dir_->filePath(name);
    // Null bytes mean that no file is written, as in the "missing" row. The tag is checked as well
    // so that the "empty" row gets its file of zero bytes in any case, since a missing file gives
    // a different message.
    if (!bytes.isNull() || QTest::currentDataTag() == QByteArray("empty"))
        WriteSheet(name, bytes.toStdString());

    tavo::OpenSheetViewer(nullptr, QFile::encodeName(path).toStdString());

    // The window that opened at once closes before the box shows.
    QTRY_COMPARE(ViewerWindowCount(), 0);
    // Checked without a further wait: once the window is gone, the box must already have been
    // asked for, and exactly once.
    QCOMPARE(shell_->events.size(), std::size_t{1});
    QCOMPARE(shell_->events[0].kind, ShellRecorder::Kind::DefaultErrorBox);
    // QString::arg warns when there is no placeholder to fill, so the path goes in only where the
    // message has one.
    QCOMPARE(shell_->events[0].text, message.contains(QLatin1String("%1")) ? message.arg(path) : message);
}

void SheetViewerTest::zoomCommands()
{
    SheetViewerWindow* window = Open(WriteSheet(QStringLiteral("wide.bmp"), WideSheet()));
    QVERIFY(window);
    SheetView* view = window->View();
    auto* zoom = window->findChild<QLabel*>(QStringLiteral("zoom"));
    QVERIFY(view->IsFitting());
    const double fitted = view->Scale();
    // The page keeps 16 pixels of the viewport's width free. At 3000 by 40 the width is what
    // limits the fit: a viewport 516 wide gives 500 / 3000, about 0.167, while the height would
    // allow far more.
    QCOMPARE(fitted, (view->viewport()->width() - 16.0) / kWideWidth);

    QTest::mouseClick(Button(window, "zoomIn"), Qt::LeftButton);
    QVERIFY(!view->IsFitting());
    // One step multiplies the scale by 1.25 and a step out divides by it, so in and out again ends
    // where it began. The keys must do the same as the buttons.
    QCOMPARE(view->Scale(), fitted * 1.25);
    QTest::mouseClick(Button(window, "zoomOut"), Qt::LeftButton);
    QCOMPARE(view->Scale(), fitted);
    QTest::keyClick(window, Qt::Key_Plus);
    QCOMPARE(view->Scale(), fitted * 1.25);
    QTest::keyClick(window, Qt::Key_Minus);
    QCOMPARE(view->Scale(), fitted);

    QTest::mouseClick(Button(window, "actualSize"), Qt::LeftButton);
    QCOMPARE(view->Scale(), 1.0);
    QCOMPARE(zoom->text(), QStringLiteral("Zoom 100%"));
    QVERIFY(view->horizontalScrollBar()->maximum() > 0);
    // Zooming in from just below real size stops at it.
    view->SetScale(0.9, QPointF(0, 0));
    // A plain step would give 0.9 * 1.25 = 1.125 and jump over the real size.
    QTest::mouseClick(Button(window, "zoomIn"), Qt::LeftButton);
    QCOMPARE(view->Scale(), 1.0);

    QTest::mouseClick(Button(window, "fit"), Qt::LeftButton);
    QVERIFY(view->IsFitting());
    QCOMPARE(view->Scale(), fitted);
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    // A fitted view follows the window's size.
    window->resize(900, 400);
    // The new size reaches the view by an event, so the scale is waited for.
    QTRY_COMPARE(view->Scale(), (view->viewport()->width() - 16.0) / kWideWidth);
}

void SheetViewerTest::wheelZoomsAboutThePointerAndDraggingPans()
{
    SheetViewerWindow* window = Open(WriteSheet(QStringLiteral("wide.bmp"), WideSheet()));
    QVERIFY(window);
    SheetView* view = window->View();
    view->ShowActualSize();

    // The sheet is only 40 pixels tall at real size, so the pointer is put at mid height to be
    // sure of lying over it.
    const QPointF pointer(200, view->viewport()->height() / 2.0); // over the page
    const QPointF held = view->SheetPointAt(pointer);
    // An angle of 120 is one notch of an ordinary wheel, which zooms by one step.
    QWheelEvent wheel(pointer, view->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(view->Scale(), 1.25);
    const QPointF after = view->SheetPointAt(pointer);
    // Scroll bars hold whole pixels, so the held point may move a little, but by less than one
    // sheet pixel.
    QVERIFY2(std::abs(after.x() - held.x()) < 1 && std::abs(after.y() - held.y()) < 1,
             qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(held.x()).arg(held.y()).arg(after.x()).arg(after.y())));

    QScrollBar* horizontal = view->horizontalScrollBar();
    horizontal->setValue(500);
    const int middle = view->viewport()->height() / 2;
    // Dragging from x 300 to x 200 pulls the sheet 100 screen pixels to the left, so the bar goes
    // from 500 to 600. The drag counts in screen pixels although the scale is 1.25 here.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(300, middle));
    QTest::mouseMove(view->viewport(), QPoint(200, middle));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(200, middle));
    QCOMPARE(horizontal->value(), 600);
}

void SheetViewerTest::fittedViewShowsASingleCountedPixel()
{
    SheetViewerWindow* window = Open(WriteSheet(QStringLiteral("wide.bmp"), WideSheet()));
    QVERIFY(window);
    // Below a quarter of real size one screen pixel covers more than 4 by 4 sheet pixels, so
    // drawing by picking single pixels could miss a lone mark. Exactly one of each kind must show:
    // neither lost nor spread over its neighbours.
    QVERIFY(window->View()->Scale() < 0.25);
    const SeenMarks seen = Marks(window->View());
    QCOMPARE(seen.counted.size(), 1);
    QCOMPARE(seen.dark.size(), 1);
}

void SheetViewerTest::actualSizeShowsThePixelsAtFullResolution()
{
    SheetViewerWindow* window = Open(WriteSheet(QStringLiteral("wide.bmp"), WideSheet()));
    QVERIFY(window);
    SheetView* view = window->View();
    QCOMPARE(view->ShownFactor(), 2); // the overview
    view->ShowActualSize();
    // Half a pixel is added because a whole coordinate is a pixel's corner, and its centre is what
    // should be in the middle.
    view->CentreOn(QPointF(kCountedPixel) + QPointF(0.5, 0.5));
    // The finer tile arrives some time after the zoom, so its factor is waited for.
    QTRY_COMPARE(view->ShownFactor(), 1);

    const SeenMarks seen = Marks(view);
    QCOMPARE(seen.counted.size(), 1);
    QCOMPARE(seen.dark.size(), 1);
    // At real size screen distances equal sheet distances, so the marks stand 3 columns apart in
    // one row.
    QCOMPARE(seen.dark[0] - seen.counted[0], kDarkPixel - kCountedPixel);
    const QPointF under = view->SheetPointAt(QPointF(seen.counted[0]) + QPointF(0.5, 0.5));
    QCOMPARE(QPoint(static_cast<int>(under.x()), static_cast<int>(under.y())), kCountedPixel);

    // Back to the fitted view: the overview again.
    view->FitToWindow();
    // No wait here: the overview is held from the load on and has to be back in use at once.
    QCOMPARE(view->ShownFactor(), 2);
    QVERIFY(shell_->events.empty());
}

void SheetViewerTest::zoomedInBeyondTheOverviewDecodesOnlyTheResolutionNeeded_data()
{
    QTest::addColumn<double>("scale");
    // The expected factor is the largest whole one that still gives a sheet pixel group no bigger
    // than a screen pixel, capped by the overview's 3. Scale 0.3 allows 3.33 and stays at 3, 0.34
    // allows 2.94 and needs 2, 0.9 allows 1.11 and needs 1.
    QTest::addColumn<int>("factor"); // sheet pixels per pixel drawn from

    // 5000 pixels wide: an overview reduced by 3.
    QTest::newRow("overview") << 0.2 << 3;
    QTest::newRow("at the overview's resolution") << 0.3 << 3;
    QTest::newRow("a little finer than the overview") << 0.34 << 2;
    QTest::newRow("finer than the overview") << 0.45 << 2;
    QTest::newRow("just below real size") << 0.9 << 1;
    QTest::newRow("enlarged") << 4.0 << 1;
}

void SheetViewerTest::zoomedInBeyondTheOverviewDecodesOnlyTheResolutionNeeded()
{
    QFETCH(double, scale);
    QFETCH(int, factor);
    SheetViewerWindow* window =
        Open(WriteSheet(QStringLiteral("long.bmp"), Rgb24Sheet(5000, 30, {{QPoint(4000, 10), 0x000000}})));
    QVERIFY(window);
    SheetView* view = window->View();
    // The table's factors rest on this overview, so a change in its size should fail here first.
    QCOMPARE(view->Sheet().overviewFactor, 3);
    view->SetScale(scale, QPointF(0, 0));
    view->CentreOn(QPointF(4000.5, 10.5));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    view->viewport()->repaint(); // a paint asks for the tile the zoom needs
    QTRY_VERIFY(!view->TilePending());
    QCOMPARE(view->ShownFactor(), factor);
    // From real size up the one counted pixel becomes a square, 4 * 4 = 16 screen pixels at scale
    // 4. Reduced, it still shows as exactly one.
    QCOMPARE(Marks(view).counted.size(), scale >= 1 ? qRound(scale) * qRound(scale) : 1);
}

namespace {

// A loader that holds the load until the test lets it go, as a huge scan
// would, and gives way at once when the load's stop is requested. The loads
// share it, so that a test that fails early leaves no load waiting on a
// loader that is gone.
struct HeldLoader : std::enable_shared_from_this<HeldLoader> {
    // Guards released, which the test's thread sets and the load's thread waits for.
    std::mutex mutex;
    // The _any kind is needed because the plain condition_variable has no wait that takes a stop
    // token.
    std::condition_variable_any changed;
    bool released = false;
    // Atomic because the load writes these while the test reads them without the mutex.
    std::atomic<int> started{0};
    std::atomic<bool> sawStop{false};

    SheetViewerWindow::Loader Loader()
    {
        // The captured pointer keeps this object alive as long as the loader function exists. It
        // works only for an object already owned by a shared_ptr; on any other, shared_from_this
        // throws.
        return [self = shared_from_this()](const tavo::SheetRef& ref, const std::stop_token& stop) {
            ++self->started;
            {
                std::unique_lock lock(self->mutex);
                // Returns when the test releases the load or when a stop is requested, which wakes
                // it without any notify. The lock ends with this block, so it is not held during
                // the real load.
                self->changed.wait(lock, stop, [&self] { return self->released; });
            }
            // The stop is asked about, not released, because both can be true by now, and then the
            // stop wins.
            if (stop.stop_requested()) {
                self->sawStop = true;
                throw tavo::viewer::LoadStopped{};
            }
            // The real load gets the same token, so it can still be stopped after the release.
            return tavo::viewer::LoadViewedSheet(ref, stop);
        };
    }

    void Release()
    {
        {
            // Set under the lock so that the change cannot slip in between the waiter's check of
            // released and its going to sleep, where the notify would be lost.
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

} // namespace

// The window opens before the sheet is read and says that it loads; the
// program's events go on meanwhile; then the sheet shows with its figures.
void SheetViewerTest::opensAtOnceAndAnswersWhileTheSheetLoads()
{
    const QString path = WriteSheet(QStringLiteral("wide.bmp"), WideSheet());
    QWidget mainWindow;
    mainWindow.show();
    // Declared after mainWindow, so if a check fails this pointer goes before the window does; the
    // load's own share keeps the loader alive until the window has ended it.
    const auto held = std::make_shared<HeldLoader>();
    // Built directly and not through OpenSheetViewer, to hand in the held loader. mainWindow owns
    // it and deletes it.
    auto* window = new SheetViewerWindow(tavo::SheetRef{QFile::encodeName(path).toStdString()},
                                         &mainWindow, held->Loader());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("wide.bmp"));
    QVERIFY(window->Loading());
    QVERIFY(window->View() == nullptr);
    auto* loading = window->findChild<QLabel*>(QStringLiteral("loading"));
    QVERIFY(loading && loading->isVisible());
    QCOMPARE(loading->text(), QStringLiteral("Caricamento ..."));
    QVERIFY(!Button(window, "zoomIn")->isEnabled());
    QTest::keyClick(window, Qt::Key_Plus); // nothing to zoom yet: nothing happens

    // The event loop runs while the load is held: timers fire, the window
    // repaints and takes a new size.
    bool fired = false;
    // A timer of zero fires on the next turn of the event loop, so it would not fire if the load
    // were blocking that loop.
    QTimer::singleShot(0, window, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
    const QSize resized = window->size() + QSize(40, -40);
    window->resize(resized);
    QTRY_COMPARE(window->size(), resized);
    QVERIFY(window->grab().width() > 0);
    // Resizing and repainting must not have started a second load, nor ended the first.
    QCOMPARE(held->started.load(), 1);
    QVERIFY(window->Loading());

    held->Release();
    QTRY_VERIFY(window->View() != nullptr);
    QVERIFY(!window->Loading());
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("loading")) == nullptr);
    QVERIFY(Button(window, "zoomIn")->isEnabled());
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("figures"))
                ->text()
                .contains(QStringLiteral("Larghezza immagine: 3000px")));
    // The key that did nothing during the load must now zoom by one step.
    const double fitted = window->View()->Scale();
    QTest::keyClick(window, Qt::Key_Plus);
    QCOMPARE(window->View()->Scale(), fitted * 1.25);
    QVERIFY(shell_->events.empty());
    QVERIFY(!held->sawStop);
}

// Closing the window stops the load: the held loader is let go by its stop
// alone (nothing else ever releases it), the window goes, and nothing is shown
// of the load afterwards.
void SheetViewerTest::closingTheWindowStopsTheLoad()
{
    const QString path = WriteSheet(QStringLiteral("wide.bmp"), WideSheet());
    const auto held = std::make_shared<HeldLoader>();
    QPointer<SheetViewerWindow> window = new SheetViewerWindow(
        tavo::SheetRef{QFile::encodeName(path).toStdString()}, nullptr, held->Loader());
    window->show();
    // Waits until the load is really inside the loader; closing earlier could end it before it
    // began, and the stop would go unseen.
    QTRY_COMPARE(held->started.load(), 1);
    window->close();
    QTRY_VERIFY(window.isNull());
    // Read without a wait: when the window is gone the loader must already have ended, so deleting
    // the window has to wait for the load and not leave it running behind.
    QVERIFY(held->sawStop);
    QCOMPARE(ViewerWindowCount(), 0);
    QVERIFY(shell_->events.empty());

    // Deleted outright, as its main window takes it along.
    const auto second = std::make_shared<HeldLoader>();
    auto* owned = new SheetViewerWindow(tavo::SheetRef{QFile::encodeName(path).toStdString()},
                                        nullptr, second->Loader());
    owned->show();
    QTRY_COMPARE(second->started.load(), 1);
    // There is no event loop turn between the delete and the check, so the destructor itself has
    // to request the stop and see the load out.
    delete owned;
    QVERIFY(second->sawStop);
    QVERIFY(shell_->events.empty());
}

// Beside the sheet, the ink of each pixel row; beneath it, of each pixel
// column: a line of writing and a stamp show there, where the view shows them,
// and they follow the view as it zooms and pans.
void SheetViewerTest::showsWhereTheInkLiesBesideAndBeneathTheSheet()
{
    QList<QPair<QPoint, std::uint32_t>> pixels;
    // The line covers rows 100 to 109 and columns 50 to 149, with every second column white; the
    // stamp is solid, rows 200 to 219 and columns 300 to 309. They share no row and no column, so
    // each shows as a separate stretch in both strips.
    for (int y = 100; y < 110; ++y) // a line of writing
        for (int x = 50; x < 150; x += 2)
            pixels.append({QPoint(x, y), 0x000000});
    for (int y = 200; y < 220; ++y) // a stamp
        for (int x = 300; x < 310; ++x)
            pixels.append({QPoint(x, y), 0x000000});
    pixels.append({QPoint(20, 20), 0x101010}); // dark, not counted: no ink there
    SheetViewerWindow* window = Open(WriteSheet(QStringLiteral("ink.bmp"), Rgb24Sheet(400, 300, pixels)));
    QVERIFY(window);
    SheetView* view = window->View();
    auto* rows = window->findChild<tavo::viewer::InkProfileStrip*>(QStringLiteral("rowProfile"));
    auto* columns = window->findChild<tavo::viewer::InkProfileStrip*>(QStringLiteral("columnProfile"));
    QVERIFY(rows && columns);
    QVERIFY(rows->isVisible() && columns->isVisible());
    const QRect viewArea(view->mapTo(window, QPoint(0, 0)), view->size());
    QVERIFY(rows->mapTo(window, QPoint(0, 0)).x() >= viewArea.right());
    QVERIFY(columns->mapTo(window, QPoint(0, 0)).y() >= viewArea.bottom());
    // The strips must stay narrow beside the view, under an eighth of its size.
    QVERIFY(rows->width() < view->width() / 8 && columns->height() < view->height() / 8);

    // The range runs from the first inked line to one past the last, with one line of slack before
    // it, so 100 to 110 accepts 99 to 110. An empty list passes, so this alone does not prove that
    // ink is shown.
    const auto within = [](const QList<int>& lines, int from, int to) {
        return std::all_of(lines.begin(), lines.end(),
                            [&](int line) { return line >= from - 1 && line <= to; });
    };
    // The counterpart to within: at least one line must fall in the range, and lines elsewhere do
    // not matter.
    const auto reaches = [](const QList<int>& lines, int from, int to) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](int line) { return line >= from - 1 && line <= to; }) > 0;
    };
    // Fitted: both the line and the stamp show in the rows, each where it lies.
    QList<int> inked = InkedLines(rows, view, true);
    QVERIFY(!inked.empty());
    // The loop shows that no ink appears outside the two stretches, the dark pixel at row 20
    // included; the check after it shows that neither stretch is missing.
    for (const int line : inked)
        QVERIFY2((line >= 99 && line <= 110) || (line >= 199 && line <= 220), qPrintable(QString::number(line)));
    QVERIFY(reaches(inked, 100, 110) && reaches(inked, 200, 220));
    inked = InkedLines(columns, view, false);
    for (const int line : inked)
        QVERIFY2((line >= 49 && line <= 150) || (line >= 299 && line <= 310), qPrintable(QString::number(line)));
    QVERIFY(reaches(inked, 50, 150) && reaches(inked, 300, 310));

    // Zoomed in on the line and panned there: only its rows are in view, a
    // screen line each at four times their size.
    view->SetScale(4, QPointF(0, 0));
    view->CentreOn(QPointF(100, 105));
    QApplication::processEvents();
    inked = InkedLines(rows, view, true);
    QVERIFY(within(inked, 100, 110));
    // Ten inked rows at four screen lines each make 40. The stamp starts 95 rows below the centre,
    // 380 screen pixels at this scale, which is out of view in a window 400 tall.
    QCOMPARE(inked.size(), 40);
    inked = InkedLines(columns, view, false);
    QVERIFY(within(inked, 50, 150));
    // Panned to the stamp: the strips follow.
    view->CentreOn(QPointF(305, 210));
    QApplication::processEvents();
    inked = InkedLines(rows, view, true);
    QVERIFY(within(inked, 200, 220) && reaches(inked, 200, 220));
    inked = InkedLines(columns, view, false);
    QVERIFY(within(inked, 300, 310));
    // Ten columns of the stamp at scale 4, again 40. The line of writing ends over 600 screen
    // pixels to the left and cannot add to them.
    QCOMPARE(inked.size(), 40);
}

// Supplies main with a QApplication, which widgets need. The include below brings in the generated
// code for the Q_OBJECT class, which has to be compiled here because the class is defined in this
// source file.
QTEST_MAIN(SheetViewerTest)
#include "sheet_viewer_test.moc"
