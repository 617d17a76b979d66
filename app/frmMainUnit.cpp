#include "frmMainUnit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <array>
#include <exception>
#include <new>
#include <set>

#include "calculation.h"
#include "calculation_runner.h"
#include "corvello.h"
#include "default_error_box.h"
#include "error.h"
#include "picture_dialog.h"
#include "report_box.h"
#include "save_and_open.h"
#include "web_settings.h"

namespace {

// The sheet-type table: the codes of cbsorg's six items, in item order.
constexpr std::array<const char*, 6> SheetCodes = {"0", "Q10", "Q4", "Q5", "R10", "Z"};

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Every handler ends here: a failure is shown in the default error box and the
// window goes on with whatever state the handler had reached. Nothing reaches
// Qt's event loop.
template <typename Handler>
void Guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const tavo::Error& error) {
        tavo::ShowDefaultError(QString::fromUtf8(error.what()));
    } catch (const std::bad_alloc&) {
        tavo::ShowDefaultError(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        tavo::ShowDefaultError(QString::fromUtf8(error.what()));
    } catch (...) {
        tavo::ShowDefaultError(QStringLiteral("Unknown error"));
    }
}

bool IsBitmapPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
}

// The BMP files of a drop, in the order dropped.
QStringList DroppedBitmaps(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && IsBitmapPath(url.toLocalFile())) {
            files << url.toLocalFile();
        }
    }
    return files;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent)
{
    // The form's font: small and narrow, so every text fits its place.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStretch(80);
    setFont(font);

    CreateControls();
    PlaceControls();
    ApplyLook();
    ConnectHandlers();
    FormCreate();

    // Centred on the desktop when first shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    txtimage->setFocus();
}

TfrmMain::~TfrmMain()
{
    delete FRunner; // stops a run still under way and waits for its worker
    FRunner = nullptr;
}

