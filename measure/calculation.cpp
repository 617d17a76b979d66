#include "calculation.h"

#include <optional>
#include <vector>

#include "error.h"
#include "error_messages.h"
#include "measuring_pool.h"
#include "printable_path.h"
#include "product.h"
#include "sheet.h"
#include "text/number_text.h"

namespace tavo {

namespace {

// The run's constants are held as single-precision values and widened before use;
// all three are exact.
constexpr float kDivisor = 0.5f;
constexpr float kMilli = 1000.0f;
constexpr float kMega = 1000000.0f;

Extended Divide(Extended dividend, Extended divisor)
{
    if (dividend == 0 && divisor == 0)
        throw Error(messages::kInvalidFloatingPointOperation);
    return dividend / divisor;
}

// ΣB or ΣT: the counts come back from their texts, first to last.
Extended SumOf(const std::vector<std::string>& countTexts)
{
    Extended sum = 0;
    for (const std::string& text : countTexts)
        sum += StrToFloat(text);
    return sum;
}

void AppendHeader(CalculationView& view)
{
    view.AppendReportLine(ReportTitleLine());
    view.AppendReportLine("Calcolo della lisanza (teoria 1.0) - " + DateToStr(view.CurrentDate()));
    view.AppendReportLine(std::string(40, '-'));
    view.AppendReportLine("");
    view.AppendReportLine("N. di files processati: " + view.CountLabelText());
    view.AppendReportLine("");
}

} // namespace

void PooledCounts::Add(const SheetFigures& sheet)
{
    blackCounts_.push_back(FloatToStr(sheet.BlackPixels));
    pixelTotals_.push_back(FloatToStr(sheet.TotalPixels));
}

PooledFigures PooledCounts::Pool() const
{
    PooledFigures pooled;
    pooled.SheetCount = SheetCount();
    pooled.BlackSum = SumOf(blackCounts_);
    pooled.TotalSum = SumOf(pixelTotals_);
    const Extended ratio = Divide(pooled.BlackSum, pooled.TotalSum);
    // Two steps, each rounded: the division by 0.5, then the multiplication by 1000.
    pooled.Density = ratio / Extended(kDivisor) * Extended(kMilli);
    pooled.WrittenMpx = pooled.BlackSum / Extended(kMega);
    pooled.TotalMpx = pooled.TotalSum / Extended(kMega);
    return pooled;
}

std::string ReportTitleLine()
{
    return std::string("TAVO ") + kVersion + " - by Orvanni - " + kMakerHost;
}

namespace {

void Run(CalculationView& view, const std::stop_token& stop)
{
    // An empty list changes nothing at all.
    if (view.RowCount() == 0)
        return;

    view.ClearReport();
    PooledCounts counts;

    const std::int32_t sheetCount = view.RowCount();
    view.SetProgressMaximum(sheetCount);
    view.SetStatus("Processo le immagini ...");
    AppendHeader(view);

    // With two sheets or more, the sheets are measured on threads of their
    // own, a few ahead of the one reported here; the report, its failures and
    // the column steps keep their order.
    SheetPicture picture;
    std::optional<MeasuringPool> ahead;
    if (sheetCount >= 2)
        ahead.emplace(MeasuringPool::MachineThreads(), stop);
    const auto step = [&view, &stop] {
        view.ProcessMessages();
        ThrowIfStopped(stop);
    };
    for (std::int32_t row = 0; row < sheetCount; ++row) {
        const std::int32_t k = row + 1;
        view.SetStatus("Sto processando l'immagine " + IntToStr(k) + " di " +
                       IntToStr(view.RowCount()) + " ...");

        const SheetRef sheet = view.RowSheet(row);
        std::int32_t width = 0;
        std::int32_t height = 0;
        if (ahead) {
            ahead->OfferAhead(row, sheetCount,
                              [&view](std::int32_t r) { return view.RowSheet(r); });
            const MeasuringPool::Size size = ahead->TakeSize(row);
            width = size.width;
            height = size.height;
        } else {
            LoadSheet(picture, sheet);
            width = picture.Width();
            height = picture.Height();
        }
        view.AppendReportLine("#" + IntToStr(k) + " - Nome file: "
                              + PrintablePath(SheetText(sheet)));
        view.AppendReportLine("Larghezza immagine: " + IntToStr(width) + "px");
        view.AppendReportLine("Altezza immagine: " + IntToStr(height) + "px");

        const std::int32_t black =
            ahead ? ahead->TakeCount(row, step) : CountWrittenPixels(picture, step);
        // The load guarantees that the pixel total fits a 32-bit signed product.
        const std::int32_t total = width * height;
        view.AppendReportLine("Nero: " + FloatToStr(black) + " px");
        view.AppendReportLine("Totale: " + FloatToStr(total) + " px");

        // A sheet without pixels fails here, after its count and total are written.
        const SheetFigures figures = FormSheetFigures(black, width, height);
        view.AppendReportLine("Rapporto scritto / foglio: " + FloatToStr(figures.Ratio));
        view.AppendReportLine("Lisanza: " + FloatToStr(figures.Density) + " VoK = " +
                              FloatToStr(figures.MilliDensity) + " mVoK");

        counts.Add(figures);
        view.SheetMeasured(row, sheet, width, height, figures);

        view.AppendReportLine("");
        view.AppendReportLine(std::string(19, '-'));
        view.AppendReportLine("");
        step();
        view.SetProgressPosition(k);
    }

    view.SetStatus("Calcolo della densit\xC3\xA0 media...");
    const PooledFigures pooled = counts.Pool();

    view.SetResultsLabel(FloatToStr(pooled.Density) + " mVoK");
    view.AppendReportLine("Scritto: " + FloatToStr(pooled.WrittenMpx) + " Mpx");
    view.AppendReportLine("Totale: " + FloatToStr(pooled.TotalMpx) + " Mpx");
    view.AppendReportLine("Lisanza media: " + view.ResultsLabel());

    view.EnableResultButtons();
    view.StoreResult({view.RowCount(), pooled.Density, pooled.WrittenMpx, view.SheetCodeText()});
    view.SetStatus("Finito.");
}

} // namespace

void RunCalculation(CalculationView& view, std::stop_token stop)
{
    try {
        Run(view, stop);
    } catch (const RunStopped&) {
        // Stopped on request: the view stays as the run left it.
    }
}

} // namespace tavo
