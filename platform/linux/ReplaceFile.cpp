#include "platform/ReplaceFile.h"
#include "platform/TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// Tries at a free temporary name before giving up; a clash needs the same pid and letters.
constexpr int kNameAttempts = 100;

// Six letters that make a temporary name unique among those of one process.
std::string randomLetters() {
    std::uint64_t x = 0;
    if (::getrandom(&x, sizeof x, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof x)) {
        // No kernel randomness yet: time and a counter will do, as creation checks for clashes.
        static std::atomic<std::uint64_t> counter{0};
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        x = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
            (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 29;
    }
    return tempnames::lettersOf(x);
}

std::string temporaryName(const std::string& name) {
    return tempnames::temporaryName(name, static_cast<std::uint64_t>(::getpid()), randomLetters());
}

// The pid in entry when entry is a temporary file's name of the target called name, else 0.
pid_t temporaryOwner(std::string_view entry, std::string_view name) {
    return static_cast<pid_t>(tempnames::temporaryOwner(entry, name, 0x7fffffff));
}

// Removes the temporary files of the target called name that processes no longer running left in
// the folder. A pid that has been given to a new process since only keeps a leftover for later;
// a process this one may not signal is alive as well.
void removeStaleTemporaries(int folder, const std::string& name) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    const pid_t self = ::getpid();
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = temporaryOwner(entry->d_name, name);
        if (owner > 0 && owner != self && ::kill(owner, 0) != 0 && errno == ESRCH)
            stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& temp : stale) {
        struct stat st {};
        if (::fstatat(folder, temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, temp.c_str(), 0);
    }
}

// Gives the new file its mode, its bytes, and flushes them to disk.
bool fillFile(int fd, const std::uint8_t* bytes, std::size_t size, FileMode mode) {
    if (mode != kPrivateFileMode && ::fchmod(fd, mode) != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

enum class Outcome { Replaced, Failed, Unsupported };

// Links the unnamed file fd into the folder under a fresh temporary name. Through /proc/self/fd
// first: linkat with AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH on many kernels.
Outcome linkUnnamed(int fd, int folder, const std::string& name, std::string& temp) {
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temp = temporaryName(name);
        if (::linkat(AT_FDCWD, procPath.c_str(), folder, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return Outcome::Replaced;
        if (errno == EEXIST) continue;
        if (::linkat(fd, "", folder, temp.c_str(), AT_EMPTY_PATH) == 0) return Outcome::Replaced;
        if (errno == EEXIST) continue;
        return Outcome::Unsupported;
    }
    return Outcome::Failed;
}

Outcome replaceThroughUnnamed(int folder, const std::string& name, const std::uint8_t* bytes,
                              std::size_t size, FileMode mode) {
    // Any refusal here (a file system without O_TMPFILE answers EOPNOTSUPP, an old kernel EISDIR
    // or EINVAL) leaves it to a named file, which reports the folder's real faults itself.
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return Outcome::Unsupported;
    if (!fillFile(fd, bytes, size, mode)) {
        ::close(fd);
        return Outcome::Failed;
    }
    std::string temp;
    const Outcome linked = linkUnnamed(fd, folder, name, temp);
    const bool closed = ::close(fd) == 0;
    if (linked != Outcome::Replaced) return linked;
    // From here until the rename the file has a name; a writer killed in between leaves it for
    // the next writer of the target to remove.
    if (!closed || ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        ::unlinkat(folder, temp.c_str(), 0);
        return Outcome::Failed;
    }
    return Outcome::Replaced;
}

bool replaceThroughNamed(int folder, const std::string& name, const std::uint8_t* bytes,
                         std::size_t size, FileMode mode) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temp = temporaryName(name);
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      kPrivateFileMode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = fillFile(fd, bytes, size, mode);
    if (::close(fd) != 0) ok = false;
    if (ok && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) ok = false;
    if (!ok) ::unlinkat(folder, temp.c_str(), 0);
    return ok;
}

}  // namespace

bool writeFileReplacing(const std::string& path, const void* data, std::size_t size, FileMode mode) {
    return writeFileReplacing(path, data, size, mode, TemporaryKind::Unnamed, nullptr);
}

bool writeFileReplacing(const std::string& path, const void* data, std::size_t size, FileMode mode,
                        TemporaryKind first, TemporaryKind* used) {
    if (path.empty() || (size > 0 && !data)) return false;
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const std::string folderPath =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // Every step works relative to this one folder, however its path changes meanwhile.
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    removeStaleTemporaries(folder, name);

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Outcome outcome = Outcome::Unsupported;
    if (first == TemporaryKind::Unnamed) {
        outcome = replaceThroughUnnamed(folder, name, bytes, size, mode);
        if (used && outcome != Outcome::Unsupported) *used = TemporaryKind::Unnamed;
    }
    if (outcome == Outcome::Unsupported) {
        outcome = replaceThroughNamed(folder, name, bytes, size, mode) ? Outcome::Replaced
                                                                       : Outcome::Failed;
        if (used) *used = TemporaryKind::Named;
    }
    ::close(folder);
    return outcome == Outcome::Replaced;
}

}  // namespace platform
