#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_run.h"
#include "measure/run/calculation.h"
#include "measure/sheet.h"

// Runs for the chart's tests, built as a run builds them: each sheet's
// figures from its count and size, the pooled lisanza from the counts.
namespace tavo::chart::testing {

inline ChartSheet Measured(std::int32_t number, SheetRef ref, std::int32_t width,
                           std::int32_t height, std::int32_t black)
{
    ChartSheet sheet;
    sheet.number = number;
    sheet.sheet = std::move(ref);
    sheet.width = width;
    sheet.height = height;
    sheet.figures = FormSheetFigures(black, width, height);
    return sheet;
}

inline ChartSheet Failed(std::int32_t number, SheetRef ref, std::string error)
{
    ChartSheet sheet;
    sheet.number = number;
    sheet.sheet = std::move(ref);
    sheet.error = std::move(error);
    return sheet;
}

inline ChartRun Pooled(std::vector<ChartSheet> sheets)
{
    ChartRun run;
    PooledCounts counts;
    for (const ChartSheet& sheet : sheets) {
        if (sheet.figures)
            counts.Add(*sheet.figures);
    }
    run.sheets = std::move(sheets);
    if (counts.SheetCount() > 0)
        run.pooledDensity = counts.Pool().Density;
    return run;
}

// A small run of every kind of sheet: a file of its own, a document of three
// pages (the last blank), a sheet that failed, and another file.
//   #1 400 mVoK, #2-#4 200, 300 and 0 mVoK, #5 failed, #6 1000 mVoK.
inline ChartRun SmallRun()
{
    return Pooled({
        Measured(1, {"scans/a.bmp"}, 100, 50, 1000),
        Measured(2, {"scans/lettera.tif", 1, 3}, 200, 100, 2000),
        Measured(3, {"scans/lettera.tif", 2, 3}, 200, 100, 3000),
        Measured(4, {"scans/lettera.tif", 3, 3}, 200, 100, 0),
        Failed(5, {"scans/rotta.bmp"}, "Bitmap image is not valid."),
        Measured(6, {"scans/b.png"}, 100, 100, 5000),
    });
}

// A long run like a scanned archive: documents of 40 pages, each page about
// the same, with a blank page at `blank` and a page scanned twice as dark as
// its neighbours at `dark` (indices).
inline ChartRun ArchiveRun(std::int32_t count, std::int32_t blank, std::int32_t dark)
{
    std::vector<ChartSheet> sheets;
    sheets.reserve(static_cast<std::size_t>(count));
    constexpr std::int32_t kWidth = 1240;
    constexpr std::int32_t kHeight = 1754;
    constexpr std::int32_t kPages = 40;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t document = i / kPages;
        const std::int32_t page = i % kPages + 1;
        const std::int32_t pages = std::min(kPages, count - document * kPages);
        // About 4% ink, a little more or less from page to page.
        std::int32_t black = 80000 + (i * 7919) % 20000;
        if (i == blank)
            black = 0;
        if (i == dark)
            black = 2 * (80000 + ((i - 1) * 7919) % 20000);
        sheets.push_back(Measured(i + 1, {"archivio/registro-" + std::to_string(document + 1) + ".tif",
                                          page, pages},
                                  kWidth, kHeight, black));
    }
    return Pooled(std::move(sheets));
}

} // namespace tavo::chart::testing
