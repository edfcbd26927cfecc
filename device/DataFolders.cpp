/*
 * Works out a product's user data and preset folders, records them under the product's settings
 * key, and fills them on the first run of a newer version. setupProductFolders drives the rest: it
 * takes the user path from userDataFolderFor, compares the stored version through leadingNumber,
 * and asks factoryPresetFolder for the copy source only when that comparison calls for it. The
 * roots come in as a parameter, so the caller decides where documents and installation lie.
 */
#include "device/DataFolders.h"

#include <charconv>
#include <string>

#include "core/FileUtils.h"
#include "core/GlobalPreferences.h"
#include "platform/KnownFolders.h"
#include "platform/SettingsStore.h"

namespace {

constexpr const char* kPathValue = "Path";
constexpr const char* kPresetFolderValue = "PresetFolder";
constexpr const char* kVersionValue = "VersionNumber";
// Longest texts read back, terminating zero included.
constexpr std::size_t kPresetFolderBytes = 1024;
constexpr std::size_t kVersionBytes = 32;
constexpr std::size_t kInstallPathBytes = 2048;

// The leading decimal number of a text, as the C library's atoi reads it; 0 when there is none.
long leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    // std::from_chars takes a minus sign but neither leading white space nor a plus, so both are
    // skipped by hand.
    if (i < text.size() && text[i] == '+') ++i;
    long value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Text after the digits is ignored, so "102b" gives 102. A number too large for long sets ec
    // as well and gives 0.
    return result.ec == std::errc() ? value : 0;
}

}  // namespace

FolderRoots productionFolderRoots(std::string_view vendor) {
    FolderRoots roots;
    roots.documentsFolder = getDocumentsFolder();
    roots.installFolder = platform::installFolderWithoutKey(vendor);
    return roots;
}

std::string userDataFolderFor(std::string_view documentsFolder, const ProductFolderLayout& layout) {
    const char separator = platform::pathSeparator();
    // With documents folder "/home/u/Documents", vendor "V" and product "P", Linux gets
    // "/home/u/Documents/V/P/".
    std::string folder = platform::withTrailingSeparator(platform::toNativePath(documentsFolder));
    folder.append(layout.vendor).append(1, separator).append(layout.product).append(1, separator);
    return folder;
}

std::string factoryPresetFolder(const ProductFolderLayout& layout, const FolderRoots& roots) {
    std::string install;
    const auto store = platform::SettingsStore::fromEnvironment();
    // An empty value names no folder (it would make the product folder a child of "/").
    if (!store.readString(platform::Hive::LocalMachine, kInstallationKeyPath, kPathValue, install,
                          kInstallPathBytes - 1) ||
        install.empty())
        install = roots.installFolder;
    // The empty result tells setupProductFolders to skip the copy.
    if (install.empty()) return {};
    std::string folder = platform::withTrailingSeparator(platform::toNativePath(install));
    folder.append(layout.product).append(platform::toNativePath("/Factory Presets/"));
    return folder;
}

ProductFolders setupProductFolders(const GlobalPreferences& prefs,
                                   const ProductFolderLayout& layout, const FolderRoots& roots) {
    ProductFolders result;
    result.userDataFolder = userDataFolderFor(roots.documentsFolder, layout);
    prefs.writeRegistryString(kPathValue, result.userDataFolder.c_str());

    char presetFolder[kPresetFolderBytes];
    if (prefs.readRegistryString(kPresetFolderValue, presetFolder, sizeof presetFolder) &&
        presetFolder[0] != '\0') {
        result.presetFolder = presetFolder;
    } else {
        // The fallback is stored too, so the next start reads it back like a folder the user
        // chose.
        result.presetFolder = result.userDataFolder;
        prefs.writeRegistryString(kPresetFolderValue, result.presetFolder.c_str());
    }

    char version[kVersionBytes];
    const bool known = prefs.readRegistryString(kVersionValue, version, sizeof version);
    // With layout.version 102, a stored "101" or unreadable text (0) counts as a first run; "102"
    // and "103" do not.
    result.firstRunOfVersion = !known || leadingNumber(version) < layout.version;
    // This overwrites the value just compared, so it must stay behind the comparison.
    prefs.writeRegistryString(kVersionValue, std::to_string(layout.version).c_str());
    if (!result.firstRunOfVersion) return result;

    // createFolderChain makes the maker folder on the way to the product folder.
    platform::createFolderChain(result.userDataFolder);
    // Null entries in subFolders are skipped.
    for (const char* sub : layout.subFolders)
        if (sub) platform::createFolderChain(result.userDataFolder + platform::toNativePath(sub));

    const std::string source = factoryPresetFolder(layout, roots);
    // Only the copy uses the native spelling; result.presetFolder keeps the text as stored.
    const std::string destination = platform::toNativePath(result.presetFolder);
    if (!source.empty() && platform::createFolderChain(destination))
        copyFolderRecursiveKeepingFiles(destination.c_str(), source.c_str());
    return result;
}
