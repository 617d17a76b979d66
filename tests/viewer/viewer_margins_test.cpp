// The viewer under margins: the region a run measures is drawn over the
// sheet, what lies outside it greyed; dragging an edge moves it, and
// "Usa questi margini" hands on the margins that make the region (the sides
// not moved keep their values), in millimetres through the sheet's resolution
// or in per cent.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

#include "measure/sheet_margins.h"
#include "testing/scratch_settings.h"
#include "viewer/sheet_view.h"
#include "viewer/sheet_viewer_window.h"

using tavo::SheetMargins;
using tavo::viewer::SheetView;
using tavo::viewer::SheetViewerWindow;

// Lets a SheetMargins travel inside a QVariant, which is how QSignalSpy keeps the argument of
// MarginsChosen and how value<SheetMargins>() takes it out again.
Q_DECLARE_METATYPE(tavo::SheetMargins)

class ViewerMarginsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row, so every row has its own settings in place before
    // its window opens.
    void init() { settings_ = std::make_unique<tavo::testing::ScratchSettings>(); }
    void cleanup();
    void theRegionIsDrawnAndTheOutsideGreyed_data();
    void theRegionIsDrawnAndTheOutsideGreyed();
    void draggedEdgesGiveTheMargins_data();
    void draggedEdgesGiveTheMargins();

private:
    std::unique_ptr<tavo::testing::ScratchSettings> settings_;
};

namespace {

std::string Data(const char* name)
{
    return std::string(TAVO_TEST_DATA "/margins/") + name;
}

// View() is null until the sheet is there, so this waits up to ten seconds for it. On a timeout
// the caller gets null, and the window is left for cleanup() to delete.
SheetViewerWindow* Open(const std::string& path, const SheetMargins& margins)
{
    auto* window = new SheetViewerWindow(tavo::SheetRef{path}, nullptr, {}, {}, margins);
    window->resize(700, 600);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)
        || !QTest::qWaitFor([window] { return window->View() != nullptr; }, 10000))
        return nullptr;
    return window;
}

// An empty word gives default margins. Any other word must be one SheetMarginsNamed accepts,
// because its result is dereferenced unchecked.
SheetMargins Named(const char* word)
{
    return word[0] == '\0' ? SheetMargins{} : *tavo::SheetMarginsNamed(word);
}

} // namespace

// Runs after failed rows too, so a window left by an early QVERIFY exit does not reach the next
// row. The windows go before the settings they were opened under.
void ViewerMarginsTest::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<SheetViewerWindow*>(widget))
            delete widget;
    settings_.reset();
}

void ViewerMarginsTest::theRegionIsDrawnAndTheOutsideGreyed_data()
{
    // The regions of the reference table (Pillow/numpy crops).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QRect>("region");
    // Margins run top, right, bottom, left. At 300 dpi, 2 mm is 23.6 px, so y is 24, and 1.5 mm is
    // 17.7 px, so x is 18. The right takes 35 and the bottom 47, leaving 147 by 79 of 200 by 150.
    QTest::newRow("mm at 300 dpi") << "sheet-300dpi.bmp" << "2,3,4,1.5mm" << QRect(18, 24, 147, 79);
    // Per cent is of the side's own dimension: 12.5% of 150 high is 18.75, so 19; 33.3% of 200
    // wide is 66.6, so 67.
    QTest::newRow("per cent") << "sheet-300dpi.bmp" << "12.5,0,0,33.3%" << QRect(67, 19, 133, 131);
    // Left and right go by the horizontal resolution, top and bottom by the vertical: 0.2 mm at
    // 200 dpi is 2 px, 1 mm at 100 dpi is 4 px.
    QTest::newRow("mm, 200 by 100 dpi") << "sheet-200x100dpi.png" << "1,7.5,3,0.2mm" << QRect(2, 4, 119, 104);
    QTest::newRow("none: the whole sheet") << "sheet-300dpi.bmp" << "" << QRect(0, 0, 200, 150);
}

