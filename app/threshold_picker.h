#pragma once

#include <QComboBox>
#include <QList>
#include <functional>
#include <optional>

#include "measure/threshold_rule.h"

namespace tavo {

// The main window's "Soglia" control: which pixels a run counts. "Nero puro"
// (pure black, the default), "Fissa a N" (every pixel of luma at most N; picking
// it asks for N), "Otsu per foglio" and "Otsu per documento". The rule picked
// is remembered for the next start.
class ThresholdPicker final : public QComboBox {
    Q_OBJECT
public:
    explicit ThresholdPicker(QWidget* parent = nullptr);

    ThresholdRule Rule() const { return rule_; }
    // Shows the rule (a fixed one's value in its item), without asking.
    void SetRule(const ThresholdRule& rule);
    // Takes the rule as if the user had picked it: shown, remembered for the
    // next start, and any offer withdrawn.
    void Choose(const ThresholdRule& rule);
    // Takes up the rule remembered from the last start, if any.
    void RestoreRemembered();

    // After a run under pure black in which some sheets looked like grey or
    // colour scans (almost no pure black, many dark pixels): the control
    // stands out and its tooltip names them (numbers from 1) and offers a
    // threshold, until a rule is picked or the offer is withdrawn.
    void OfferFor(const QList<int>& sheets);
    void WithdrawOffer();
    bool Offering() const { return offering_; }

    // Asks for a fixed threshold, starting from `current`; none when the user
    // gives up. A dialog box by default; tests put their own answer here.
    std::function<std::optional<int>(int current)> askFixed;

private:
    void Picked(int index);
    void ShowFixedValue();

    QString plainToolTip_;
    bool offering_ = false;
    ThresholdRule rule_;
    std::uint8_t fixed_ = 128; // the value "Fissa a" offers
};

} // namespace tavo
