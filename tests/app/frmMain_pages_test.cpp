// The main window with TIFF documents of several pages: a row per page from
// "Aggiungi ..." and a drop, and a run that pools the pages as the same pages
// in files of their own.
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/tiff_test_files.h"

using namespace tavo::testing;

namespace {

constexpr int kPages = 40;

// Page k of the document: a fax page whose size and writing differ by page.
TiffPagePicture Page(int k)
{
    const int width = 40 + 3 * k;
    const int height = 30 + k % 7;
    auto mask = Mask::Blank(width, height);
    for (int i = 0; i < width * height; ++i) {
        mask.black[std::size_t(i)] = (i * 31 + k * 17) % (k + 5) == 0;
    }
    return G4Page(std::uint32_t(width), std::uint32_t(height), mask.black);
}

// The run's closing lines: black and total megapixels, the pooled lisanza.
std::vector<std::string> ClosingLines(const tavo::ReportBox* report)
{
    const std::vector<std::string>& lines = report->Lines();
    return lines.size() < 3 ? lines : std::vector<std::string>(lines.end() - 3, lines.end());
}

} // namespace

class TfrmMainPagesTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void aDocumentIsARowPerPage();
    void aDroppedDocumentIsARowPerPage();
    void deletingPagesSelectsNoOtherRow_data();
    void deletingPagesSelectsNoOtherRow();

private:
    // The document of kPages pages, and each page alone in a file of its own.
    QString WriteDocument();

    std::vector<std::string> singlePages_;
};

QString TfrmMainPagesTest::WriteDocument()
{
    std::vector<TiffPagePicture> pages;
    singlePages_.clear();
    for (int k = 1; k <= kPages; ++k) {
        pages.push_back(Page(k));
        const QString single = fixture_.File(QStringLiteral("page%1.tif").arg(k));
        singlePages_.push_back(Bytes(single));
        WriteTiff(singlePages_.back(), {pages.back()});
    }
    const QString path = fixture_.File(QStringLiteral("document.tif"));
    WriteTiff(Bytes(path), pages);
    return path;
}

void TfrmMainPagesTest::aDocumentIsARowPerPage()
{
    tavo::TfrmMain& w = fixture_.Window();
    const QString document = WriteDocument();
    fixture_.AddThroughDialog(document);

    QStringList numbers;
    QStringList texts;
    for (int k = 1; k <= kPages; ++k) {
        numbers << QString::number(k);
        texts << document + QStringLiteral(" [pagina %1/%2]").arg(k).arg(kPages);
    }
    QCOMPARE(Column(w.lista, 0), numbers);
    QCOMPARE(Column(w.lista, 1), texts);
    QCOMPARE(w.txtimage->text(), document);
    QCOMPARE(w.lcount->text(), QString::number(kPages));
    QCOMPARE(fixture_.Shell().events.size(), std::size_t(0));

    QVERIFY(fixture_.Calculate());
    const std::vector<std::string> lines = w.mem->Lines();
    QCOMPARE(lines[6], "#1 - Nome file: " + Bytes(document) + " [pagina 1/40]");
    const QString pooled = w.lrend->text();
    const std::vector<std::string> closing = ClosingLines(w.mem);

    // The same pages, one file each, added one by one.
    w.SpeedButton1->click();
    w.AddSheetsOneByOne(singlePages_);
    QCOMPARE(w.lista->topLevelItemCount(), kPages);
    QVERIFY(fixture_.Calculate());
    QCOMPARE(w.lrend->text(), pooled);
    QCOMPARE(ClosingLines(w.mem), closing);
    QCOMPARE(w.mem->Lines().size(), lines.size());
    QCOMPARE(fixture_.Shell().events.size(), std::size_t(0));
}

void TfrmMainPagesTest::aDroppedDocumentIsARowPerPage()
{
    tavo::TfrmMain& w = fixture_.Window();
    const QString document = WriteDocument();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(document), QUrl::fromLocalFile(document)});
    QVERIFY(DropOnList(w, data));
    QCOMPARE(w.lista->topLevelItemCount(), 2 * kPages);
    QCOMPARE(w.txtimage->text(), QStringLiteral("[2 files scelti]"));
    QCOMPARE(w.lista->topLevelItem(kPages)->text(1),
        document + QStringLiteral(" [pagina 1/40]"));
}

void TfrmMainPagesTest::deletingPagesSelectsNoOtherRow_data()
{
    QTest::addColumn<int>("deleted");
    QTest::newRow("first page") << 0;
    QTest::newRow("middle page") << 1;
    QTest::newRow("last page") << 2;
}

// Rows of one document: deleting one, by a click or from the keyboard, or
// clearing the list leaves no row looking selected, and the row the keys then
// select is the one "Elimina selezionato" deletes.
void TfrmMainPagesTest::deletingPagesSelectsNoOtherRow()
{
    QFETCH(int, deleted);
    tavo::TfrmMain& w = fixture_.Window();
    QTreeWidget* list = w.lista;
    const QString document = fixture_.File(QStringLiteral("three.tif"));
    WriteTiff(Bytes(document), {Page(1), Page(2), Page(3)});
    fixture_.AddThroughDialog(document);
    QStringList rows;
    for (int k = 1; k <= 3; ++k) {
        rows << document + QStringLiteral(" [pagina %1/3]").arg(k);
    }
    QCOMPARE(Column(list, 1), rows);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->visualItemRect(list->topLevelItem(deleted)).center());
    w.SpeedButton2->click();
    rows.removeAt(deleted);
    QCOMPARE(Column(list, 1), rows);
    QVERIFY(list->selectedItems().isEmpty());

    // From the keyboard: the row the keys select is the row deleted.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(1), rows.last());
    w.SpeedButton2->click();
    rows.removeLast();
    QCOMPARE(Column(list, 1), rows);
    QVERIFY(list->selectedItems().isEmpty());
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(1), rows.first());

    w.SpeedButton1->click(); // "Cancella lista"
    fixture_.AddThroughDialog(document);
    QCOMPARE(list->topLevelItemCount(), 3);
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(w.lcount->text(), QStringLiteral("3"));
}

QTEST_MAIN(TfrmMainPagesTest)
#include "frmMain_pages_test.moc"
