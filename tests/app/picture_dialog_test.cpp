/*
 * Tests the picture-opening dialog, from the pure size calculations to real dialogs driven through
 * Qt's event loop. Most dialog tests make files in a temporary folder, show the dialog on it, move
 * the list's cursor onto a file and wait for the preview caption to change. Where timing matters,
 * a held loader replaces the real reader, so that a read stays under way until the test releases
 * it or the dialog stops it. Others cover the separate preview window, the splitting of typed file
 * names, and the column widths of the program's file dialogs under the Italian texts.
 */
#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QTreeView>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QImage>
#include <QImageReader>
#include <QScreen>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

#include "app/frmMainUnit.h"
#include "app/picture_dialog.h"
#include "app/picture_preview.h"
#include "app/picture_preview_window.h"
#include "app/qt_translations.h"
#include "app/typed_names.h"
#include "output/frmTargaUnit.h"
#include "testing/scratch_settings.h"
#include "testing/modal_answer.h"
#include "viewer/load_stop.h"

using tavo::PictureDialog;
using tavo::PicturePreviewWindow;

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the rows for its
// namesake, which then runs once for each row.
class PictureDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. If the translations fail to load, Qt Test runs none of them, so
    // the captions test never measures English texts by mistake.
    void initTestCase() { QVERIFY(tavo::LoadQtTranslations()); } // as at start-up
    // Runs after every test and row. An answer still pending here means that a modal window the
    // test expected never opened; forgetting it also keeps it from acting on a later test's
    // window.
    void cleanup() { QCOMPARE(tavo::testing::ForgetPendingAnswers(), 0); }

    void placement_data();
    void placement();
    void settings();
    void previewOfTheHighlightedFile();
    void previewOfALargeScanComesFromOurOwnReader();
    void previewIsReadWhileTheDialogAnswers();
    void anotherFileStopsTheReadAndAStaleReadNeverShows();
    void closingTheDialogStopsTheRead();
    void previewWindowShowsTheNaturalSizeAndClosesOnEscAndCtrlW();
    void previewWindowSize_data();
    void previewWindowSize();
    void previewWindowKeepsTheProportionsOfAPictureLargerThanTheScreen();
    void previewWindowStretchesThePictureWithTheWindow();
    void typedNamesOfMissingFilesAreKept();
    void splitTypedNames_data();
    void splitTypedNames();
    void chosenNamesWithDoubleQuotesStayWhole();
    void fileDialogsShowEveryCaptionWhole_data();
    void fileDialogsShowEveryCaptionWhole();

private:
    // The main window the captions test opens reads no settings of the user.
    tavo::testing::ScratchSettings settings_;
};

// The rows fix two rules: a picture that fits is centred at its own size, and a larger one is
// shrunk in proportion and put at the top left. For 40x20 in 100x80 the margins are (100-40)/2 =
// 30 and (80-20)/2 = 30.
void PictureDialogTest::placement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("fits: centred") << QSize(40, 20) << QSize(100, 80) << QRect(30, 30, 40, 20);
    QTest::newRow("same size") << QSize(100, 80) << QSize(100, 80) << QRect(0, 0, 100, 80);
    QTest::newRow("wider than tall: full width")
        << QSize(400, 100) << QSize(100, 80) << QRect(0, 0, 100, 25);
    QTest::newRow("taller than wide: full height")
        << QSize(100, 400) << QSize(100, 80) << QRect(0, 0, 20, 80);
    QTest::newRow("square too big: full height")
        << QSize(300, 300) << QSize(150, 100) << QRect(0, 0, 100, 100);
    // One side too long is enough to shrink both, and the fraction is dropped: 10 * 100 / 120 =
    // 8.33 gives a height of 8.
    QTest::newRow("too wide only") << QSize(120, 10) << QSize(100, 80) << QRect(0, 0, 100, 8);
    // The side that needs the stronger reduction decides. Here 148/4960 is less than 255/7016, so
    // the width fills the pane and the height becomes 7016 * 148 / 4960 = 209.35, cut to 209.
    QTest::newRow("a page in a narrow pane: full width")
        << QSize(4960, 7016) << QSize(148, 255) << QRect(0, 0, 148, 209);
    // Here the height decides though the picture is wider than tall: 50/1000 is less than
    // 300/4000, so the width is 4000 * 50 / 1000 = 200.
    QTest::newRow("a strip in a flat pane: full height")
        << QSize(4000, 1000) << QSize(300, 50) << QRect(0, 0, 200, 50);
    // An empty picture gives a null rectangle, which also keeps its zero sides out of any
    // proportion.
    QTest::newRow("nothing to show") << QSize(0, 0) << QSize(100, 80) << QRect();
}