void ViewerMarginsTest::theRegionIsDrawnAndTheOutsideGreyed()
{
    QFETCH(QString, file);
    QFETCH(QString, margins);
    QFETCH(QRect, region);
    SheetViewerWindow* window = Open(Data(qPrintable(file)), Named(qPrintable(margins)));
    QVERIFY(window != nullptr);
    SheetView* view = window->View();
    QCOMPARE(view->Region(), region);

    // Greyed outside the region only: the view drawn without it differs
    // there and nowhere inside.
    const QImage with = view->viewport()->grab().toImage();
    view->SetRegion({});
    const QImage without = view->viewport()->grab().toImage();
    // Put back because RegionInViewport() is read below.
    view->SetRegion(region);
    QCOMPARE(with.size(), without.size());
    const qreal ratio = with.devicePixelRatio();
    // Drawn in by one pixel a side, so that rounding at the region's edge does not count as a
    // change inside.
    const QRect inside = view->RegionInViewport().toRect().adjusted(1, 1, -1, -1);
    int outsideChanged = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                // The grab is in device pixels, the region in the viewport's logical ones.
                const QPoint at(int(x / ratio), int(y / ratio));
                QVERIFY2(!inside.contains(at), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
                ++outsideChanged;
            }
    // With the whole sheet as region nothing may differ; otherwise something must.
    QCOMPARE(outsideChanged > 0, region != QRect(0, 0, 200, 150));
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("region"))
                ->text()
                .startsWith(QStringLiteral("Regione: %1 \u00D7 %2 px").arg(region.width()).arg(region.height())));
}

void ViewerMarginsTest::draggedEdgesGiveTheMargins_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QString>("chosen"); // after the right edge is dragged to the sheet's
    QTest::newRow("mm: the others kept") << "sheet-300dpi.bmp" << "2,3,4,1.5mm" << "2,0,4,1.5mm";
    QTest::newRow("per cent: the others kept") << "sheet-300dpi.bmp" << "5,5,5,5%" << "5,0,5,5%";
    QTest::newRow("whole sheet: none") << "sheet-300dpi.bmp" << "0,3,0,0mm" << "";
}

void ViewerMarginsTest::draggedEdgesGiveTheMargins()
{
    QFETCH(QString, file);
    QFETCH(QString, margins);
    QFETCH(QString, chosen);
    SheetViewerWindow* window = Open(Data(qPrintable(file)), Named(qPrintable(margins)));
    QVERIFY(window != nullptr);
    SheetView* view = window->View();
    QSignalSpy moved(view, &SheetView::RegionChanged);
    QSignalSpy handed(window, &SheetViewerWindow::MarginsChosen);

    const QRectF inside = view->RegionInViewport();
    const QPoint from = QPointF(inside.right(), inside.center().y()).toPoint();
    // Aims 20 pixels past the page, so the edge has to stop at the sheet's side.
    const QPoint to(view->PageRect().right() + 20, from.y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), QPoint((from.x() + to.x()) / 2, from.y()));
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    QVERIFY(!moved.isEmpty());
    const QRect region = view->Region();
    // Not QRect::right(), which is x + width - 1 and would give 199.
    QCOMPARE(region.x() + region.width(), 200); // at the sheet's right edge
    QCOMPARE(moved.constLast().at(0).toRect(), region);

    window->findChild<QPushButton*>(QStringLiteral("useMargins"))->click();
    QCOMPARE(handed.size(), 1);
    const auto given = handed.at(0).at(0).value<SheetMargins>();
    // Compared as words; margins that leave the whole sheet must give the empty one.
    QCOMPARE(QString::fromStdString(tavo::SheetMarginsWord(given)), chosen);
}

QTEST_MAIN(ViewerMarginsTest)
#include "viewer_margins_test.moc"
