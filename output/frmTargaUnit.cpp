#include "output/frmTargaUnit.h"

#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <array>
#include <initializer_list>

#include "measure/text/date_text.h"
#include "output/default_error_box.h"
#include "output/file_dialog_columns.h"
#include "output/nameplate_texts.h"
#include "output/remembered_settings.h"
#include "output/save_and_open.h"

namespace tavo {

namespace {

// The window's geometry, in pixels at 96 dpi, for an 8-point font. A font that
// needs more room moves and widens the controls so that every text keeps its
// margins (see PlaceControls).
constexpr int kBorderWidth = 5;
constexpr int kClientWidth = 385;
constexpr int kCaptionLeft = 10;
constexpr int kFirstRowTop = 22;
constexpr int kRowPitch = 24;
constexpr int kLineBelowRow = 19;        // a row's line, from the row's top
constexpr int kLineLeft = 10;
constexpr int kLineIndent = 16;          // the lines' width is the box's less this
constexpr int kColumnLineLeft = 202;     // the line between captions and values
constexpr int kValueIndent = 8;          // from that line to the values
constexpr int kColumnLineBelowLastRow = 17;  // its end, from the last row's top
constexpr int kGroupBelowLastRow = 27;   // the box's bottom, from the last row's top
constexpr int kButtonsBelowGroup = 7;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 7;
constexpr int kButtonsRightMargin = 6;
constexpr int kHtmlButtonWidth = 97;
constexpr int kCloseButtonWidth = 75;
constexpr int kTextGap = 6;              // the least room beside a label's text
constexpr int kButtonTextGap = 3;        // room beside a button's text, beyond the style's margin

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // a value is shown as it stands, never as markup
    label->setFont(Bold(parent->font()));
    return label;
}

// A row's caption: bold, in the window-text colour.
QLabel* MakeCaption(QWidget* parent, const QString& text)
{
    return MakeLabel(parent, text);
}

// A row's value: bold and red.
QLabel* MakeValue(QWidget* parent, const QString& text)
{
    QLabel* label = MakeLabel(parent, text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    return label;
}

// A bevel drawn as a single sunken line along its top or left edge.
QFrame* MakeLine(QWidget* parent, Qt::Orientation orientation)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The width a push button needs for its text and icon with the style's
// margins on both sides, and a little room more so the text never meets the frame.
int NeededButtonWidth(const QPushButton* button)
{
    const QStyle* style = button->style();
    int width = button->fontMetrics().horizontalAdvance(button->text());
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return width + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) + 2 * frame
        + 2 * kButtonTextGap;
}

int WidestText(std::initializer_list<const QLabel*> labels)
{
    int widest = 0;
    for (const QLabel* label : labels)
        widest = std::max(widest, label->sizeHint().width());
    return widest;
}

} // namespace

TfrmTarga::TfrmTarga(QWidget* owner) : QDialog(owner)
{
    // A tool window with a small title bar and only a close box; it keeps the
    // size that wraps its controls.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Dati di targa"));
    // The main window's font (a window does not take its owner's by itself);
    // without an owner, the application's.
    if (owner != nullptr)
        setFont(owner->window()->font());

    FClient = new QWidget(this);
    FClient->move(kBorderWidth, kBorderWidth);

    GroupBox1 = new QGroupBox(QStringLiteral("Dati di targa per lo scritto pubblicato"), FClient);
    GroupBox1->setAutoFillBackground(true);
    QPalette white = GroupBox1->palette();
    white.setColor(QPalette::Window, Qt::white);
    GroupBox1->setPalette(white);

    // Created in the order of their declaration; rows 2 to 5 hold lt1, lt3, lt2, lt4.
    Label1 = MakeCaption(GroupBox1, QStringLiteral("Lisanza media:"));
    lt1 = MakeValue(GroupBox1, QString());
    Label2 = MakeCaption(GroupBox1, QStringLiteral("Numero di pagine:"));
    Bevel1 = MakeLine(GroupBox1, Qt::Vertical);
    Bevel2 = MakeLine(GroupBox1, Qt::Horizontal);
    Bevel3 = MakeLine(GroupBox1, Qt::Horizontal);
    lt3 = MakeValue(GroupBox1, QString());
    Label3 = MakeCaption(GroupBox1, QStringLiteral("Scritto:"));
    lt2 = MakeValue(GroupBox1, QString());
    Bevel4 = MakeLine(GroupBox1, Qt::Horizontal);
    Label4 = MakeCaption(GroupBox1, QStringLiteral("Tipo di foglio:"));
    lt4 = MakeValue(GroupBox1, QString());

    bhtml = new QPushButton(QStringLiteral("Esporta in html"), FClient);
    bhtml->setFont(Bold(font()));
    connect(bhtml, &QPushButton::clicked, this, &TfrmTarga::bhtmlClick);

    // The window's OK button; Enter presses whichever button has the focus.
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("Chiudi"), FClient);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    Bevel5 = MakeLine(GroupBox1, Qt::Horizontal);
    Label5 = MakeCaption(GroupBox1, QStringLiteral("Versione della teoria:"));
    Label6 = MakeValue(GroupBox1, QStringLiteral("1.0"));

    save = new QFileDialog(this);
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->setAcceptMode(QFileDialog::AcceptSave);
    save->setFileMode(QFileDialog::AnyFile);
    save->setNameFilter(QStringLiteral("Pagina web (*.htm)"));
    save->setDefaultSuffix(QStringLiteral("htm"));  // asking before replacing stays on
    FitFileDialogColumns(save);

    BitBtn1->setToolTip(QStringLiteral("Chiudi (Esc, Ctrl+W)"));

    setTabOrder(bhtml, BitBtn1);
    bhtml->setFocus();
    PlaceControls();
    // Where the user left the last nameplate; its size follows its texts.
    remembered::RestoreWindow(this, remembered::kNameplate);
    PlaceControls();
}

