/*
 * Feeds a stored default dump to the receive hook or, when the read yields no bytes, has the hooks
 * build one and writes it to the same path.
 */
#include "device/DefaultDumpFile.h"

#include <strings.h>

#include <vector>

#include "core/FileUtils.h"
#include "core/GlobalPreferences.h"

bool defaultFilesCarryLinks(const GlobalPreferences& prefs) {
    const JsonPtr value = prefs.findValueItem("Save Links");
    if (!value) return true;
    // A value that is not a string counts as off, while "on" and "ON" both count as on.
    return cJSON_IsString(value.get()) && value->valuestring &&
           strcasecmp(value->valuestring, "On") == 0;
}

std::string loadOrWriteDefaultDumpFile(const GlobalPreferences& prefs, std::string_view vendor,
                                       std::string_view product, const char* fileName,
                                       bool appendLinks, const DefaultDumpFileHooks& hooks) {
    std::string path;
    std::vector<std::uint8_t> data;
    if (prefs.readDataFolderFile(fileName, vendor, product, path, data) > 0) {
        if (hooks.receive) hooks.receive(data.data(), data.size());
        return path;
    }
    SysexBytes dump;
    if (hooks.buildDump) hooks.buildDump(dump);
    if (appendLinks && hooks.buildLinks) hooks.buildLinks(dump);
    // The read attempt above also supplies this path; if it is empty, nothing is written.
    if (!dump.empty() && !path.empty()) writeFileReplacing(path.c_str(), dump.data(), dump.size());
    return path;
}
