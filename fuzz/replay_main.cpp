// The main of a fuzz target built without libFuzzer: runs every file given on
// the command line, and every file of every folder given (in name order, not
// descending into subfolders), through the target once. The target's own
// checks and the sanitizers decide; a file that cannot be read, or no input at
// all, fails the run. Options as libFuzzer takes them (-name=value) are
// ignored, so a libFuzzer command line replays its corpus here too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return false;
    }
    // An empty vector's data() may be null; the target gets a valid pointer.
    static const std::uint8_t empty = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &empty
                                         : reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size());
    return true;
}

// The files to replay for one argument: itself, or a folder's regular files.
std::vector<fs::path> FilesOf(const fs::path& argument, std::error_code& error)
{
    if (!fs::is_directory(argument, error))
        return {argument};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument, error)) {
        if (entry.is_regular_file(error))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.size() > 1 && argument[0] == '-')
            continue;
        std::error_code error;
        const std::vector<fs::path> files = FilesOf(argument, error);
        if (error) {
            std::fprintf(stderr, "replay: cannot list %s: %s\n", argument.c_str(),
                         error.message().c_str());
            return 1;
        }
        for (const fs::path& file : files) {
            if (!Replay(file))
                return 1;
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER... (no input was given)\n", argv[0]);
        return 2;
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
