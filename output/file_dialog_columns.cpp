#include "output/file_dialog_columns.h"

#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QScrollBar>
#include <QLocale>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace tavo {

namespace {

// The room a view's cell leaves beside its text, on both sides together.
int CellMargins(const QWidget* view)
{
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

// The widest text the size column shows: the file system model writes sizes
// with the system locale's data sizes.
int WidestSizeText(const QWidget* view)
{
    const QLocale locale = QLocale::system();
    const qint64 samples[] = {1023, 1023 * 1024 + 1000, qint64(1023.9 * 1024 * 1024),
        qint64(1023.9 * 1024 * 1024 * 1024)};
    int widest = 0;
    for (const qint64 bytes : samples) {
        widest = std::max(widest, view->fontMetrics().horizontalAdvance(
                                      locale.formattedDataSize(bytes)));
    }
    return widest;
}

void FitDetailColumns(QTreeView* tree)
{
    QHeaderView* header = tree->header();
    constexpr int kSizeColumn = 1;
    for (int column = 1; column < header->count(); ++column) {
        int need = header->sectionSizeHint(column); // the caption's
        if (column == kSizeColumn) {
            need = std::max(need, WidestSizeText(tree) + CellMargins(tree));
        }
        if (header->sectionSize(column) < need) {
            header->resizeSection(column, need);
        }
    }
}

void FitPlaces(QListView* places)
{
    auto* splitter = qobject_cast<QSplitter*>(places->parentWidget());
    if (splitter == nullptr || splitter->indexOf(places) != 0 || splitter->count() < 2) {
        return;
    }
    const int need = places->sizeHintForColumn(0) + 2 * places->frameWidth()
        + CellMargins(places);
    QList<int> sizes = splitter->sizes();
    const int more = need - sizes[0];
    if (more <= 0) {
        return;
    }
    sizes[0] += more;
    splitter->setSizes(sizes);
}

// Before the dialog first shows (and so before it is placed), widens it until
// its list shows every column, the room for a scroll bar included.
class WidenToTheColumns final : public QObject {
public:
    WidenToTheColumns(QFileDialog* dialog, QTreeView* files) : QObject(dialog), files_(files) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || watched != parent()) {
            return false;
        }
        auto* dialog = static_cast<QFileDialog*>(parent());
        const int scrollBar = files_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
            files_);
        // The layout shares out what the dialog gains: a few rounds at most.
        // (In the list view the columns are not shown.)
        for (int round = 0; round < 4 && files_->isVisible(); ++round) {
            const int visible = files_->viewport()->width()
                + (files_->verticalScrollBar()->isVisible() ? 0 : -scrollBar);
            const int missing = files_->header()->length() - visible;
            if (missing <= 0) {
                break;
            }
            dialog->resize(dialog->width() + missing, dialog->height());
            if (dialog->layout() != nullptr) {
                dialog->layout()->activate();
            }
        }
        dialog->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QTreeView* files_;
};

} // namespace

void FitFileDialogColumns(QFileDialog* dialog)
{
    auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (files != nullptr) {
        FitDetailColumns(files);
        dialog->installEventFilter(new WidenToTheColumns(dialog, files));
    }
    if (auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"))) {
        FitPlaces(places);
    }
}

} // namespace tavo
