#include "platform/SettingsStore.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using platform::Hive;
using platform::SettingsStore;

namespace {

constexpr const char* kKey = "SOFTWARE\\Qorvane\\Tobrace";

class SettingsStoreTest : public ::testing::Test {
protected:
    testsupport::IsolatedHome home;
    SettingsStore store = SettingsStore::fromEnvironment();
};

TEST_F(SettingsStoreTest, LivesBelowConfigHomeAndMachineFolderFromEnvironment) {
    EXPECT_EQ(store.userRoot(), home.home() + "/.config/qorvane-settings");
    EXPECT_EQ(store.machineRoot(), home.dir().file("system-settings"));
}

TEST_F(SettingsStoreTest, ValuesSurviveARoundTripThroughANewStoreObject) {
    const std::string json = "{\"Sysex Throttle\":100,\"Sysex Out\":\"HOST\",\"Name\":\"Ünïcødé ✓\"}";
    ASSERT_TRUE(store.writeString(kKey, "globals", json));
    ASSERT_TRUE(store.writeString(kKey, "Path", "/some/where/"));

    SettingsStore again = SettingsStore::fromEnvironment();
    std::string out;
    ASSERT_TRUE(again.readString(Hive::CurrentUser, kKey, "globals", out));
    EXPECT_EQ(out, json);
    ASSERT_TRUE(again.readString(Hive::CurrentUser, kKey, "Path", out));
    EXPECT_EQ(out, "/some/where/");
}

TEST_F(SettingsStoreTest, KeyAndValueNamesIgnoreCaseAndKeepTheFirstSpelling) {
    ASSERT_TRUE(store.writeString(kKey, "PresetFolder", "a"));
    ASSERT_TRUE(store.writeString("software\\QORVANE\\tobrace", "presetfolder", "b"));
    std::string out;
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, "PRESETFOLDER", out));
    EXPECT_EQ(out, "b");
    const std::string file = testsupport::readFile(
        SettingsStore::keyFolder(store.userRoot(), kKey) + "/values.json");
    EXPECT_NE(file.find("\"PresetFolder\""), std::string::npos) << file;
    EXPECT_EQ(file.find("\"presetfolder\""), std::string::npos) << file;
}

TEST_F(SettingsStoreTest, MissingKeysAndValuesReadAsAbsent) {
    std::string out = "untouched";
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    EXPECT_FALSE(store.keyExists(Hive::CurrentUser, kKey));
    ASSERT_TRUE(store.createKey(kKey));
    EXPECT_TRUE(store.keyExists(Hive::CurrentUser, kKey));
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    EXPECT_EQ(out, "untouched");
}

TEST_F(SettingsStoreTest, RefusesValuesOverTheLimitAndKeepsTheOldOne) {
    ASSERT_TRUE(store.writeString(kKey, "globals", "old"));
    const std::string big(SettingsStore::kMaxValueBytes + 1, 'x');
    EXPECT_FALSE(store.writeString(kKey, "globals", big));
    const std::string fits(SettingsStore::kMaxValueBytes, 'y');
    EXPECT_TRUE(store.writeString(kKey, "other", fits));

    std::string out;
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    EXPECT_EQ(out, "old");
    // A reader's own limit refuses a longer text rather than cutting it.
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "other", out, 1000));
    EXPECT_EQ(out, "old");
}

