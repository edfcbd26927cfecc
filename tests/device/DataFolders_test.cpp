/*
 * Checks how setupProductFolders turns stored preferences, an installation key and a pair of root
 * folders into a product's folders on disk. The fixture lays out a small set of factory presets
 * and the roots. The tests then arrange the machine key, stored values or existing user files,
 * call setup() and inspect the returned folders, the stored values and the copied files. That
 * order matters, because setup() reads those inputs and writes the values back. Two tests ask
 * factoryPresetFolder and userDataFolderFor directly, so they can check path rules without
 * copying.
 */
#include "device/DataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Alerts.h"
#include "core/QorGlobalPreferences.h"
#include "platform/KnownFolders.h"
#include "rack/PlugTestSupport.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// "Data/Devices" lies inside "Data", so a nested level is covered as well.
constexpr const char* kSubFolders[] = {"Banks", "Data", "Data/Devices", "Sounds"};
// 102 is the version that the stored "VersionNumber" is compared with. The two names become path
// parts, as in "Qorvane/Tobrace/" below the documents folder.
const ProductFolderLayout kLayout{"Qorvane", "Tobrace", 102, kSubFolders};

class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both roots end in a separator because names are appended to them directly. The documents
        // folder is created below, but no install folder is.
        roots.documentsFolder = home.dir().file("docs") + "/";
        roots.installFolder = home.dir().file("opt") + "/";
        fs::create_directories(roots.documentsFolder);
        // As the products store it: in the system's spelling.
        userData = platform::toNativePath(roots.documentsFolder + "Qorvane/Tobrace/");
        // Kept apart from roots.installFolder, so a test can tell whether the presets were found
        // through the machine key or through the fallback root.
        installed = home.dir().file("installed") + "/";
        presets = installed + "Tobrace/Factory Presets/";
        testsupport::writeFile(presets + "Piano.TobracePreset", "piano");
        // A preset one level down shows that the copy descends into subfolders.
        testsupport::writeFile(presets + "Pads/Warm.TobracePreset", "warm");
        testsupport::writeFile(presets + ".DS_Store", "junk");
    }

    // Writes the machine-wide "Path", which names the folder above "Tobrace/", not the preset
    // folder itself. Call it before setup(); a test that doesn't call it exercises the fallback to
    // roots.installFolder.
    void installAt(const std::string& folder) {
        plugtest::writeMachineValue(kInstallationKeyPath, "Path", folder);
    }
    // The marker "<missing>" keeps a value that can't be read apart from one stored as an empty
    // string.
    std::string value(const char* name) {
        char buffer[2048];
        return prefs.readRegistryString(name, buffer, sizeof buffer) ? buffer : "<missing>";
    }
    // Uses roots as they stand at the moment of the call, so a test may change them first.
    ProductFolders setup() { return setupProductFolders(prefs, kLayout, roots); }

    // Declared before prefs, so the isolated home is constructed before the preferences and
    // destroyed after them.
    testsupport::IsolatedHome home;
    QorGlobalPreferences prefs{QorGlobalPreferences::kTobraceKeyPath};
    FolderRoots roots;
    std::string userData;
    std::string installed;
    std::string presets;
};

// With neither a version nor a preset folder stored, the run counts as the first one and the user
// data folder doubles as the preset folder.
TEST_F(DataFoldersTest, FirstRunWritesTheValuesCreatesTheFoldersAndCopiesThePresets) {
    installAt(installed);
    const ProductFolders folders = setup();

    EXPECT_TRUE(folders.firstRunOfVersion);
    EXPECT_EQ(folders.userDataFolder, userData);
    EXPECT_EQ(folders.presetFolder, userData);
    EXPECT_EQ(value("Path"), userData);
    EXPECT_EQ(value("PresetFolder"), userData);
    EXPECT_EQ(value("VersionNumber"), "102");
    for (const char* sub : kSubFolders) EXPECT_TRUE(fs::is_directory(userData + sub)) << sub;
    EXPECT_EQ(testsupport::readFile(userData + "Piano.TobracePreset"), "piano");
    EXPECT_EQ(testsupport::readFile(userData + "Pads/Warm.TobracePreset"), "warm");
    EXPECT_FALSE(fs::exists(userData + ".DS_Store"));
}