void PictureDialogTest::placement()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(QRect, placed);
    QCOMPARE(tavo::PreviewPlacement(picture, area), placed);
}

void PictureDialogTest::settings()
{
    PictureDialog dialog(nullptr);
    // The other tests look up Qt's own child widgets by object name, such as listView and
    // fileNameEdit; a native dialog would not have them.
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.nameFilters(),
        (QStringList{QStringLiteral("Fogli (*.bmp *.tif *.tiff *.png *.jpg *.jpeg *.jpe *.pdf)"),
            QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("TIFF (*.tif *.tiff)"),
            QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg *.jpe)"),
            QStringLiteral("PDF (*.pdf)")}));
    QVERIFY(dialog.isSizeGripEnabled());
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QVERIFY(list != nullptr);
    // Extended selection lets the user pick several files at once, which the test of names with
    // double quotes relies on.
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(dialog.PreviewCaption(), QStringLiteral("Picture:"));
    // With no file highlighted there is nothing to enlarge, so the caption is the plain one and
    // the button is off.
    QVERIFY(!dialog.PreviewButtonEnabled());
}

namespace {

// Moves the list's cursor onto the file, as the user's click or arrow key
// does, once the folder's listing holds it. (selectFile would only type the
// name into the file-name field, which it leaves alone while that has focus.)
bool Highlight(PictureDialog& dialog, const QString& path)
{
    // Gives false when the list is missing, when its model is not directly a QFileSystemModel, or
    // when the file does not turn up before the wait runs out. The model reads folders in the
    // background, so an index asked for right after setDirectory may still be invalid.
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
    if (!model || !QTest::qWaitFor([&] { return model->index(path).isValid(); }))
        return false;
    // Setting the current index moves the cursor as well as the selection; ClearAndSelect drops
    // the file highlighted before, so exactly one stays selected.
    list->selectionModel()->setCurrentIndex(
        model->index(path), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

} // namespace

void PictureDialogTest::previewOfTheHighlightedFile()
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("sheet.bmp"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(picture, "BMP"));
    const QString broken = folder.filePath(QStringLiteral("broken.bmp"));
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file has a bitmap's first two letters but no usable header, so it can be listed and
        // highlighted like a picture and fails only when it is read.
        file.write("BM but nothing else");
    }

    PictureDialog dialog(nullptr);
    dialog.setDirectory(folder.path());
    dialog.show();
    QVERIFY(Highlight(dialog, picture));
    // The read ends some time after the highlight, hence a comparison that keeps trying while
    // events run. The caption with a size begins with a space.
    QTRY_COMPARE(dialog.PreviewCaption(), QStringLiteral(" (64x32)"));
    QVERIFY(dialog.PreviewButtonEnabled());

    // Going from a good picture to a broken one shows that the old size and the enabled button do
    // not linger.
    QVERIFY(Highlight(dialog, broken));
    QTRY_COMPARE(dialog.PreviewCaption(), QStringLiteral("Picture:"));
    QVERIFY(!dialog.PreviewButtonEnabled());
}

