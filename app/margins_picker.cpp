/*
 * Lets the user edit four sheet margins and keeps the choice on a button. A click runs Picked,
 * which asks through askMargins, by default a modal MarginsDialog, and passes an answer to Choose,
 * which shows and remembers it. The dialog rebuilds the margins from its fields at every change,
 * and OK is enabled only while they are valid. Margins are held as whole thousandths and stored as
 * their word.
 */
#include "app/margins_picker.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "output/remembered_settings.h"

namespace tavo {

namespace {

// In the order of the thousandths array: the constructor uses one index for the label, the field
// and the value.
constexpr const char* kSideNames[] = {"Alto:", "Destra:", "Basso:", "Sinistra:"};

} // namespace

MarginsDialog::MarginsDialog(const SheetMargins& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Margini"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Ogni foglio del calcolo è misurato dentro questi margini.\n"
                       "Tutti a zero: nessun margine, il foglio intero."),
        this));
    auto* form = new QFormLayout;
    for (std::size_t side = 0; side < fields_.size(); ++side) {
        auto* field = new QDoubleSpinBox(this);
        field->setDecimals(3);
        field->setRange(0, 10000);
        field->setValue(double(current.thousandths[side]) / 1000);
        field->setObjectName(QStringLiteral("margin%1").arg(side));
        // Connected after setValue, since Check reads all four fields, the unit and the buttons,
        // which do not exist yet during this loop.
        connect(field, &QDoubleSpinBox::valueChanged, this, &MarginsDialog::Check);
        form->addRow(QString::fromLatin1(kSideNames[side]), field);
        fields_[side] = field;
    }
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("marginUnit"));
    unit_->addItems({QStringLiteral("mm"), QStringLiteral("%")});
    unit_->setCurrentIndex(current.unit == SheetMargins::Unit::Percent ? 1 : 0);
    connect(unit_, &QComboBox::currentIndexChanged, this, &MarginsDialog::Check);
    form->addRow(QStringLiteral("Unità:"), unit_);
    layout->addLayout(form);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    layout->addWidget(problem_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);
    // Sets the message and the OK button for the starting values, now that every widget exists.
    Check();
}

std::optional<SheetMargins> MarginsDialog::Margins() const
{
    SheetMargins margins;
    margins.unit = unit_->currentIndex() == 1 ? SheetMargins::Unit::Percent
                                              : SheetMargins::Unit::Millimetre;
    bool any = false;
    for (std::size_t side = 0; side < fields_.size(); ++side) {
        // Rounded, not cut off: 1.005 times 1000 comes out just under 1005 in binary, and a plain
        // cast would give 1004.
        margins.thousandths[side] = std::int64_t(std::llround(fields_[side]->value() * 1000));
        any = any || margins.thousandths[side] != 0;
    }
    // Four zeros give the default value whichever unit is selected, and skip the check below, so
    // OK stays enabled for them.
    if (!any)
        return SheetMargins{};
    // Through their word, as lisanza-report takes them.
    return SheetMarginsNamed(SheetMarginsWord(margins));
}

void MarginsDialog::Check()
{
    const bool valid = Margins().has_value();
    problem_->setText(valid ? QString()
                            : QStringLiteral("In per cento ogni margine, e alto con basso, "
                                             "destra con sinistra, resta sotto 100."));
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(valid);
}

MarginsPicker::MarginsPicker(QWidget* parent) : QPushButton(parent)
{
    setToolTip(QStringLiteral("Margini: il calcolo misura ogni foglio dentro di essi (alto, "
                              "destra, basso, sinistra; in mm o in per cento del foglio)"));
    // The dialog lives on the stack, so its fields are read before the lambda returns. Cancelling
    // gives nullopt, which Picked takes as no change.
    askMargins = [this](const SheetMargins& current) -> std::optional<SheetMargins> {
        MarginsDialog dialog(current, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Margins();
    };
    connect(this, &QPushButton::clicked, this, &MarginsPicker::Picked);
    // Gives the button its first text without touching the remembered margins.
    SetMargins({});
}

// The one place that writes margins_, so the button's text and the value cannot drift apart.
void MarginsPicker::SetMargins(const SheetMargins& margins)
{
    margins_ = margins;
    setText(margins.IsNone() ? QStringLiteral("Nessun margine")
                             : QString::fromStdString(SheetMarginsWord(margins)));
}

void MarginsPicker::Choose(const SheetMargins& margins)
{
    SetMargins(margins);
    remembered::RememberMargins(QString::fromStdString(SheetMarginsWord(margins)));
}

// An empty word, or one that SheetMarginsNamed does not accept, leaves the present margins in
// place. It goes through SetMargins, not Choose, so nothing is written back.
void MarginsPicker::RestoreRemembered()
{
    const QString word = remembered::Margins();
    if (word.isEmpty())
        return;
    if (const std::optional<SheetMargins> margins = SheetMarginsNamed(word.toStdString()))
        SetMargins(*margins);
}

void MarginsPicker::Picked()
{
    // askMargins is public and may be set empty; calling an empty std::function would throw.
    if (!askMargins)
        return;
    if (const std::optional<SheetMargins> margins = askMargins(margins_))
        Choose(*margins);
}

} // namespace tavo
