// Building the main window: its controls with their places, sizes, texts and
// fonts, the tab order and the flat look.
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <tuple>

#include "app/frmMainUnit.h"
#include "app/icons.h"
#include "app/margins_picker.h"
#include "app/picture_dialog.h"
#include "app/report_box.h"
#include "app/threshold_picker.h"
#include "measure/product.h"
#include "output/file_dialog_columns.h"

namespace tavo {

namespace {

constexpr int kClientWidth = 397;
constexpr int kClientHeight = 495;
constexpr int kSheetTypeItemHeight = 16;

// The list's cells with grid lines. The style centres a line of text in its
// cell and the grid line takes the cell's last pixel row, so a cell is two
// pixels taller than a line of its font: the underscores and the descenders
// at the text's foot show whole.
class GridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize text = QStyledItemDelegate::sizeHint(option, index);
        return {text.width(), std::max(text.height(), option.fontMetrics.height() + 2)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        const QRect cell = option.rect;
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->restore();
    }
};

// The sheet list: only the number can be edited in place, wherever on its row
// the edit starts (F2, or a click on the selected row).
class SheetListView final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    // A row is brought into view by scrolling up or down only: scrolling
    // sideways to a clicked path would hide the numbers.
    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        const int across = horizontalScrollBar()->value();
        QTreeWidget::scrollTo(index, hint);
        horizontalScrollBar()->setValue(across);
    }

protected:
    // With no current row (after a deletion or a clear, or before any), the
    // view would take End to the first row like every other move: it goes to
    // the last one.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const int rows = model()->rowCount();
        if (action == MoveEnd && !currentIndex().isValid() && rows > 0) {
            return model()->index(rows - 1, 0);
        }
        return QTreeWidget::moveCursor(action, modifiers);
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        return QTreeWidget::edit(
            index.isValid() ? index.siblingAtColumn(0) : index, trigger, event);
    }
};

// The sheet-type items: one fixed height for every line.
class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kSheetTypeItemHeight};
    }
};

QFont WithWeight(QFont font, bool bold)
{
    font.setBold(bold);
    return font;
}

// A label draws its text from its top-left corner.
QLabel* MakeLabel(QWidget* parent, const QString& text, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(WithWeight(label->font(), bold));
    return label;
}

QToolButton* MakeSpeedButton(QWidget* parent, const QString& text, bool bold = false)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(WithWeight(button->font(), bold));
    return button;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QIcon& icon = {})
{
    auto* button = new QPushButton(icon, text, parent);
    // Enter presses a push button that has the focus.
    button->setAutoDefault(true);
    return button;
}

// A size wide enough for a label's changing text; labels have no background,
// so the extra width is invisible.
void PlaceLabel(QLabel* label, int left, int top, int width)
{
    label->setGeometry(left, top, std::max(width, label->sizeHint().width()), 13);
}

