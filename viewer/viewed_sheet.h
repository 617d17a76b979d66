#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <stop_token>

#include "measure/sheet_ref.h"
#include "viewer/ink_profiles.h"
#include "viewer/sheet_marks.h"

#include "measure/pixels/luma_histogram.h"
#include "measure/sheet.h"
#include "measure/threshold_rule.h"

namespace tavo::viewer {

// Everything the viewer keeps of one sheet: the loaded picture (its file stays
// open for the zoomed views), the figures, the overview and where the ink lies.
struct ViewedSheet {
    SheetRef ref; // the file's bytes, and the page of a document
    SheetPicture picture;
    SheetFigures figures;
    int overviewFactor = 1; // sheet pixels per overview pixel, along each axis
    QImage overview;        // BuildMarkImage of the whole sheet at that factor
    InkProfiles profiles;   // the counted pixels per row and per column
    // Which pixels the overview, the profiles and the figures count: pure
    // black, or luma at most a threshold.
    MarkRule marks;
    // Under a threshold, the luma histogram of all the sheet's pixels, from
    // which the ink at any other threshold is a sum; none under pure black.
    std::optional<pixels::LumaHistogram> histogram;
};

// The threshold a sheet is viewed under by rule (not pure black): the fixed
// value, or Otsu's of the sheet's own histogram (for the pooled rule too: the
// viewer sees one sheet, not the run's).
std::uint8_t ViewedThreshold(const ThresholdRule& rule, const pixels::LumaHistogram& histogram);

// Loads the sheet as the calculation does (with its messages on failure:
// throws Error), then views it (ViewLoadedSheet).
ViewedSheet LoadViewedSheet(const SheetRef& ref, const std::stop_token& stop = {},
                            const ThresholdRule& rule = {});

// Counts the loaded sheet's pixels, forms the figures as the calculation does,
// builds the overview and the ink profiles: all in one visit of the pixels,
// which decodes the file once (an interlaced PNG too). The count is the
// calculation's: the visit gives a pixel as 0 exactly when the count counts
// it, and fails where the count fails. Throws Error with the calculation's
// message (a failed visit asks the count for it), and LoadStopped soon after
// stop is requested.
//
// Under a rule other than pure black the sheet is first read as the
// calculation reads it under a threshold (TallySheet), for its histogram: the
// figures are the calculation's, the ink a sum of it. The visit then draws
// the marks and the profiles of the pixels whose colour's luma is at most the
// threshold: the same pixels for every form of up to 8 bits a sample; a
// 16-bit sample comes to the visit as the eye's 8 bits (its high byte), whose
// luma may lie one from the rule's rounded one.
ViewedSheet ViewLoadedSheet(const SheetRef& ref, const SheetPicture& picture,
                            const std::stop_token& stop = {}, const ThresholdRule& rule = {});

// The same sheet's marks, profiles and figures under another threshold: one
// visit of the pixels, the histogram kept (a sheet viewed under a threshold).
ViewedSheet RemarkViewedSheet(const ViewedSheet& viewed, std::uint8_t threshold,
                              const std::stop_token& stop = {});

// The sheet as a title shows it: the file's name, and " [pagina k/n]" for a
// page of a document; path: the full path instead of the name.
QString SheetTitle(const SheetRef& ref, bool path = false);

} // namespace tavo::viewer
