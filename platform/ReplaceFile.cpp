/*
 * Writes the bytes to a temporary file beside the target, then renames it over the target; a
 * failed step skips the rename and removes the temporary.
 */
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace platform {

bool writeFileReplacing(const std::string& path, const void* data, std::size_t size, mode_t mode) {
    if (path.empty() || (size > 0 && !data)) return false;
    // Same folder, since rename cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp creates the file 0600; fchmod sets other modes regardless of the umask.
    bool ok = mode == kPrivateFileMode || ::fchmod(fd, mode) == 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (ok && done < size) {
        // May write less than asked: if 4 of 10 bytes go out, the next round sends 6 from offset
        // 4.
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    // Flushed before the rename, so a crash cannot leave the target's name on unwritten data.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace platform
