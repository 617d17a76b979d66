// The sheet list of the main window: adding, clearing and deleting rows,
// the count and selected-file displays, the remembered row and dropped files.
#include <QFile>
#include <QFileInfo>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <set>

#include <unistd.h>

#include "app/frmMainUnit.h"
#include "app/margins_picker.h"
#include "app/path_bytes.h"
#include "app/picture_dialog.h"
#include "app/qt_text.h"
#include "app/threshold_picker.h"
#include "measure/sheet_kind.h"
#include "measure/sheet_ref.h"
#include "output/default_error_box.h"
#include "output/remembered_settings.h"
#include "viewer/sheet_viewer.h"
#include "viewer/sheet_viewer_window.h"

namespace tavo {

namespace {

// A file the measurement reads, by its extension: a BMP, TIFF, PNG, JPEG or PDF.
bool IsSheetPath(const std::string& path)
{
    const tavo::SheetFormat* format = tavo::FormatOf(tavo::KindOfPath(path));
    return format != nullptr && format->measured;
}

// The sheet files of a drop, in the order dropped, as the file system's bytes.
std::vector<std::string> DroppedSheets(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        std::string path = UrlPathBytes(url);
        if (IsSheetPath(path)) {
            files.push_back(std::move(path));
        }
    }
    return files;
}

} // namespace

void TfrmMain::Button1Click()
{
    const int answer = open->exec();
    HideCompletion(open);
    if (answer != QDialog::Accepted) {
        return;
    }
    remembered::RememberLastFolder(open->directory().absolutePath());
    std::vector<std::string> paths;
    for (const QString& file : open->Files()) {
        paths.push_back(PathBytes(file));
    }
    AddChosenFiles(paths);
}

void TfrmMain::AddChosenFiles(const std::vector<std::string>& paths)
{
    if (paths.empty() || IsCalculating()) {
        return;
    }
    const int before = FSheets.RowCount();
    // A document of several pages gives a row per page.
    if (paths.size() == 1) {
        // An unloadable sheet ends the command here: no row, the texts unchanged.
        LoadSheet(img, paths.front());
        FSheets.AddOne(SheetsOfFile(paths.front()));
    } else {
        FSheets.AddSeveral(paths.size(), SheetsOfFiles(paths));
    }
    AppendListRows(before);
    ShowSheetTexts();
    ShowMissingFiles();
}

void TfrmMain::AppendListRows(int from)
{
    const QSignalBlocker quiet(lista); // the texts are ours, not the user's edits
    const auto& rows = FSheets.Rows();
    for (std::size_t i = std::size_t(from); i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem({FromUtf8(rows[i].number), FromUtf8(rows[i].path)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        lista->addTopLevelItem(item);
    }
}

void TfrmMain::ShowMissingFiles()
{
    const auto& rows = FSheets.Rows();
    const int count = std::min(lista->topLevelItemCount(), int(rows.size()));
    const QSignalBlocker quiet(lista); // a look, not an edit
    for (int row = 0; row < count; ++row) {
        QTreeWidgetItem* item = lista->topLevelItem(row);
        const std::string& path = rows[std::size_t(row)].sheet.path;
        const bool missing = ::access(path.c_str(), F_OK) != 0;
        const QString tip = missing
            ? QStringLiteral("File non trovato: ") + QFile::decodeName(path.c_str())
            : QString();
        for (int column = 0; column < lista->columnCount(); ++column) {
            if (missing) {
                item->setForeground(
                    column, lista->palette().brush(QPalette::Disabled, QPalette::Text));
            } else {
                item->setData(column, Qt::ForegroundRole, QVariant());
            }
            item->setToolTip(column, tip);
        }
    }
}

void TfrmMain::ShowFailedRow(int row)
{
    QTreeWidgetItem* item = lista->topLevelItem(row);
    if (item == nullptr || row >= FSheets.RowCount()) {
        return;
    }
    lista->setCurrentItem(item);
    item->setSelected(true);
    lista->scrollToItem(item);
    const SheetRef& sheet = FSheets.Rows()[std::size_t(row)].sheet;
    const QString name = QFileInfo(QFile::decodeName(sheet.path.c_str())).fileName();
    const QString page = sheet.pages > 1
        ? QStringLiteral(" [pagina %1/%2]").arg(sheet.page).arg(sheet.pages)
        : QString();
    lprog->setText(QStringLiteral("Errore nell'immagine %1 di %2: %3%4")
                       .arg(row + 1)
                       .arg(FSheets.RowCount())
                       .arg(name, page));
}

// A file may go missing while the window is in the background: the rows are
// looked at again whenever the window becomes active.
void TfrmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !IsCalculating()) {
        ShowMissingFiles();
    }
}

