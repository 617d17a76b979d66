#pragma once
// What the fuzz targets of the TIFF and PNG readers share: how a finding ends
// the run, and the shape every failure message must have.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_input {

[[noreturn]] inline void Finding(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

inline void CheckMessage(const char* name, const std::string& message)
{
    if (message.empty() || message.find('\n') != std::string::npos)
        Finding(name, "a failure message that is empty or not one line");
}

} // namespace fuzz_input
