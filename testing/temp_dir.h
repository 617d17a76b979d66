#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "testing/sheet_writer.h"

namespace tavo::testing {

// A fresh directory under the system's temporary one, removed with everything
// in it when this goes (at the end of a test, or of a benchmark's process).
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tavo-sheet")
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = Path(name);
        WriteFile(path, bytes);
        return path;
    }

private:
    std::filesystem::path path_;
};

} // namespace tavo::testing
