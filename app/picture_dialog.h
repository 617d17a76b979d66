#pragma once

#include <QDateTime>
#include <QFileDialog>
#include <QStringList>

class QLabel;
class QToolButton;

namespace tavo {

class PicturePreview;

// The picture dialog of "Aggiungi ...": a file dialog with a preview pane.
// Several files may be chosen at once, and a typed name is taken even when no
// such file exists (loading it is what fails then).
class PictureDialog final : public QFileDialog {
    Q_OBJECT
public:
    explicit PictureDialog(QWidget* parent);

    // The chosen files, full paths, in the dialog's order; the first is FileName.
    QStringList Files() const;

    // The preview pane's caption: " (WxH)" or "Picture:".
    QString PreviewCaption() const;
    bool PreviewButtonEnabled() const;

    // Opens the "Preview" window modally for the picture shown in the pane.
    void ShowPreviewWindow();

private:
    QStringList TypedFiles(const QString& text) const;
    void ShowPreviewOf(const QString& path);

    QLabel* caption_ = nullptr;
    QToolButton* previewButton_ = nullptr;
    PicturePreview* preview_ = nullptr;
    // The file the preview shows, as it was when read: the cursor and the
    // selection both announce a highlighted file, which is read only once.
    QString shownPath_;
    QDateTime shownModified_;
    qint64 shownBytes_ = -1;
};

} // namespace tavo