void PictureDialogTest::previewOfALargeScanComesFromOurOwnReader()
{
    // Qt's own reader refuses pictures whose decoded size passes its limit
    // (128 MB: a 600-dpi colour page); lowered here so that a small sheet shows it.
    const int limit = QImageReader::allocationLimit();
    // The limit is in megabytes and holds for the whole process, so the guard below puts it back
    // even when a check returns early. The sheet needs 3000 * 1000 * 4 bytes, about 11.4 MB, well
    // over 4.
    QImageReader::setAllocationLimit(4);
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scan.bmp"));
    QImage image(3000, 1000, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 1500; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(20, 40, 220));
        }
    }
    QVERIFY(image.save(path, "BMP"));
    // Proves that the lowered limit bites: were Qt able to read this file, the preview below would
    // say nothing about which reader made it.
    QVERIFY(QImageReader(path).read().isNull());

    PictureDialog dialog(nullptr);
    dialog.setDirectory(folder.path());
    dialog.show();
    QVERIFY(Highlight(dialog, path));
    QTRY_COMPARE(dialog.PreviewCaption(), QStringLiteral(" (3000x1000)"));
    QVERIFY(dialog.PreviewButtonEnabled());

    // The picture itself, reduced: its long side within the overview's.
    auto* preview = dialog.findChild<tavo::PicturePreview*>();
    QVERIFY(preview != nullptr);
    const QImage shown = preview->Picture();
    // Both sides are halved, 3000x1000 to 1500x500, while NaturalSize keeps the sheet's own size,
    // the one the caption gives.
    QCOMPARE(shown.size(), QSize(1500, 500));
    QCOMPARE(preview->NaturalSize(), QSize(3000, 1000));
    // The colours change at column 1500 of the sheet, which is column 750 of the reduced picture.
    // Columns 10 and 1490 lie far from that edge, so blending during the reduction cannot alter
    // them.
    QCOMPARE(QColor(shown.pixel(10, 250)), QColor(200, 30, 30));
    QCOMPARE(QColor(shown.pixel(1490, 250)), QColor(20, 40, 220));

    // The pane draws it with the sheet's proportions, across its full width.
    const QImage pane = preview->grab().toImage();
    // A shrunk picture starts at the pane's top left corner, so samples a few pixels in from
    // either side hit the red and the blue half while staying off the border.
    QCOMPARE(QColor(pane.pixel(3, 3)), QColor(200, 30, 30));
    QCOMPARE(QColor(pane.pixel(pane.width() - 4, 3)), QColor(20, 40, 220));
    // At three to one, the drawn height is a third of the width inside the border: a pane 152
    // pixels wide gives 150 / 3 = 50. Six rows further down, the pane must show its bare
    // background.
    const int drawnHeight = (pane.width() - 2) / 3;
    QCOMPARE(QColor(pane.pixel(pane.width() / 2, drawnHeight + 6)),
        preview->palette().color(QPalette::Base));
}

namespace {

// A preview reader that holds each read until the test lets it go, as a huge
// scan would. A held read gives way to its stop unless told to ignore it, as
// a decode deep in a long pass would; each read gives a picture as wide as
// the file's name is long.
struct HeldReads {
    // Guards released and firstStop. ignoreStop is read without it too, so a test must set it
    // before the first read begins.
    std::mutex mutex;
    // The _any variant is needed because its wait also accepts a stop token and wakes when a stop
    // is requested, with no notify from the test.
    std::condition_variable_any changed;
    // Stays true once set, so reads that start after Release pass straight through.
    bool released = false;
    bool ignoreStop = false;
    // Atomic because the tests poll the two counters from their own thread without taking the
    // mutex.
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    std::stop_token firstStop;

    // The function returned keeps a pointer to this object, so a HeldReads must outlive the
    // dialog's reads. The tests declare it before the dialog, which is therefore destroyed first.
    PictureDialog::PreviewLoader Loader()
    {
        return [this](const std::string& path, const std::stop_token& stop) {
            {
                std::unique_lock lock(mutex);
                // Only the first read leaves its token behind. Counter and token change under one
                // lock, so a test that has seen started above zero and then calls
                // FirstStopRequested gets the stored token.
                if (started++ == 0)
                    firstStop = stop;
                if (ignoreStop)
                    changed.wait(lock, [this] { return released; });
                else
                    changed.wait(lock, stop, [this] { return released; });
            }
            // Counted before the throw, so stopped reads count as ended too. The loader has not
            // returned yet at this point, so a test that needs the result delivered must also wait
            // on the dialog.
            ++ended;
            if (stop.stop_requested() && !ignoreStop)
                throw tavo::viewer::LoadStopped{};
            // Counts the characters after the last slash: "first.png" gives a picture 9 wide and
            // "second-file.png" one 15 wide, so the caption tells which file was read.
            const int width = int(path.size() - path.rfind('/') - 1);
            tavo::viewer::PicturePreviewData shown;
            shown.picture = QImage(width, 10, QImage::Format_RGB32);
            shown.picture.fill(Qt::white);
            shown.sheetSize = shown.picture.size();
            return shown;
        };
    }