void TfrmMain::ConnectHandlers()
{
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });
    connect(sbut, &QToolButton::clicked, this, [this] { Guarded([this] { sbutClick(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn3Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { Guarded([this] { SpeedButton2Click(); }); });
    connect(sbut2, &QToolButton::clicked, this, [this] { Guarded([this] { sbut2Click(); }); });
    connect(cbsorg, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { cbsorgChange(); }); });

    // The list's change events: a row's text edited in place, or its selected
    // or focused state changed.
    connect(lista, &QTreeWidget::itemChanged, this, &TfrmMain::ListItemEdited);
    connect(lista, &QTreeWidget::currentItemChanged, this, [this] { listaChange(); });
    connect(lista->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmMain::ReportSelectionChange);
    lista->viewport()->installEventFilter(this);
}

void TfrmMain::FormCreate()
{
    FSelectedIndex = -1;
    // Selecting from the program is not the user's pick: lcode keeps its "0".
    const QSignalBlocker quiet(cbsorg);
    cbsorg->setCurrentIndex(0);
}

// --- The sheet list -------------------------------------------------------

void TfrmMain::Button1Click()
{
    if (open->exec() != QDialog::Accepted) {
        return;
    }
    AddChosenFiles(open->Files());
}

void TfrmMain::AddChosenFiles(const QStringList& files)
{
    if (files.isEmpty() || IsCalculating()) {
        return;
    }
    const int before = FSheets.RowCount();
    if (files.size() == 1) {
        const std::string path = ToUtf8(files.first());
        // An unloadable sheet ends the command here: no row, the texts unchanged.
        tavo::LoadSheet(img, path);
        FSheets.AddOne(path);
    } else {
        std::vector<std::string> paths;
        paths.reserve(std::size_t(files.size()));
        for (const QString& file : files) {
            paths.push_back(ToUtf8(file));
        }
        FSheets.AddSeveral(paths);
    }
    AppendListRows(before);
    ShowSheetTexts();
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
void TfrmMain::ReportSelectionChange(const QItemSelection& selected, const QItemSelection& deselected)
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
    FQuietSelection = true; // removing rows is not a selection change
    lista->clear();
    FQuietSelection = false;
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
    FQuietSelection = true;
    delete lista->takeTopLevelItem(FSelectedIndex);
    FQuietSelection = false;
    ShowSheetTexts();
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
        if (!IsCalculating() && !DroppedBitmaps(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = DroppedBitmaps(drop->mimeData());
        if (files.isEmpty() || IsCalculating()) {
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

// --- The sheet type ---------------------------------------------------------

void TfrmMain::cbsorgChange()
{
    const int index = cbsorg->currentIndex();
    if (index < 0 || index >= int(SheetCodes.size())) {
        return;
    }
    lcode->setText(QLatin1String(SheetCodes[std::size_t(index)]));
    if (FRunner != nullptr) {
        FRunner->SetSheetCode(SheetCodes[std::size_t(index)]);
    }
}

// --- The calculation ----------------------------------------------------------

void TfrmMain::BitBtn1Click()
{
    if (IsCalculating()) {
        return;
    }
    tavo::CalculationRunner::Snapshot snapshot;
    for (const auto& row : FSheets.Rows()) {
        snapshot.paths.push_back(row.path);
    }
    snapshot.countText = ToUtf8(lcount->text());
    snapshot.sheetCode = ToUtf8(lcode->text());
    snapshot.resultsLabel = ToUtf8(lrend->text());

    FRunner = new tavo::CalculationRunner(std::move(snapshot), this);
    const auto queued = Qt::QueuedConnection;
    connect(FRunner, &tavo::CalculationRunner::ReportCleared, mem, &tavo::ReportBox::ClearLines, queued);
    connect(FRunner, &tavo::CalculationRunner::ReportLineAppended, mem,
            [this](const QByteArray& line) { mem->AppendLine(line.toStdString()); }, queued);
    connect(FRunner, &tavo::CalculationRunner::StatusChanged, lprog, &QLabel::setText, queued);
    connect(FRunner, &tavo::CalculationRunner::ProgressMaximumChanged, pbar,
            &QProgressBar::setMaximum, queued);
    connect(FRunner, &tavo::CalculationRunner::ProgressPositionChanged, pbar,
            &QProgressBar::setValue, queued);
    connect(FRunner, &tavo::CalculationRunner::ResultsLabelChanged, lrend, &QLabel::setText, queued);
    connect(FRunner, &tavo::CalculationRunner::ResultButtonsEnabled, this, [this] {
        sbut->setEnabled(true);
        sbut2->setEnabled(true);
    }, queued);
    connect(FRunner, &tavo::CalculationRunner::ResultStored, this, &TfrmMain::StoreResult, queued);
    connect(FRunner, &tavo::CalculationRunner::Finished, this, &TfrmMain::CalculationEnded, queued);

    SetCalculating(true);
    FRunner->Start();
}

void TfrmMain::SetCalculating(bool calculating)
{
    for (QWidget* command : std::initializer_list<QWidget*>{BitBtn1, Button1, SpeedButton1, SpeedButton2}) {
        command->setEnabled(!calculating);
    }
}

void TfrmMain::StoreResult(const tavo::CalculationResult& result)
{
    FDensity = result.Density;
    FWrittenMpx = result.WrittenMpx;
    FPageCount = result.PageCount;
    FSheetCode = result.SheetCode;
}

void TfrmMain::CalculationEnded(bool failed, const QString& message)
{
    delete FRunner; // its worker has returned: this only joins it
    FRunner = nullptr;
    SetCalculating(false);
    if (failed) {
        tavo::ShowDefaultError(message);
    }
    emit CalculationFinished();
    if (FCloseAfterRun) {
        close();
    }
}

// "&Esci" or the close box during a run: the run goes on to its end, then the
// window closes and the application ends.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (IsCalculating()) {
        FCloseAfterRun = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// "Calcola" is the window's default button: Enter runs it unless a push
// button (which takes Enter itself) or the report box has the focus.
void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier && focusWidget() != mem) {
        if (BitBtn1->isEnabled()) {
            BitBtn1->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- Saving, About, the nameplate ---------------------------------------------

void TfrmMain::sbutClick()
{
    if (save->exec() != QDialog::Accepted) {
        return;
    }
    const QStringList chosen = save->selectedFiles();
    if (chosen.isEmpty()) {
        return;
    }
    save->selectFile(chosen.first()); // proposed again next time
    tavo::SaveAndOpen(chosen.first(), mem->Lines());
}

void TfrmMain::BitBtn3Click()
{
    tavo::OpenDocument(QString::fromUtf8(tavo::web::ProductUrl));
}

void TfrmMain::sbut2Click()
{
    // Wired once the nameplate window is there.
}
