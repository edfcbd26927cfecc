#pragma once
// Cutting the bytes of a .syx or .sbk file into the messages the model's reader takes, and
// turning the records of a sound-bank file into dumps. Whatever the file holds, the cuts only
// ever copy bytes out of it: a file without F0 or F7 gives no message, never an error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/SysexCodec.h"

// Shared by both products' models and editors.
namespace sysexfile {

// Files larger than this are not read.
inline constexpr std::size_t kMaxDumpFileBytes = std::size_t{16} << 20;

// The first complete message: from the first F0 through the first F7 after it. Empty when the
// bytes hold no F0 or no F7 after it.
SysexBytes firstSysexMessage(std::span<const std::uint8_t> bytes);

// Complete messages, each from an F0 through its F7, at most maxCount of them; bytes outside
// a message are dropped, and an F0 inside an unfinished message starts the message again.
std::vector<SysexBytes> completeSysexMessages(std::span<const std::uint8_t> bytes,
                                              std::size_t maxCount);

// Every F0 starts a new message that takes every byte up to the next F0 (F7 included); bytes
// before the first F0 are dropped.
std::vector<SysexBytes> splitAtMessageStarts(std::span<const std::uint8_t> bytes);

// The records of a sound-bank file: each begins with a 4-byte big-endian length counting the
// whole record. A length below 4 never ends its record (it takes every remaining byte); the
// last record may be shorter than its length says.
std::vector<std::span<const std::uint8_t>> soundBankRecords(std::span<const std::uint8_t> bytes);

// A file name for a proposed save: backslash, '/' and control characters become '_', and a
// name of dots only becomes "_".
std::string safeFileName(std::string name);

// True when the path's extension (after the last '.' of its last component) is `extension`,
// compared without regard to case.
bool hasFileExtension(const std::string& path, const char* extension);

// The folder a chosen path lies in, up to and including its last separator ('/', on Windows also
// '\\'; empty without one).
std::string folderOfPath(const std::string& path);

}  // namespace sysexfile

namespace tobrace {

using sysexfile::completeSysexMessages;
using sysexfile::firstSysexMessage;
using sysexfile::folderOfPath;
using sysexfile::hasFileExtension;
using sysexfile::kMaxDumpFileBytes;
using sysexfile::safeFileName;
using sysexfile::soundBankRecords;
using sysexfile::splitAtMessageStarts;

}  // namespace tobrace