// The geometry above, where the font lets it stand; where a text needs more
// room, its row, column, box or button grows and what follows moves along.
void TfrmTarga::PlaceControls()
{
    const std::array<QLabel*, 5> captions = {Label5, Label1, Label2, Label3, Label4};
    const std::array<QLabel*, 5> values = {Label6, lt1, lt3, lt2, lt4};
    for (std::size_t row = 0; row < captions.size(); ++row) {
        captions[row]->adjustSize();
        values[row]->adjustSize();
    }
    const int textHeight = std::max(captions[0]->height(), values[0]->height());
    const int titleHeight = GroupBox1->fontMetrics().height();

    const int pitch = std::max(kRowPitch, textHeight + kTextGap + 4);
    const int lineBelowRow = pitch - (kRowPitch - kLineBelowRow);
    const int firstRow = std::max(kFirstRowTop, titleHeight + 9);
    const int columnLine = std::max(kColumnLineLeft,
        kCaptionLeft + WidestText({Label5, Label1, Label2, Label3, Label4}) + kTextGap);
    const int valueLeft = columnLine + kValueIndent;
    const int htmlWidth = std::max(kHtmlButtonWidth, NeededButtonWidth(bhtml));
    const int closeWidth = std::max(kCloseButtonWidth, NeededButtonWidth(BitBtn1));
    const int buttonHeight = std::max(kButtonHeight, bhtml->fontMetrics().height() + 2 * kTextGap);
    const int width = std::max({kClientWidth,
        valueLeft + WidestText({Label6, lt1, lt3, lt2, lt4}) + kLineIndent,
        GroupBox1->minimumSizeHint().width(),
        htmlWidth + kButtonGap + closeWidth + kButtonsRightMargin + kCaptionLeft});

    for (std::size_t row = 0; row < captions.size(); ++row) {
        const int top = firstRow + int(row) * pitch;
        captions[row]->move(kCaptionLeft, top);
        values[row]->move(valueLeft, top);
    }
    const int lastRow = firstRow + int(captions.size() - 1) * pitch;
    const int grown = pitch - kRowPitch;
    const std::array<QFrame*, 4> lines = {Bevel5, Bevel2, Bevel3, Bevel4};
    for (std::size_t row = 0; row < lines.size(); ++row)
        lines[row]->setGeometry(kLineLeft, firstRow + int(row) * pitch + lineBelowRow,
                                width - kLineIndent, 2);
    Bevel1->setGeometry(columnLine, firstRow, 2,
                        lastRow + kColumnLineBelowLastRow + grown - firstRow);
    const int groupHeight = lastRow + kGroupBelowLastRow + grown;
    GroupBox1->setGeometry(0, 0, width, groupHeight);

    const int buttonsTop = groupHeight + kButtonsBelowGroup;
    BitBtn1->setGeometry(width - kButtonsRightMargin - closeWidth, buttonsTop, closeWidth,
                         buttonHeight);
    bhtml->setGeometry(BitBtn1->x() - kButtonGap - htmlWidth, buttonsTop, htmlWidth, buttonHeight);
    FClient->resize(width, buttonsTop + buttonHeight);
    setFixedSize(FClient->width() + 2 * kBorderWidth, FClient->height() + 2 * kBorderWidth);
}

void TfrmTarga::SetNameplate(std::int32_t pageCount, const std::string& sheetCode,
                             Extended density, Extended writtenMpx)
{
    const NameplateTexts texts = FormatNameplate(pageCount, sheetCode, density, writtenMpx);
    lt1->setText(QString::fromStdString(texts.Density));
    lt2->setText(QString::fromStdString(texts.WrittenMpx));
    lt3->setText(QString::fromStdString(texts.PageCount));
    lt4->setText(QString::fromStdString(texts.SheetCode));
    PlaceControls();
}

void TfrmTarga::SetThreshold(const std::string& threshold, const std::string& margins)
{
    FThreshold = threshold;
    FMargins = margins;
    QString title = QStringLiteral("Dati di targa");
    if (!threshold.empty())
        title += QStringLiteral(" - soglia: ") + QString::fromStdString(threshold);
    if (!margins.empty())
        title += QStringLiteral(" - margini: ") + QString::fromStdString(margins);
    setWindowTitle(title);
}

NameplateTexts TfrmTarga::LabelTexts() const
{
    NameplateTexts texts;
    texts.Threshold = FThreshold;
    texts.Margins = FMargins;
    texts.Density = lt1->text().toStdString();
    texts.PageCount = lt3->text().toStdString();
    texts.WrittenMpx = lt2->text().toStdString();
    texts.SheetCode = lt4->text().toStdString();
    return texts;
}

void TfrmTarga::bhtmlClick()
{
    Guarded([this] {
        if (!FFileName.isEmpty())
            save->selectFile(FFileName);
        if (save->exec() != QDialog::Accepted || save->selectedFiles().isEmpty())
            return;  // cancelled: nothing is written, nothing is shown
        FFileName = save->selectedFiles().constFirst();
        SaveAndOpen(FFileName, NameplatePage(LabelTexts(), DateToStr(Today())));
    });
}

// Esc (as in any dialog) and Ctrl+W close the nameplate.
void TfrmTarga::keyPressEvent(QKeyEvent* event)
{
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmTarga::done(int result)
{
    remembered::RememberWindow(this, remembered::kNameplate);
    QDialog::done(result);
}

} // namespace tavo
