#include "app/picture_dialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "app/icons.h"
#include "app/path_bytes.h"
#include "app/picture_preview.h"
#include "app/picture_preview_window.h"
#include "app/typed_names.h"
#include "measure/sheet_kind.h"
#include "output/default_error_box.h"
#include "output/file_dialog_columns.h"
#include "viewer/picture_overview.h"

namespace tavo {

QStringList SheetNameFilters()
{
    QStringList all;
    QStringList each;
    for (const SheetFormat& format : SheetFormats()) {
        if (!format.measured) {
            continue;
        }
        QStringList patterns;
        for (std::string_view extension : format.extensions) {
            patterns << QStringLiteral("*.") + QString::fromLatin1(extension.data(),
                                                   static_cast<qsizetype>(extension.size()));
        }
        all << patterns;
        const std::string_view shown = format.filterName.empty() ? format.name : format.filterName;
        const QString name =
            QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
        each << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
    }
    return QStringList{QStringLiteral("Fogli (%1)").arg(all.join(QLatin1Char(' ')))} + each;
}

PictureDialog::PictureDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file must be taken as it is, which only the
    // any-file mode allows; its views are widened to take several files.
    setFileMode(QFileDialog::AnyFile);
    for (const char* name : {"listView", "treeView"}) {
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name))) {
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    // Every form the measurement reads first, so all scans show, then each.
    setNameFilters(SheetNameFilters());
    setSizeGripEnabled(true);

    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("previewPane"));
    caption_ = new QLabel(pane);
    previewButton_ = new QToolButton(pane);
    previewButton_->setIcon(MagnifierIcon());
    previewButton_->setToolTip(QStringLiteral("Preview"));
    previewButton_->setAutoRaise(true);
    preview_ = new PicturePreview(pane);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(caption_, 1);
    top->addWidget(previewButton_);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(4, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(preview_, 1);

    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"))) {
        splitter->addWidget(pane);
        splitter->setStretchFactor(splitter->indexOf(pane), 0);
    } else if (auto* grid = layout()) {
        grid->addWidget(pane);
    }

    // The highlighted file: the one the cursor moved to, or the one just
    // added to the selection (also when the program selects it).
    connect(this, &QFileDialog::currentChanged, this,
        [this](const QString& path) { Guarded([&] { ShowPreviewOf(path); }); });
    if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                const QModelIndexList indexes = selected.indexes();
                if (!indexes.isEmpty()) {
                    const QString path =
                        indexes.last().data(QFileSystemModel::FilePathRole).toString();
                    Guarded([&] { ShowPreviewOf(path); });
                }
            });
    }
    const auto showWindow = [this] { Guarded([this] { ShowPreviewWindow(); }); };
    connect(previewButton_, &QToolButton::clicked, this, showWindow);
    connect(preview_, &PicturePreview::DoubleClicked, this, showWindow);
    ShowPreviewOf(QString());
    resize(760, 420);
    FitFileDialogColumns(this);
}

// The chosen files. The dialog itself gives the files highlighted in its list
// or, when none is, the names typed in its file-name field. Of several typed
// names it keeps only those of existing files, which it highlights; the names
// typed are then taken instead, so that a missing file is kept too and fails
// only when it is loaded. A field that shows the highlighted files just as the
// dialog wrote them names those files, whatever their names hold.
QStringList PictureDialog::Files() const
{
    const QStringList chosen = selectedFiles();
    const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = field != nullptr ? field->text().trimmed() : QString();
    QStringList chosenNames;
    for (const QString& file : chosen) {
        chosenNames << QFileInfo(file).fileName();
    }
    if (!chosen.isEmpty() && text == JoinedNames(chosenNames)) {
        return chosen;
    }
    const QStringList typed = TypedFiles(text);
    return typed.size() > chosen.size() ? typed : chosen;
}

// The names typed, taken relative to the folder shown.
QStringList PictureDialog::TypedFiles(const QString& text) const
{
    const QDir folder = directory();
    QStringList files;
    for (QString name : SplitTypedNames(text)) {
        if (name.startsWith(QLatin1String("~/"))) {
            name = QDir::home().filePath(name.mid(2));
        }
        files << QDir::cleanPath(folder.absoluteFilePath(name));
    }
    return files;
}

QString PictureDialog::PreviewCaption() const
{
    return caption_->text();
}

bool PictureDialog::PreviewButtonEnabled() const
{
    return previewButton_->isEnabled();
}

void PictureDialog::SetPreviewLoader(PreviewLoader loader)
{
    loader_ = std::move(loader);
}

// The highlighted file as the calculation would load it, reduced by our own
// reader: every sheet that can be measured previews, in memory that does not
// grow with the sheet.
void PictureDialog::ShowPreviewOf(const QString& path)
{
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 bytes = file.isFile() ? file.size() : -1;
    const bool shownAlready =
        path == shownPath_ && modified == shownModified_ && bytes == shownBytes_;
    if (!path.isEmpty() && shownAlready) {
        return;
    }
    shownPath_ = path;
    shownModified_ = modified;
    shownBytes_ = bytes;

    if (path.isEmpty() || !file.isFile()) {
        previewLoad_.Stop();
        ShowPreview({});
        return;
    }
    ShowPreview({});
    preview_->ShowLoading();
    PreviewLoader loader = loader_;
    if (!loader) {
        loader = [](const std::string& bytes, const std::stop_token& stop) {
            return viewer::LoadPicturePreview(bytes, viewer::kOverviewLongSide, stop);
        };
    }
    // The read has its own copies of the path and the loader; only what it
    // hands back, run here while the dialog is, touches the dialog.
    previewLoad_.Start([this, loader, pathBytes = PathBytes(path)](std::stop_token stop) {
        auto shown = std::make_shared<viewer::PicturePreviewData>(loader(pathBytes, stop));
        return [this, shown] { ShowPreview(*shown); };
    });
}

void PictureDialog::ShowPreview(const viewer::PicturePreviewData& shown)
{
    preview_->SetPicture(shown.picture, shown.sheetSize);
    previewButton_->setEnabled(!shown.picture.isNull());
    caption_->setText(shown.picture.isNull()
            ? QStringLiteral("Picture:")
            : QStringLiteral(" (%1x%2)")
                  .arg(shown.sheetSize.width())
                  .arg(shown.sheetSize.height()));
}

// Closed, the dialog reads nothing: a read under way stops, and the file is
// read again when the dialog opens on it once more.
void PictureDialog::done(int result)
{
    if (previewLoad_.Busy()) {
        previewLoad_.Stop();
        shownPath_.clear();
        ShowPreview({});
    }
    QFileDialog::done(result);
}

void PictureDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    if (!shownPath_.isEmpty() || event->spontaneous()) {
        return;
    }
    if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
        const QModelIndex current = list->currentIndex();
        if (current.isValid()) {
            const QString path = current.data(QFileSystemModel::FilePathRole).toString();
            Guarded([&] { ShowPreviewOf(path); });
        }
    }
}

void PictureDialog::ShowPreviewWindow()
{
    if (preview_->Picture().isNull()) {
        return;
    }
    PicturePreviewWindow window(preview_->Picture(), this, preview_->NaturalSize());
    window.exec();
}

} // namespace tavo
