// The settings store over the registry, below a test key of its own that is deleted afterwards.

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/SystemTestSupport.h"
#include "support/TestEnvironment.h"

namespace {

using platform::Hive;
using platform::SettingsStore;

// Drives SettingsStore against the real registry, below a prefix that the isolated home puts in
// the environment before the store is made. Most tests write and read through the store itself.
// Others go round it with raw registry calls, to see the stored form or to plant data that the
// store would refuse to write. The machine hive is filled by a test helper, and a last test checks
// that both hives are empty below the prefix once the home is gone.
constexpr const char* kKey = "SOFTWARE\\Qorvane\\Tobrace";

// Converts in two passes: the first call only measures, the second fills. The length is passed
// explicitly, so no terminating zero is counted or appended: the four bytes of two umlauts give 2
// units. Empty input gives an empty string.
std::wstring wide(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

class Win32SettingsStore : public ::testing::Test {
protected:
    testsupport::IsolatedHome home;  // points QORVANE_SETTINGS_KEY at a test key
    // Must stay after home: fromEnvironment() reads the variable that home sets. Destruction runs
    // the other way, so the store goes before the home does.
    SettingsStore store = SettingsStore::fromEnvironment();

    // The raw registry value under HKEY_CURRENT_USER, as another program would see it.
    bool rawValue(const std::string& keyPath, const std::string& name, DWORD& type,
                  std::wstring& data) const {
        HKEY key = nullptr;
        const std::wstring path = wide(store.userRoot() + "\\" + keyPath);
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != 0)
            return false;
        wchar_t buffer[256] = {};
        DWORD bytes = sizeof buffer;
        const bool ok = ::RegQueryValueExW(key, wide(name).c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(buffer), &bytes) == 0;
        ::RegCloseKey(key);
        // The registry counts bytes, and a stored terminator is among them: a REG_SZ of one letter
        // is 4 bytes and gives 2 units here, the letter and the zero.
        data.assign(buffer, bytes / sizeof(wchar_t));
        return ok;
    }
};

TEST_F(Win32SettingsStore, TheEnvironmentsPrefixPointsBothHivesAtTheTestKey) {
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(store.userRoot().rfind("SOFTWARE\\QorvaneTests\\", 0), 0u);
    EXPECT_EQ(store.machineRoot(), store.userRoot());
    EXPECT_EQ(SettingsStore::keyFolder(store.userRoot(), kKey),
              store.userRoot() + "\\SOFTWARE\\Qorvane\\Tobrace");
    EXPECT_EQ(SettingsStore::keyFolder("", kKey), kKey);  // the real keys
    testsupport::ScopedEnv env;
    env.unset("QORVANE_SETTINGS_KEY");
    // Only the root is asked for. With an empty root a key path stands for itself, as checked
    // above, so writing through this store would reach the real keys.
    EXPECT_EQ(SettingsStore::fromEnvironment().userRoot(), "");
}

TEST_F(Win32SettingsStore, ValuesRoundTripAsRegSzWithCaseBlindNames) {
    // Mixes ASCII, a two-byte letter and a four-byte character, which needs a surrogate pair in
    // UTF-16.
    const std::string text = "{\"Sysex Out\":\"Ger\xC3\xA4t \xF0\x9F\x8E\xB9\"}";
    ASSERT_FALSE(store.keyExists(Hive::CurrentUser, kKey));
    // The key was missing just before and is not created separately, so writeString has to create
    // it.
    ASSERT_TRUE(store.writeString(kKey, "globals", text));
    EXPECT_TRUE(store.keyExists(Hive::CurrentUser, "software\\qorvane\\TOBRACE"));
    std::string out;
    ASSERT_TRUE(store.readString(Hive::CurrentUser, "Software\\QORVANE\\tobrace", "GLOBALS", out));
    EXPECT_EQ(out, text);

    DWORD type = 0;
    std::wstring raw;
    ASSERT_TRUE(rawValue(kKey, "globals", type, raw));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw, wide(text) + L'\0');  // UTF-16 with its terminating zero

    // A second write under another spelling replaces the one value.
    ASSERT_TRUE(store.writeString(kKey, "Globals", ""));
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    // An empty text is a value like any other: the read succeeds, unlike that of a missing value.
    EXPECT_EQ(out, "");
    const std::string name = "Na\xC3\xAFve \xE5\x90\x8D";
    ASSERT_TRUE(store.writeString(kKey, name, "x"));
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, name, out));
    EXPECT_EQ(out, "x");

    EXPECT_TRUE(store.deleteValue(kKey, "GLOBALS"));
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    // Success means that the value is absent afterwards, not that something was removed.
    EXPECT_TRUE(store.deleteValue(kKey, "globals"));                 // already gone
    EXPECT_TRUE(store.deleteValue("SOFTWARE\\Missing", "globals"));  // no key: nothing to delete
    // Deleting must not create the key on its way.
    EXPECT_FALSE(store.keyExists(Hive::CurrentUser, "SOFTWARE\\Missing"));
}

TEST_F(Win32SettingsStore, MissingKeysAndValuesAndTheReadLimit) {
    // A marker: the three failing reads below must leave the caller's string untouched.
    std::string out = "kept";
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    ASSERT_TRUE(store.createKey(kKey));
    EXPECT_TRUE(store.keyExists(Hive::CurrentUser, kKey));
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "globals", out));
    ASSERT_TRUE(store.writeString(kKey, "globals", "\xC3\xA4\xC3\xA4"));  // 4 bytes, 2 units
    // The limit counts UTF-8 bytes and is inclusive. The text has 4 of them, so 3 refuses and 4
    // accepts. Counted in UTF-16 units it would pass at 3, and counted as stored, 6 bytes with the
    // terminator, it would fail at 4.
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "globals", out, 3));
    EXPECT_EQ(out, "kept");
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, "globals", out, 4));
    EXPECT_EQ(out, "\xC3\xA4\xC3\xA4");

    const std::string big(SettingsStore::kMaxValueBytes, 'b');
    ASSERT_TRUE(store.writeString(kKey, "big", big));
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, "big", out));
    EXPECT_EQ(out.size(), big.size());
    // One byte over the limit, while exactly the limit was written and read back above.
    EXPECT_FALSE(store.writeString(kKey, "big", big + "b"));
}

