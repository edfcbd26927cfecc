/*
 * Wraps POSIX file calls so that callers see plain results: a kind and size, a three-way read
 * outcome or a bool. The path helpers work on the name alone, while readRegularFile checks the
 * descriptor it opened, so the type test and the reads concern the same file. Failures come back
 * as return values, and errno is looked at only where a missing file or an existing folder needs
 * telling apart.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// A failed stat yields a default FileInfo. Link can come back only with followLinks false, because
// stat resolves links and lstat does not.
FileInfo fileInfo(const std::string& path, bool followLinks) {
    struct stat st {};
    const int status = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (status != 0) return {};
    if (S_ISREG(st.st_mode)) return {FileKind::Regular, static_cast<std::uint64_t>(st.st_size)};
    if (S_ISDIR(st.st_mode)) return {FileKind::Folder, 0};
    if (S_ISLNK(st.st_mode)) return {FileKind::Link, 0};
    return {FileKind::Other, 0};
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

// The bytes gather in a local vector, so out keeps its old content unless the result is Read.
FileRead readRegularFile(const std::string& path, std::vector<std::uint8_t>& out,
                         std::size_t maxBytes) {
    // Non-blocking, so opening a FIFO does not wait for a writer; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::vector<std::uint8_t> data;
    while (ok) {
        std::uint8_t chunk[16384];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        // Checked as it grows, so a file that grows while it is read is refused too.
        if (static_cast<std::size_t>(n) > maxBytes - data.size()) {
            ok = false;
            break;
        }
        // Keeps data.size() at or below maxBytes, so the subtraction above cannot wrap. With
        // maxBytes 20000, a first chunk of 16384 leaves 3616, and a next chunk of 4000 fails the
        // read.
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (!ok) return FileRead::Failed;
    out = std::move(data);
    return FileRead::Read;
}

// Appends to names without clearing it, in whatever order readdir delivers.
bool listFolder(const std::string& path, std::vector<std::string>& names) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return true;
}

bool makeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool folderWritable(const std::string& folder) {
    // An empty path would make access fail, so it stands for the current folder. Creating entries
    // needs search permission as well as write.
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool sameFileExtension(std::string_view a, std::string_view b) {
    return a == b;
}

}  // namespace platform