TEST_F(DataFoldersTest, ALaterRunOfTheSameVersionCopiesNothingButRewritesThePath) {
    installAt(installed);
    setup();
    // Two probes for the second run: a removed preset that would reappear if the copy ran again,
    // and a wrong "Path" that must be put right even though nothing is copied.
    fs::remove(userData + "Piano.TobracePreset");
    prefs.writeRegistryString("Path", "/somewhere/else/");

    const ProductFolders folders = setup();
    EXPECT_FALSE(folders.firstRunOfVersion);
    EXPECT_FALSE(fs::exists(userData + "Piano.TobracePreset"));
    EXPECT_EQ(value("Path"), userData);
}

// The cases show a stored text read by its leading number and compared with 102: " 102" and
// "102beta" count as 102 and copy nothing, while "abc" and the empty text rank below it and copy.
TEST_F(DataFoldersTest, TheStoredVersionDecidesWhetherToCopyAgain) {
    installAt(installed);
    const struct {
        const char* stored;
        bool copies;
    } cases[] = {
        {"101", true},  {"0", true},    {"abc", true},   {"", true},
        {"102", false}, {"103", false}, {" 102", false}, {"102beta", false},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty documents folder; otherwise a preset left by the case
        // before would pass for a fresh copy.
        fs::remove_all(roots.documentsFolder);
        fs::create_directories(roots.documentsFolder);
        prefs.writeRegistryString("VersionNumber", c.stored);
        const ProductFolders folders = setup();
        EXPECT_EQ(folders.firstRunOfVersion, c.copies) << '"' << c.stored << '"';
        EXPECT_EQ(fs::exists(userData + "Piano.TobracePreset"), c.copies) << c.stored;
        // The current version is written back even over a higher one: a stored "103" becomes "102"
        // without a copy.
        EXPECT_EQ(value("VersionNumber"), "102");
    }
}

// A stored preset folder redirects the presets alone. The subfolders, such as "Data/Devices", are
// still created below the user data folder.
TEST_F(DataFoldersTest, AnOlderVersionCopiesIntoTheStoredPresetFolder) {
    installAt(installed);
    const std::string chosen = home.dir().file("my presets") + "/";
    prefs.writeRegistryString("PresetFolder", chosen.c_str());
    prefs.writeRegistryString("VersionNumber", "101");

    const ProductFolders folders = setup();
    EXPECT_EQ(folders.presetFolder, chosen);
    EXPECT_EQ(value("PresetFolder"), chosen);
    EXPECT_EQ(testsupport::readFile(chosen + "Pads/Warm.TobracePreset"), "warm");
    EXPECT_FALSE(fs::exists(userData + "Piano.TobracePreset"));
    EXPECT_TRUE(fs::is_directory(userData + "Data/Devices"));
}

TEST_F(DataFoldersTest, TheCopyKeepsEveryFileTheUserAlreadyHas) {
    installAt(installed);
    testsupport::writeFile(userData + "Piano.TobracePreset", "my piano");
    // A folder of the user's where the factory has a file.
    fs::create_directories(userData + "Pads/Warm.TobracePreset");
    // The alert count is compared with its value before the call, because Alerts is reached
    // through a shared instance that may already hold some.
    const std::size_t alertsBefore = Alerts::instance().pendingCount();

    setup();
    EXPECT_EQ(testsupport::readFile(userData + "Piano.TobracePreset"), "my piano");
    EXPECT_TRUE(fs::is_directory(userData + "Pads/Warm.TobracePreset"));
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore);
}

TEST_F(DataFoldersTest, TheCopyWritesNothingThroughALinkOfTheUsers) {
    installAt(installed);
    // A link of the user's where the factory has a file.
    testsupport::writeFile(presets + "Linked.TobracePreset", "linked");
    const std::string outside = home.dir().file("outside.txt");
    // The folder must exist before a link can be made in it. The link's target doesn't exist, so a
    // check that follows links would take the name for free, and a write would then create
    // outside.txt.
    fs::create_directories(userData);
    std::error_code linked;
    fs::create_symlink(outside, userData + "Linked.TobracePreset", linked);
    if (linked) GTEST_SKIP() << "no symbolic link can be made here: " << linked.message();
    const std::size_t alertsBefore = Alerts::instance().pendingCount();

    setup();
    EXPECT_FALSE(fs::exists(outside));  // nothing was written through the link
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore);
}

