/*
 * Builds the window that shows a run's chart, with a command bar to switch views, sort, fit and
 * export. The buttons act on the canvas, which holds the run and the current view. The canvas
 * reports changes through ViewChanged, and ShowViewState then updates the buttons and the hint
 * from it. Export reads the same view and run, makes the file's bytes and passes them on to be
 * saved. OpenChartWindow creates the window, sizes it, places it and shows it.
 */
#include "chart/chart_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "chart/chart_canvas.h"
#include "chart/chart_file.h"
#include "output/close_keys.h"
#include "output/default_error_box.h"
#include "output/file_dialog_columns.h"
#include "output/save_and_open.h"
#include "output/wait_cursor.h"

namespace tavo::chart {

namespace {

// These texts are also compared with the dialog's selected filter to tell the format, so the
// dialog must be given these same constants.
const QString kSvgFilter = QStringLiteral("Immagine SVG (*.svg)");
const QString kPngFilter = QStringLiteral("Immagine PNG (*.png)");

QToolButton* ToolButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& toolTip, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

ChartWindow::ChartWindow(ChartRun run, QWidget* parent) : QWidget(parent, Qt::Window)
{
    // The window deletes itself when closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Grafico"));
    setObjectName(QStringLiteral("chartWindow"));

    // The canvas has to exist before CreateCommandBar, which connects the buttons to it. The run
    // is moved into a shared constant object, so it can't change while it is on show.
    canvas_ = new ChartCanvas(std::make_shared<const ChartRun>(std::move(run)), this);
    canvas_->setObjectName(QStringLiteral("chart"));
    connect(canvas_, &ChartCanvas::SheetActivated, this, &ChartWindow::SheetActivated);
    connect(canvas_, &ChartCanvas::ViewChanged, this, &ChartWindow::ShowViewState);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(CreateCommandBar());
    layout->addWidget(canvas_, 1);
    layout->addWidget(hint_);

    save_ = new QFileDialog(this);
    save_->setObjectName(QStringLiteral("exportDialog"));
    save_->setWindowTitle(QStringLiteral("Esporta grafico"));
    save_->setOption(QFileDialog::DontUseNativeDialog);
    save_->setAcceptMode(QFileDialog::AcceptSave);
    save_->setFileMode(QFileDialog::AnyFile);
    save_->setNameFilters({kSvgFilter, kPngFilter});
    save_->setDefaultSuffix(QStringLiteral("svg")); // asking before replacing stays on
    // The suffix follows the chosen filter: a name typed as "grafico" ends in .png under the PNG
    // filter and in .svg otherwise.
    connect(save_, &QFileDialog::filterSelected, save_, [this](const QString& filter) {
        save_->setDefaultSuffix(filter == kPngFilter ? QStringLiteral("png") : QStringLiteral("svg"));
    });
    FitFileDialogColumns(save_);

    CloseOnEscapeAndCtrlW(this);

    // Sets the buttons and the hint for the starting view. It reads the canvas and writes to
    // sortButton_, showAllButton_ and hint_, so it must come after all of them are made.
    ShowViewState();
    canvas_->setFocus();
}

QWidget* ChartWindow::CreateCommandBar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);

    sheetsButton_ = ToolButton(bar, QStringLiteral("sheets"), QStringLiteral("Fogli"),
                               QStringLiteral("Una barra per foglio"), true);
    distributionButton_ = ToolButton(bar, QStringLiteral("distribution"),
                                     QStringLiteral("Distribuzione"),
                                     QStringLiteral("Quanti fogli per valore della lisanza"), true);
    // Checked before the signal is connected, so this first change doesn't call SetMode.
    sheetsButton_->setChecked(true);
    auto* views = new QButtonGroup(bar);
    views->addButton(sheetsButton_);
    views->addButton(distributionButton_);
    views->setExclusive(true);
    // The group is exclusive, so choosing either button toggles this one. Its state alone gives
    // the mode, and connecting the other button as well would set the mode twice.
    connect(sheetsButton_, &QToolButton::toggled, this, [this](bool checked) {
        canvas_->SetMode(checked ? ChartMode::Sheets : ChartMode::Distribution);
    });

