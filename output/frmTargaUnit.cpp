#include "frmTargaUnit.h"

#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <exception>

#include "text/date_text.h"
#include "default_error_box.h"
#include "nameplate_texts.h"
#include "save_and_open.h"

namespace tavo {

namespace {

// The form's geometry, in pixels at 96 dpi.
constexpr int BorderWidth = 5;
constexpr int ClientWidth = 385;
constexpr int ClientHeight = 177;
constexpr int CaptionLeft = 10;
constexpr int ValueLeft = 210;
constexpr int RowTops[] = {22, 46, 70, 94, 118};
constexpr int LineLeft = 10;
constexpr int LineWidth = 369;
constexpr int LineTops[] = {41, 65, 89, 113};  // under rows 1, 2, 3 and 4

QFont FormFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);  // 8 points at 96 dpi
    return font;
}

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // a value is shown as it stands, never as markup
    label->setFont(Bold(parent->font()));
    label->move(left, top);
    label->adjustSize();
    return label;
}

// A row's caption: bold, in the window-text colour.
QLabel* MakeCaption(QWidget* parent, const QString& text, int top)
{
    return MakeLabel(parent, text, CaptionLeft, top);
}

// A row's value: bold and red.
QLabel* MakeValue(QWidget* parent, const QString& text, int top)
{
    QLabel* label = MakeLabel(parent, text, ValueLeft, top);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    return label;
}

// A bevel drawn as a single sunken line along its top or left edge.
QFrame* MakeLine(QWidget* parent, Qt::Orientation orientation, int left, int top, int length)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    if (orientation == Qt::Horizontal)
        line->setGeometry(left, top, length, 2);
    else
        line->setGeometry(left, top, 2, length);
    return line;
}

void SetValue(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    label->adjustSize();
}

} // namespace

TfrmTarga::TfrmTarga(QWidget* owner) : QDialog(owner)
{
    // A tool window with a small title bar and only a close box; it keeps the
    // size that wraps its controls.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Dati di targa"));
    setFont(FormFont());

    auto* client = new QWidget(this);
    client->setGeometry(BorderWidth, BorderWidth, ClientWidth, ClientHeight);

    GroupBox1 = new QGroupBox(QStringLiteral("Dati di targa per lo scritto pubblicato"), client);
    GroupBox1->setGeometry(0, 0, ClientWidth, 145);
    GroupBox1->setAutoFillBackground(true);
    QPalette white = GroupBox1->palette();
    white.setColor(QPalette::Window, Qt::white);
    GroupBox1->setPalette(white);

    // Created in the form's declaration order; rows 2 to 5 hold lt1, lt3, lt2, lt4.
    Label1 = MakeCaption(GroupBox1, QStringLiteral("Lisanza media:"), RowTops[1]);
    lt1 = MakeValue(GroupBox1, QString(), RowTops[1]);
    Label2 = MakeCaption(GroupBox1, QStringLiteral("Numero di pagine:"), RowTops[2]);
    Bevel1 = MakeLine(GroupBox1, Qt::Vertical, 202, RowTops[0], 113);
    Bevel2 = MakeLine(GroupBox1, Qt::Horizontal, LineLeft, LineTops[1], LineWidth);
    Bevel3 = MakeLine(GroupBox1, Qt::Horizontal, LineLeft, LineTops[2], LineWidth);
    lt3 = MakeValue(GroupBox1, QString(), RowTops[2]);
    Label3 = MakeCaption(GroupBox1, QStringLiteral("Scritto:"), RowTops[3]);
    lt2 = MakeValue(GroupBox1, QString(), RowTops[3]);
    Bevel4 = MakeLine(GroupBox1, Qt::Horizontal, LineLeft, LineTops[3], LineWidth);
    Label4 = MakeCaption(GroupBox1, QStringLiteral("Tipo di foglio:"), RowTops[4]);
    lt4 = MakeValue(GroupBox1, QString(), RowTops[4]);

    bhtml = new QPushButton(QStringLiteral("Esporta in html"), client);
    bhtml->setGeometry(200, 152, 97, 25);
    bhtml->setFont(Bold(font()));
    connect(bhtml, &QPushButton::clicked, this, &TfrmTarga::bhtmlClick);

    // The window's OK button; Enter presses whichever button has the focus.
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("Chiudi"), client);
    BitBtn1->setGeometry(304, 152, 75, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    Bevel5 = MakeLine(GroupBox1, Qt::Horizontal, LineLeft, LineTops[0], LineWidth);
    Label5 = MakeCaption(GroupBox1, QStringLiteral("Versione della teoria:"), RowTops[0]);
    Label6 = MakeValue(GroupBox1, QStringLiteral("1.0"), RowTops[0]);

    save = new QFileDialog(this);
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->setAcceptMode(QFileDialog::AcceptSave);
    save->setFileMode(QFileDialog::AnyFile);
    save->setNameFilter(QStringLiteral("Pagina web (*.htm)"));
    save->setDefaultSuffix(QStringLiteral("htm"));  // asking before replacing stays on

    setTabOrder(bhtml, BitBtn1);
    bhtml->setFocus();
    setFixedSize(ClientWidth + 2 * BorderWidth, ClientHeight + 2 * BorderWidth);
}

void TfrmTarga::SetNameplate(std::int32_t pageCount, const std::string& sheetCode,
                             Extended density, Extended writtenMpx)
{
    const NameplateTexts texts = FormatNameplate(pageCount, sheetCode, density, writtenMpx);
    SetValue(lt1, texts.Density);
    SetValue(lt2, texts.WrittenMpx);
    SetValue(lt3, texts.PageCount);
    SetValue(lt4, texts.SheetCode);
}

NameplateTexts TfrmTarga::LabelTexts() const
{
    NameplateTexts texts;
    texts.Density = lt1->text().toStdString();
    texts.PageCount = lt3->text().toStdString();
    texts.WrittenMpx = lt2->text().toStdString();
    texts.SheetCode = lt4->text().toStdString();
    return texts;
}

void TfrmTarga::bhtmlClick()
{
    try {
        if (!FFileName.isEmpty())
            save->selectFile(FFileName);
        if (save->exec() != QDialog::Accepted || save->selectedFiles().isEmpty())
            return;  // cancelled: nothing is written, nothing is shown
        FFileName = save->selectedFiles().constFirst();
        SaveAndOpen(FFileName, NameplatePage(LabelTexts(), DateToStr(Today())));
    } catch (const std::exception& error) {
        ShowDefaultError(QString::fromStdString(error.what()));
    }
}

void TfrmTarga::keyPressEvent(QKeyEvent* event)
{
    // No button of the nameplate answers Esc, so Esc does not close it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tavo
