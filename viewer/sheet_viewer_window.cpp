#include "sheet_viewer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "remembered_settings.h"
#include "sheet_figure_texts.h"
#include "sheet_marks.h"
#include "sheet_view.h"

namespace tavo::viewer {

namespace {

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
    painter.drawRect(0, 0, side - 1, side - 1);
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

} // namespace

SheetViewerWindow::SheetViewerWindow(ViewedSheet sheet, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SheetTitle(sheet.ref));
    setObjectName(QStringLiteral("sheetViewer"));

    view_ = new SheetView(std::move(sheet), this);
    view_->setObjectName(QStringLiteral("view"));
    view_->setToolTip(SheetTitle(view_->Sheet().ref, true) +
                      QStringLiteral("\nEsc o Ctrl+W chiudono la finestra"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    QWidget* commands = CreateCommandBar();
    layout->addWidget(commands);
    layout->addWidget(view_, 1);
    QLabel* figures = CreateFiguresLine();
    layout->addWidget(figures);

    connect(view_, &SheetView::ScaleChanged, this, &SheetViewerWindow::ShowScale);
    ShowScale(view_->Scale());

    // About a page's proportions, and wide enough for the figures to keep to
    // their lines and for the commands and the legend to show whole, within
    // the screen; centred on the window it was opened from.
    // Measured as shown: the style's polish may widen a command.
    ensurePolished();
    const QRect screen = (parent ? parent->screen() : this->screen())->availableGeometry();
    const int height = screen.height() * 85 / 100;
    const QMargins margins = layout->contentsMargins();
    const int figuresWidth = figures->fontMetrics().size(0, figures->text()).width()
        + 2 * figures->margin() + margins.left() + margins.right();
    const int commandsWidth =
        commands->sizeHint().width() + margins.left() + margins.right();
    resize(std::min(screen.width(), std::max({height * 4 / 5, figuresWidth, commandsWidth})),
           height);
    if (parent) {
        // The frame is taken to be as thick as the main window's, which the
        // same desktop draws.
        const QWidget* main = parent->window();
        QRect frame(QPoint(), size() + main->frameGeometry().size() - main->size());
        frame.moveCenter(main->frameGeometry().center());
        // Kept on the screen, its title bar first.
        frame.moveLeft(std::max(screen.left(),
                                std::min(frame.left(), screen.right() - frame.width() + 1)));
        frame.moveTop(std::max(screen.top(),
                               std::min(frame.top(), screen.bottom() - frame.height() + 1)));
        move(frame.topLeft());
    }
    // Where and as large as the user left the last viewer, when that is known.
    remembered::RestoreWindow(this, remembered::kSheetViewer);

    // Esc and Ctrl+W close it.
    auto* close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape),
                         QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_W))});
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

void SheetViewerWindow::closeEvent(QCloseEvent* event)
{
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
    QToolButton* zoomIn = CommandButton(this, QStringLiteral("zoomIn"), QStringLiteral("+"),
                                        QStringLiteral("Ingrandisci (+)"),
                                        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                         QKeySequence::ZoomIn});
    QToolButton* fit = CommandButton(this, QStringLiteral("fit"), QStringLiteral("Adatta"),
                                     QStringLiteral("Adatta il foglio alla finestra"), {});
    QToolButton* actualSize = CommandButton(this, QStringLiteral("actualSize"), QStringLiteral("1:1"),
                                            QStringLiteral("Un pixel del foglio per pixel dello schermo"), {});
    connect(zoomOut->defaultAction(), &QAction::triggered, view_, &SheetView::ZoomOut);
    connect(zoomIn->defaultAction(), &QAction::triggered, view_, &SheetView::ZoomIn);
    connect(fit->defaultAction(), &QAction::triggered, view_, &SheetView::FitToWindow);
    connect(actualSize->defaultAction(), &QAction::triggered, view_, &SheetView::ShowActualSize);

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

    auto* countedText = new QLabel(QStringLiteral("Pixel contati (nero puro)"), bar);
    countedText->setObjectName(QStringLiteral("legendCounted"));
    auto* darkText = new QLabel(QStringLiteral("Pixel scuri non contati"), bar);
    darkText->setObjectName(QStringLiteral("legendDark"));
    layout->addWidget(Swatch(bar, kCountedColour));
    layout->addWidget(countedText);
    layout->addSpacing(fontMetrics().height());
    layout->addWidget(Swatch(bar, kDarkColour));
    layout->addWidget(darkText);
    return bar;
}

QLabel* SheetViewerWindow::CreateFiguresLine()
{
    const ViewedSheet& sheet = view_->Sheet();
    QStringList texts;
    for (const std::string& text :
         SheetFigureTexts(sheet.picture.Width(), sheet.picture.Height(), sheet.figures))
        texts << QString::fromStdString(text);
    // Size and counts on the first line, ratio and lisanza on the second, so
    // that no figure is parted from its name.
    const QString separator = QStringLiteral("   \u00B7   ");
    auto* line = new QLabel(texts.mid(0, 4).join(separator) + QLatin1Char('\n') + texts.mid(4).join(separator),
                            this);
    line->setObjectName(QStringLiteral("figures"));
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->setWordWrap(true);
    return line;
}

void SheetViewerWindow::ShowScale(double scale)
{
    const double percent = scale * 100;
    zoomLabel_->setText(percent >= 1 ? QStringLiteral("Zoom %1%").arg(std::lround(percent))
                                     : QStringLiteral("Zoom < 1%"));
}

} // namespace tavo::viewer
