// lisanza-report: the calculation of "Calcola" without a window.
//
// The text form writes to standard output the bytes that "Salva risultati"
// would save for the resulting report, and stops at the first sheet that fails;
// the machine forms (csv, tsv, json) record every sheet, failed or not. Exit
// status 1 when a sheet failed or an output could not be written, 2 for a
// command line that cannot be run. Every message on standard error begins with
// "lisanza-report: ". The text form's numbers and date follow the locale that
// the environment chooses for each category (LC_ALL, LC_NUMERIC, LC_TIME, LANG).

#include <climits>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_svg.h"
#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/locale/locale_loader.h"
#include "measure/text/printable_path.h"
#include "output/nameplate_page_writer.h"
#include "tools/chart_records.h"
#include "tools/command_line.h"
#include "tools/interrupt_signals.h"
#include "tools/machine_forms.h"
#include "tools/machine_run.h"
#include "tools/messages.h"
#include "tools/page_target.h"
#include "tools/sheet_list.h"
#include "tools/text_run.h"

namespace {

using namespace tavo::report;

// Prints what --help or --version asks for.
int Print(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        Say("standard output: "
            + tavo::ErrorBoxText(tavo::messages::ErrorText(tavo::messages::kStreamWriteError)));
        return 1;
    }
    return 0;
}

tavo::SheetRef SheetRefOf(const SheetRecord& record)
{
    return tavo::SheetRef{record.path, record.page.value_or(1), record.pages};
}

// chart: where the run's chart goes, once every sheet is recorded (a sheet
// that failed is a gap in it).
std::optional<tavo::CalculationResult> RunMachine(const std::vector<tavo::SheetRef>& sheets,
                                                  const Options& options,
                                                  std::optional<tavo::chart::ChartRun>* chart)
{
    const std::unique_ptr<RecordSink> form =
        MakeRecordSink(options.form, stdout, options.threshold, options.margins.has_value());
    std::optional<ChartRecordSink> charted;
    if (chart != nullptr)
        charted.emplace(*form);
    RecordSink& sink = charted ? static_cast<RecordSink&>(*charted) : *form;
    try {
        const MachineOutcome outcome = RunMachineForm(
            sheets, options.code, options.threshold.value_or(tavo::ThresholdRule{}), sink,
            [](const SheetRecord& record) {
                Say(SheetFailureText(record.number, SheetRefOf(record), *record.failure));
            },
            [](const SheetRecord& record) {
                Say(SheetNoteText(record.number, SheetRefOf(record), record.note));
            },
            options.margins.value_or(tavo::SheetMargins{}));
        if (charted)
            *chart = charted->Chart();
        if (outcome.failed > 0)
            return std::nullopt;
        return tavo::CalculationResult{outcome.pooled->SheetCount, outcome.pooled->Density,
                                       outcome.pooled->WrittenMpx, options.code,
                                       outcome.threshold, outcome.margins};
    } catch (const tavo::Error& error) {
        std::fflush(stdout);
        Say("standard output: " + tavo::ErrorBoxText(error.what()));
        return std::nullopt;
    }
}

int Run(int argc, char* argv[])
{
    Options options;
    std::vector<tavo::SheetRef> sheets;
    try {
        options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.action == Options::Action::Help)
            return Print(HelpText());
        if (options.action == Options::Action::Version)
            return Print(VersionText());
        const std::vector<std::string> paths = AllSheets(options);
        if (paths.empty())
            throw UsageError("no sheet given; the lists hold no path");
        if (paths.size() > std::size_t(INT_MAX))
            throw UsageError("too many sheets");
        RejectFolders(paths);
        RejectPageOverInput(options, paths);
        // Every page of every file, in order: a document of several pages is
        // a sheet per page.
        sheets = tavo::SheetsOfFiles(paths);
        if (sheets.size() > std::size_t(INT_MAX))
            throw UsageError("too many sheets");
    } catch (const UsageError& error) {
        Say(error.what());
        return 2;
    }

    tavo::LoadLocaleSettings();

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    // The chart of --chart: the text form gives it after a completed run; the
    // machine forms after every sheet is recorded, failed ones too.
    const bool charted = !options.chartFile.empty();
    std::optional<tavo::chart::ChartRun> chart;
    std::optional<tavo::CalculationResult> result;
    if (options.form == OutputForm::Text) {
        tavo::chart::ChartRun textChart;
        result = RunTextForm(sheets, options.code,
                             options.threshold.value_or(tavo::ThresholdRule{}),
                             charted ? &textChart : nullptr,
                             options.margins.value_or(tavo::SheetMargins{}));
        if (result && charted)
            chart = std::move(textChart);
    } else {
        result = RunMachine(sheets, options, charted ? &chart : nullptr);
    }
    if (!result && !chart)
        return 1;
    // The report is out before the page is written: a page sent to standard
    // output follows it there.
    if (std::fflush(stdout) != 0) {
        Say("standard output: "
            + tavo::ErrorBoxText(tavo::messages::ErrorText(tavo::messages::kStreamWriteError)));
        return 1;
    }
    if (result && !options.htmlPage.empty()) {
        try {
            tavo::WriteNameplatePage(options.htmlPage, *result);
        } catch (const tavo::Error& error) {
            const std::string shown = tavo::ErrorBoxText(error.what());
            // "Cannot create file PAGE." names the page; a write error does not.
            if (error.Kind() == tavo::ErrorKind::CannotCreateFile)
                Say(shown);
            else
                Say("page " + tavo::PrintablePath(options.htmlPage) + ": " + shown);
            return 1;
        }
    }
    if (chart) {
        try {
            tavo::chart::WriteChartSvgFile(options.chartFile, *chart);
        } catch (const tavo::Error& error) {
            const std::string shown = tavo::ErrorBoxText(error.what());
            if (error.Kind() == tavo::ErrorKind::CannotCreateFile)
                Say(shown);
            else
                Say("chart " + tavo::PrintablePath(options.chartFile) + ": " + shown);
            return 1;
        }
    }
    return result ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareSignalsForSaving();
    // A failure no step expected ends the tool here, with its message and
    // status 1, never without a word.
    try {
        return Run(argc, argv);
    } catch (...) {
        std::fflush(stdout);
        Say(tavo::ErrorBoxText(tavo::ExceptionText(std::current_exception())));
        return 1;
    }
}
