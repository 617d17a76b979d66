/*
 * Builds the viewer window in two stages. The constructor lays out a disabled command bar, a
 * loading label and an empty figures line, then starts the load in the background; ShowSheet later
 * swaps the label for the view and enables the buttons. Background work touches no widget itself
 * but hands back a closure that does. A moved threshold comes through the histogram's signal to
 * ShowThreshold, which updates the legend and figures from shown_ and has the marks redrawn by a
 * second background load. A dragged region comes from the view to ShowRegion, which keeps its
 * margins for the button.
 */
#include "viewer/sheet_viewer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "measure/errors/error.h"
#include "measure/sheet_figure_texts.h"
#include "output/close_keys.h"
#include "output/default_error_box.h"
#include "output/remembered_settings.h"
#include "viewer/ink_profile_strip.h"
#include "viewer/load_stop.h"
#include "viewer/luma_histogram_view.h"
#include "viewer/sheet_marks.h"
#include "viewer/sheet_view.h"

namespace tavo::viewer {

namespace {

// The action is added to the window, not just to the button, so its shortcut works wherever the
// focus is inside that window. The button takes its text and tooltip from the action, and an empty
// key list leaves the command to the mouse.
QToolButton* CommandButton(QWidget* parent, const QString& name, const QString& text,
                           const QString& toolTip, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(text, parent);
    action->setToolTip(toolTip);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    parent->addAction(action);
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // At least one and a half times as wide as high (20 high gives 30 wide), so a one-character
    // button is not a sliver.
    button->setMinimumWidth(button->sizeHint().height() * 3 / 2);
    return button;
}

QLabel* Swatch(QWidget* parent, std::uint32_t colour)
{
    const int side = parent->fontMetrics().height() * 3 / 4;
    QPixmap pixmap(side, side);
    pixmap.fill(QColor::fromRgb(colour));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // drawRect with a one-pixel pen covers one pixel more than the size it is given: for a side of
    // 12 it gets 11 and paints pixels 0 to 11, the pixmap's edge.
    painter.drawRect(0, 0, side - 1, side - 1);
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

// Kept on the screen, its title bar first.
QRect KeptOnScreen(QRect frame, const QRect& screen)
{
    // right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919 a frame 800 wide
    // goes no further right than 1120. The max comes last, so a frame too large for the screen
    // starts at its left or top edge: 2000 wide gives -80, then 0.
    frame.moveLeft(std::max(screen.left(), std::min(frame.left(), screen.right() - frame.width() + 1)));
    frame.moveTop(std::max(screen.top(), std::min(frame.top(), screen.bottom() - frame.height() + 1)));
    return frame;
}

} // namespace

// The order matters: the widgets come first because the size is measured from them, then the
// default size and place, then the remembered ones over these, and the load once there is a window
// to report to.
SheetViewerWindow::SheetViewerWindow(const SheetRef& ref, QWidget* parent, Loader loader,
                                     const ThresholdRule& rule, const SheetMargins& sheetMargins)
    : QWidget(parent, Qt::Window), margins_(sheetMargins)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SheetTitle(ref));
    setObjectName(QStringLiteral("sheetViewer"));

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(6, 6, 6, 6);
    layout_->setSpacing(6);
    commands_ = CreateCommandBar();
    // findChildren finds the buttons because adding them to the bar's layout made them children of
    // the bar, though CommandButton creates them under the window.
    for (QToolButton* button : commands_->findChildren<QToolButton*>())
        button->setEnabled(false); // the legend stays readable
    layout_->addWidget(commands_);
    loading_ = new QLabel(QStringLiteral("Caricamento ..."), this);
    loading_->setObjectName(QStringLiteral("loading"));
    loading_->setAlignment(Qt::AlignCenter);
    loading_->setToolTip(SheetTitle(ref, true) +
                         QStringLiteral("\nEsc o Ctrl+W chiudono la finestra"));
    layout_->addWidget(loading_, 1);
    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->setWordWrap(true);
    layout_->addWidget(figures_);
    setCursor(Qt::BusyCursor);

