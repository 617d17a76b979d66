/*
 * Turns the user's pick into a threshold rule, shows it and remembers it. A pick arrives in
 * Picked, which asks for a value if the rule is fixed and hands the result to Choose. SetRule just
 * updates the display and the current rule, so restoring a remembered rule does not write it back.
 */
#include "app/threshold_picker.h"

#include <QInputDialog>
#include <QStringList>

#include "output/remembered_settings.h"

namespace tavo {

namespace {

// The items, in this order.
enum Item { kBlack, kFixed, kOtsu, kOtsuPooled };

int ItemOf(const ThresholdRule& rule)
{
    switch (rule.kind) {
    case ThresholdRule::Kind::Black: return kBlack;
    case ThresholdRule::Kind::Fixed: return kFixed;
    case ThresholdRule::Kind::Otsu: return kOtsu;
    case ThresholdRule::Kind::OtsuPooled: return kOtsuPooled;
    }
    return kBlack;
}

// The rule's word as lisanza-report takes it.
QString WordOf(const ThresholdRule& rule)
{
    if (rule.kind == ThresholdRule::Kind::Fixed)
        return QString::number(rule.fixed);
    return QString::fromStdString(ThresholdRuleWord(rule));
}

} // namespace

ThresholdPicker::ThresholdPicker(QWidget* parent) : QComboBox(parent)
{
    // The order must match Item, because Picked reads the index as one. The empty text is the
    // fixed item's, filled in by ShowFixedValue.
    addItems({QStringLiteral("Nero puro"), QString(), QStringLiteral("Otsu per foglio"),
              QStringLiteral("Otsu per documento")});
    ShowFixedValue();
    plainToolTip_ = QStringLiteral(
        "Soglia dell'inchiostro: quali pixel conta il calcolo. Nero puro: solo i pixel "
        "neri; fissa: i pixel di luminanza fino al valore scelto; Otsu: una soglia "
        "scelta dall'istogramma di ogni foglio, o di tutti i fogli insieme");
    setToolTip(plainToolTip_);
    askFixed = [this](int current) -> std::optional<int> {
        bool ok = false;
        const int value = QInputDialog::getInt(
            this, QStringLiteral("Soglia fissa"),
            QStringLiteral("Conta come inchiostro i pixel di luminanza fino a (0-255):"), current,
            0, 255, 1, &ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    // activated comes from the user's choice, not from setCurrentIndex, so SetRule cannot reopen
    // the question. It also comes when the same item is picked again, which lets the user change a
    // fixed value.
    connect(this, &QComboBox::activated, this, &ThresholdPicker::Picked);
}

void ThresholdPicker::ShowFixedValue()
{
    setItemText(kFixed, QStringLiteral("Fissa a %1").arg(fixed_));
}

void ThresholdPicker::SetRule(const ThresholdRule& rule)
{
    rule_ = rule;
    // Other rules leave fixed_ alone: after a fixed 90 and then Otsu, the item still reads "Fissa
    // a 90" and the question starts from 90.
    if (rule.kind == ThresholdRule::Kind::Fixed) {
        fixed_ = rule.fixed;
        ShowFixedValue();
    }
    setCurrentIndex(ItemOf(rule));
}

void ThresholdPicker::RestoreRemembered()
{
    const std::optional<ThresholdRule> rule =
        ThresholdRuleNamed(remembered::Threshold().toStdString());
    if (rule)
        SetRule(*rule);
}

void ThresholdPicker::OfferFor(const QList<int>& sheets)
{
    if (sheets.isEmpty())
        return WithdrawOffer();
    QStringList numbers;
    // The tooltip names at most ten sheets; with twelve, the first ten are followed by "...".
    for (const int sheet : sheets.mid(0, 10))
        numbers.append(QString::number(sheet));
    if (sheets.size() > 10)
        numbers.append(QStringLiteral("..."));
    offering_ = true;
    setStyleSheet(QStringLiteral("QComboBox { background-color: #ffe680; }"));
    setToolTip(QStringLiteral("Fogli %1: quasi nessun pixel nero puro ma molti pixel scuri, "
                              "come in una scansione in grigio o a colori. Con \"Nero puro\" "
                              "contano quasi zero: scegliere \"Otsu per foglio\" e "
                              "ricalcolare.\n\n")
                   .arg(numbers.join(QStringLiteral(", ")))
               + plainToolTip_);
}

void ThresholdPicker::WithdrawOffer()
{
    // Without an offer the style and tooltip are left untouched, so callers need not check first.
    if (!offering_)
        return;
    offering_ = false;
    setStyleSheet(QString());
    setToolTip(plainToolTip_);
}

void ThresholdPicker::Picked(int index)
{
    // Before the question, so the offer goes even if the user then gives up.
    WithdrawOffer();
    ThresholdRule rule;
    switch (index) {
    case kFixed: {
        const std::optional<int> value = askFixed ? askFixed(fixed_) : std::optional<int>(fixed_);
        // Checked before the narrowing to 8 bits, where 256 would become 0; askFixed can be
        // replaced, so the dialog's own limits are not enough. The box already shows the fixed
        // item by now, hence the return to the current rule's item.
        if (!value || *value < 0 || *value > 255) {
            setCurrentIndex(ItemOf(rule_)); // given up: the rule stays
            return;
        }
        rule = ThresholdRule{ThresholdRule::Kind::Fixed, static_cast<std::uint8_t>(*value)};
        break;
    }
    case kOtsu: rule.kind = ThresholdRule::Kind::Otsu; break;
    case kOtsuPooled: rule.kind = ThresholdRule::Kind::OtsuPooled; break;
    // "Nero puro" comes here and keeps the default-constructed rule.
    default: break;
    }
    Choose(rule);
}

void ThresholdPicker::Choose(const ThresholdRule& rule)
{
    // Needed for direct callers; after Picked the offer is already gone and this does nothing.
    WithdrawOffer();
    SetRule(rule);
    remembered::RememberThreshold(WordOf(rule));
}

} // namespace tavo