    sortButton_ = ToolButton(bar, QStringLiteral("sort"), QStringLiteral("Ordina per valore"),
                             QStringLiteral("I fogli dalla lisanza più alta alla più bassa"), true);
    connect(sortButton_, &QToolButton::toggled, canvas_, &ChartCanvas::SetSorted);
    showAllButton_ = ToolButton(bar, QStringLiteral("showAll"), QStringLiteral("Adatta"),
                                QStringLiteral("Tutti i fogli in vista (Home)"), false);
    connect(showAllButton_, &QToolButton::clicked, canvas_, &ChartCanvas::ShowAll);

    exportButton_ = new QPushButton(QStringLiteral("Esporta grafico"), bar);
    exportButton_->setObjectName(QStringLiteral("export"));
    connect(exportButton_, &QPushButton::clicked, this, &ChartWindow::ExportChart);

    layout->addWidget(sheetsButton_);
    layout->addWidget(distributionButton_);
    layout->addSpacing(fontMetrics().height());
    layout->addWidget(sortButton_);
    layout->addWidget(showAllButton_);
    layout->addStretch(1);
    layout->addWidget(exportButton_);
    return bar;
}

// Sorting applies to the sheets view only, and fitting also needs a span above 0, that is, a view
// narrowed to part of the sheets.
void ChartWindow::ShowViewState()
{
    const ChartView& view = canvas_->View();
    const bool sheets = view.mode == ChartMode::Sheets;
    sortButton_->setEnabled(sheets);
    showAllButton_->setEnabled(sheets && view.span > 0);
    hint_->setText(sheets ? QStringLiteral("Rotella: ingrandisci \u00B7 trascina: sposta \u00B7 "
                                           "clic su una barra: apri il foglio")
                          : QStringLiteral("Passa sopra una barra: i fogli che raccoglie"));
}

void ChartWindow::ExportChart()
{
    Guarded([this] {
        // Offers the name of the last export again. It is remembered before saving, so it is kept
        // even if the save fails.
        if (!fileName_.isEmpty())
            save_->selectFile(fileName_);
        if (save_->exec() != QDialog::Accepted || save_->selectedFiles().isEmpty())
            return; // cancelled: nothing is written, nothing is shown
        QString name = save_->selectedFiles().constFirst();
        // The name's own ending decides the format. Where it gives none, the selected filter
        // decides and its ending is added, so that name and contents agree.
        std::optional<ChartFormat> format = ChartFormatOf(name);
        if (!format) {
            const bool png = save_->selectedNameFilter() == kPngFilter;
            format = png ? ChartFormat::Png : ChartFormat::Svg;
            name += png ? QStringLiteral(".png") : QStringLiteral(".svg");
        }
        fileName_ = name;
        const ChartView& view = canvas_->View();
        std::string bytes;
        {
            // The wait cursor lasts for this block only and is gone before SaveBytesAndOpen runs.
            const WaitCursor waiting;
            // Mode and order are exported as shown, but the zoom is not passed on.
            bytes = ChartFileBytes(canvas_->Run(), view.mode, view.sorted, *format);
        }
        SaveBytesAndOpen(name, bytes);
    });
}

ChartWindow* OpenChartWindow(QWidget* parent, ChartRun run)
{
    ChartWindow* window = nullptr;
    Guarded([&] {
        // Assigned only once the constructor has finished, so window is still null if that throws.
        window = new ChartWindow(std::move(run), parent);
        // Wide and low, as the bars lie, within the screen; centred on the
        // window it was opened from.
        const QRect screen = (parent ? parent->screen() : window->screen())->availableGeometry();
        // An available area of 1920 by 1080 gives the upper limit, 1200 by 640; one of 1280 by 720
        // gives 1152 by 504.
        window->resize(std::min(screen.width() * 9 / 10, 1200),
                       std::min(screen.height() * 7 / 10, 640));
        if (parent) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(parent->window()->frameGeometry().center());
            // QRect's right edge is the last pixel inside, hence the + 1: with a screen from 0 to
            // 1919 and a width of 1200, the left edge can be 720 at most. The outer max wins if
            // the window is larger than the screen, which keeps its top left corner in sight.
            frame.moveLeft(std::max(screen.left(),
                                    std::min(frame.left(), screen.right() - frame.width() + 1)));
            frame.moveTop(std::max(screen.top(),
                                   std::min(frame.top(), screen.bottom() - frame.height() + 1)));
            window->move(frame.topLeft());
        }
        // Shown last, so that the window appears with its size and place already set.
        window->show();
    });
    return window;
}

} // namespace tavo::chart