    void Release()
    {
        {
            // The flag is set under the lock so that a reader about to wait cannot miss it; the
            // notify follows once the lock is free, and wakes every held read.
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }

    bool FirstStopRequested()
    {
        const std::lock_guard lock(mutex);
        return firstStop.stop_requested();
    }
};

// Writes a single byte, so the file is not quite empty; the held loader looks only at the path.
// Gives an empty string when the file cannot be opened.
QString EmptyFile(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("x");
    return path;
}

// Shows the dialog on the folder, its previews read by held, and highlights
// the file; true once its read has begun.
bool HighlightWithHeldReads(PictureDialog& dialog, HeldReads& held, const QTemporaryDir& folder,
    const QString& path)
{
    // The loader goes in before anything is highlighted, so that even the first read is a held
    // one.
    dialog.SetPreviewLoader(held.Loader());
    dialog.setDirectory(folder.path());
    dialog.show();
    return Highlight(dialog, path) && QTest::qWaitFor([&held] { return held.started > 0; });
}

} // namespace

// While the highlighted file is read, the pane says so and the dialog goes on
// answering; the picture shows once it is read.
void PictureDialogTest::previewIsReadWhileTheDialogAnswers()
{
    QTemporaryDir folder;
    const QString path = EmptyFile(folder, QStringLiteral("a-long-name.png"));
    HeldReads held;
    PictureDialog dialog(nullptr);
    QVERIFY(HighlightWithHeldReads(dialog, held, folder, path));
    auto* preview = dialog.findChild<tavo::PicturePreview*>();
    // Nothing has released the read yet, so these checks see the loading state without racing
    // against its end.
    QVERIFY(preview->Loading());
    QVERIFY(dialog.PreviewLoading());
    QCOMPARE(dialog.PreviewCaption(), QStringLiteral("Picture:"));
    QVERIFY(!dialog.PreviewButtonEnabled());
    QCOMPARE(preview->cursor().shape(), Qt::BusyCursor);

    bool fired = false;
    // A zero timer fires only when the event loop turns, so it would not fire if the dialog waited
    // for the read in its own thread. The resize and the grab below test layout and painting in
    // the same state.
    QTimer::singleShot(0, &dialog, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
    dialog.resize(800, 450);
    QTRY_COMPARE(dialog.size(), QSize(800, 450));
    QVERIFY(preview->grab().width() > 0);
    QVERIFY(dialog.PreviewLoading());

    held.Release();
    QTRY_COMPARE(dialog.PreviewCaption(), QStringLiteral(" (15x10)"));
    QVERIFY(!preview->Loading());
    QVERIFY(!dialog.PreviewLoading());
    QVERIFY(dialog.PreviewButtonEnabled());
    QCOMPARE(preview->cursor().shape(), Qt::ArrowCursor);
    // Resizing and repainting must not have started a second read of the same file.
    QCOMPARE(held.started.load(), 1);
}

// Highlighting another file stops the read under way; a read that comes back
// all the same (deep in a decode, past its last step) is dropped unseen.
void PictureDialogTest::anotherFileStopsTheReadAndAStaleReadNeverShows()
{
    QTemporaryDir folder;
    const QString first = EmptyFile(folder, QStringLiteral("first.png"));
    const QString second = EmptyFile(folder, QStringLiteral("second-file.png"));
    HeldReads held;
    // Set before the dialog exists, so the first read already sees it: it will outlast its stop
    // and come back with a picture 9 wide.
    held.ignoreStop = true;
    PictureDialog dialog(nullptr);
    QVERIFY(HighlightWithHeldReads(dialog, held, folder, first));

    // The second read is held too; the first is told to stop.
    QVERIFY(Highlight(dialog, second));
    // The count reaches 2 while the first read is still held, so a new read does not queue behind
    // one that is slow to stop.
    QTRY_COMPARE(held.started.load(), 2);
    QVERIFY(held.FirstStopRequested());
    QCOMPARE(dialog.PreviewCaption(), QStringLiteral("Picture:"));
    QVERIFY(dialog.PreviewLoading());

    held.Release(); // both come back, the stale one too
    QTRY_COMPARE(held.ended.load(), 2);
    // The ended count rises before a loader returns, so this second wait is what ensures the
    // dialog is done with both reads. A stale result shown by then would have made the caption
    // 9x10.
    QTRY_COMPARE(dialog.PreviewReadsRunning(), 0);
    QCOMPARE(dialog.PreviewCaption(), QStringLiteral(" (15x10)"));
    QCOMPARE(dialog.findChild<tavo::PicturePreview*>()->NaturalSize(), QSize(15, 10));
}

// Closing the dialog stops the read; opened again on the same file, it reads
// it anew. A dialog deleted during a read waits for it to stop, and no more.
void PictureDialogTest::closingTheDialogStopsTheRead()
{
    QTemporaryDir folder;
    const QString path = EmptyFile(folder, QStringLiteral("sheet.png"));
    {
        HeldReads held;
        PictureDialog dialog(nullptr);
        QVERIFY(HighlightWithHeldReads(dialog, held, folder, path));
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        // Checked with no event loop in between: closing must request the stop at once, not on
        // some later event. Release has not been called yet, so the stop alone ends this read.
        QVERIFY(held.FirstStopRequested());
        QTRY_COMPARE(dialog.PreviewReadsRunning(), 0);
        QCOMPARE(dialog.PreviewCaption(), QStringLiteral("Picture:"));
        QVERIFY(!dialog.findChild<tavo::PicturePreview*>()->Loading());

        // Released before the dialog shows again, so the second read runs straight through. The
        // file is still highlighted, and a start count of 2 shows that it was read again rather
        // than taken from the stopped read.
        held.Release();
        dialog.show();
        QTRY_COMPARE(dialog.PreviewCaption(), QStringLiteral(" (9x10)"));
        QCOMPARE(held.started.load(), 2);
    }

    HeldReads held;
    auto dialog = std::make_unique<PictureDialog>(nullptr);
    QVERIFY(HighlightWithHeldReads(*dialog, held, folder, path));
    // The destructor must request the stop before it waits, or this line would hang. It must also
    // wait, since the loader still uses held; the count of 1 right after it proves that the read
    // had ended.
    dialog.reset(); // only the stop lets the held read go
    QCOMPARE(held.ended.load(), 1);
}

void PictureDialogTest::previewWindowShowsTheNaturalSizeAndClosesOnEscAndCtrlW()
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::black);
    PicturePreviewWindow viewer(image, nullptr);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Preview"));
    QCOMPARE(viewer.size(), QSize(120, 90));
    QVERIFY(viewer.windowFlags() & Qt::Tool);