TEST_F(Win32SettingsStore, KeyPathsNamesAndTextsOutsideTheLimitsAreRefused) {
    const std::string longest(SettingsStore::kMaxKeyPathUnits - 9, 'k');  // with "SOFTWARE\"
    // Cut to 200 characters because Windows allows at most 255 in the name of a single key.
    EXPECT_TRUE(store.writeString("SOFTWARE\\" + longest.substr(0, 200), "v", "x"));
    // One unit too long: 9 for the start, 200, 1 for the backslash and the limit less 209 add up
    // to the limit plus 1.
    const std::string tooLong = "SOFTWARE\\" + std::string(200, 'k') + "\\" +
                                std::string(SettingsStore::kMaxKeyPathUnits - 209, 'k');
    EXPECT_FALSE(store.writeString(tooLong, "v", "x"));
    EXPECT_FALSE(store.createKey(tooLong));
    // In turn: an empty path, an empty part, a parent step, a forward slash and broken UTF-8,
    // where the lead byte is followed by no continuation byte.
    for (const char* bad : {"", "SOFTWARE\\\\x", "SOFTWARE\\..\\x", "SOFTWARE\\a/b", "bad\xC3("}) {
        EXPECT_FALSE(store.writeString(bad, "v", "x")) << bad;
        EXPECT_FALSE(store.createKey(bad)) << bad;
        EXPECT_FALSE(store.keyExists(Hive::CurrentUser, bad)) << bad;
    }
    EXPECT_TRUE(store.writeString(kKey, std::string(SettingsStore::kMaxValueNameUnits, 'n'), "x"));
    EXPECT_FALSE(
        store.writeString(kKey, std::string(SettingsStore::kMaxValueNameUnits + 1, 'n'), "x"));
    EXPECT_FALSE(store.writeString(kKey, "bad\xC3(", "x"));
    EXPECT_FALSE(store.writeString(kKey, "v", "bad\xED\xA0\x80"));  // an encoded surrogate
    // The explicit length keeps the zero in the string; built from the literal alone, it would end
    // after "a".
    EXPECT_FALSE(store.writeString(kKey, "v", std::string("a\0b", 3)));
    std::string out;
    // The key exists by now, so this shows that the refused writes left no value behind.
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "v", out));
}

TEST_F(Win32SettingsStore, AValueThatIsNoValidTextIsNotRead) {
    ASSERT_TRUE(store.createKey(kKey));
    HKEY key = nullptr;
    // Opened directly because the store itself refuses text with a surrogate in it.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, wide(store.userRoot() + "\\" + kKey).c_str(), 0,
                              KEY_SET_VALUE, &key),
              0);
    // The high surrogate is followed by an ordinary letter, so it forms no pair and has no UTF-8
    // form.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    ::RegSetValueExW(key, L"lone", 0, REG_SZ, reinterpret_cast<const BYTE*>(lone), sizeof lone);
    const DWORD number = 7;
    ::RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                     sizeof number);
    // Only 4 bytes are stored, without a zero. The registry does not add one, so the reader has to
    // take the end from the size.
    const wchar_t unterminated[] = {L'o', L'k'};
    ::RegSetValueExW(key, L"unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated),
                     sizeof unterminated);
    ::RegCloseKey(key);
    std::string out;
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "lone", out));
    EXPECT_FALSE(store.readString(Hive::CurrentUser, kKey, "number", out));
    ASSERT_TRUE(store.readString(Hive::CurrentUser, kKey, "unterminated", out));
    EXPECT_EQ(out, "ok");
}

TEST_F(Win32SettingsStore, TheMachineHiveIsReadNeverWritten) {
    const char* install = "SOFTWARE\\Qorvane\\Parlune";
    ASSERT_TRUE(testsupport::writeMachineSetting(install, "Path", "D:\\Qorvane\\"));
    std::string out;
    ASSERT_TRUE(store.readString(Hive::LocalMachine, install, "path", out));
    EXPECT_EQ(out, "D:\\Qorvane\\");
    EXPECT_TRUE(store.keyExists(Hive::LocalMachine, install));
    // The user hive is another place; writes go there only.
    EXPECT_FALSE(store.readString(Hive::CurrentUser, install, "Path", out));
    ASSERT_TRUE(store.writeString(install, "Path", "user"));
    // Both hives use the same path below their roots, so a write sent to the wrong hive would show
    // here as "user".
    ASSERT_TRUE(store.readString(Hive::LocalMachine, install, "Path", out));
    EXPECT_EQ(out, "D:\\Qorvane\\");
}

TEST(Win32SettingsStoreCleanup, AnIsolatedHomeDeletesItsKeysInBothHives) {
    // Outlives the block, so the keys can be looked up after the home has been destroyed.
    std::string prefix;
    {
        testsupport::IsolatedHome home;
        auto store = SettingsStore::fromEnvironment();
        prefix = store.userRoot();
        ASSERT_TRUE(store.writeString(kKey, "v", "x"));
        ASSERT_TRUE(testsupport::writeMachineSetting(kKey, "v", "x"));
    }
    HKEY key = nullptr;
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        EXPECT_NE(::RegOpenKeyExW(hive, wide(prefix).c_str(), 0, KEY_READ, &key), 0);
}

}  // namespace