// A flat look for the buttons, the edit, the drop-down list, the memo and the
// group box. It is set on the group box, so
// the dialogs and the nameplate window keep the ordinary look.
const char* const kFlatLook = R"(
QGroupBox#GroupBox1 { border: 1px solid #a0a0a0; margin-top: 5px; }
QPushButton {
    border: 1px solid #8a8a8a; background: palette(button); padding: 0px 4px;
}
QPushButton:hover { border-color: palette(highlight); background: #dde7f5; }
QPushButton:pressed { background: #c4d5ee; }
QPushButton:default, QPushButton:focus { border: 1px solid #3a3a3a; }
QPushButton:disabled { color: #9a9a9a; border-color: #b8b8b8; }
QToolButton { border: 1px solid transparent; background: transparent; padding: 0px 2px; }
QToolButton:hover { border-color: palette(highlight); background: #dde7f5; }
QToolButton:pressed { background: #c4d5ee; }
QToolButton:disabled { color: #9a9a9a; }
QLineEdit#txtimage, QPlainTextEdit#mem { border: 1px solid #8a8a8a; background: palette(base); }
QComboBox#cbsorg { combobox-popup: 0; }
)";

} // namespace

void TfrmMain::CreateControls()
{
    open = new PictureDialog(this);
    open->setObjectName(QStringLiteral("open"));
    GroupBox1 = new QGroupBox(this);
    txtimage = new QLineEdit(GroupBox1);
    txtimage->setReadOnly(true);
    Label1 = MakeLabel(GroupBox1,
        QStringLiteral(
            "Aggiungi all'elenco il/i foglio/i scritto/i a mano e acquisito/i in bianco / nero:"));
    Button1 = MakeButton(GroupBox1, QStringLiteral("Aggiungi ..."));
    lprog = MakeLabel(GroupBox1, QStringLiteral("Clicca su \"Calcola\" per ottenere la lisanza."));
    mem = new ReportBox(GroupBox1);
    BitBtn1 = MakeButton(GroupBox1, QStringLiteral("Calcola"), CheckMarkIcon());
    BitBtn1->setFont(WithWeight(BitBtn1->font(), true));
    BitBtn1->setIconSize(QSize(18, 18));
    BitBtn1->setDefault(true);
    Label3 = MakeLabel(GroupBox1, QStringLiteral("Risultati:"));
    Bevel2 = new QFrame(GroupBox1);
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Label4 = MakeLabel(GroupBox1, QStringLiteral("Lisanza mediata:"), true);
    Label5 = MakeLabel(GroupBox1, QString(QChar(0x03B7)), true); // η
    Label6 = MakeLabel(GroupBox1, QStringLiteral("="));
    lrend = MakeLabel(GroupBox1, QStringLiteral("0 mVok"), true);
    BitBtn2 = MakeButton(GroupBox1, QStringLiteral("&Esci"), CloseIcon());
    sbut = MakeSpeedButton(GroupBox1, QStringLiteral("Salva risultati"));
    save = new QFileDialog(this);
    save->setObjectName(QStringLiteral("save"));
    save->setOption(QFileDialog::DontUseNativeDialog, true);
    save->setAcceptMode(QFileDialog::AcceptSave);
    save->setFileMode(QFileDialog::AnyFile);
    save->setNameFilter(QStringLiteral("File di testo (*.txt)"));
    save->setDefaultSuffix(QStringLiteral("txt"));
    save->setSizeGripEnabled(true);
    FitFileDialogColumns(save);
    BitBtn3 = MakeButton(GroupBox1, QStringLiteral("&About"), HelpIcon());
    Label7 = MakeLabel(GroupBox1, QStringLiteral("N. di files da processare (n. di pagine):"));
    lcount = MakeLabel(GroupBox1, QStringLiteral("0"), true);
    lista = new SheetListView(GroupBox1);
    SpeedButton1 = MakeSpeedButton(GroupBox1, QStringLiteral("Cancella lista"));
    SpeedButton2 = MakeSpeedButton(GroupBox1, QStringLiteral("Elimina selezionato"));
    pbar = new QProgressBar(GroupBox1);
    Label2 = MakeLabel(GroupBox1, QStringLiteral("L"), true);
    Label8 = MakeLabel(GroupBox1, QStringLiteral("Seleziona il tipo di sorgente:"));
    cbsorg = new QComboBox(GroupBox1);
    Label9 = MakeLabel(GroupBox1, QStringLiteral("Codice relativo:"));
    lcode = MakeLabel(GroupBox1, QStringLiteral("0"), true);
    sbut2 = MakeSpeedButton(GroupBox1, QStringLiteral("Dati di targa"), true);
    sbutChart = MakeSpeedButton(GroupBox1, QStringLiteral("Grafico"), true);
    cbsoglia = new ThresholdPicker(GroupBox1);
    cbmargini = new MarginsPicker(GroupBox1);

    // Every control's object name is its member's name, so styles and tests can
    // find it.
    // clang-format off
    const std::pair<QObject*, const char*> names[] = {
        {GroupBox1, "GroupBox1"}, {txtimage, "txtimage"}, {Label1, "Label1"},
        {Button1, "Button1"},     {lprog, "lprog"},       {mem, "mem"},
        {BitBtn1, "BitBtn1"},     {Label3, "Label3"},     {Bevel2, "Bevel2"},
        {Label4, "Label4"},       {Label5, "Label5"},     {Label6, "Label6"},
        {lrend, "lrend"},         {BitBtn2, "BitBtn2"},   {sbut, "sbut"},
        {BitBtn3, "BitBtn3"},     {Label7, "Label7"},     {lcount, "lcount"},
        {lista, "lista"},         {SpeedButton1, "SpeedButton1"},
        {SpeedButton2, "SpeedButton2"}, {pbar, "pbar"},   {Label2, "Label2"},
        {Label8, "Label8"},       {cbsorg, "cbsorg"},     {Label9, "Label9"},
        {lcode, "lcode"},         {sbut2, "sbut2"},       {sbutChart, "sbutChart"},
        {cbsoglia, "cbsoglia"},     {cbmargini, "cbmargini"},
    };
    // clang-format on
    for (const auto& [object, name] : names) {
        object->setObjectName(QLatin1String(name));
    }

    // The result symbol: a red η with its red "L" set lower, as an index.
    QPalette red = Label5->palette();
    red.setColor(QPalette::WindowText, QColor(0xff, 0, 0));
    for (QLabel* label : {Label5, Label2}) {
        label->setPalette(red);
    }
    QFont symbol = Label5->font();
    symbol.setFamily(QStringLiteral("DejaVu Sans"));
    symbol.setStretch(QFont::Unstretched);
    symbol.setPixelSize(16);
    Label5->setFont(symbol);

    lista->setColumnCount(2);
    lista->setHeaderLabels({QStringLiteral("N."), QStringLiteral("File")});
    lista->setRootIsDecorated(false);
    lista->setIndentation(0);
    lista->setUniformRowHeights(true);
    lista->setAllColumnsShowFocus(true);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    lista->setSortingEnabled(false);
    lista->setItemDelegate(new GridDelegate(lista));
    lista->header()->setSectionsClickable(false);
    lista->header()->setSectionsMovable(false);
    lista->header()->setStretchLastSection(false);
    lista->header()->resizeSection(0, 30);
    lista->header()->resizeSection(1, 340);
    lista->setAcceptDrops(true);
    lista->viewport()->setAcceptDrops(true);
    // The selection shows only while the list has the focus.
    QPalette listColours = lista->palette();
    listColours.setColor(
        QPalette::Inactive, QPalette::Highlight, listColours.color(QPalette::Base));
    listColours.setColor(
        QPalette::Inactive, QPalette::HighlightedText, listColours.color(QPalette::Text));
    lista->setPalette(listColours);

    cbsorg->addItems({
        QStringLiteral("Foglio senza ordine (ex: A4 bianco)"),
        QStringLiteral("Quadretti da 1 cm"),
        QStringLiteral("Quadretti da 0,4 cm"),
        QStringLiteral("Quadretti da 0,5 cm"),
        QStringLiteral("Righe da 1 cm"),
        QStringLiteral("Qualsiasi altro tipo"),
    });
    cbsorg->setItemDelegate(new FixedHeightDelegate(cbsorg));
    cbsorg->setMaxVisibleItems(8);

    pbar->setRange(0, 100);
    pbar->setValue(0);
    pbar->setTextVisible(false);
    pbar->setFocusPolicy(Qt::NoFocus);

    sbut->setEnabled(false);
    sbut2->setEnabled(false);
    sbutChart->setEnabled(false);
}

void TfrmMain::PlaceControls()
{
    // The places below are those of the default size, which is also the
    // least; a larger window moves and stretches them (PlaceForSize).
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth, kClientHeight);
    GroupBox1->setGeometry(0, 0, 393, 489);

    PlaceLabel(Label1, 8, 16, 355);
    txtimage->setGeometry(8, 34, 297, 21);
    Button1->setGeometry(310, 32, 75, 25);
    PlaceLabel(Label7, 8, 60, 180);
    PlaceLabel(lcount, 193, 61, 60);
    lista->setGeometry(8, 77, 377, 124);
    SpeedButton1->setGeometry(10, 205, 119, 22);
    SpeedButton2->setGeometry(138, 205, 119, 22);
    PlaceLabel(Label8, 8, 230, 131);
    PlaceLabel(Label9, 297, 230, 73);
    cbsorg->setGeometry(8, 246, 281, 22);
    cbsoglia->setGeometry(262, 205, 123, 22); // right of the list's commands
    cbmargini->setGeometry(262, 308, 123, 20); // under "Calcola", right of "Risultati:"
    PlaceLabel(lcode, 299, 250, 60);
    PlaceLabel(lprog, 8, 272, 281);
    pbar->setGeometry(8, 289, 281, 17);
    BitBtn1->setGeometry(296, 283, 89, 25);
    PlaceLabel(Label3, 8, 312, 40);
    mem->setGeometry(8, 328, 377, 65);
    PlaceLabel(Label4, 8, 398, 131);
    Label5->setGeometry(24, 415, 11, 20);
    PlaceLabel(Label2, 32, 428, 8);
    PlaceLabel(Label6, 54, 421, 6);
    PlaceLabel(lrend, 64, 421, 200);
    // The chart of the result, at the right of its line.
    sbutChart->setGeometry(301, 416, 81, 22);
    Bevel2->setGeometry(8, 448, 377, 2);
    sbut->setGeometry(16, 456, 81, 22);
    sbut2->setGeometry(104, 456, 113, 22);
    BitBtn3->setGeometry(224, 456, 75, 25);
    BitBtn2->setGeometry(307, 456, 75, 25);

    // How each control follows a larger window: the list and the report box
    // share the extra height and, with the other wide controls, take the
    // extra width; the column of commands at the right keeps to the right
    // edge; what lies below the list or the report box moves down with it.
    using H = Across;
    using V = Down;
    // clang-format off
    const std::tuple<QWidget*, Across, Down> anchors[] = {
        {GroupBox1, H::Stretch, V::Whole},
        {Label1, H::Stretch, V::Top},           {txtimage, H::Stretch, V::Top},
        {Button1, H::Right, V::Top},            {Label7, H::Left, V::Top},
        {lcount, H::Left, V::Top},              {lista, H::Stretch, V::List},
        {SpeedButton1, H::Left, V::BelowList},  {SpeedButton2, H::Left, V::BelowList},
        {Label8, H::Left, V::BelowList},        {Label9, H::Right, V::BelowList},
        {cbsorg, H::Stretch, V::BelowList},     {lcode, H::Right, V::BelowList},
        {lprog, H::Stretch, V::BelowList},      {pbar, H::Stretch, V::BelowList},
        {BitBtn1, H::Right, V::BelowList},      {Label3, H::Left, V::BelowList},
        {mem, H::Stretch, V::Report},           {Label4, H::Left, V::Bottom},
        {Label5, H::Left, V::Bottom},           {Label2, H::Left, V::Bottom},
        {Label6, H::Left, V::Bottom},           {lrend, H::Left, V::Bottom},
        {sbutChart, H::Right, V::Bottom},
        {Bevel2, H::Stretch, V::Bottom},        {sbut, H::Left, V::Bottom},
        {sbut2, H::Left, V::Bottom},            {BitBtn3, H::Right, V::Bottom},
        {BitBtn2, H::Right, V::Bottom},         {cbsoglia, H::Right, V::BelowList},
        {cbmargini, H::Right, V::BelowList},
    };
    // clang-format on
    for (const auto& [control, across, down] : anchors) {
        FPlaces.push_back({control, control->geometry(), across, down});
    }
    FFileColumnWidth = lista->header()->sectionSize(1);

    // Speed buttons and labels never take the focus; the rest in this order.
    // The ink threshold and the margins, later additions, come last, so that
    // the others keep their order.
    QWidget* const order[] = {txtimage, Button1, lista, cbsorg, BitBtn1, mem, BitBtn3, BitBtn2,
                              cbsoglia, cbmargini};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TfrmMain::PlaceForSize(QSize size)
{
    const int wider = std::max(0, size.width() - kClientWidth);
    const int taller = std::max(0, size.height() - kClientHeight);
    const int listTaller = taller / 2; // the rest goes to the report box
    for (const Place& place : FPlaces) {
        QRect at = place.place;
        switch (place.across) {
        case Across::Left:
            break;
        case Across::Stretch:
            at.setWidth(at.width() + wider);
            break;
        case Across::Right:
            at.translate(wider, 0);
            break;
        }
        switch (place.down) {
        case Down::Top:
            break;
        case Down::Whole:
            at.setHeight(at.height() + taller);
            break;
        case Down::List:
            at.setHeight(at.height() + listTaller);
            break;
        case Down::BelowList:
            at.translate(0, listTaller);
            break;
        case Down::Report:
            at.translate(0, listTaller);
            at.setHeight(at.height() + taller - listTaller);
            break;
        case Down::Bottom:
            at.translate(0, taller);
            break;
        }
        place.control->setGeometry(at);
    }
    lista->header()->resizeSection(1, FFileColumnWidth + wider);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!FPlaces.empty()) {
        PlaceForSize(event->size());
    }
}

void TfrmMain::ApplyLook()
{
    setWindowTitle(QStringLiteral("TAVO ") + QLatin1String(kVersion)
                   + QStringLiteral(" - by Orvanni"));
    setWindowIcon(WindowIcon());
    // A border that resizes, with minimise, maximise and close.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
        Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    GroupBox1->setStyleSheet(QLatin1String(kFlatLook));
}

} // namespace tavo
