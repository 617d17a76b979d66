/*
 * Sets up and takes down the surroundings of a main window test and gives access to the window in
 * between. Open builds settings, folder, shell and window in that order, and Close removes the
 * window first, as it works with the others. Between the two, sheets are written to the scratch
 * folder, the window is driven through its own buttons, and the recorded error boxes and stored
 * results are read back.
 */
#include "testing/main_window_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/frmMainUnit.h"
#include "app/qt_translations.h"
#include "app/report_box.h"
#include "output/desktop_shell.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"
#include "testing/scratch_settings.h"

namespace tavo::testing {

// Counts the lines before recording the box; with the window already dropped the count is 0.
void MainWindowShell::DefaultErrorBox(const QString& text)
{
    reportLinesAtBox.push_back(window != nullptr ? window->mem->Lines().size() : 0);
    ShellRecorder::DefaultErrorBox(text);
}

MainWindowFixture::MainWindowFixture() = default;

// Covers a test that never reached Close; after one that did, the members are already empty.
MainWindowFixture::~MainWindowFixture()
{
    Close();
}

bool MainWindowFixture::Open()
{
    // Static, so the translations load once per process and later calls reuse that result.
    static const bool translated = LoadQtTranslations();
    settings_ = std::make_unique<ScratchSettings>();
    folder_ = std::make_unique<QTemporaryDir>();
    shell_ = std::make_unique<MainWindowShell>();
    // Installed before the window is made, so that its constructor already meets the recording
    // shell.
    shellInstalled_ = std::make_unique<ScopedShell>(*shell_);
    window_ = std::make_unique<TfrmMain>();
    shell_->window = window_.get();
    window_->show();
    return translated && folder_->isValid() && QTest::qWaitForWindowExposed(window_.get());
}

QString MainWindowFixture::Close()
{
    QStringList left;
    if (const int waiting = ForgetPendingAnswers(); waiting != 0) {
        left << QStringLiteral("%1 answer(s) waited for a dialog that never came").arg(waiting);
    }
    DropWindow();
    // The installation refers to the shell, so it must go first.
    shellInstalled_.reset();
    shell_.reset();
    // Asked after the window has gone, taking its child dialogs along, so this finds a dialog that
    // outlived it.
    if (QApplication::activeModalWidget() != nullptr) {
        left << QStringLiteral("a dialog was left open");
    }
    folder_.reset();
    settings_.reset();
    return left.join(QStringLiteral("; "));
}

void MainWindowFixture::DropWindow()
{
    if (shell_ != nullptr) {
        // Cleared before the window is destroyed, or an error box raised meanwhile would read a
        // window half gone.
        shell_->window = nullptr;
    }
    window_.reset();
}

void MainWindowFixture::FreshSettings()
{
    settings_ = std::make_unique<ScratchSettings>();
}

QString MainWindowFixture::Sheet(const QString& name, int width, int height, std::int64_t black,
                                 SheetForm form)
{
    const QString path = folder_->filePath(name);
    WriteSheetFile(path, width, height, black, form);
    return path;
}

void MainWindowFixture::AddThroughDialog(const QString& typed, const QString& folder)
{
    // The answer must be waiting before the click, which may not return until the dialog is
    // closed.
    AnswerFileDialog(typed, folder);
    window_->Button1->click();
}

void MainWindowFixture::ClickRow(int row)
{
    // Qualified because the member of the same name hides the free function.
    testing::ClickRow(*window_, row);
}

bool MainWindowFixture::Calculate(int timeoutMs)
{
    return RunAndWait(*window_, timeoutMs);
}

QStringList MainWindowFixture::DefaultErrors() const
{
    QStringList texts;
    for (const auto& event : shell_->events) {
        if (event.kind == ShellRecorder::Kind::DefaultErrorBox) {
            texts << event.text;
        }
    }
    return texts;
}

std::int32_t MainWindowFixture::SelectedIndex() const
{
    return window_->FSelectedIndex;
}

MainWindowFixture::StoredResult MainWindowFixture::Stored() const
{
    // The order must follow the fields of StoredResult.
    return {window_->FPageCount, window_->FDensity, window_->FWrittenMpx, window_->FSheetCode};
}

void MainWindowFixture::ForgetSheetCode()
{
    window_->FSheetCode.clear();
}

} // namespace tavo::testing