    bool shown = false;
    // The answer is set up before exec, which does not return until the window closes.
    tavo::testing::AnswerModal<PicturePreviewWindow>([&shown](PicturePreviewWindow* open) {
        shown = true;
        QTest::keyClick(open, Qt::Key_Escape);
    });
    viewer.exec();
    QVERIFY(shown);
    QVERIFY(!viewer.isVisible());

    // Ctrl+W closes it too.
    bool closed = false;
    tavo::testing::AnswerModal<PicturePreviewWindow>([&closed](PicturePreviewWindow* open) {
        // Qt delivers shortcuts to the active window, so the viewer is made active before the key
        // is sent.
        QApplication::setActiveWindow(open);
        QTest::keyClick(open, Qt::Key_W, Qt::ControlModifier);
        closed = !open->isVisible();
        if (!closed) {
            // Without this, a Ctrl+W that did nothing would leave exec running for good. Both ways
            // out return Rejected, so the closed flag is what tells them apart.
            open->reject();
        }
    });
    QCOMPARE(viewer.exec(), int(QDialog::Rejected));
    QVERIFY(closed);
}

void PictureDialogTest::previewWindowSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("window");
    QTest::newRow("fits: natural size") << QSize(300, 200) << QSize(700, 500) << QSize(300, 200);
    QTest::newRow("exactly the room") << QSize(700, 500) << QSize(700, 500) << QSize(700, 500);
    QTest::newRow("square, too tall") << QSize(3000, 3000) << QSize(700, 500) << QSize(500, 500);
    // The height decides, and the fraction is dropped rather than rounded: 4960 * 700 / 7016 =
    // 494.87 gives 494.
    QTest::newRow("page, too tall") << QSize(4960, 7016) << QSize(1000, 700) << QSize(494, 700);
    QTest::newRow("too wide only") << QSize(1400, 100) << QSize(700, 500) << QSize(700, 50);
    // In proportion the height would be 2 * 700 / 100000 = 0.014, which drops to 0; a side never
    // goes below one pixel.
    QTest::newRow("a thread stays visible")
        << QSize(100000, 2) << QSize(700, 500) << QSize(700, 1);
}

void PictureDialogTest::previewWindowSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, room);
    QFETCH(QSize, window);
    QCOMPARE(tavo::PreviewWindowSize(picture, room), window);
}

