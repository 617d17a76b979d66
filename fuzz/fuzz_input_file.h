/*
 * Turns an in-memory fuzz input into a path for a reader that opens files, and ends the process on
 * a finding. WriteInput takes its path from ScratchFile, so each call overwrites the previous
 * input.
 */
#pragma once
// The fuzz targets read sheets through files: one scratch file per process,
// rewritten for every input and removed with its folder when the run ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz_input {

[[noreturn]] inline void Finding(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

inline const std::string& ScratchFile(const char* name)
{
    // Built on the first call only, so a later name does not change the path; never deleted, so
    // the exit handler can still read it.
    static const std::string& path = *new std::string([name] {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so folder then holds the real name.
        if (::mkdtemp(folder.data()) == nullptr)
            Finding(name, "cannot make a temporary directory");
        return folder + "/" + name;
    }());
    static const bool cleanup = [] {
        std::atexit([] {
            ::unlink(path.c_str());
            ::rmdir(path.substr(0, path.rfind('/')).c_str());
        });
        return true;
    }();
    (void)cleanup;
    return path;
}

inline std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string& path = ScratchFile(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        Finding(name, "cannot write the input file");
    // write may take fewer bytes than asked, so the loop resumes where it stopped; size 0 leaves
    // an empty file.
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            Finding(name, "cannot write the input file");
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

inline void CheckMessage(const char* name, const std::string& message)
{
    // Even a single trailing newline is a finding.
    if (message.empty() || message.find('\n') != std::string::npos)
        Finding(name, "a failure message that is empty or not one line");
}

} // namespace fuzz_input