    // About a page's proportions, and wide enough for the commands and the
    // legend to show whole, within the screen; centred on the window it was
    // opened from; widened for the figures once they are known. Measured as
    // shown: the style's polish may widen a command.
    ensurePolished();
    // The parent's screen, since this window has not been placed yet and its own may be another
    // one.
    const QRect screen = (parent ? parent->screen() : this->screen())->availableGeometry();
    const int height = screen.height() * 85 / 100;
    const QMargins margins = layout_->contentsMargins();
    const int commandsWidth = commands_->sizeHint().width() + margins.left() + margins.right();
    // With 1000 pixels of available height the window is 850 high and 680 wide, or wider if the
    // commands need it. The screen's width is applied last and so wins over both.
    resize(std::min(screen.width(),
                    std::max({height * 4 / 5, commandsWidth, minimumSizeHint().width()})),
           height);
    if (parent) {
        // The frame is taken to be as thick as the main window's, which the
        // same desktop draws.
        const QWidget* main = parent->window();
        // Adds the difference between the main window's frame and its contents to this size: a
        // 1016 × 739 frame around 1000 × 700 adds 16 × 39. move() places the frame's corner, not
        // the contents, so the centring has to be done with the frame.
        QRect frame(QPoint(), size() + main->frameGeometry().size() - main->size());
        frame.moveCenter(main->frameGeometry().center());
        move(KeptOnScreen(frame, screen).topLeft());
    }

    // Where and as large as the user left the last viewer, when that is known.
    remembered::RestoreWindow(this, remembered::kSheetViewer);

    // The lambda holds its own copy of the rule, because it runs off the window's thread after the
    // constructor has returned.
    if (!loader)
        loader = [rule](const SheetRef& sheet, const std::stop_token& stop) {
            return LoadViewedSheet(sheet, stop, rule);
        };
    // The work has its own copies of the reference and the loader and reads
    // nothing of the window; only what it hands back, run on the window's
    // thread while the window is there, touches the window.
    loads_.Start([this, ref, loader](std::stop_token stop) -> BackgroundLoad::Done {
        try {
            // Held by a shared pointer so that copying the closure that carries the result does
            // not copy the sheet.
            auto sheet = std::make_shared<ViewedSheet>(loader(ref, stop));
            return [this, sheet] { ShowSheet(std::move(*sheet)); };
        } catch (const LoadStopped&) {
            // A stop is not a failure. Without this handler the catch-all below would turn it into
            // a message and call Fail.
            throw;
        } catch (...) {
            // The text is formed here because the current exception exists only inside this
            // handler; the window's thread gets a plain string.
            const QString message = QString::fromStdString(ExceptionText(std::current_exception()));
            return [this, message] { Fail(message); };
        }
    });

    CloseOnEscapeAndCtrlW(this);
}

void SheetViewerWindow::closeEvent(QCloseEvent* event)
{
    // Fail closes the window through here too, so the size and place are remembered after a failed
    // load as well.
    remembered::RememberWindow(this, remembered::kSheetViewer);
    QWidget::closeEvent(event);
}

