#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "measure/text/extended.h"
#include "output/nameplate_page.h"

class QFileDialog;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace tavo {

// The nameplate: a small modal tool window that shows the last completed
// calculation in five rows and exports them as an HTML page. Its only state is
// the text of the four value labels (and the name its save dialog last took).
// The members are named after the controls, in the order the window creates them.
class TfrmTarga : public QDialog {
    Q_OBJECT

public:
    explicit TfrmTarga(QWidget* owner = nullptr);

    // Fills the four value labels; may be called before the window is shown.
    void SetNameplate(std::int32_t pageCount, const std::string& sheetCode, Extended density,
                      Extended writtenMpx);

    // The ink threshold the figures were counted under, as the report names it
    // (empty for pure black), and the margins they were counted inside (empty
    // for none): the title and the page name them.
    void SetThreshold(const std::string& threshold, const std::string& margins = {});

    // The value texts as the labels hold them now, the record the page is built from.
    NameplateTexts LabelTexts() const;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* lt1;
    QLabel* Label2;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QFrame* Bevel3;
    QLabel* lt3;
    QLabel* Label3;
    QLabel* lt2;
    QFrame* Bevel4;
    QLabel* Label4;
    QLabel* lt4;
    QPushButton* bhtml;
    QPushButton* BitBtn1;
    QFrame* Bevel5;
    QLabel* Label5;
    QLabel* Label6;
    QFileDialog* save;

public slots:
    // "Esporta in html": asks for a file name, then writes, announces and
    // opens the page. Failures end here, in the default error box.
    void bhtmlClick();

    // Remembers the window's place for the next nameplate, however it closes.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceControls();

    QWidget* FClient = nullptr;  // the area inside the window's border
    QString FFileName;  // the name last confirmed in `save`, proposed again
    std::string FThreshold;
    std::string FMargins;
};

} // namespace tavo
