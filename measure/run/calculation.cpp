#include "measure/run/calculation.h"

#include <optional>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/grey_note.h"
#include "measure/pixels/otsu_threshold.h"
#include "measure/product.h"
#include "measure/run/measuring_pool.h"
#include "measure/sheet.h"
#include "measure/text/number_text.h"
#include "measure/text/printable_path.h"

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

std::string ThresholdRuleText(const ThresholdRule& rule, std::optional<std::uint8_t> pooled)
{
    switch (rule.kind) {
    case ThresholdRule::Kind::Black:
        return "";
    case ThresholdRule::Kind::Fixed:
        return "fissa a " + IntToStr(rule.fixed);
    case ThresholdRule::Kind::Otsu:
        return "Otsu per foglio";
    case ThresholdRule::Kind::OtsuPooled:
        return pooled ? "Otsu per documento, " + IntToStr(*pooled) : "Otsu per documento";
    }
    return "";
}

namespace {

// A sheet as measured: its size and its count (with its histogram under a
// threshold, or when a grey-scan look was asked for and taken).
struct MeasuredSheet {
    SheetRef sheet;
    std::int32_t width = 0;
    std::int32_t height = 0;
    MeasuringPool::Counted counted;
};

class SheetMeasurer {
public:
    SheetMeasurer(CalculationView& view, const std::stop_token& stop, std::int32_t sheetCount,
                  MeasuringPool::Reading reading, const SheetMargins& margins)
        : view_(view), stop_(stop), sheetCount_(sheetCount), reading_(reading), margins_(margins)
    {
        // With two sheets or more, the sheets are measured on threads of
        // their own, a few ahead of the one reported here; the report, its
        // failures and the column steps keep their order.
        if (sheetCount >= 2)
            ahead_.emplace(MeasuringPool::MachineThreads(), stop, reading, margins);
    }

    void Step()
    {
        view_.ProcessMessages();
        ThrowIfStopped(stop_);
    }

    MeasuredSheet Load(std::int32_t row)
    {
        MeasuredSheet measured;
        measured.sheet = view_.RowSheet(row);
        if (ahead_) {
            ahead_->OfferAhead(row, sheetCount_,
                               [this](std::int32_t r) { return view_.RowSheet(r); });
            const MeasuringPool::Size size = ahead_->TakeSize(row);
            measured.width = size.width;
            measured.height = size.height;
        } else {
            LoadSheet(picture_, measured.sheet);
            measured.width = picture_.Width();
            measured.height = picture_.Height();
        }
        return measured;
    }

