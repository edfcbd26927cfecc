#pragma once
// The default dump files of the data folder ("DefaultPerformance.syx", "DefaultSound.syx"): read
// back at start as if the synthesizer had sent them, or, when missing or empty, written from the
// model's current data so that the next start finds them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "device/SysexCodec.h"

class GlobalPreferences;

struct DefaultDumpFileHooks {
    // Applies the file's bytes to the model (they are SysEx as the device sends it).
    std::function<void(const std::uint8_t* bytes, std::size_t size)> receive;
    // Appends the model's dump message.
    std::function<void(SysexBytes& out)> buildDump;
    // Appends the container with the model's parameter links.
    std::function<void(SysexBytes& out)> buildLinks;
};

// Whether the links container goes behind a written dump: unless the "Save Links" setting exists
// with a value other than "On" (compared without regard to case).
bool defaultFilesCarryLinks(const GlobalPreferences& prefs);

// Looks for fileName in the data folder (see GlobalPreferences::readDataFolderFile) and answers
// its full path. A file with content goes to hooks.receive. Otherwise the dump is built, the
// links container appended when appendLinks, and a non-empty result written to that path (as a
// whole, replacing any empty file); a file that cannot be written is silently left missing.
std::string loadOrWriteDefaultDumpFile(const GlobalPreferences& prefs, std::string_view vendor,
                                       std::string_view product, const char* fileName,
                                       bool appendLinks, const DefaultDumpFileHooks& hooks);
