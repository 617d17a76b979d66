#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavo {

namespace {

// Qt 6 asks for the file dialogs' kinds of entry ("Folder", "Drive", "Unknown")
// under a context of their own, which Debian's Italian catalogue, made for an
// earlier Qt, does not hold; it holds the same texts under the file dialog's
// context. Asked before the catalogue, this gives the catalogue's own answer
// when it has one, else the file dialog's.
class MovedFileTypeTexts final : public QTranslator {
public:
    MovedFileTypeTexts(const QTranslator* catalogue, QObject* parent)
        : QTranslator(parent), catalogue_(catalogue)
    {
    }

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        const QString own = catalogue_->translate(context, source, disambiguation, n);
        return own.isEmpty() ? catalogue_->translate("QFileDialog", source, nullptr, n) : own;
    }

    bool isEmpty() const override { return false; }

private:
    const QTranslator* catalogue_;
};

} // namespace

bool LoadQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_it"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, so asked first.
    QCoreApplication::installTranslator(
        new MovedFileTypeTexts(translator, QCoreApplication::instance()));
    return true;
}

} // namespace tavo