void TfrmMain::ShowSheetTexts()
{
    txtimage->setText(FromUtf8(FSheets.SelectedFileText()));
    lcount->setText(FromUtf8(FSheets.CountText()));
}

void TfrmMain::listaChange()
{
    FSheets.RefreshCount();
    lcount->setText(FromUtf8(FSheets.CountText()));
}

void TfrmMain::ListItemEdited(QTreeWidgetItem* item, int column)
{
    if (column != 0) {
        return;
    }
    const int row = lista->indexOfTopLevelItem(item);
    if (row < 0) {
        return;
    }
    FSheets.EditNumber(row, ToUtf8(item->text(0)));
    listaChange();
}

// The list reports the row that lost its selection first and the row that
// gained it last, so the last one reported is the one remembered.
void TfrmMain::ReportSelectionChange(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    if (FQuietSelection) {
        return;
    }
    const auto report = [this](const QItemSelection& selection, bool nowSelected) {
        std::set<int> rows;
        for (const QModelIndex& index : selection.indexes()) {
            rows.insert(index.row());
        }
        for (int row : rows) {
            listaSelectItem(row, nowSelected);
        }
    };
    report(deselected, false);
    report(selected, true);
    listaChange();
}

void TfrmMain::listaSelectItem(int row, bool /*selected*/)
{
    FSelectedIndex = row;
}

void TfrmMain::SpeedButton1Click()
{
    RemoveListRows([this] { lista->clear(); });
    FSheets.Clear();
    ShowSheetTexts();
}

// Deletes the row at the remembered position, selected or not. A position that
// names no row (after a clear, or after the last row went) does nothing.
void TfrmMain::SpeedButton2Click()
{
    if (FSelectedIndex < 0 || !FSheets.DeleteAt(FSelectedIndex)) {
        return;
    }
    RemoveListRows([this] { delete lista->takeTopLevelItem(FSelectedIndex); });
    ShowSheetTexts();
}

// Removing rows is not a selection change, and leaves no row selected: the
// view would highlight a neighbour of a removed row on its own, a row the list
// does not remember, and a click on it would then change nothing.
void TfrmMain::RemoveListRows(const std::function<void()>& remove)
{
    FQuietSelection = true;
    remove();
    lista->selectionModel()->clear();
    FQuietSelection = false;
}

void TfrmMain::AddSheetsOneByOne(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        Guarded([&] { AddChosenFiles({path}); });
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lista->viewport()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A click on an empty part of the list leaves no row selected; the
        // row that lost the selection is remembered.
        const auto* press = static_cast<QMouseEvent*>(event);
        if (lista->itemAt(press->position().toPoint()) == nullptr) {
            lista->clearSelection();
        }
        return QWidget::eventFilter(watched, event);
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!IsCalculating() && !DroppedSheets(drag->mimeData()).empty()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = DroppedSheets(drop->mimeData());
        if (files.empty() || IsCalculating()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        Guarded([&] { AddChosenFiles(files); });
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TfrmMain::ListItemOpened(QTreeWidgetItem* item)
{
    const int row = lista->indexOfTopLevelItem(item);
    if (row < 0 || row >= FSheets.RowCount()) {
        return;
    }
    ViewSheet(FSheets.Rows()[std::size_t(row)].sheet);
}

void TfrmMain::ViewSheet(const SheetRef& sheet)
{
    viewer::SheetViewerWindow* window = OpenSheetViewer(this, sheet, cbsoglia->Rule(), cbmargini->Margins());
    if (window == nullptr) {
        return; // its failure was shown
    }
    connect(window, &viewer::SheetViewerWindow::ThresholdChosen, this, [this](int threshold) {
        cbsoglia->Choose(ThresholdRule{ThresholdRule::Kind::Fixed, static_cast<std::uint8_t>(threshold)});
    });
    connect(window, &viewer::SheetViewerWindow::MarginsChosen, this,
            [this](const SheetMargins& margins) { cbmargini->Choose(margins); });
}

} // namespace tavo
