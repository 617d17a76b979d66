#include "report_box.h"

namespace tavo {

ReportBox::ReportBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void ReportBox::AppendLine(const std::string& line)
{
    lines_.push_back(line);
    appendPlainText(QString::fromUtf8(line.data(), qsizetype(line.size())));
}

void ReportBox::ClearLines()
{
    lines_.clear();
    clear();
}

} // namespace tavo
