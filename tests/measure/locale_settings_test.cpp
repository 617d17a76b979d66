#include <gtest/gtest.h>

#include <thread>

#include "text/locale_settings.h"

namespace {

TEST(LocaleSettings, DefaultsUntilReplacedAndSnapshotsSurviveAReload)
{
    auto before = tavo::CurrentLocaleSettings();
    EXPECT_EQ(before->decimalSeparator, ".");
    EXPECT_EQ(before->shortDatePattern, "m/d/yy");

    tavo::LocaleSettings comma;
    comma.decimalSeparator = ",";
    std::thread reloader([&] { tavo::SetLocaleSettings(comma); });
    reloader.join();

    EXPECT_EQ(before->decimalSeparator, ".");
    EXPECT_EQ(tavo::CurrentLocaleSettings()->decimalSeparator, ",");
    tavo::SetLocaleSettings({});
}

} // namespace
