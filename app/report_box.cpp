#include "app/report_box.h"

#include <QStringList>

namespace tavo {

ReportBox::ReportBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Read-only, yet with a caret: the keys move through the report and select it.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void ReportBox::AppendLines(const QList<QByteArray>& lines)
{
    if (lines.isEmpty())
        return;
    QStringList texts;
    texts.reserve(lines.size());
    for (const QByteArray& line : lines) {
        lines_.emplace_back(line.constData(), std::size_t(line.size()));
        texts.append(QString::fromUtf8(line));
    }
    // One paragraph a line, as appending them one by one gives.
    appendPlainText(texts.join(QChar::ParagraphSeparator));
}

void ReportBox::ClearLines()
{
    lines_.clear();
    clear();
}

} // namespace tavo
