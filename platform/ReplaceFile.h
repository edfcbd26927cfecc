#pragma once
// Replacing a file whole, so that a reader finds the old contents or the new, never a part.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

// The permission bits mkostemp gives a new file (before the umask): owner read and write.
constexpr mode_t kPrivateFileMode = 0600;

// Writes the bytes to a temporary file beside path (path + ".XXXXXX", made by mkostemp), flushes
// it to disk and renames it over path. `mode` is the new file's permission bits: kPrivateFileMode
// leaves them as mkostemp made them (0600 less the umask, like any private file); any other
// mode is set exactly, whatever the umask. False on any failure (empty path, null data with a
// nonzero size, a write, flush or rename that fails), with path left as it was and the
// temporary file removed. The folder itself is not flushed.
bool writeFileReplacing(const std::string& path, const void* data, std::size_t size, mode_t mode);

}  // namespace platform
