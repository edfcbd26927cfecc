#pragma once
// Replacing a file whole, so that a reader finds the old contents or the new, never a part.

#include <cstddef>
#include <string>

namespace platform {

// POSIX permission bits; Windows keeps the folder's access rules and ignores them.
using FileMode = unsigned int;

// The permission bits a new temporary file gets (before the umask): owner read and write.
constexpr FileMode kPrivateFileMode = 0600;

// A temporary file of the target "name" in its folder is called ".name.<pid>.<6 letters>.tmp":
// hidden, with an extension no reader looks for, and naming the process that writes it, so a
// later writer of the same target can tell a dead writer's leftover from a live one's. This is
// how many bytes such a name can add to the target's path (a pid has at most 10 digits).
constexpr std::size_t kTemporaryNameExtraBytes = 23;

// How a temporary file starts out.
enum class TemporaryKind {
    // Unnamed (O_TMPFILE): the kernel drops it when its writer dies, and it gets a name only for
    // the moment between being linked into the folder and being renamed over the target.
    Unnamed,
    // Named from the start; what file systems without unnamed files (or a system without
    // /proc) get.
    Named,
};

// Writes the bytes to a temporary file in path's folder, flushes it to disk and renames it over
// path, so that path always holds the whole old content or the whole new one, whichever process
// looks. Before that it removes the temporary files of path that processes no longer running
// left behind (those of live processes, and those of other targets, are never touched). `mode`
// is the new file's permission bits: kPrivateFileMode leaves them at 0600 less the umask, like
// any private file; any other mode is set exactly, whatever the umask. False on any failure
// (empty path, a path ending in "/", null data with a nonzero size, a write, flush or rename that
// fails), with path left as it was and no temporary file left by this call. The folder itself is
// not flushed.
bool writeFileReplacing(const std::string& path, const void* data, std::size_t size, FileMode mode);

// The same, starting with a temporary file of the kind `first` (an unnamed one falls back to a
// named one where the system does not allow it); `used`, when given, is set to the kind that was
// written. Lets tests take the named path on any file system and see which path was taken.
bool writeFileReplacing(const std::string& path, const void* data, std::size_t size, FileMode mode,
                        TemporaryKind first, TemporaryKind* used);

}  // namespace platform
