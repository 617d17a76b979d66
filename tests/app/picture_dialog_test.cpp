#include <QAbstractItemView>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "picture_dialog.h"
#include "window_test_support.h"

using tavo::PictureDialog;
using tavo::PictureViewer;

class PictureDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { tavo::testing::ForgetPendingAnswers(); }

    void placement_data();
    void placement();
    void settings();
    void previewOfTheHighlightedFile();
    void previewWindowShowsTheNaturalSizeAndClosesOnEsc();
    void typedNamesOfMissingFilesAreKept();
};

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
    QTest::newRow("too wide only") << QSize(120, 10) << QSize(100, 80) << QRect(0, 0, 100, 8);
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
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Bitmaps (*.bmp)")});
    QVERIFY(dialog.isSizeGripEnabled());
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QVERIFY(list != nullptr);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(dialog.PreviewCaption(), QStringLiteral("Picture:"));
    QVERIFY(!dialog.PreviewButtonEnabled());
}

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
        file.write("BM but nothing else");
    }

    PictureDialog dialog(nullptr);
    dialog.setDirectory(folder.path());
    dialog.show();
    dialog.selectFile(picture);
    QTRY_COMPARE(dialog.PreviewCaption(), QStringLiteral(" (64x32)"));
    QVERIFY(dialog.PreviewButtonEnabled());

    dialog.selectFile(broken);
    QTRY_COMPARE(dialog.PreviewCaption(), QStringLiteral("Picture:"));
    QVERIFY(!dialog.PreviewButtonEnabled());
}

void PictureDialogTest::previewWindowShowsTheNaturalSizeAndClosesOnEsc()
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::black);
    PictureViewer viewer(image, nullptr);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Preview"));
    QCOMPARE(viewer.size(), QSize(120, 90));
    QVERIFY(viewer.windowFlags() & Qt::Tool);

    bool shown = false;
    tavo::testing::AnswerModal<PictureViewer>([&shown](PictureViewer* open) {
        shown = true;
        QTest::keyClick(open, Qt::Key_Escape);
    });
    viewer.exec();
    QVERIFY(shown);
    QVERIFY(!viewer.isVisible());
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
    name->setText(QStringLiteral("\"z.bmp\" \"a.bmp\" \"/elsewhere/m.bmp\""));
    QCOMPARE(dialog.Files(),
        (QStringList{folder.filePath(QStringLiteral("z.bmp")),
            folder.filePath(QStringLiteral("a.bmp")), QStringLiteral("/elsewhere/m.bmp")}));
    name->setText(QStringLiteral("one.bmp"));
    QCOMPARE(dialog.Files(), QStringList{folder.filePath(QStringLiteral("one.bmp"))});
}

QTEST_MAIN(PictureDialogTest)
#include "picture_dialog_test.moc"
