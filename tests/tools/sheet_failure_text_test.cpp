// A failed sheet's line on standard error: the sheet is named before the
// message unless the message is the failure to open that very sheet.
#include <gtest/gtest.h>

#include <string>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "tools/messages.h"

namespace {

using tavo::Error;
namespace messages = tavo::messages;

TEST(SheetFailureText, TheSheetIsNamedUnlessTheMessageNamesIt)
{
    const tavo::SheetRef sheet{"scan.bmp", 1, 1};
    const struct {
        const char* name;
        Error failure;
        std::string line;
    } cases[] = {
        {"the sheet cannot be opened", messages::CannotOpenFile("scan.bmp"),
         "Cannot open file scan.bmp."},
        {"another file cannot be opened", messages::CannotOpenFile("other.bmp"),
         "sheet 3 (scan.bmp): Cannot open file other.bmp."},
        {"damage", Error(messages::kBitmapNotValid, "no page 2"),
         "sheet 3 (scan.bmp): Bitmap image is not valid (no page 2)"},
        {"a read error", Error(messages::kStreamReadError),
         "sheet 3 (scan.bmp): Stream read error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavo::report::SheetFailureText(3, sheet, c.failure), c.line);
    }
}

} // namespace
