#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "measure/text/number_text.h"

#include "measure/text/locale_settings.h"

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

// Texts formed on other threads while the settings are reloaded over and over
// follow one record or the other, never a mix or a torn one. (Raced for real:
// worth running under ThreadSanitizer.)
TEST(LocaleSettings, ReadersOnOtherThreadsSeeWholeRecordsDuringReloads)
{
    tavo::LocaleSettings comma;
    comma.decimalSeparator = ",";
    std::atomic<bool> done = false;
    std::atomic<int> odd = 0;
    {
        std::vector<std::jthread> readers;
        for (int i = 0; i < 3; ++i) {
            readers.emplace_back([&] {
                while (!done.load()) {
                    const std::string text = tavo::FloatToStr(0.5L);
                    if (text != "0.5" && text != "0,5")
                        ++odd;
                }
            });
        }
        for (int i = 0; i < 2000; ++i)
            tavo::SetLocaleSettings(i % 2 == 0 ? comma : tavo::LocaleSettings{});
        done = true;
    }
    EXPECT_EQ(odd.load(), 0);
    tavo::SetLocaleSettings({});
}

} // namespace
