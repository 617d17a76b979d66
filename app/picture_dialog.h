#pragma once

#include <QDateTime>
#include <QFileDialog>
#include <QStringList>

#include <functional>
#include <stop_token>
#include <string>

#include "viewer/background_load.h"
#include "viewer/picture_overview.h"

class QLabel;
class QToolButton;

namespace tavo {

class PicturePreview;

// The dialog's file filters: every kind the measurement reads first, then each
// kind of its own ("Bitmaps (*.bmp)", "TIFF (*.tif *.tiff)", ...), from the
// table of sheet formats.
QStringList SheetNameFilters();

// The picture dialog of "Aggiungi ...": a file dialog with a preview pane.
// Several files may be chosen at once, and a typed name is taken even when no
// such file exists (loading it is what fails then).
//
// The highlighted file's preview is read off the window's thread, the pane
// saying "Caricamento ..." meanwhile, so that a huge scan never holds up the
// dialog; highlighting another file or closing the dialog stops it, and a
// stopped read never shows.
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

    // How a preview is read: LoadPicturePreview, or a test's stand-in. It
    // runs on a thread of its own.
    using PreviewLoader =
        std::function<viewer::PicturePreviewData(const std::string& path, const std::stop_token&)>;
    void SetPreviewLoader(PreviewLoader loader);
    // A preview is being read for the highlighted file.
    bool PreviewLoading() const { return previewLoad_.Busy(); }
    // Reads not ended yet, stopped ones too.
    int PreviewReadsRunning() const { return previewLoad_.Running(); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList TypedFiles(const QString& text) const;
    void ShowPreviewOf(const QString& path);
    void ShowPreview(const viewer::PicturePreviewData& shown);

    QLabel* caption_ = nullptr;
    QToolButton* previewButton_ = nullptr;
    PicturePreview* preview_ = nullptr;
    // The file the preview shows, as it was when read: the cursor and the
    // selection both announce a highlighted file, which is read only once.
    QString shownPath_;
    QDateTime shownModified_;
    qint64 shownBytes_ = -1;
    PreviewLoader loader_;
    viewer::BackgroundLoad previewLoad_; // last: stopped and waited for first
};

} // namespace tavo
