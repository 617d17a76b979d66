#pragma once

#include <QDialog>
#include <QPushButton>
#include <array>
#include <functional>
#include <optional>

#include "measure/sheet_margins.h"

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

namespace tavo {

// The margins dialog: four margins (alto, destra, basso, sinistra) and their
// unit, millimetres or per cent. All four at zero is no margins; any other
// values must make margins lisanza-report takes (SheetMarginsNamed), else
// "OK" stays disabled and the dialog says why.
class MarginsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit MarginsDialog(const SheetMargins& current, QWidget* parent = nullptr);

    // The margins the fields make; none when they make no valid margins.
    std::optional<SheetMargins> Margins() const;

    // The fields, top, right, bottom and left, and the unit (0 mm, 1 %).
    QDoubleSpinBox* Field(int side) const { return fields_[std::size_t(side)]; }
    QComboBox* Unit() const { return unit_; }

private:
    void Check();

    std::array<QDoubleSpinBox*, 4> fields_{};
    QComboBox* unit_ = nullptr;
    QLabel* problem_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// The main window's "Margini" control: a button naming the margins in force
// ("Nessun margine" by default, or their word, "20,15,20,25mm"), which opens
// the margins dialog. The margins picked are remembered for the next start.
class MarginsPicker final : public QPushButton {
    Q_OBJECT
public:
    explicit MarginsPicker(QWidget* parent = nullptr);

    SheetMargins Margins() const { return margins_; }
    // Shows the margins, without asking or remembering.
    void SetMargins(const SheetMargins& margins);
    // Takes the margins as if the user had picked them: shown and remembered.
    void Choose(const SheetMargins& margins);
    // Takes up the margins remembered from the last start, if any.
    void RestoreRemembered();

    // Asks for margins, starting from `current`; none when the user gives up.
    // The margins dialog by default; tests put their own answer here.
    std::function<std::optional<SheetMargins>(const SheetMargins& current)> askMargins;

private:
    void Picked();

    SheetMargins margins_;
};

} // namespace tavo
