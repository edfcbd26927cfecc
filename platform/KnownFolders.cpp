/*
 * Answers where the user's documents folder is; a mutex-guarded override, while non-empty, takes
 * precedence over the system's lookup.
 */
#include "platform/KnownFolders.h"

#include <mutex>

namespace platform {

namespace {
std::mutex gPinnedLock;
std::string gPinnedDocuments;  // guarded by gPinnedLock; "" when none
}  // namespace

std::string documentsFolder() {
    {
        std::lock_guard guard(gPinnedLock);
        if (!gPinnedDocuments.empty()) return gPinnedDocuments;
    }
    // Reached only without an override, and after the lock is released, so a slow lookup blocks no
    // other caller.
    return systemDocumentsFolder();
}

void setDocumentsFolderForTesting(const std::string& folder) {
    std::lock_guard guard(gPinnedLock);
    gPinnedDocuments = withTrailingSeparator(toNativePath(folder));
}

std::string withTrailingSeparator(std::string path) {
    if (!path.empty() && !isPathSeparator(path.back())) path += pathSeparator();
    return path;
}

}  // namespace platform
