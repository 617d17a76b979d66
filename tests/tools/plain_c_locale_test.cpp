// The choice lisanza-report makes from the environment: the plain C locale
// (the built-in settings, no Qt) or the user's locale read through Qt.

#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "locale_loader.h"
#include "plain_c_locale.h"

namespace {

struct Case {
    std::vector<const char*> environment;
    bool plainC;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {{}, true},
        {{"PATH=/usr/bin", "HOME=/root"}, true},
        {{"LANG=C"}, true},
        {{"LANG=POSIX", "LC_NUMERIC=C", "LC_TIME="}, true},
        {{"LANG="}, true},
        {{"LANGUAGE=it_IT", "LANG=C"}, true},   // LANGUAGE names no locale category
        // LC_ALL decides alone when set and not empty.
        {{"LC_ALL=C", "LANG=it_IT.UTF-8", "LC_NUMERIC=de_DE.UTF-8"}, true},
        {{"LANG=it_IT.UTF-8", "LC_ALL=POSIX"}, true},
        {{"LC_ALL=it_IT.UTF-8", "LANG=C"}, false},
        {{"LC_ALL=C.UTF-8"}, false},
        {{"LC_ALL=c"}, false},
        {{"LC_ALL=C", "LC_ALL=it_IT.UTF-8"}, true},   // getenv sees the first
        // An empty LC_ALL leaves it to LANG and the LC_* variables.
        {{"LC_ALL=", "LANG=C"}, true},
        {{"LC_ALL=", "LANG=it_IT.UTF-8"}, false},
        {{"LANG=C.UTF-8"}, false},
        {{"LANG=C", "LC_TIME=it_IT.UTF-8"}, false},
        {{"LC_PAPER=en_GB.UTF-8"}, false},
        {{"LANG=C", "LANG=it_IT.UTF-8"}, false},
        {{"LC_MESSAGES=it_IT.UTF-8"}, false},
    };
    return cases;
}

std::string Describe(const Case& c)
{
    std::string text = "{";
    for (const char* entry : c.environment)
        text += std::string(" ") + entry;
    return text + " }";
}

std::vector<const char*> Terminated(std::vector<const char*> environment)
{
    environment.push_back(nullptr);
    return environment;
}

TEST(PlainCLocale, FollowsLcAllThenLangAndEveryLcVariable)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Describe(c));
        EXPECT_EQ(tavo::IsPlainCLocale(Terminated(c.environment).data()), c.plainC);
    }
    EXPECT_TRUE(tavo::IsPlainCLocale(nullptr));
}

auto Fields(const tavo::LocaleSettings& s)
{
    return std::tie(s.decimalSeparator, s.shortDatePattern, s.dateSeparator, s.timeSeparator,
                    s.longDatePattern, s.shortMonthNames, s.longMonthNames, s.shortDayNames,
                    s.longDayNames);
}

// Whether Qt's system locale under the environment gives the built-in
// settings. Qt reads the environment once per process, so it is asked in a
// child of its own (this process never asks).
bool QtGivesTheBuiltInSettings(const std::vector<const char*>& environment)
{
    std::vector<const char*> entries = Terminated(environment);
    const pid_t child = ::fork();
    if (child == 0) {
        environ = const_cast<char**>(entries.data());
        const bool same = Fields(tavo::LocaleSettingsFrom(QLocale::system())) ==
                          Fields(tavo::LocaleSettings{});
        ::_exit(same ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        ADD_FAILURE() << "the child asking Qt did not run to its end";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What lisanza-report skips must be what Qt would have given.
TEST(PlainCLocale, EveryEnvironmentTakenAsCGivesTheBuiltInSettingsThroughQt)
{
    for (const Case& c : Cases()) {
        if (!c.plainC)
            continue;
        SCOPED_TRACE(Describe(c));
        EXPECT_TRUE(QtGivesTheBuiltInSettings(c.environment));
    }
    EXPECT_FALSE(QtGivesTheBuiltInSettings({"LC_ALL=it_IT.UTF-8"}));
}

} // namespace