QWidget* SheetViewerWindow::CreateCommandBar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);

    QToolButton* zoomOut = CommandButton(this, QStringLiteral("zoomOut"), QStringLiteral("\u2212"),
                                         QStringLiteral("Riduci (-)"),
                                         {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    // The equals key is accepted as well, because on many keyboards plus is the shifted equals
    // key.
    QToolButton* zoomIn = CommandButton(this, QStringLiteral("zoomIn"), QStringLiteral("+"),
                                        QStringLiteral("Ingrandisci (+)"),
                                        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                         QKeySequence::ZoomIn});
    QToolButton* fit = CommandButton(this, QStringLiteral("fit"), QStringLiteral("Adatta"),
                                     QStringLiteral("Adatta il foglio alla finestra"), {});
    QToolButton* actualSize = CommandButton(this, QStringLiteral("actualSize"), QStringLiteral("1:1"),
                                            QStringLiteral("Un pixel del foglio per pixel dello schermo"), {});
    // The view comes once the sheet is loaded; until then the keys do nothing.
    const auto toView = [this](QToolButton* button, void (SheetView::*command)()) {
        connect(button->defaultAction(), &QAction::triggered, this, [this, command] {
            // This test is what holds the keys back during the load: disabling a button does not
            // disable its action, so the shortcuts still trigger it.
            if (view_)
                (view_->*command)();
        });
    };
    toView(zoomOut, &SheetView::ZoomOut);
    toView(zoomIn, &SheetView::ZoomIn);
    toView(fit, &SheetView::FitToWindow);
    toView(actualSize, &SheetView::ShowActualSize);

    zoomLabel_ = new QLabel(bar);
    zoomLabel_->setObjectName(QStringLiteral("zoom"));
    // As wide as its widest text, so that the commands beside it never move.
    zoomLabel_->setText(QStringLiteral("Zoom 3200%"));
    zoomLabel_->setMinimumWidth(zoomLabel_->sizeHint().width());

    for (QWidget* widget : {static_cast<QWidget*>(zoomOut), static_cast<QWidget*>(zoomIn),
                            static_cast<QWidget*>(fit), static_cast<QWidget*>(actualSize),
                            static_cast<QWidget*>(zoomLabel_)})
        layout->addWidget(widget);
    layout->addStretch(1);

    legendCounted_ = new QLabel(bar);
    legendCounted_->setObjectName(QStringLiteral("legendCounted"));
    legendDark_ = new QLabel(bar);
    legendDark_->setObjectName(QStringLiteral("legendDark"));
    // A first text to give the labels their width; ShowSheet replaces it with the rule the loaded
    // sheet was marked under.
    ShowLegend(MarkRule{});
    layout->addWidget(Swatch(bar, kCountedColour));
    layout->addWidget(legendCounted_);
    layout->addSpacing(fontMetrics().height());
    layout->addWidget(Swatch(bar, kDarkColour));
    layout->addWidget(legendDark_);
    return bar;
}

void SheetViewerWindow::ShowLegend(const MarkRule& marks)
{
    if (!marks.threshold) {
        legendCounted_->setText(QStringLiteral("Pixel contati (nero puro)"));
        legendDark_->setText(QStringLiteral("Pixel scuri non contati"));
        return;
    }
    const int n = marks.limit;
    legendCounted_->setText(QStringLiteral("Pixel contati (luma ≤ %1)").arg(n));
    // The dark band begins just above the threshold and stops at 254, so white (255) is never
    // named as dark. At a threshold of 254 the band would run from 255 to 254, which is empty, and
    // the legend says there are none.
    const int darkTop = std::min<int>(n + static_cast<int>(kDarkLumaBand), 254);
    legendDark_->setText(n + 1 <= darkTop
                             ? QStringLiteral("Pixel scuri non contati (luma %1–%2)").arg(n + 1).arg(darkTop)
                             : QStringLiteral("Pixel scuri non contati (nessuno)"));
}

QWidget* SheetViewerWindow::CreateThresholdPanel(const pixels::LumaHistogram& histogram,
                                                 int threshold)
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Luminosit\u00E0 (luma) dei pixel"), panel);
    layout->addWidget(title);
    histogram_ = new LumaHistogramView(histogram, threshold, panel);
    histogram_->setObjectName(QStringLiteral("histogram"));
    layout->addWidget(histogram_);
    slider_ = new QSlider(Qt::Horizontal, panel);
    slider_->setObjectName(QStringLiteral("thresholdSlider"));
    // The range must come before the value: a new slider runs from 0 to 99 and would cut a
    // threshold of 128 down to 99. The value is set before the connections below, so it sets off
    // no redraw.
    slider_->setRange(0, 255);
    slider_->setValue(threshold);
    slider_->setToolTip(QStringLiteral("Soglia: conta i pixel di luma fino a questo valore "
                                       "(frecce, Pag su e Pag gi\u00F9 la spostano)"));
    layout->addWidget(slider_);
    // Left empty here; FitFigures writes it, both when the sheet is first shown and after a move.
    thresholdLabel_ = new QLabel(panel);
    thresholdLabel_->setObjectName(QStringLiteral("threshold"));
    layout->addWidget(thresholdLabel_);
    auto* use = new QPushButton(QStringLiteral("Usa questa soglia"), panel);
    use->setObjectName(QStringLiteral("useThreshold"));
    use->setToolTip(QStringLiteral("Fa di questa soglia la soglia fissa della finestra principale"));
    layout->addWidget(use);
    layout->addStretch(1);

    // The histogram and the slider set each other. The circle ends because QSlider signals only a
    // real change: dragging the histogram to 120 sets the slider to 120, and a second 120 coming
    // back to it goes no further.
    connect(histogram_, &LumaHistogramView::ThresholdChanged, slider_, &QSlider::setValue);
    connect(slider_, &QSlider::valueChanged, histogram_, &LumaHistogramView::SetThreshold);
    // Listens to the histogram alone; a slider move arrives here by way of SetThreshold, so
    // ShowThreshold has one source and the slider needs no connection of its own to it.
    connect(histogram_, &LumaHistogramView::ThresholdChanged, this, &SheetViewerWindow::ShowThreshold);
    connect(use, &QPushButton::clicked, this, [this] { emit ThresholdChosen(histogram_->Threshold()); });
    return panel;
}

