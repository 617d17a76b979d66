#include "measure/text/locale_settings.h"

#include <mutex>

namespace tavo {

namespace {

// The record in force, swapped whole under the lock. (A plain mutex: the
// library's atomic shared_ptr here releases its lock too weakly on a load for
// a race checker to accept it.)
struct Current {
    std::mutex lock;
    std::shared_ptr<const LocaleSettings> settings = std::make_shared<const LocaleSettings>();
};

Current& InForce()
{
    static Current current;
    return current;
}

} // namespace

std::shared_ptr<const LocaleSettings> CurrentLocaleSettings()
{
    Current& current = InForce();
    const std::lock_guard guard(current.lock);
    return current.settings;
}

void SetLocaleSettings(LocaleSettings settings)
{
    auto replacement = std::make_shared<const LocaleSettings>(std::move(settings));
    Current& current = InForce();
    const std::lock_guard guard(current.lock);
    current.settings.swap(replacement); // the old record goes after the lock is released
}

} // namespace tavo
