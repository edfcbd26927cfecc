// The preferences store as other processes and hand-edited files see it.
#include "core/GlobalPreferences.h"
#include "core/QorGlobalPreferences.h"

#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

const platform::ResourceTable& tobraceResources();

namespace {

std::string_view rackDefaults() {
    const platform::ResourceView r = platform::findResource(tobraceResources(), "DEFAULTS", "json");
    // The length comes from the resource, so the text needs no terminating zero. The view points
    // into the resource and copies nothing.
    return {reinterpret_cast<const char*>(r.data), r.size};
}

constexpr const char* kKey = QorGlobalPreferences::kTobraceKeyPath;

TEST(GlobalPreferencesStore, AValueSetInOneProcessIsReadByASecond) {
    testsupport::IsolatedHome home;
    {
        QorGlobalPreferences first(kKey);
        first.initValues(rackDefaults());
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so no destructors run in it: the temporary home stays for
    // the parent, and the new values arrive only if the setters stored them at once.
    if (child == 0) {
        QorGlobalPreferences other(kKey);  // the standalone program, say
        other.initValues(rackDefaults());
        other.setIntValue("Sysex Throttle", 250);
        other.setString("Use Handshake", "On");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Stored values are loaded when the object is built, so the reader is made after the child has
    // ended.
    QorGlobalPreferences reader(kKey);
    reader.initValues(rackDefaults());
    EXPECT_EQ(reader.getIntValue("Sysex Throttle"), 250);
    EXPECT_EQ(reader.getString("Use Handshake"), "On");
    EXPECT_EQ(reader.getIntValue("sysex throttle"), 250);
}

TEST(GlobalPreferencesStore, StoredValuesOfTheWrongTypeAnswerTheirDefault) {
    testsupport::IsolatedHome home;
    // Three members hold a type other than the one their setting declares; only "Chan Data" holds
    // text where text is expected.
    platform::SettingsStore::fromEnvironment().writeString(
        kKey, "globals",
        "{\"Sysex Throttle\":\"fast\",\"Use Handshake\":1,\"Sysex Out\":[1],\"Chan Data\":\"Keep Chan\"}");
    QorGlobalPreferences prefs(kKey);
    prefs.initValues(rackDefaults());
    EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), 100);
    EXPECT_EQ(prefs.getString("Use Handshake"), "Off");
    EXPECT_EQ(prefs.getString("Sysex Out"), "HOST");
    EXPECT_EQ(prefs.getString("Chan Data"), "Keep Chan");  // the right type is the user's
    // The item found is the default number, not the stored text "fast".
    JsonPtr item = prefs.findValueItem("Sysex Throttle");
    ASSERT_TRUE(item);
    EXPECT_TRUE(cJSON_IsNumber(item.get()));
}

}  // namespace