void PictureDialogTest::previewWindowKeepsTheProportionsOfAPictureLargerThanTheScreen()
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // One picture is too tall and the other too wide, whatever the screen. On 800x600 they are
    // 1800x1800 and 3200x300, so each side gets its turn to decide the scale.
    for (const QSize natural : {QSize(screen.height() * 3, screen.height() * 3),
             QSize(screen.width() * 4, screen.height() / 2)}) {
        // The window gets a picture a quarter of the natural size, as the dialog's reduced
        // previews are smaller than their sheets, with the natural size passed beside it.
        QImage reduced(natural / 4, QImage::Format_RGB32);
        reduced.fill(Qt::darkGreen);
        const PicturePreviewWindow viewer(reduced, nullptr, natural);
        QVERIFY(viewer.width() <= screen.width() && viewer.height() <= screen.height());
        const double shown = double(viewer.width()) / viewer.height();
        const double real = double(natural.width()) / natural.height();
        // Whole pixels cannot keep the ratio exactly, hence the one per cent of tolerance.
        QVERIFY2(std::abs(shown - real) / real < 0.01,
            qPrintable(QStringLiteral("%1x%2").arg(viewer.width()).arg(viewer.height())));
    }
}

void PictureDialogTest::previewWindowStretchesThePictureWithTheWindow()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 20; y < 40; ++y) {
        for (int x = 20; x < 40; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    PicturePreviewWindow viewer(image, nullptr);
    // The window ignores the proportions here: 40x40 becomes 300x100, 7.5 times wider and 2.5
    // times taller. The blue quarter, from (20, 20) on, should then begin at (150, 50).
    viewer.resize(300, 100); // the user's resizing: the picture fills the window
    const QImage shown = viewer.grab().toImage();
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(Qt::red));
    QCOMPARE(QColor(shown.pixel(270, 80)), QColor(0, 0, 255)); // clear of the size grip
    // This sample and the next lie just either side of that corner, so they fail if the picture is
    // drawn in proportion or off its place.
    QCOMPARE(QColor(shown.pixel(140, 45)), QColor(Qt::red));
    QCOMPARE(QColor(shown.pixel(160, 55)), QColor(0, 0, 255));
}

void PictureDialogTest::typedNamesOfMissingFilesAreKept()
{
    QTemporaryDir folder;
    QFile(folder.filePath(QStringLiteral("a.bmp"))).open(QIODevice::WriteOnly);
    PictureDialog dialog(nullptr);
    dialog.setDirectory(folder.path());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    name->setFocus(); // the user types into it
    QVERIFY(name->hasFocus());
    dialog.selectFile(folder.filePath(QStringLiteral("a.bmp")));
    // Only a.bmp exists. Files must take the names from the text, in the order typed, complete the
    // relative ones with the dialog's folder and leave the absolute one alone.
    name->setText(QStringLiteral("\"z.bmp\" \"a.bmp\" \"/elsewhere/m.bmp\""));
    QCOMPARE(dialog.Files(),
        (QStringList{folder.filePath(QStringLiteral("z.bmp")),
            folder.filePath(QStringLiteral("a.bmp")), QStringLiteral("/elsewhere/m.bmp")}));
    // A single name needs no quotes around it.
    name->setText(QStringLiteral("one.bmp"));
    QCOMPARE(dialog.Files(), QStringList{folder.filePath(QStringLiteral("one.bmp"))});
}

void PictureDialogTest::splitTypedNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Its inner quotes must not split it: a boundary between names is a quote, spaces and another
    // quote, and here the quote after Firenze is followed by a space and a digit.
    const QString firenze = QStringLiteral("lettera, \"Firenze\" 1.png");
    QTest::newRow("one name") << QStringLiteral("a.bmp") << QStringList{QStringLiteral("a.bmp")};
    QTest::newRow("nothing") << QString() << QStringList();
    QTest::newRow("one name with quotes inside") << firenze << QStringList{firenze};
    // Starting with a quote is not enough to make a list; the text must end with one as well, or
    // it is one name with its quotes kept.
    QTest::newRow("one name that begins with a quote")
        << QStringLiteral("\"a\".bmp") << QStringList{QStringLiteral("\"a\".bmp")};
    QTest::newRow("several")
        << QStringLiteral("\"a.bmp\" \"b c.bmp\"  \"d.bmp\"")
        << QStringList{QStringLiteral("a.bmp"), QStringLiteral("b c.bmp"), QStringLiteral("d.bmp")};
    QTest::newRow("several, one with quotes inside")
        << QStringLiteral("\"a.png\" \"") + firenze + QStringLiteral("\" \"\"x\".png\" \"b.png\"")
        << QStringList{QStringLiteral("a.png"), firenze, QStringLiteral("\"x\".png"),
               QStringLiteral("b.png")};
    QTest::newRow("empty quotes are no name")
        << QStringLiteral("\"\" \"a.bmp\"") << QStringList{QStringLiteral("a.bmp")};
    QTest::newRow("a quote never closed is one name")
        << QStringLiteral("\"a.bmp") << QStringList{QStringLiteral("\"a.bmp")};
}

