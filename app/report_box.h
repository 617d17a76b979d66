#pragma once

#include <QByteArray>
#include <QList>
#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace tavo {

// The read-only report box. It keeps the lines exactly as they were appended
// (UTF-8 bytes) beside their display, so saving writes what the run wrote.
class ReportBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReportBox(QWidget* parent = nullptr);

    void AppendLines(const QList<QByteArray>& lines); // laid out once
    void ClearLines();
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

} // namespace tavo