// Runs on each move of the threshold, so what is quick is done at once and the redraw is left to
// remarks_. Needs view_ and the threshold panel, which exist once ShowSheet has run.
void SheetViewerWindow::ShowThreshold(int threshold)
{
    // The legend and the figures at once, from the histogram.
    shown_ = MarkRule{true, static_cast<std::uint8_t>(threshold)};
    ShowLegend(shown_);
    FitFigures();
    // The view keeps its old marks until a redraw is handed over. Moving from 100 to 120 and back
    // to 100 before that finds them still right, so the pending work is dropped and none is
    // started.
    if (view_->Sheet().marks == shown_) {
        remarks_.Stop(); // back where the marks are
        return;
    }
    // The marks, the profiles and the tile once drawn again; the work has its
    // own copies of the reference and the picture (which shares the open file).
    ViewedSheet shown;
    shown.ref = view_->Sheet().ref;
    shown.picture = view_->Sheet().picture;
    // The histogram counts pixels by luma whatever the threshold, so it can be carried over; the
    // marks and profiles depend on the threshold and are left behind.
    shown.histogram = view_->Sheet().histogram;
    remarks_.Start([this, shown = std::move(shown), threshold](std::stop_token stop)
                       -> BackgroundLoad::Done {
        try {
            auto marked = std::make_shared<ViewedSheet>(
                RemarkViewedSheet(shown, static_cast<std::uint8_t>(threshold), stop));
            return [this, marked] {
                // The profiles are read before the sheet is moved into the view; after TakeMarks
                // they could already be gone from it.
                rowProfile_->SetProfile(marked->profiles.rows);
                columnProfile_->SetProfile(marked->profiles.columns);
                view_->TakeMarks(std::move(*marked));
            };
        } catch (const LoadStopped&) {
            throw;
        } catch (...) {
            // The file changed or went away since it was shown: the marks stay.
            const QString message = QString::fromStdString(ExceptionText(std::current_exception()));
            // Unlike a failed load this leaves the window open, and the closure needs nothing of
            // it.
            return [message] { ShowDefaultError(message); };
        }
    });
}

void SheetViewerWindow::ShowSheet(ViewedSheet sheet)
{
    // The view, with where the ink lies beside it (per row) and beneath it
    // (per column).
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // The sheet is moved into the view, so from here on it is read through view_->Sheet(). The
    // strips, the threshold panel, the region bar and FitFigures all depend on view_ and must come
    // after this.
    view_ = new SheetView(std::move(sheet), area);
    view_->setObjectName(QStringLiteral("view"));
    view_->setToolTip(SheetTitle(view_->Sheet().ref, true) +
                      QStringLiteral("\nEsc o Ctrl+W chiudono la finestra"));
    const InkProfiles& profiles = view_->Sheet().profiles;
    auto* rows = new InkProfileStrip(view_, profiles.rows, Qt::Vertical, area);
    rows->setObjectName(QStringLiteral("rowProfile"));
    auto* columns = new InkProfileStrip(view_, profiles.columns, Qt::Horizontal, area);
    columns->setObjectName(QStringLiteral("columnProfile"));
    rowProfile_ = rows;
    columnProfile_ = columns;
    grid->addWidget(view_, 0, 0);
    grid->addWidget(rows, 0, 1);
    grid->addWidget(columns, 1, 0);
    // Set before the panel and the figures are made, since both take the threshold from it.
    shown_ = view_->Sheet().marks;
    ShowLegend(shown_);
    // Without a histogram there is no panel, and histogram_, slider_ and thresholdLabel_ stay
    // null. FitFigures makes the same test before it writes to the label.
    if (const auto& histogram = view_->Sheet().histogram) {
        QWidget* panel = CreateThresholdPanel(*histogram, shown_.limit);
        // Spans both rows, so the panel stands beside the view and the column strip beneath it.
        grid->addWidget(panel, 0, 2, 2, 1);
    }
    // The view's cell takes the spare room in both directions; the strips and the panel do not
    // compete for it.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    // replaceWidget gives back the layout item that held the label, which the caller has to
    // delete. That does not delete the label itself, so it goes separately below.
    delete layout_->replaceWidget(loading_, area);
    layout_->insertWidget(layout_->indexOf(area) + 1, CreateRegionBar());
    delete loading_;
    loading_ = nullptr;
    area->show(); // at once, not at the next event, so the layout counts it
    unsetCursor();

    for (QToolButton* button : commands_->findChildren<QToolButton*>())
        button->setEnabled(true);
    // ShowScale is called once by hand because a scale the view took on before this connection was
    // not heard.
    connect(view_, &SheetView::ScaleChanged, this, &SheetViewerWindow::ShowScale);
    ShowScale(view_->Scale());
    // Last, because it measures and may widen the window, which has to hold the view and the
    // region bar by then.
    FitFigures();
}

