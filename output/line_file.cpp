#include "output/line_file.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <pthread.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"

namespace tavo {

namespace {

[[noreturn]] void ThrowCannotCreate(const std::string& path)
{
    throw Error(messages::CannotCreateFile(path));
}

[[noreturn]] void ThrowWriteError()
{
    throw Error(messages::kStreamWriteError);
}

// Read-only by the system's answer or by the permission bits alone: a process
// that may override permissions (root) still leaves a file or folder alone
// that nobody is allowed to write, as the user who made it read-only expects.
bool IsReadOnly(const std::string& path, const struct stat& status)
{
    return ::access(path.c_str(), W_OK) != 0 || (status.st_mode & 0222) == 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An open descriptor that is closed once, with the outcome checked by Close().
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    int Get() const { return descriptor_; }

    // Whether the descriptor closed cleanly (a file system may report a failed
    // write only here).
    bool Close()
    {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

bool WriteAll(int descriptor, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Every line and its CR LF, passed on in blocks of 64 KiB; false at the first
// write that fails.
bool WriteLines(int descriptor, const std::vector<std::string>& lines)
{
    constexpr std::size_t kBlock = 64 * 1024;
    std::string pending;
    pending.reserve(kBlock);
    for (const std::string& line : lines) {
        if (pending.size() + line.size() + 2 > kBlock) {
            if (!WriteAll(descriptor, pending.data(), pending.size()))
                return false;
            pending.clear();
        }
        if (line.size() + 2 > kBlock) {
            if (!WriteAll(descriptor, line.data(), line.size()))
                return false;
        } else {
            pending += line;
        }
        pending += "\r\n";
    }
    return WriteAll(descriptor, pending.data(), pending.size());
}

// Whether the link at path is one of the system's descriptor links (as
// /proc/self/fd/1, where /dev/stdout leads): those name an open file, not an
// entry of a folder that could be replaced.
bool IsDescriptorLink(const std::string& path)
{
    struct statfs system {};
    return ::statfs(FolderOf(path).c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// Where the text goes: the entry to replace, or nothing when the target is to
// be written in place.
struct Target {
    std::optional<std::string> replaced;
    bool append = false;   // in place, after what a descriptor's file holds
};

Target TargetOf(std::string path)
{
    constexpr int kMostLinks = 40;   // as the system's own limit on a path's links
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return {errno == ENOENT ? std::optional(path) : std::nullopt};
        if (S_ISREG(status.st_mode))
            return {path};
        if (!S_ISLNK(status.st_mode))
            return {};
        if (IsDescriptorLink(path))
            return {std::nullopt, true};
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size())
            return {};
        link.resize(static_cast<std::size_t>(length));
        path = link.starts_with('/') ? link : FolderOf(path) + "/" + link;
    }
    return {};
}

// Writes the whole text to an open descriptor; false at the first write that fails.
using Payload = std::function<bool(int descriptor)>;

void WriteInPlace(const std::string& path, bool append, const Payload& write)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    Descriptor file(::open(path.c_str(), flags, 0666));
    if (file.Get() < 0)
        ThrowCannotCreate(path);
    if (!write(file.Get()) || !file.Close())
        ThrowWriteError();
}

// The temporary file of the save under way, where a signal handler can read
// it at any moment: a fixed buffer, valid while `unfinishedKnown` is set. The
// saving thread sets and clears it with every signal held back, so that a
// temporary file never exists unknown and a name is never taken away once its
// file has taken the old one's place.
char unfinishedSave[PATH_MAX + 1];
std::atomic<bool> unfinishedKnown{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// Holds back every signal on this thread for its own lifetime.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

void KnowUnfinished(const std::string& name)
{
    unfinishedKnown = false;
    if (name.size() >= sizeof unfinishedSave)
        return; // longer than any name the system opens
    std::memcpy(unfinishedSave, name.c_str(), name.size() + 1);
    unfinishedKnown = true;
}

// A new file of a name no other file has, in folder; created with the mode
// that a new file gets (0666 less the umask), and known as the unfinished save.
std::optional<std::pair<std::string, int>> CreateTemporary(const std::string& folder)
{
    const auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned long long attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "/.tavo-save-" + std::to_string(::getpid()) + "-" +
                                 std::to_string((seed + attempt * 7919) % 1000000007ULL);
        const SignalsHeld held;
        const int descriptor =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            KnowUnfinished(name);
            return std::pair(name, descriptor);
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Puts the temporary file in entry's place, or takes it away; false when
// either fails.
bool Finish(const std::string& temporaryName, const std::string* entry)
{
    const SignalsHeld held;
    unfinishedKnown = false;
    if (entry && ::rename(temporaryName.c_str(), entry->c_str()) == 0)
        return true;
    ::unlink(temporaryName.c_str());
    return false;
}

void Replace(const std::string& shownPath, const std::string& entry, const Payload& write)
{
    struct stat old {};
    const bool existed = ::stat(entry.c_str(), &old) == 0;
    if (existed && IsReadOnly(entry, old))
        ThrowCannotCreate(shownPath);
    const std::string folder = FolderOf(entry);
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) == 0 && S_ISDIR(folderStatus.st_mode) &&
        IsReadOnly(folder, folderStatus))
        ThrowCannotCreate(shownPath);

    const auto temporary = CreateTemporary(folder);
    if (!temporary)
        ThrowCannotCreate(shownPath);
    const std::string& temporaryName = temporary->first;
    Descriptor file(temporary->second);
    if (existed) {
        // The new file takes the old one's place with its permissions and, as
        // far as we may give it, its owner.
        ::fchmod(file.Get(), old.st_mode & 07777);
        if (::fchown(file.Get(), old.st_uid, old.st_gid) != 0
            && ::fchown(file.Get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Neither is ours to give: the new file keeps its maker's.
        }
    }
    bool written = false;
    try {
        written = write(file.Get()) && ::fsync(file.Get()) == 0;
    } catch (...) {
        file.Close();
        Finish(temporaryName, nullptr);
        throw;
    }
    const bool closed = file.Close();
    if (!Finish(temporaryName, closed && written ? &entry : nullptr))
        ThrowWriteError();
}

} // namespace

void WriteFileWith(const std::string& path, const std::function<bool(int descriptor)>& write)
{
    struct stat status {};
    if (path.empty() || (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
        ThrowCannotCreate(path);
    const Target target = TargetOf(path);
    if (target.replaced)
        Replace(path, *target.replaced, write);
    else
        WriteInPlace(path, target.append, write);
}

void WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines)
{
    WriteFileWith(path, [&lines](int descriptor) { return WriteLines(descriptor, lines); });
}

bool SaveReplaces(const std::string& path)
{
    return TargetOf(path).replaced.has_value();
}

void RemoveUnfinishedSave() noexcept
{
    if (unfinishedKnown)
        ::unlink(unfinishedSave);
}

void WriteLinesToFile(const QString& fileName, const std::vector<std::string>& lines)
{
    WriteLinesToFile(QFile::encodeName(fileName).toStdString(), lines);
}

void WriteBytesToFile(const std::string& path, std::string_view bytes)
{
    WriteFileWith(path, [bytes](int descriptor) {
        return WriteAll(descriptor, bytes.data(), bytes.size());
    });
}

void WriteBytesToFile(const QString& fileName, std::string_view bytes)
{
    WriteBytesToFile(QFile::encodeName(fileName).toStdString(), bytes);
}

} // namespace tavo
