// The user's locale as the process environment chooses it. The environment is
// set here, before Qt first reads it, so the outcome does not depend on where
// the test runs.

#include <gtest/gtest.h>

#include <cstdlib>

#include "measure/locale/locale_loader.h"
#include "measure/text/date_text.h"

namespace {

TEST(LoadLocaleSettings, ItalianFromTheEnvironment)
{
    tavo::LoadLocaleSettings();
    const auto settings = tavo::CurrentLocaleSettings();
    EXPECT_EQ(settings->decimalSeparator, ",");
    EXPECT_EQ(settings->shortDatePattern, "dd/mm/yy");
    EXPECT_EQ(tavo::DateToStr({2006, 1, 18}), "18/01/06");
}

} // namespace

int main(int argc, char** argv)
{
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
