#pragma once
// A product's user data folder (below the user's documents folder) and the values under its
// settings key that remember it: "Path" (the user data folder), "PresetFolder" and
// "VersionNumber". The first run of a new version creates the folder tree and copies the factory
// presets that the installation put next to the program into the preset folder. Shared by both
// products; each describes itself with a ProductFolderLayout.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class GlobalPreferences;

// Machine-wide key whose value "Path" names the installation folder; both products read this
// same key.
inline constexpr const char* kInstallationKeyPath = "Software\\Qorvane\\Parlune";

struct ProductFolderLayout {
    std::string_view vendor;   // maker folder below the documents folder: "Qorvane"
    std::string_view product;  // product folder below it: "Tobrace"
    std::int32_t version;      // version of this build, written as decimal text: 102
    // Folders created below the user data folder on a version change ("Banks", "Data/Devices";
    // either separator).
    std::span<const char* const> subFolders;
};

// Where to look. Production code takes productionFolderRoots(); tests point both elsewhere.
struct FolderRoots {
    std::string documentsFolder;  // the user's documents folder, ending in a separator
    // The installation folder when the machine key names none (platform::installFolderWithoutKey:
    // "/opt/<vendor>/" on Linux, where the packages put each product's data in a folder of the
    // product's name; none on Windows, where nothing is copied then). Empty: none.
    std::string installFolder;
};
FolderRoots productionFolderRoots(std::string_view vendor);

struct ProductFolders {
    std::string userDataFolder;  // ending in the system's separator
    std::string presetFolder;
    bool firstRunOfVersion = false;  // the folders were created and the presets copied
};

// documentsFolder + vendor + separator + product + separator, with the system's separator ("\\"
// on Windows, "/" on Linux).
std::string userDataFolderFor(std::string_view documentsFolder, const ProductFolderLayout& layout);

// Folder the factory presets come from: the installation folder (the machine key's "Path", else
// roots.installFolder) with a separator when missing, the product name and "/Factory Presets/",
// in the system's spelling. Empty when there is no installation folder at all.
std::string factoryPresetFolder(const ProductFolderLayout& layout, const FolderRoots& roots);

// Once per plug-in object: writes "Path"; reads "PresetFolder" (setting it to the user data
// folder when it is missing or empty); reads "VersionNumber" and writes this version. When the
// stored version is missing or older, creates the user data folder with its maker folder and
// sub-folders and copies the factory preset tree into the preset folder, keeping every file the
// user already has there. Errors are silent: at worst nothing is created or copied.
ProductFolders setupProductFolders(const GlobalPreferences& prefs,
                                   const ProductFolderLayout& layout, const FolderRoots& roots);