QWidget* SheetViewerWindow::CreateRegionBar()
{
    const SheetPicture& picture = view_->Sheet().picture;
    try {
        // Read before the unit is chosen, as millimetres mean nothing without a resolution.
        resolution_ = ReadSheetResolution(picture);
    } catch (const Error&) {
        resolution_.reset(); // the region then needs per cent
    }
    // The unit the button will hand over. No unit in force becomes millimetres, and millimetres
    // become per cent when the sheet has no resolution, so a sheet without one and no margins set
    // ends at per cent.
    unit_ = margins_.unit;
    if (unit_ == SheetMargins::Unit::None)
        unit_ = SheetMargins::Unit::Millimetre;
    if (unit_ == SheetMargins::Unit::Millimetre && !resolution_)
        unit_ = SheetMargins::Unit::Percent;

    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    regionLabel_ = new QLabel(bar);
    regionLabel_->setObjectName(QStringLiteral("region"));
    regionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(regionLabel_, 1);
    useMargins_ = new QPushButton(QStringLiteral("Usa questi margini"), bar);
    useMargins_->setObjectName(QStringLiteral("useMargins"));
    useMargins_->setToolTip(QStringLiteral(
        "Fa dei margini della regione mostrata (trascinarne i bordi) i margini della "
        "finestra principale"));
    layout->addWidget(useMargins_);
    connect(useMargins_, &QPushButton::clicked, this, [this] {
        if (regionMargins_)
            emit MarginsChosen(*regionMargins_);
    });

    // Starts as the whole sheet, and stays so when MarginRegion throws because the margins cannot
    // be applied.
    QRect region(0, 0, picture.Width(), picture.Height());
    QString problem;
    try {
        const SheetRegion inside = MarginRegion(picture.Width(), picture.Height(), resolution_, margins_);
        region = QRect(inside.left, inside.top, inside.width, inside.height);
    } catch (const Error& error) {
        problem = QString::fromStdString(error.what()); // the whole sheet is shown
    }
    // Set before the connection, so the first region reaches ShowRegion just once, by the call
    // below. The label and the button must exist by then, since ShowRegion writes to both.
    view_->SetRegion(region);
    connect(view_, &SheetView::RegionChanged, this, &SheetViewerWindow::ShowRegion);
    ShowRegion(region);
    // After ShowRegion, which would otherwise overwrite the message. It stands until the region is
    // next changed, when ShowRegion writes the label again.
    if (!problem.isEmpty())
        regionLabel_->setText(QStringLiteral("Margini non applicabili: ") + problem);
    return bar;
}

void SheetViewerWindow::ShowRegion(const QRect& region)
{
    const SheetPicture& picture = view_->Sheet().picture;
    // Empty when no margins in this unit can be given for the region; the text then leaves them
    // out and the button is disabled, so an old value cannot be handed on.
    regionMargins_ = MarginsOfRegion(picture.Width(), picture.Height(), resolution_,
                                     SheetRegion{region.x(), region.y(), region.width(), region.height()},
                                     unit_, margins_);
    QString text = QStringLiteral("Regione: %1 × %2 px da (%3, %4)")
                       .arg(region.width()).arg(region.height()).arg(region.x()).arg(region.y());
    if (regionMargins_)
        text += QStringLiteral(" · margini: ")
            + (regionMargins_->IsNone() ? QStringLiteral("nessuno")
                                         : QString::fromStdString(SheetMarginsWord(*regionMargins_)));
    regionLabel_->setText(text);
    useMargins_->setEnabled(regionMargins_.has_value());
}

