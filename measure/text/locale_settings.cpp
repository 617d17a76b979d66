#include "text/locale_settings.h"

#include <atomic>

namespace tavo {

namespace {
std::atomic<std::shared_ptr<const LocaleSettings>>& Current()
{
    static std::atomic<std::shared_ptr<const LocaleSettings>> current{
        std::make_shared<const LocaleSettings>()};
    return current;
}
} // namespace

std::shared_ptr<const LocaleSettings> CurrentLocaleSettings()
{
    return Current().load();
}

void SetLocaleSettings(LocaleSettings settings)
{
    Current().store(std::make_shared<const LocaleSettings>(std::move(settings)));
}

} // namespace tavo
