#include "app/frmMainUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QProgressBar>
#include <QShortcut>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <memory>

#include "app/calculation_runner.h"
#include "app/margins_picker.h"
#include "app/picture_dialog.h"
#include "app/qt_text.h"
#include "app/report_box.h"
#include "app/threshold_picker.h"
#include "measure/run/calculation.h"
#include "measure/sheet_codes.h"
#include "output/corvello.h"
#include "output/default_error_box.h"
#include "output/frmTargaUnit.h"
#include "output/remembered_settings.h"
#include "output/save_and_open.h"
#include "output/web_settings.h"

namespace tavo {

namespace {

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent)
{
    // The window's font: small and narrow, so every text fits its place.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStretch(80);
    setFont(font);

    CreateControls();
    PlaceControls();
    ApplyLook();
    ConnectHandlers();
    FormCreate();

    // Centred on the desktop when first shown; later, where the user left it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    remembered::RestoreWindow(this, remembered::kMainWindow);
    txtimage->setFocus();
}

TfrmMain::~TfrmMain()
{
    delete FRunner; // stops a run still under way and waits for its worker
    FRunner = nullptr;
}

void TfrmMain::ConnectHandlers()
{
    // Every handler runs behind the guard that shows its failure.
    const auto guarded = [this](void (TfrmMain::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, guarded(&TfrmMain::Button1Click));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TfrmMain::BitBtn1Click));
    connect(sbut, &QToolButton::clicked, this, guarded(&TfrmMain::sbutClick));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(&TfrmMain::BitBtn3Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(SpeedButton1, &QToolButton::clicked, this, guarded(&TfrmMain::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded(&TfrmMain::SpeedButton2Click));
    connect(sbut2, &QToolButton::clicked, this, guarded(&TfrmMain::sbut2Click));
    connect(sbutChart, &QToolButton::clicked, this, guarded(&TfrmMain::sbutChartClick));
    connect(cbsorg, &QComboBox::currentIndexChanged, this, guarded(&TfrmMain::cbsorgChange));

    // The list's change events: a row's text edited in place, or its selected
    // or focused state changed.
    connect(lista, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        Guarded([&] { ListItemEdited(item, column); });
    });
    connect(lista, &QTreeWidget::currentItemChanged, this, [this] { listaChange(); });
    connect(lista, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem* item) { Guarded([&] { ListItemOpened(item); }); });
    connect(lista->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &TfrmMain::ReportSelectionChange);
    lista->viewport()->installEventFilter(this);

    // The keyboard: each command's keys, named in its tooltip. A command that
    // is disabled (during a run, or before a calculation) ignores its keys.
    const auto shortcut = [this](QWidget* context, const QKeySequence& keys,
                              Qt::ShortcutContext scope, const std::function<void()>& command) {
        auto* key = new QShortcut(keys, context, nullptr, nullptr, scope);
        connect(key, &QShortcut::activated, this, [command] { Guarded(command); });
    };
    const auto clickIfEnabled = [](QAbstractButton* button) {
        return [button] {
            if (button->isEnabled()) {
                button->click();
            }
        };
    };
    const auto keys = [](Qt::KeyboardModifiers modifiers, Qt::Key key) {
        return QKeySequence(QKeyCombination(modifiers, key));
    };
    shortcut(
        this, keys(Qt::ControlModifier, Qt::Key_O), Qt::WindowShortcut, clickIfEnabled(Button1));
    for (const QKeySequence& calcola : {keys(Qt::NoModifier, Qt::Key_F5),
             keys(Qt::ControlModifier, Qt::Key_Return),
             keys(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)}) {
        shortcut(this, calcola, Qt::WindowShortcut, clickIfEnabled(BitBtn1));
    }
    shortcut(this, keys(Qt::ControlModifier, Qt::Key_S), Qt::WindowShortcut, clickIfEnabled(sbut));
    shortcut(
        this, keys(Qt::ControlModifier, Qt::Key_G), Qt::WindowShortcut, clickIfEnabled(sbutChart));
    // Canc on the list: the selected row goes, as "Elimina selezionato" takes it.
    shortcut(lista, keys(Qt::NoModifier, Qt::Key_Delete), Qt::WidgetShortcut, [this] {
        if (!lista->selectionModel()->selectedRows().isEmpty() && SpeedButton2->isEnabled()) {
            SpeedButton2Click();
        }
    });
    Button1->setToolTip(QStringLiteral("Aggiungi fogli all'elenco (Ctrl+O)"));
    BitBtn1->setToolTip(
        QStringLiteral("Calcola la lisanza dei fogli dell'elenco (F5, Ctrl+Invio)"));
    sbut->setToolTip(QStringLiteral("Salva il resoconto in un file di testo (Ctrl+S)"));
    sbutChart->setToolTip(
        QStringLiteral("Il grafico della lisanza di ciascun foglio dell'ultimo calcolo (Ctrl+G)"));
    SpeedButton2->setToolTip(QStringLiteral("Elimina dall'elenco la riga selezionata (Canc)"));
}

