// Feeds arbitrary bytes as a user-dirs.dirs file.
#include "platform/KnownFolders.h"
#include "platform/linux/XdgFolders.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir =
        platform::parseDocumentsDir(std::string_view(reinterpret_cast<const char*>(data), size), "/home/u");
    // An empty result is accepted; any other must be an absolute path, so a relative entry in the
    // file may not come through.
    if (!dir.empty() && dir.front() != '/') __builtin_trap();
    return 0;
}