TEST_F(SettingsStoreTest, RefusesKeyPathsAndNamesThatCouldLeaveTheStore) {
    struct Case {
        std::string key;
        std::string name;
    };
    const Case refused[] = {
        {"SOFTWARE\\..\\..\\escape", "v"},
        {"SOFTWARE\\.\\x", "v"},
        {"SOFTWARE\\a/b", "v"},
        {"SOFTWARE\\\\double", "v"},
        {"", "v"},
        {std::string(SettingsStore::kMaxKeyPathUnits + 1, 'k'), "v"},
        {kKey, std::string(SettingsStore::kMaxValueNameUnits + 1, 'n')},
        {kKey, "bad\xff utf8"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(store.writeString(c.key, c.name, "x")) << c.key.substr(0, 40);
        std::string out;
        EXPECT_FALSE(store.readString(Hive::CurrentUser, c.key, c.name, out));
    }
    std::string longest;
    while (longest.size() + 10 <= SettingsStore::kMaxKeyPathUnits) longest += "segment89\\";
    longest += std::string(SettingsStore::kMaxKeyPathUnits - longest.size(), 'k');
    ASSERT_EQ(longest.size(), SettingsStore::kMaxKeyPathUnits);
    EXPECT_TRUE(store.writeString(longest, "v", "x"));
    EXPECT_FALSE(store.writeString(std::string(SettingsStore::kMaxKeyNameBytes + 1, 'k'), "v", "x"));
    EXPECT_FALSE(store.writeString(kKey, "v", "bad\xc3 text"));
}

TEST_F(SettingsStoreTest, MachineHiveIsReadOnlyAndSeparate) {
    const std::string folder = SettingsStore::keyFolder(store.machineRoot(), "SOFTWARE\\Qorvane\\OpenGL");
    testsupport::writeFile(folder + "/values.json", "{\"disabled\":\"1\"}");
    std::string out;
    ASSERT_TRUE(store.readString(Hive::LocalMachine, "SOFTWARE\\Qorvane\\OpenGL", "disabled", out));
    EXPECT_EQ(out, "1");
    EXPECT_FALSE(store.readString(Hive::CurrentUser, "SOFTWARE\\Qorvane\\OpenGL", "disabled", out));
}

TEST_F(SettingsStoreTest, UnreadableFileIsSetAsideNotTrustedOrLost) {
    const std::string folder = SettingsStore::keyFolder(store.userRoot(), kKey);
    testsupport::writeFile(folder + "/values.json", "{\"globals\": \"trunc");
    std::string out;
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    ASSERT_TRUE(store.writeString(kKey, "globals", "fresh"));
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    EXPECT_EQ(out, "fresh");
    EXPECT_EQ(testsupport::readFile(folder + "/values.json.unreadable"), "{\"globals\": \"trunc");
}

// A write replaces the file (a new inode); writing the value the store holds leaves it alone,
// and anything that differs at all still lands.
TEST_F(SettingsStoreTest, WritingTheHeldValueLeavesTheFileAndAnyDifferenceIsWritten) {
    struct Case {
        const char* stored;  // the values file as it is before the write
        const char* name;
        const char* text;
        bool replaced;
    };
    const Case cases[] = {
        {"{\"Path\":\"/a/b/\"}", "Path", "/a/b/", false},
        {"{\"Path\":\"/a/b/\"}", "PATH", "/a/b/", false},  // names ignore case
        {"{\"Path\":\"/a/b/\"}", "Path", "/a/B/", true},   // values do not
        {"{\"Path\":\"/a/b/\"}", "Path", "/a/b", true},
        {"{\"Path\":\"/a/b/\"}", "Other", "/a/b/", true},
        {"{\"Throttle\":100}", "Throttle", "100", true},  // a number becomes the text
    };
    const std::string folder = SettingsStore::keyFolder(store.userRoot(), kKey);
    const std::string path = folder + "/values.json";
    const auto inode = [&path] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " <- " + c.name + "=" + c.text);
        testsupport::writeFile(path, c.stored);
        const ino_t before = inode();
        ASSERT_NE(before, ino_t(0));
        ASSERT_TRUE(store.writeString(kKey, c.name, c.text));
        EXPECT_EQ(inode() != before, c.replaced);
        std::string out;
        ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, c.name, out));
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(SettingsStoreTest, DeleteValueRemovesOnlyThatValue) {
    ASSERT_TRUE(store.writeString(kKey, "a", "1"));
    ASSERT_TRUE(store.writeString(kKey, "b", "2"));
    ASSERT_TRUE(store.deleteValue(kKey, "A"));
    std::string out;
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "a", out));
    EXPECT_TRUE(store.readString(Hive::CurrentUser, kKey, "b", out));
}

TEST_F(SettingsStoreTest, ConcurrentWriterInAnotherProcessLosesNoValue) {
    constexpr int kValues = 60;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore mine = SettingsStore::fromEnvironment();
        int failures = 0;
        for (int i = 0; i < kValues; ++i)
            if (!mine.writeString(kKey, "child" + std::to_string(i), std::to_string(i))) ++failures;
        ::_exit(failures == 0 ? 0 : 1);
    }
    for (int i = 0; i < kValues; ++i)
        EXPECT_TRUE(store.writeString(kKey, "parent" + std::to_string(i), std::to_string(i)));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    for (const char* who : {"child", "parent"}) {
        for (int i = 0; i < kValues; ++i) {
            std::string out;
            ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, who + std::to_string(i), out))
                << who << i;
            EXPECT_EQ(out, std::to_string(i));
        }
    }
}

TEST(Utf16Length, CountsSurrogatePairsAndRejectsBadUtf8) {
    EXPECT_EQ(platform::utf16Length("abc"), 3);
    EXPECT_EQ(platform::utf16Length("\xc3\xa9"), 1);        // é
    EXPECT_EQ(platform::utf16Length("\xf0\x9f\x8e\xb9"), 2);  // a piano emoji
    EXPECT_EQ(platform::utf16Length("\xc0\xaf"), -1);         // overlong "/"
    EXPECT_EQ(platform::utf16Length("\xed\xa0\x80"), -1);     // lone surrogate
    EXPECT_EQ(platform::utf16Length("\xe2\x82"), -1);         // cut short
}

}  // namespace
