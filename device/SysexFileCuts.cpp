#include "device/SysexFileCuts.h"

#include <algorithm>
#include <cctype>

#include "device/DummyPlug.h"
#include "device/RackParamIds.h"

namespace tobrace {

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
            messages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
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

std::vector<std::span<const std::uint8_t>> soundBankRecords(std::span<const std::uint8_t> bytes) {
    std::vector<std::span<const std::uint8_t>> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = 0;
        for (std::size_t i = 0; i < 4; ++i)
            length = (length << 8) | (at + i < bytes.size() ? bytes[at + i] : 0u);
        const std::size_t left = bytes.size() - at;
        const std::size_t take = length < 4 ? left : std::min(length, left);
        records.push_back(bytes.subspan(at, take));
        at += take;
    }
    return records;
}

std::vector<SysexBytes> convertSoundBankRecords(std::span<const std::uint8_t> bytes) {
    std::vector<SysexBytes> dumps;
    const auto records = soundBankRecords(bytes);
    if (records.empty()) return dumps;
    DummyPlug scratch;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A kit record is a kit of the user bank: its dump is addressed at the record's own
        // bank and program (the import turns the edit kit's address back on where it names it),
        // never at the performance's edit kit, whose fixed name it would carry.
        scratch.setParameterPlain(kDrumKitDumpUseBankProg, 1, false);
        const int kind = scratch.importSoundBankRecord(records[i].data(), records[i].size(),
                                                       static_cast<int>(i));
        // A record the model refused left it as it was: its dumps would repeat the record
        // before (or the model's initial sound) and overwrite a slot the file never named.
        if (kind != kObjectSound && kind != kObjectDrumKit) continue;
        SysexBytes dump;
        if (kind == kObjectDrumKit)
            scratch.buildDrumKitDump(dump);
        else
            scratch.buildSoundDump(dump);
        dumps.push_back(std::move(dump));
    }
    return dumps;
}

std::string safeFileName(std::string name) {
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || u < 0x20 || u == 0x7F) c = '_';
    }
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos) name = "_";
    return name;
}

bool hasFileExtension(const std::string& path, const char* extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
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
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

}  // namespace tobrace