    void Count(std::int32_t row, MeasuredSheet& measured)
    {
        const auto step = [this] { Step(); };
        measured.counted = ahead_ ? ahead_->TakeCounted(row, step)
                                  : MeasuringPool::Count(picture_, reading_, margins_, step,
                                                         [this] { ThrowIfStopped(stop_); });
    }

private:
    CalculationView& view_;
    const std::stop_token& stop_;
    const std::int32_t sheetCount_;
    const MeasuringPool::Reading reading_;
    const SheetMargins margins_;
    SheetPicture picture_;
    std::optional<MeasuringPool> ahead_;
};

void AppendNameLines(CalculationView& view, std::int32_t k, const MeasuredSheet& measured)
{
    view.AppendReportLine("#" + IntToStr(k) + " - Nome file: "
                          + PrintablePath(SheetText(measured.sheet)));
    view.AppendReportLine("Larghezza immagine: " + IntToStr(measured.width) + "px");
    view.AppendReportLine("Altezza immagine: " + IntToStr(measured.height) + "px");
}

// The sheet's figures and the lines after its name; under a threshold the
// counted pixels are its ink at the sheet's threshold.
SheetFigures AppendFigureLines(CalculationView& view, const ThresholdRule& rule,
                               const MeasuredSheet& measured, std::uint8_t pooled)
{
    if (const std::optional<SheetRegion>& region = measured.counted.region) {
        view.AppendReportLine("Area misurata: " + IntToStr(region->width) + " x "
                              + IntToStr(region->height) + " px, da sinistra "
                              + IntToStr(region->left) + " px, dall'alto "
                              + IntToStr(region->top) + " px");
    }
    std::int32_t counted = measured.counted.black;
    if (rule.IsBlack()) {
        view.AppendReportLine("Nero: " + FloatToStr(counted) + " px");
    } else {
        const pixels::LumaHistogram& histogram = *measured.counted.histogram;
        const std::uint8_t threshold = SheetThreshold(rule, histogram, pooled);
        counted = InkAt(histogram, threshold);
        view.AppendReportLine("Soglia: " + IntToStr(threshold));
        view.AppendReportLine("Inchiostro: " + FloatToStr(counted) + " px");
    }
    // The load guarantees that the pixel total fits a 32-bit signed product;
    // under margins the total is the region's.
    const SheetRegion region =
        measured.counted.region.value_or(SheetRegion{0, 0, measured.width, measured.height});
    const std::int32_t total = region.width * region.height;
    view.AppendReportLine("Totale: " + FloatToStr(total) + " px");

    // A sheet without pixels fails here, after its count and total are written.
    const SheetFigures figures = FormSheetFigures(counted, region.width, region.height);
    view.AppendReportLine("Rapporto scritto / foglio: " + FloatToStr(figures.Ratio));
    view.AppendReportLine("Lisanza: " + FloatToStr(figures.Density) + " VoK = " +
                          FloatToStr(figures.MilliDensity) + " mVoK");
    return figures;
}

void AppendSheetEnd(CalculationView& view)
{
    view.AppendReportLine("");
    view.AppendReportLine(std::string(19, '-'));
    view.AppendReportLine("");
}

void SetSheetStatus(CalculationView& view, std::int32_t k)
{
    view.SetStatus("Sto processando l'immagine " + IntToStr(k) + " di " +
                   IntToStr(view.RowCount()) + " ...");
}

void Run(CalculationView& view, const std::stop_token& stop)
{
    // An empty list changes nothing at all.
    if (view.RowCount() == 0)
        return;

    const ThresholdRule rule = view.Threshold();
    const SheetMargins margins = view.Margins();
    const bool notes = rule.IsBlack() && view.WantsGreyNotes();
    view.ClearReport();
    PooledCounts counts;

    const std::int32_t sheetCount = view.RowCount();
    view.SetProgressMaximum(sheetCount);
    view.SetStatus("Processo le immagini ...");

    SheetMeasurer measurer(view, stop, sheetCount,
                           !rule.IsBlack() ? MeasuringPool::Reading::Histogram
                           : notes         ? MeasuringPool::Reading::DarkLook
                                           : MeasuringPool::Reading::Black,
                           margins);

    // Otsu's threshold of all the sheets together is known once every sheet
    // is read: the sheets are measured first (a failure ends the run before
    // the report's first line), then reported.
    std::vector<MeasuredSheet> read;
    std::optional<std::uint8_t> pooled;
    if (rule.IsPooled()) {
        pixels::LumaHistogram together;
        for (std::int32_t row = 0; row < sheetCount; ++row) {
            SetSheetStatus(view, row + 1);
            MeasuredSheet measured = measurer.Load(row);
            measurer.Count(row, measured);
            together += *measured.counted.histogram;
            read.push_back(std::move(measured));
            measurer.Step();
            view.SetProgressPosition(row + 1);
        }
        pooled = pixels::OtsuThreshold(together); // Otsu's of the sheets together
    }

    AppendHeader(view);
    if (!rule.IsBlack()) {
        // The rule, under the header, and a blank line of its own.
        view.AppendReportLine("Soglia: " + ThresholdRuleText(rule, pooled));
        view.AppendReportLine("");
    }
    if (!margins.IsNone()) {
        // Likewise the margins, each sheet measured inside them.
        view.AppendReportLine("Margini: " + SheetMarginsText(margins));
        view.AppendReportLine("");
    }
    for (std::int32_t row = 0; row < sheetCount; ++row) {
        const std::int32_t k = row + 1;
        if (pooled) {
            AppendNameLines(view, k, read[std::size_t(row)]);
            const MeasuredSheet& measured = read[std::size_t(row)];
            const SheetFigures figures = AppendFigureLines(view, rule, measured, *pooled);
            counts.Add(figures);
            view.SheetMeasured(row, measured.sheet, measured.width, measured.height, figures);
            AppendSheetEnd(view);
            continue;
        }
        SetSheetStatus(view, k);
        MeasuredSheet measured = measurer.Load(row);
        AppendNameLines(view, k, measured);
        measurer.Count(row, measured);
        const SheetFigures figures = AppendFigureLines(view, rule, measured, 0);
        counts.Add(figures);
        view.SheetMeasured(row, measured.sheet, measured.width, measured.height, figures);
        AppendSheetEnd(view);
        if (notes && measured.counted.histogram) {
            const SheetRegion region = measured.counted.region.value_or(
                SheetRegion{0, 0, measured.width, measured.height});
            const std::optional<std::string> note = GreyScanNote(
                measured.counted.black, PixelsOf(region.width, region.height),
                *measured.counted.histogram);
            if (note)
                view.NoteGreySheet(row, measured.sheet, *note);
        }
        measurer.Step();
        view.SetProgressPosition(k);
    }

    view.SetStatus("Calcolo della densit\xC3\xA0 media...");
    const PooledFigures pooledFigures = counts.Pool();

    view.SetResultsLabel(FloatToStr(pooledFigures.Density) + " mVoK");
    view.AppendReportLine("Scritto: " + FloatToStr(pooledFigures.WrittenMpx) + " Mpx");
    view.AppendReportLine("Totale: " + FloatToStr(pooledFigures.TotalMpx) + " Mpx");
    view.AppendReportLine("Lisanza media: " + view.ResultsLabel());

    view.EnableResultButtons();
    view.StoreResult({view.RowCount(), pooledFigures.Density, pooledFigures.WrittenMpx,
                      view.SheetCodeText(), ThresholdRuleText(rule, pooled),
                      SheetMarginsText(margins)});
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