void SheetViewerWindow::Fail(const QString& message)
{
    // As if the window had never opened: it goes before the box shows.
    close();
    ShowDefaultError(message);
}

// Writes the figures for the threshold shown and widens the window if they need it. Called by
// ShowSheet and again on each move of the threshold, and reads the view's sheet, so view_ must be
// set.
void SheetViewerWindow::FitFigures()
{
    const ViewedSheet& sheet = view_->Sheet();
    const std::int32_t width = sheet.picture.Width();
    const std::int32_t height = sheet.picture.Height();
    QStringList texts;
    if (sheet.histogram) {
        // Under the threshold shown, which may be ahead of the marks: the ink
        // is a sum of the histogram.
        const SheetFigures figures = FormSheetFigures(InkAt(*sheet.histogram, shown_.limit), width, height);
        for (const std::string& text : SheetFigureTexts(width, height, figures))
            texts << QString::fromStdString(text);
        // The counted pixels are ink here, not pure black.
        static const QString black = QStringLiteral("Nero: ");
        // Changes the name and keeps the number: "Nero: 1234" becomes "Inchiostro: 1234". A third
        // text that does not begin with the expected word is left as it is.
        if (texts.size() > 2 && texts[2].startsWith(black))
            texts[2] = QStringLiteral("Inchiostro: ") + texts[2].mid(black.size());
        // At index 4 the threshold opens the second line, since the first line takes texts 0 to 3.
        // The insertion needs SheetFigureTexts to have given at least four texts.
        texts.insert(4, QStringLiteral("Soglia: %1").arg(shown_.limit));
        thresholdLabel_->setText(QStringLiteral("Soglia: %1").arg(shown_.limit));
    } else {
        for (const std::string& text : SheetFigureTexts(width, height, sheet.figures))
            texts << QString::fromStdString(text);
    }
    // Size and counts on the first line, ratio and lisanza on the second, so
    // that no figure is parted from its name.
    const QString separator = QStringLiteral("   \u00B7   ");
    figures_->setText(texts.mid(0, 4).join(separator) + QLatin1Char('\n') + texts.mid(4).join(separator));

    // Wide enough for the figures to keep to their lines, within the screen,
    // about the same centre; laid out at once, not at the next event.
    layout_->activate();
    const QRect screen = this->screen()->availableGeometry();
    const QMargins margins = layout_->contentsMargins();
    // With no flags the line break is honoured, so this is the width of the longer line, not of
    // the two together. The label's own margin counts on both sides.
    const int wanted = figures_->fontMetrics().size(0, figures_->text()).width()
        + 2 * figures_->margin() + margins.left() + margins.right();
    const int fitting = std::min(screen.width(), wanted);
    // The window grows but never shrinks here, so it does not change width back and forth as the
    // numbers change while the threshold is moved.
    if (fitting <= this->width()) {
        return;
    }
    // Taken before the resize, to keep the old centre. The frame grows by as much as the contents:
    // from 680 to a needed 712 it gains 32, about 16 on either side, before it is kept on the
    // screen.
    QRect frame = frameGeometry();
    const QPoint centre = frame.center();
    frame.setWidth(frame.width() + fitting - this->width());
    frame.moveCenter(centre);
    resize(fitting, this->height());
    move(KeptOnScreen(frame, screen).topLeft());
    // Laid out once more, for the new width.
    layout_->activate();
}

void SheetViewerWindow::ShowScale(double scale)
{
    const double percent = scale * 100;
    // A scale of 0.125 reads 13%. Below one per cent rounding could give 0%, so 0.004 is shown as
    // less than 1%.
    zoomLabel_->setText(percent >= 1 ? QStringLiteral("Zoom %1%").arg(std::lround(percent))
                                     : QStringLiteral("Zoom < 1%"));
}

} // namespace tavo::viewer