// A missing factory folder is no obstacle: the run still counts as the first and creates the
// user's folders.
TEST_F(DataFoldersTest, WithoutAnInstallationKeyTheInstalledDataFolderIsUsed) {
    // No machine key: the product's installed data folder, here empty.
    ProductFolders folders = setup();
    EXPECT_TRUE(folders.firstRunOfVersion);
    EXPECT_TRUE(fs::is_directory(userData + "Banks"));
    EXPECT_FALSE(fs::exists(userData + "Piano.TobracePreset"));

    // The same folder with presets in it.
    prefs.writeRegistryString("VersionNumber", "101");
    // The version was set back to "101" above because the first setup() leaves the current one
    // stored, and with that the second call would copy nothing.
    testsupport::writeFile(roots.installFolder + "Tobrace/Factory Presets/Organ.TobracePreset",
                           "organ");
    setup();
    EXPECT_EQ(testsupport::readFile(userData + "Organ.TobracePreset"), "organ");
}

// An empty "Path" acts like a missing key and falls back to the install folder. If that is empty
// too, the result is an empty string instead of a relative path.
TEST_F(DataFoldersTest, AnEmptyInstallationPathNamesNoFolder) {
    installAt("");
    EXPECT_EQ(factoryPresetFolder(kLayout, roots),
              platform::toNativePath(roots.installFolder + "Tobrace/Factory Presets/"));
    // Without a trailing separator in "Path", one has to be added before "Tobrace".
    installAt("C:\\Program Files\\Qorvane");
    EXPECT_EQ(factoryPresetFolder(kLayout, roots),
              platform::toNativePath("C:/Program Files/Qorvane/Tobrace/Factory Presets/"));
    roots.installFolder.clear();
    installAt("");
    EXPECT_EQ(factoryPresetFolder(kLayout, roots), "");
}

TEST_F(DataFoldersTest, PathsAreStoredInTheSystemsSpellingAndOnlyLinuxHasAnInstallFolderOfItsOwn) {
    const bool windows = platform::pathSeparator() == '\\';
    // The documents folder as the system gives it: "Path" is it, "Qorvane", the product and a
    // separator, all in the system's spelling whatever a test's folder was written with.
    roots.documentsFolder = windows ? "C:/Users/Jo/Documents/" : "/home/jo/Documents/";
    EXPECT_EQ(userDataFolderFor(roots.documentsFolder, kLayout),
              windows ? "C:\\Users\\Jo\\Documents\\Qorvane\\Tobrace\\"
                      : "/home/jo/Documents/Qorvane/Tobrace/");

    // Without the installation key: Linux looks in /opt (its packages write no key); Windows'
    // installer writes the key, so without it no factory presets are copied.
    const FolderRoots production = productionFolderRoots("Qorvane");
    EXPECT_EQ(production.installFolder, windows ? "" : "/opt/Qorvane/");
    // From here the lookup works with the production roots in place of the fixture's folders. No
    // files are touched, as factoryPresetFolder is asked for a path only.
    roots = production;
    EXPECT_EQ(factoryPresetFolder(kLayout, roots),
              windows ? "" : "/opt/Qorvane/Tobrace/Factory Presets/");
    // With the key, Windows copies from below its "Path", written with either separator.
    installAt("C:/Program Files/Qorvane/");
    EXPECT_EQ(factoryPresetFolder(kLayout, roots),
              windows ? "C:\\Program Files\\Qorvane\\Tobrace\\Factory Presets\\"
                      : "C:/Program Files/Qorvane/Tobrace/Factory Presets/");
}

// An empty "PresetFolder" counts as unset, so the default is both returned and stored.
TEST_F(DataFoldersTest, AnEmptyPresetFolderValueIsReplacedByTheUserDataFolder) {
    prefs.writeRegistryString("PresetFolder", "");
    EXPECT_EQ(setup().presetFolder, userData);
    EXPECT_EQ(value("PresetFolder"), userData);
}

}  // namespace
