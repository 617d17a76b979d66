// lisanza-report: the calculation of "Calcola" without a window.
//
//   lisanza-report [--code CODE] [--html PAGE] SHEET...
//
// Writes to standard output the bytes that "Salva risultati" would save for the
// resulting report. On a failure, standard output holds the report as far as it
// got, standard error the message as the error box shows it, and the exit
// status is 1; standard output that cannot be written is such a failure too.
// Usage errors exit with status 2. The number and date texts follow the locale
// that the environment chooses for each category (LC_ALL, LC_NUMERIC, LC_TIME,
// LANG).

#include <cstdio>
#include <string>
#include <vector>

#include "calculation.h"
#include "error.h"
#include "locale/locale_loader.h"
#include "text/number_text.h"
#include "report_html.h"

namespace {

constexpr const char* kStreamWriteError = "Stream write error";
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
        // A short count means the buffer could not be passed on (a full disk,
        // a closed pipe): no use measuring on.
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fwrite("\r\n", 1, 2, stdout) != 2)
            throw tavo::Error(kStreamWriteError);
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
            if (word == "--html" && htmlPage.empty())
                return UsageError("--html needs a file name");
        } else {
            return UsageError(("unknown or incomplete option " + word).c_str());
        }
    }
    if (sheets.empty())
        return UsageError("no sheet given");

    tavo::LoadLocaleSettings();

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    ConsoleView view(std::move(sheets), code);
    try {
        tavo::RunCalculation(view);
    } catch (const tavo::Error& error) {
        return Failure(tavo::ErrorBoxText(error.what()));
    }
    // The report is out before the page is written: a page sent to standard
    // output follows it there.
    if (std::fflush(stdout) != 0)
        return Failure(tavo::ErrorBoxText(kStreamWriteError));
    if (!htmlPage.empty()) {
        try {
            tavo::WriteNameplatePage(htmlPage, view.Result());
        } catch (const tavo::Error& error) {
            return Failure(tavo::ErrorBoxText(error.what()));
        }
    }
    return 0;
}
