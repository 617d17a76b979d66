// lisanza-report: the calculation of "Calcola" without a window.
//
//   lisanza-report [--code CODE] [--html PAGE] SHEET...
//
// Writes to standard output the bytes that "Salva risultati" would save for the
// resulting report. On a failure, standard output holds the report as far as it
// got, standard error the message as the error box shows it, and the exit
// status is 1. Usage errors exit with status 2.
//
// The tool itself holds no Qt. In the plain C locale the locale settings are
// the built-in defaults; otherwise, and for the nameplate page, it loads its
// Qt module (report_qt_module.h) from its own directory. When that module
// cannot be loaded it says so and exits with status 2, before any output.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "calculation.h"
#include "error.h"
#include "locale_settings.h"
#include "number_text.h"
#include "plain_c_locale.h"
#include "report_qt_loader.h"

namespace {

constexpr const char* kUsage = "usage: lisanza-report [--code CODE] [--html PAGE] SHEET...";

// The report goes straight to standard output, line by line, so that a failure
// leaves on it whatever the run had written.
class ConsoleView final : public tavo::CalculationView {
public:
    ConsoleView(std::vector<std::string> sheets, std::string code)
        : sheets_(std::move(sheets)), countText_(tavo::IntToStr(std::int32_t(sheets_.size()))),
          code_(std::move(code))
    {
    }

    std::int32_t RowCount() override { return std::int32_t(sheets_.size()); }
    std::string RowPath(std::int32_t row) override { return sheets_[std::size_t(row)]; }
    std::string CountLabelText() override { return countText_; }
    std::string SheetCodeText() override { return code_; }

    void ClearReport() override {}
    void AppendReportLine(const std::string& line) override
    {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fwrite("\r\n", 1, 2, stdout);
    }
    void SetStatus(const std::string&) override {}
    void SetProgressMaximum(std::int32_t) override {}
    void SetProgressPosition(std::int32_t) override {}
    void SetResultsLabel(const std::string& text) override { results_ = text; }
    std::string ResultsLabel() override { return results_; }
    void EnableResultButtons() override {}
    void StoreResult(const tavo::CalculationResult& result) override { result_ = result; }
    void ProcessMessages() override {}
    tavo::CivilDate CurrentDate() override { return tavo::Today(); }

    const tavo::CalculationResult& Result() const { return result_; }

private:
    std::vector<std::string> sheets_;
    std::string countText_;
    std::string code_;
    std::string results_;
    tavo::CalculationResult result_;
};

int UsageError(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "lisanza-report: %s\n", problem);
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
}

// The tool cannot run as asked (its Qt module is missing or broken).
int SetupError(const std::string& problem)
{
    std::fprintf(stderr, "lisanza-report: %s\n", problem.c_str());
    return 2;
}

// A failed run: standard output keeps the report so far.
int Failure(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    std::string code = "0";
    std::string htmlPage;
    std::vector<std::string> sheets;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
            sheets.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--help" || word == "-h") {
            std::printf("%s\n", kUsage);
            return 0;
        } else if ((word == "--code" || word == "--html") && i + 1 < argc) {
            (word == "--code" ? code : htmlPage) = argv[++i];
        } else {
            return UsageError(("unknown or incomplete option " + word).c_str());
        }
    }
    if (sheets.empty())
        return UsageError("no sheet given");

    const bool plainC = tavo::IsPlainCLocale(environ);
    std::optional<tavo::report_qt::Module> qt;
    std::string failure;
    if (!plainC || !htmlPage.empty()) {
        qt = tavo::report_qt::LoadModule(REPORT_QT_MODULE, failure);
        if (!qt)
            return SetupError(failure);
    }
    if (plainC) {
        tavo::SetLocaleSettings(tavo::LocaleSettings{});
    } else {
        tavo::LocaleSettings settings;
        if (qt->loadLocaleSettings(&settings, &failure) != tavo::report_qt::kDone)
            return SetupError("cannot read the locale settings: " + failure);
        tavo::SetLocaleSettings(std::move(settings));
    }

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    ConsoleView view(std::move(sheets), code);
    try {
        tavo::RunCalculation(view);
    } catch (const tavo::Error& error) {
        return Failure(tavo::ErrorBoxText(error.what()));
    }
    if (qt && !htmlPage.empty()) {
        const int status = qt->writeNameplatePage(htmlPage.c_str(), &view.Result(),
                                                  tavo::CurrentLocaleSettings().get(), &failure);
        if (status == tavo::report_qt::kFailed)
            return Failure(tavo::ErrorBoxText(failure));
        if (status != tavo::report_qt::kDone)
            return Failure("lisanza-report: cannot write " + htmlPage + ": " + failure);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