void TfrmMain::FormCreate()
{
    FSelectedIndex = -1;
    {
        // Selecting from the program is not the user's pick: lcode keeps its "0".
        const QSignalBlocker quiet(cbsorg);
        cbsorg->setCurrentIndex(0);
    }
    // The sheet type the user picked last time, with its code; the folder
    // "Aggiungi ..." showed last.
    const int sheetType = remembered::SheetType();
    if (sheetType > 0 && sheetType < cbsorg->count()) {
        const QSignalBlocker quiet(cbsorg);
        cbsorg->setCurrentIndex(sheetType);
        cbsorgChange();
    }
    cbsoglia->RestoreRemembered();
    cbmargini->RestoreRemembered();
    const QString folder = remembered::LastFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        open->setDirectory(folder);
    }
}

// --- The sheet type ---------------------------------------------------------

void TfrmMain::cbsorgChange()
{
    const int index = cbsorg->currentIndex();
    if (index < 0 || index >= int(kSheetCodes.size())) {
        return;
    }
    // cbsorg's items are the sheet codes' papers, in the table's order.
    const std::string_view code = kSheetCodes[std::size_t(index)].code;
    lcode->setText(QLatin1String(code.data(), qsizetype(code.size())));
}

// --- The calculation ----------------------------------------------------------

void TfrmMain::BitBtn1Click()
{
    if (IsCalculating()) {
        return;
    }
    CalculationRunner::Snapshot snapshot;
    for (const auto& row : FSheets.Rows()) {
        snapshot.sheets.push_back(row.sheet);
    }
    snapshot.countText = ToUtf8(lcount->text());
    snapshot.rule = cbsoglia->Rule(); // the rule in force as "Calcola" is pressed
    snapshot.margins = cbmargini->Margins(); // and the margins
    snapshot.resultsLabel = ToUtf8(lrend->text());
    // The code is read as the run's result is stored, at its end.
    const auto sheetCode = [this] { return ToUtf8(lcode->text()); };

    using Runner = CalculationRunner;
    FRunner = new Runner(std::move(snapshot), sheetCode, this);
    const auto queued = Qt::QueuedConnection;
    const auto appendLines = [this](const QList<QByteArray>& lines) { mem->AppendLines(lines); };
    const auto enableResultButtons = [this] {
        sbut->setEnabled(true);
        sbut2->setEnabled(true);
        sbutChart->setEnabled(true);
    };
    connect(FRunner, &Runner::ReportCleared, mem, &ReportBox::ClearLines, queued);
    connect(FRunner, &Runner::ReportLinesAppended, mem, appendLines, queued);
    connect(FRunner, &Runner::StatusChanged, lprog, &QLabel::setText, queued);
    connect(FRunner, &Runner::ProgressMaximumChanged, this, &TfrmMain::SetProgressMaximum,
        queued);
    connect(FRunner, &Runner::ProgressPositionChanged, this, &TfrmMain::SetProgressPosition,
        queued);
    connect(FRunner, &Runner::ResultsLabelChanged, lrend, &QLabel::setText, queued);
    connect(FRunner, &Runner::ResultButtonsEnabled, this, enableResultButtons, queued);
    // Emitted on this thread, ahead of the run's last signals.
    connect(FRunner, &Runner::ChartRunStored, this, &TfrmMain::StoreChartRun,
        Qt::DirectConnection);
    connect(FRunner, &Runner::ResultStored, this, &TfrmMain::StoreResult, Qt::DirectConnection);
    connect(FRunner, &Runner::Finished, this, &TfrmMain::CalculationEnded, queued);
    // Sheets that look like grey scans under pure black: the "Soglia" control
    // offers a threshold once the run is over.
    cbsoglia->WithdrawOffer();
    FGreySheets.clear();
    connect(FRunner, &Runner::GreySheetNoted, this,
        [this](int row) { FGreySheets.append(row + 1); }, queued);

    FPendingProgressMaximum = -1;
    SetCalculating(true);
    FRunner->Start();
}

// The bar keeps the position it had until the run's first sheet is complete.
// Qt empties a bar whose position lies above a new maximum, so such a maximum
// waits for that first position; a run whose first sheet fails then leaves the
// bar as it was.
void TfrmMain::SetProgressMaximum(int maximum)
{
    if (pbar->value() > maximum) {
        FPendingProgressMaximum = maximum;
        return;
    }
    pbar->setMaximum(maximum);
}

void TfrmMain::SetProgressPosition(int position)
{
    if (FPendingProgressMaximum >= 0) {
        pbar->setMaximum(FPendingProgressMaximum);
        FPendingProgressMaximum = -1;
    }
    pbar->setValue(position);
}

