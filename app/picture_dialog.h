#pragma once

#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

class QLabel;
class QToolButton;

namespace tavo {

// Where the preview area draws a picture: centred at its natural size when it
// fits both ways, otherwise scaled with its proportions kept, to the area's
// full width when the picture is wider than tall, else to its full height,
// from the area's top-left corner. Where that would run past the area's other
// side (a page in a narrow pane), it is scaled to that side instead, so the
// whole picture always shows.
QRect PreviewPlacement(QSize picture, QSize area);

// The size the "Preview" window opens at: the picture's natural size when it
// fits the room, otherwise scaled down with its proportions kept.
QSize PreviewWindowSize(QSize picture, QSize room);

// A picture drawn into a rectangle of any size, reduced by averaging (so thin
// strokes stay visible) and kept for the next paint at the same size.
class ScaledPicture {
public:
    void Set(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    const QImage& ScaledTo(QSize size);

private:
    QImage picture_;
    QImage scaled_;
};

// The preview area beside the dialog's file list.
class PicturePreview final : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);

    // A null picture shows "(None)". The picture may be a reduction of the
    // sheet; it is placed as the sheet's natural size (by default its own) asks.
    void SetPicture(const QImage& picture, QSize naturalSize = QSize());
    const QImage& Picture() const { return picture_.Picture(); }
    QSize NaturalSize() const { return naturalSize_; }

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ScaledPicture picture_;
    QSize naturalSize_;
};

// The "Preview" window: the picture at its natural size (by default its own),
// or scaled down keeping its proportions when that does not fit the screen;
// stretched to fill the window when the user resizes it. Esc closes it.
class PicturePreviewWindow final : public QDialog {
    Q_OBJECT
public:
    PicturePreviewWindow(const QImage& picture, QWidget* parent, QSize naturalSize = QSize());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaledPicture picture_;
};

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
    QStringList TypedFiles() const;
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
