/*
 * Scans raw file bytes for message and record boundaries, and picks names, extensions and folders
 * out of path strings. The functions keep no state between calls. The message cutters return
 * copies, while the record cutter returns views into the caller's buffer. Both path functions find
 * the last separator through one helper, so they agree on where the file name begins.
 */
#include "device/SysexFileCuts.h"

#include <algorithm>
#include <cctype>

#include "platform/KnownFolders.h"

namespace sysexfile {

namespace {
constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;
}  // namespace

SysexBytes firstSysexMessage(std::span<const std::uint8_t> bytes) {
    std::vector<SysexBytes> messages = completeSysexMessages(bytes, 1);
    return messages.empty() ? SysexBytes{} : std::move(messages.front());
}

std::vector<SysexBytes> completeSysexMessages(std::span<const std::uint8_t> bytes,
                                              std::size_t maxCount) {
    std::vector<SysexBytes> messages;
    std::size_t start = bytes.size();  // none open
    for (std::size_t i = 0; i < bytes.size() && messages.size() < maxCount; ++i) {
        if (bytes[i] == kStart) {
            start = i;
        } else if (bytes[i] == kEnd && start < bytes.size()) {
            // The end iterator is one past i, so the F7 is copied too.
            messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            // With no message open again, a stray F7 before the next F0 is skipped.
            start = bytes.size();
        }
    }
    return messages;
}

std::vector<SysexBytes> splitAtMessageStarts(std::span<const std::uint8_t> bytes) {
    std::vector<SysexBytes> messages;
    for (const std::uint8_t byte : bytes) {
        if (byte == kStart) messages.emplace_back();
        if (!messages.empty()) messages.back().push_back(byte);
    }
    return messages;
}

// The spans point into `bytes`, so that buffer must outlive them.
std::vector<std::span<const std::uint8_t>> soundBankRecords(std::span<const std::uint8_t> bytes) {
    std::vector<std::span<const std::uint8_t>> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = 0;
        // Length bytes past the end count as zero: a tail of 00 05 reads as 0x00050000 and is then
        // cut to the 2 bytes left.
        for (std::size_t i = 0; i < 4; ++i)
            length = (length << 8) | (at + i < bytes.size() ? bytes[at + i] : 0u);
        const std::size_t left = bytes.size() - at;
        // Taking the rest for a length below 4 also keeps a zero length from looping forever. With
        // 10 bytes and lengths 6 and 9, the records are 6 and 4 bytes.
        const std::size_t take = length < 4 ? left : std::min(length, left);
        records.push_back(bytes.subspan(at, take));
        at += take;
    }
    return records;
}

std::string safeFileName(std::string name) {
    for (char& c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || u < 0x20 || u == 0x7F) c = '_';
    }
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos) name = "_";
    return name;
}

namespace {
// The position of the path's last separator of the system ('/', and '\\' on Windows).
std::size_t lastSeparator(const std::string& path) {
    // Counting one above the index lets the unsigned counter stop at 0.
    for (std::size_t i = path.size(); i > 0; --i)
        if (platform::isPathSeparator(path[i - 1])) return i - 1;
    return std::string::npos;
}
}  // namespace

bool hasFileExtension(const std::string& path, const char* extension) {
    const std::size_t slash = lastSeparator(path);
    const std::size_t dot = path.find_last_of('.');
    // In "a.b/c" the dot at 1 lies before the slash at 3, so it belongs to the folder.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot + 1);
    const std::string wanted = extension ? extension : "";
    return ext.size() == wanted.size() &&
           std::equal(ext.begin(), ext.end(), wanted.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string folderOfPath(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

}  // namespace sysexfile