void TfrmMain::SetCalculating(bool calculating)
{
    const auto commands = {BitBtn1, Button1};
    if (calculating) {
        FFocusBeforeRun = nullptr;
        for (QWidget* command : commands) {
            KeepFocusFrom(command);
        }
    }
    for (QWidget* command : commands) {
        command->setEnabled(!calculating);
    }
    SpeedButton1->setEnabled(!calculating);
    SpeedButton2->setEnabled(!calculating);
    if (!calculating && FFocusBeforeRun != nullptr && focusWidget() == this) {
        FFocusBeforeRun->setFocus();
    }
}

// The window's focus child, also while the window is not active (a click that
// activates the window gives the focus to the button it presses).
void TfrmMain::KeepFocusFrom(QWidget* command)
{
    if (focusWidget() == command) {
        FFocusBeforeRun = command;
        setFocus(); // the window itself takes the keys meanwhile
    }
}

void TfrmMain::StoreResult(const CalculationResult& result)
{
    FDensity = result.Density;
    FWrittenMpx = result.WrittenMpx;
    FPageCount = result.PageCount;
    FSheetCode = result.SheetCode;
    FThreshold = result.Threshold;
    FMargins = result.Margins;
}

void TfrmMain::CalculationEnded(bool failed, const QString& message)
{
    FRunner->Wait(); // its worker has returned: this only joins it
    const int failedRow = FRunner->FailedRow();
    FRunner->deleteLater();
    FRunner = nullptr;
    SetCalculating(false);
    ShowMissingFiles();
    cbsoglia->OfferFor(FGreySheets);
    if (failed) {
        // The sheet that could not be measured is shown before the box.
        if (failedRow >= 0) {
            ShowFailedRow(failedRow);
        }
        ShowDefaultError(message);
    }
    emit CalculationFinished();
    if (FClosing) {
        CloseWhenAlone();
    }
}

// "&Esci" or the close box during a run: the run goes on to its end, and so
// does every window the user opens meanwhile (a save dialog, the nameplate, a
// box); then the window closes and the application ends. Until then "&Esci"
// is disabled and the window shows the wait cursor.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FClosing && !IsCalculating()) {
        RememberForNextStart();
        QWidget::closeEvent(event);
        return;
    }
    if (!FClosing) {
        FClosing = true;
        KeepFocusFrom(BitBtn2);
        BitBtn2->setEnabled(false);
        setCursor(Qt::WaitCursor);
    }
    if (!ReadyToClose()) {
        event->ignore();
        return;
    }
    RememberForNextStart();
    QWidget::closeEvent(event);
}

void TfrmMain::RememberForNextStart() const
{
    remembered::RememberWindow(this, remembered::kMainWindow);
    remembered::RememberSheetType(cbsorg->currentIndex());
}

// Whether a close asked for during a run may happen now: the run is over, no
// other window of the program shows, and no handler is waiting in a window's
// own loop (closing then would end the program under it).
bool TfrmMain::ReadyToClose() const
{
    if (IsCalculating() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr ||
        QThread::currentThread()->loopLevel() > 1) {
        return false;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(),
        [this](const QWidget* window) { return window != this && window->isVisible(); });
}

// Closes now if nothing holds the close, else looks again every few moments.
void TfrmMain::CloseWhenAlone()
{
    if (ReadyToClose()) {
        close();
        return;
    }
    if (FCloseTimer == nullptr) {
        FCloseTimer = new QTimer(this);
        FCloseTimer->setInterval(50);
        connect(FCloseTimer, &QTimer::timeout, this, [this] {
            if (ReadyToClose()) {
                FCloseTimer->stop();
                close();
            }
        });
    }
    FCloseTimer->start();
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

void TfrmMain::HideCompletion(QWidget* dialog)
{
    for (const QCompleter* completion : dialog->findChildren<QCompleter*>()) {
        if (completion->popup() != nullptr) {
            completion->popup()->hide();
        }
    }
}

void TfrmMain::sbutClick()
{
    const int answer = save->exec();
    HideCompletion(save);
    if (answer != QDialog::Accepted) {
        return;
    }
    const QStringList chosen = save->selectedFiles();
    if (chosen.isEmpty()) {
        return;
    }
    save->selectFile(chosen.first()); // proposed again next time
    SaveAndOpen(chosen.first(), mem->Lines());
}

void TfrmMain::BitBtn3Click()
{
    OpenDocument(QString::fromUtf8(web::ProductUrl));
}

// A fresh nameplate for every press, owned by this window, showing the last
// completed calculation; it is destroyed however its showing ends.
void TfrmMain::sbut2Click()
{
    const auto nameplate = std::make_unique<TfrmTarga>(this);
    nameplate->SetNameplate(FPageCount, FSheetCode, FDensity, FWrittenMpx);
    nameplate->SetThreshold(FThreshold, FMargins);
    nameplate->exec();
}

} // namespace tavo