void PictureDialogTest::splitTypedNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    // The check below leaves out names that themselves hold quote, space, quote: in the joined
    // text that reads as a boundary, so they could not come back whole.
    QCOMPARE(tavo::SplitTypedNames(text), names);
    // What the dialog writes for several names reads back as those names.
    if (names.size() > 1 && !names.join(QString()).contains(QStringLiteral("\" \""))) {
        QCOMPARE(tavo::SplitTypedNames(tavo::JoinedNames(names)), names);
    }
}

// Files highlighted together in the dialog's list come back one each, with
// their names whole, whatever they hold: double quotes, commas, a quote-space-
// quote, a byte that is not UTF-8.
void PictureDialogTest::chosenNamesWithDoubleQuotesStayWhole()
{
    QTemporaryDir folder;
    // The name with quote, space, quote inside cannot be recovered by splitting the dialog's text,
    // so Files must get highlighted names in some other way.
    const QStringList names = {QStringLiteral("a.png"),
        QStringLiteral("lettera, \"Firenze\" 1.png"),
        QStringLiteral("b.png"), QStringLiteral("x\" \"y.bmp"), QStringLiteral("\"z\".tif")};
    QStringList paths;
    for (const QString& name : names) {
        paths << folder.filePath(name);
        QVERIFY(QFile(paths.back()).open(QIODevice::WriteOnly));
    }
    PictureDialog dialog(nullptr);
    dialog.setDirectory(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // Selecting all takes only the rows already listed, so the test first waits until the folder's
    // five files are there.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), names.size());
    list->setFocus();
    list->selectAll(); // as Ctrl+A in the list
    QStringList files = dialog.Files();
    QStringList expected = paths;
    // Both lists are sorted because the order in which a selection comes back is not what is
    // tested.
    files.sort();
    expected.sort();
    QCOMPARE(files, expected);
}

void PictureDialogTest::fileDialogsShowEveryCaptionWhole_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Aggiungi ...") << QStringLiteral("open");
    QTest::newRow("Salva risultati") << QStringLiteral("save");
    QTest::newRow("Esporta in html") << QStringLiteral("nameplate");
}

// Qt sizes its file dialogs' columns for English texts, and the Italian ones
// are longer ("Dimensione"): every caption, every size and every place shows
// whole, and every column within the dialog.
void PictureDialogTest::fileDialogsShowEveryCaptionWhole()
{
    QFETCH(QString, dialog);
    tavo::TfrmMain window;
    tavo::TfrmTarga nameplate(&window);
    QFileDialog* shown = dialog == QLatin1String("open") ? window.open
        : dialog == QLatin1String("save")               ? window.save
                                                          : nameplate.save;
    shown->show();
    // Column widths and the viewport mean something only once the window has been laid out on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const auto* files = shown->findChild<QTreeView*>(QStringLiteral("treeView"));
    const QHeaderView* header = files->header();
    // Confirms that the Italian texts are in use; with the shorter English ones the width checks
    // would prove little.
    QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Dimensione"));
    for (int column = 0; column < header->count(); ++column) {
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(header->model()->headerData(column, Qt::Horizontal).toString()));
    }
    // A long size text, just under a thousand mebibytes with its decimals, written as the system's
    // locale writes it. The column must be strictly wider than the text.
    const QString size = QLocale::system().formattedDataSize(qint64(999.9 * 1024 * 1024));
    QVERIFY(files->fontMetrics().horizontalAdvance(size) < header->sectionSize(1));
    // The columns together must fit the view, so widening one for its caption cannot push the last
    // out of sight.
    QVERIFY(header->length() <= files->viewport()->width());
    const auto* places = shown->findChild<QListView*>(QStringLiteral("sidebar"));
    QVERIFY(places->sizeHintForColumn(0) <= places->viewport()->width());
    shown->hide();
}

QTEST_MAIN(PictureDialogTest)
#include "picture_dialog_test.moc"
