/*
 * Exercises loadOrWriteDefaultDumpFile, which either hands an existing default file to the receive
 * hook or builds one and writes it. The fixture's hooks record what is received, count the builds
 * and supply fixed bytes, so a test can tell which of the two paths ran. The folder comes from the
 * stored "Path" value, which must be set before run(). The last test covers
 * defaultFilesCarryLinks, which reads the setting for the links argument.
 */
#include "device/DefaultDumpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Alerts.h"
#include "core/QorGlobalPreferences.h"
#include "platform/KnownFolders.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The dump and the links differ in content, so a comparison shows which parts reached the file and
// in what order.
const SysexBytes kDump = {0xF0, 0x0F, 0x09, 0x00, 0x00, 0x02, 0xF7};
const SysexBytes kLinks = {0xF0, 'Q', 'o', 'r', 'v', 0xF7};

std::string text(const SysexBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class DefaultDumpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = home.dir().file("data") + "/";
        fs::create_directories(folder);
        prefs.writeRegistryString("Path", folder.c_str());
        // The bytes are copied, so the tests can inspect them after the call without relying on
        // the caller's buffer.
        hooks.receive = [this](const std::uint8_t* bytes, std::size_t size) {
            received.emplace_back(bytes, bytes + size);
        };
        hooks.buildDump = [this](SysexBytes& out) {
            ++built;
            // Both build hooks append to the buffer instead of replacing it, which lets the dump
            // and the links end up one after the other in one file.
            out.insert(out.end(), dump.begin(), dump.end());
        };
        hooks.buildLinks = [](SysexBytes& out) {
            out.insert(out.end(), kLinks.begin(), kLinks.end());
        };
    }
    std::string run(bool links) {
        return loadOrWriteDefaultDumpFile(prefs, "Qorvane", "Tobrace", "DefaultSound.syx", links,
                                          hooks);
    }

    testsupport::IsolatedHome home;
    QorGlobalPreferences prefs{QorGlobalPreferences::kTobraceKeyPath};
    std::string folder;
    DefaultDumpFileHooks hooks;
    SysexBytes dump = kDump;
    std::vector<SysexBytes> received;
    int built = 0;
};

TEST_F(DefaultDumpFileTest, AMissingFileIsWrittenWithTheDumpAndTheLinks) {
    EXPECT_EQ(run(true), platform::toNativePath(folder + "DefaultSound.syx"));
    EXPECT_EQ(testsupport::readFile(folder + "DefaultSound.syx"), text(kDump) + text(kLinks));
    EXPECT_TRUE(received.empty());

    // The next start reads it back instead.
    EXPECT_EQ(run(true), platform::toNativePath(folder + "DefaultSound.syx"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(text(received[0]), text(kDump) + text(kLinks));
    // Still one build after two runs: the second took the reading path.
    EXPECT_EQ(built, 1);
}

TEST_F(DefaultDumpFileTest, WithoutLinksTheFileHoldsTheDumpOnly) {
    run(false);
    EXPECT_EQ(testsupport::readFile(folder + "DefaultSound.syx"), text(kDump));
}

// A file of zero length is treated like a missing one: it is not passed to receive, but built and
// written anew.
TEST_F(DefaultDumpFileTest, AnEmptyFileIsWrittenAgain) {
    testsupport::writeFile(folder + "DefaultSound.syx", "");
    run(true);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(testsupport::readFile(folder + "DefaultSound.syx"), text(kDump) + text(kLinks));
}

TEST_F(DefaultDumpFileTest, NothingBuiltMeansNothingWritten) {
    // The build hook still runs, but appends nothing. Without links the buffer stays empty, and no
    // empty file may appear.
    dump.clear();
    run(false);
    EXPECT_FALSE(fs::exists(folder + "DefaultSound.syx"));
}

TEST_F(DefaultDumpFileTest, AFileThatCannotBeWrittenIsSilentlyLeftMissing) {
    const std::string missing = home.dir().file("no such folder") + "/";
    // The folder is not created on demand, so the write fails. The path is returned all the same,
    // and no alert is raised.
    prefs.writeRegistryString("Path", missing.c_str());
    const std::size_t alertsBefore = Alerts::instance().pendingCount();
    EXPECT_EQ(run(true), platform::toNativePath(missing + "DefaultSound.syx"));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(Alerts::instance().pendingCount(), alertsBefore);
    // A rename that fails (a folder holds the name) leaves no temporary file behind.
    prefs.writeRegistryString("Path", folder.c_str());
    fs::create_directory(folder + "DefaultSound.syx");
    run(true);
    EXPECT_TRUE(fs::is_directory(folder + "DefaultSound.syx"));
    // One entry means the blocking folder alone; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Case doesn't matter, so "on" counts as "On". An empty text is still a text and reads as off,
// while the number 1 has the wrong type and yields the default, which is "On" here.
TEST_F(DefaultDumpFileTest, TheSaveLinksSettingDecidesWhetherLinksAreWritten) {
    prefs.initValues(R"({"Save Links": {"value": "On", "datatype": 2, "values": ["Off", "On"]}})");
    const struct {
        const char* json;  // the user's value, or null for none
        bool links;
    } cases[] = {
        {R"("On")", true}, {R"("on")", true}, {R"("Off")", false},
        {R"("")", false},  {"1", true /* wrong type: the default answers */}, {nullptr, true},
    };
    for (const auto& c : cases) {
        // An empty object stands for a user who has set nothing.
        prefs.loadText(c.json ? std::string(R"({"Save Links": )") + c.json + "}" : "{}");
        EXPECT_EQ(defaultFilesCarryLinks(prefs), c.links) << (c.json ? c.json : "none");
    }
    // A schema without the setting and no user value: it does not exist, so links go out.
    QorGlobalPreferences bare("SOFTWARE\\Qorvane\\Bare");
    bare.loadText("{}");
    EXPECT_TRUE(defaultFilesCarryLinks(bare));
}

}  // namespace
