#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "measure/text/extended.h"
#include "testing/sheet_writer.h"
#include "testing/shell_recorder.h"

namespace tavo {
class ScopedShell;
class TfrmMain;
} // namespace tavo

namespace tavo::testing {

class ScratchSettings;

// The shell of a main-window test: records the boxes and what would have
// been opened, and for each default error box how many report lines the
// window held at that moment.
class MainWindowShell final : public ShellRecorder {
public:
    using ShellRecorder::ShellRecorder;

    void DefaultErrorBox(const QString& text) override;

    const TfrmMain* window = nullptr;
    std::vector<std::size_t> reportLinesAtBox;
};

// The main window as a window test meets it: started as a first start (with
// settings of its own, never the user's), a scratch folder for its sheets,
// the boxes recorded and not shown, nothing handed to the desktop. A test
// class keeps one, opens it in init() and closes it in cleanup().
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // Makes and shows the window (the first time, after loading Qt's own
    // translations as the program does at start-up); whether it showed.
    bool Open();
    // Ends the test: the window goes, and so does everything else. Says what
    // the test left behind (an answer whose dialog never came, a dialog still
    // open), empty when nothing.
    QString Close();

    TfrmMain& Window() { return *window_; }
    // The window goes away, as at the program's end, before the test's.
    void DropWindow();
    // The scratch folder, and a file's path in it.
    QString FolderPath() const { return folder_->path(); }
    QString File(const QString& name) const { return folder_->filePath(name); }
    MainWindowShell& Shell() { return *shell_; }
    // The settings of a first start again, for the windows made from here on.
    void FreshSettings();

    // A sheet in the scratch folder: width x height, its first `black` pixels
    // black; its path.
    QString Sheet(const QString& name, int width, int height, std::int64_t black,
                  SheetForm form = SheetForm::Rgb24);
    // Adds files through the real picture dialog, typed into its name field.
    void AddThroughDialog(const QString& typed, const QString& folder = QString());
    void ClickRow(int row);
    // Presses "Calcola" and waits for the run's end; whether it came.
    bool Calculate(int timeoutMs = 60000);
    // The default error boxes the shell was asked for, in order.
    QStringList DefaultErrors() const;

    // What the window keeps to itself: the row it remembers as selected, and
    // the last result stored for the nameplate.
    std::int32_t SelectedIndex() const;
    struct StoredResult {
        std::int32_t pageCount = 0;
        Extended density = 0;
        Extended writtenMpx = 0;
        std::string sheetCode;
    };
    StoredResult Stored() const;
    // Forgets the stored sheet code, to see the next run store it again.
    void ForgetSheetCode();

private:
    std::unique_ptr<ScratchSettings> settings_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<MainWindowShell> shell_;
    std::unique_ptr<ScopedShell> shellInstalled_;
    std::unique_ptr<TfrmMain> window_;
};

} // namespace tavo::testing
