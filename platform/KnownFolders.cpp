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
    return systemDocumentsFolder();
}

void setDocumentsFolderForTesting(const std::string& folder) {
    std::lock_guard guard(gPinnedLock);
    gPinnedDocuments = folder;
    if (!gPinnedDocuments.empty() && gPinnedDocuments.back() != '/') gPinnedDocuments += '/';
}

std::string toNativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace platform
