/*
 * Opens a module that lies beside the executable and looks up its two entry points. Each step that
 * fails leaves its reason in a string, which LoadModule puts at the end of problem. The handle is
 * closed when an entry point is missing.
 */
#include "report_qt_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavo::report_qt {

namespace {

// The directory of the running executable, with its final "/".
std::optional<std::string> ExecutableDirectory(std::string& reason)
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            reason = std::string("/proc/self/exe: ") + std::strerror(errno);
            return std::nullopt;
        }
        // readlink cuts a long path without an error, so a completely filled buffer may hold only
        // part of it: 256 bytes out of 256 means another try with 512.
        if (std::size_t(length) < path.size()) {
            path.resize(std::size_t(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    // "/opt/x/app" becomes "/opt/x/".
    path.erase(path.rfind('/') + 1);
    return path;
}

template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& reason)
{
    ::dlerror();
    void* const symbol = ::dlsym(handle, name);
    if (!symbol) {
        const char* const error = ::dlerror();
        reason = error ? error : std::string("no symbol ") + name;
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

} // namespace

std::optional<Module> LoadModule(const std::string& fileName, std::string& problem)
{
    std::string reason;
    const std::optional<std::string> directory = ExecutableDirectory(reason);
    if (!directory) {
        problem = "cannot load " + fileName + ": " + reason;
        return std::nullopt;
    }
    const std::string path = *directory + fileName;
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    void* const handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* const error = ::dlerror();
        problem = "cannot load " + path + ": " + (error ? error : "unknown reason");
        return std::nullopt;
    }
    Module module;
    if (!Find(handle, kLoadLocaleSettings, module.loadLocaleSettings, reason) ||
        !Find(handle, kWriteNameplatePage, module.writeNameplatePage, reason)) {
        problem = "cannot load " + path + ": " + reason;
        ::dlclose(handle);
        return std::nullopt;
    }
    // The handle is dropped without dlclose, because the two function pointers hold only while the
    // module stays mapped.
    return module;
}

} // namespace tavo::report_qt
