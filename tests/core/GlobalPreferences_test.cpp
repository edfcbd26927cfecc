/*
 * Exercises the preference store through its public calls and compares its answers with the text
 * kept under "globals". Constructing a store loads the stored values, initValues adds the schema
 * and writes the defaults if no usable values were loaded, and the setters then save each change.
 * Small helpers go past the class to the settings store, so a test can prepare or inspect the text
 * itself. An IsolatedHome has to exist before the store does, because it decides where the
 * settings are kept. Two product schemas supply the expected names, pages and counts.
 */
#include "core/GlobalPreferences.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/QorGlobalPreferences.h"
#include "platform/KnownFolders.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

const platform::ResourceTable& tobraceResources();
const platform::ResourceTable& parluneResources();

namespace {

using platform::Hive;
using platform::SettingsStore;

constexpr const char* kTestKey = "SOFTWARE\\Qorvane\\PrefsTest";

// A missing resource gives an empty view, which the first-start test rules out before it trusts
// the schema. Name and type are in another case here than in other lookups of the same resource,
// which the lookup ignores.
std::string_view defaultsOf(const platform::ResourceTable& table) {
    const platform::ResourceView r = platform::findResource(table, "defaults", "JSON");
    return r.found ? std::string_view(reinterpret_cast<const char*>(r.data), r.size)
                   : std::string_view();
}

// What one product's schema is expected to hold. It is written out by hand, so adding, moving or
// removing a setting in a schema means changing this table too.
struct Product {
    const char* label;
    const char* keyPath;
    std::string_view defaults;
    std::vector<const char*> names;      // schema order
    // The five counts must add up to the number of names: 9 + 4 + 5 + 4 + 1 = 23 for the rack, 7 +
    // 4 + 5 + 4 + 1 = 21 for the keyboard.
    std::array<int, 5> settingsPerPage;  // pages 0..4
};

std::vector<Product> products() {
    return {
        {"rack",
         QorGlobalPreferences::kTobraceKeyPath,
         defaultsOf(tobraceResources()),
         {"Sysex In",
          "Sysex Out",
          "Sysex Throttle",
          "Use Handshake",
          "Vexa MIDI Mapping",
          "Part Param CC Chan",
          "Layer Param CC Chan",
          "Chan Data",
          "Kbd Chan Follows Part",
          "Send Sys Params On Load",
          "Send Perf On Load",
          "Send Sound On Load",
          "Sync Editor Dumps",
          "Show Keyboard",
          "Slider Tooltips",
          "Auto Select Focus Param",
          "Auto Select Mod Page",
          "Param Linking",
          "MouseWheel Sensitivity",
          "Hide Mouse",
          "ProTools Opt/Shift",
          "VST Gestures",
          "Save Links"},
         {9, 4, 5, 4, 1}},
        {"keyboard",
         QorGlobalPreferences::kParluneKeyPath,
         defaultsOf(parluneResources()),
         {"Model",
          "Sysex In",
          "Sysex Out",
          "Sysex Throttle",
          "Use Handshake",
          "Layer Param CC Chan",
          "Chan Data",
          "Send Sys Params On Load",
          "Send Kit On Load",
          "Send Sound On Load",
          "Sync Editor Dumps",
          "Show Keyboard",
          "Slider Tooltips",
          "Auto Select Focus Param",
          "Auto Select Mod Page",
          "Param Linking",
          "MouseWheel Sensitivity",
          "Hide Mouse",
          "ProTools Opt/Shift",
          "VST Gestures",
          "Save Links"},
         {7, 4, 5, 4, 1}},
    };
}

// Reads the text without going through GlobalPreferences, so it shows what was really saved and
// not what an object holds in memory. A missing value gives "".
std::string storedGlobals(const char* keyPath) {
    std::string text;
    SettingsStore::fromEnvironment().readString(Hive::CurrentUser, keyPath, "globals", text);
    return text;
}

// ASSERT_TRUE returns from the function it stands in, which is why this helper is void. A failure
// marks the test as failed but does not stop it.
void storeGlobals(const char* keyPath, const std::string& text) {
    ASSERT_TRUE(SettingsStore::fromEnvironment().writeString(keyPath, "globals", text));
}

// Compares names exactly, case included. An unknown name gives -1, which the queries treat as a
// position outside the schema.
int positionOf(const GlobalPreferences& prefs, const char* name) {
    for (int n = 0; n < prefs.getNumSettings(); ++n)
        if (std::strcmp(prefs.getSettingName(n), name) == 0) return n;
    return -1;
}

// The expected answers of the schema queries for one position. A null text means that the query
// must return null, not an empty string.
struct SettingFacts {
    const char* name;
    int page, datatype;
    const char* controlType;
    const char* unit;
    double minimum, maximum, defaultValue;
    int precision, law;
    double dragScale, increment, fineIncrement;
    int numValues;  // of the base store
};

// Keeps null apart from "": a setting without a unit answers null, while an empty tooltip is a
// real text.
void expectStr(const char* actual, const char* expected) {
    if (expected)
        EXPECT_STREQ(actual, expected);
    else
        EXPECT_EQ(actual, nullptr);
}

void expectFacts(const GlobalPreferences& prefs, int n, const SettingFacts& f) {
    SCOPED_TRACE(f.name ? f.name : "absent at " + std::to_string(n));
    expectStr(prefs.getSettingName(n), f.name);
    EXPECT_EQ(prefs.getSettingPage(n), f.page);
    EXPECT_EQ(prefs.getSettingDatatype(n), f.datatype);
    expectStr(prefs.getSettingControlType(n), f.controlType);
    expectStr(prefs.getSettingUnit(n), f.unit);
    EXPECT_DOUBLE_EQ(prefs.getSettingMinimum(n), f.minimum);
    EXPECT_DOUBLE_EQ(prefs.getSettingMaximum(n), f.maximum);
    EXPECT_DOUBLE_EQ(prefs.getSettingDefault(n), f.defaultValue);
    EXPECT_EQ(prefs.getSettingPrecision(n), f.precision);
    EXPECT_EQ(prefs.getSettingLaw(n), f.law);
    EXPECT_DOUBLE_EQ(prefs.getSettingDragScale(n), f.dragScale);
    EXPECT_DOUBLE_EQ(prefs.getSettingIncrement(n), f.increment);
    EXPECT_DOUBLE_EQ(prefs.getSettingFineIncrement(n), f.fineIncrement);
    // The qualified call skips the override in QorGlobalPreferences, which answers 0 for a setting
    // that is not text. The same expected count therefore fits both classes.
    EXPECT_EQ(prefs.GlobalPreferences::getNumValues(n), f.numValues);
    // The position just past the last value must answer null.
    EXPECT_EQ(prefs.GlobalPreferences::getValueText(n, f.numValues), nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST(GlobalPreferences, FirstStartCreatesKeyAndStoresEveryDefault) {
    for (const Product& p : products()) {
        SCOPED_TRACE(p.label);
        // Each product gets a fresh home, so the key is known to be absent before the store is
        // built.
        testsupport::IsolatedHome home;
        ASSERT_FALSE(p.defaults.empty());
        ASSERT_FALSE(SettingsStore::fromEnvironment().keyExists(Hive::CurrentUser, p.keyPath));

        // The constructor alone creates the key; values are stored only once initValues brings the
        // schema.
        QorGlobalPreferences prefs(p.keyPath);
        EXPECT_TRUE(SettingsStore::fromEnvironment().keyExists(Hive::CurrentUser, p.keyPath));
        EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), -1);  // nothing loaded, no schema yet
        prefs.initValues(p.defaults);

        const std::string text = storedGlobals(p.keyPath);
        EXPECT_NE(text.find("\"Sysex Throttle\":100,\"Use Handshake\":\"Off\""), std::string::npos)
            << text;  // compact, in schema order
        JsonPtr stored = parseJson(text);
        JsonPtr schema = parseJson(p.defaults);
        ASSERT_TRUE(stored && schema);
        EXPECT_EQ(cJSON_GetArraySize(stored.get()), static_cast<int>(p.names.size()));
        // Goes through the schema, not the stored text, so a default that was left out is noticed.
        // The equal sizes checked above rule out extra members.
        for (const cJSON* entry = schema->child; entry; entry = entry->next) {
            const cJSON* value = cJSON_GetObjectItemCaseSensitive(stored.get(), entry->string);
            ASSERT_TRUE(value) << entry->string;
            EXPECT_TRUE(cJSON_Compare(value, cJSON_GetObjectItem(entry, "value"), true))
                << entry->string;
        }
        // A second start reads what the first one stored.
        QorGlobalPreferences again(p.keyPath);
        // This store has no schema, so the 100 can only come from the stored text.
        EXPECT_EQ(again.getIntValue("Sysex Throttle"), 100);
        EXPECT_EQ(again.getString("Use Handshake"), "Off");
    }
}

TEST(GlobalPreferences, IntValueAnswerCodes) {
    testsupport::IsolatedHome home;
    // The second setting has no "value", which is what separates the answer -3 from -2.
    const char* schema =
        R"({"Sysex Throttle": {"value": 100, "datatype": 0, "values": [1, 5000]},
            "No Default": {"datatype": 0, "page": 1}})";

    GlobalPreferences nothing(kTestKey, 0x8000);  // no "globals", no schema
    EXPECT_EQ(nothing.getIntValue("Sysex Throttle"), -1);
    EXPECT_FALSE(nothing.findValueItem("Sysex Throttle"));
    EXPECT_FALSE(nothing.getString("Sysex Throttle"));

    // The text is stored before the object is built, because the constructor is what loads it.
    storeGlobals(kTestKey, "{\"Mine\":7}");
    GlobalPreferences prefs(kTestKey, 0x8000);
    EXPECT_EQ(prefs.getIntValue("Unknown"), 0);  // loaded, no schema
    EXPECT_EQ(prefs.getIntValue("mine"), 7);
    prefs.initValues(schema);  // user values exist: nothing is rebuilt
    EXPECT_EQ(storedGlobals(kTestKey), "{\"Mine\":7}");

    struct Case {
        const char* name;
        int answer;
    };
    // With values and a schema loaded, -2 means that neither knows the name, and -3 that the
    // schema has the setting but no default. "Sysex Throttle" is not among the stored values, so
    // its 100 comes from the schema. A null name answers 0.
    for (const Case& c : {Case{"Unknown", -2}, Case{"No Default", -3}, Case{"Sysex Throttle", 100},
                          Case{"Mine", 7}, Case{nullptr, 0}})
        EXPECT_EQ(prefs.getIntValue(c.name), c.answer) << (c.name ? c.name : "null");

    prefs.setIntValue("Sysex Throttle", 250);
    EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), 250);
    // A newly built store sees 250, so the setter saved without a call to save.
    EXPECT_EQ(GlobalPreferences(kTestKey, 0x8000).getIntValue("Sysex Throttle"), 250);
}

TEST(GlobalPreferences, NamesMatchWithoutRegardToCase) {
    testsupport::IsolatedHome home;
    QorGlobalPreferences prefs(kTestKey);
    prefs.initValues(defaultsOf(tobraceResources()));

    EXPECT_EQ(prefs.getIntValue("sysex throttle"), 100);
    EXPECT_EQ(prefs.getString("USE HANDSHAKE"), "Off");
    // The setters must find the existing member in spite of the other spelling. Adding a second
    // member would leave two values for one setting.
    prefs.setIntValue("SYSEX THROTTLE", 7);
    prefs.setString("use handshake", "On");
    EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), 7);
    EXPECT_EQ(prefs.getString("Use Handshake"), "On");

    // The stored member keeps its spelling and is not doubled.
    JsonPtr stored = parseJson(storedGlobals(kTestKey));
    ASSERT_TRUE(stored);
    // The schema has 23 settings, so a doubled member would make this 24.
    EXPECT_EQ(cJSON_GetArraySize(stored.get()), 23);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(stored.get(), "Sysex Throttle")->valueint, 7);
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(stored.get(), "Use Handshake")->valuestring,
                 "On");
}

TEST(GlobalPreferences, SchemaQueriesOverBothProducts) {
    // One home serves both products, since each keeps its values under its own key.
    testsupport::IsolatedHome home;
    for (const Product& p : products()) {
        SCOPED_TRACE(p.label);
        QorGlobalPreferences prefs(p.keyPath);
        prefs.initValues(p.defaults);

        ASSERT_EQ(prefs.getNumSettings(), static_cast<int>(p.names.size()));
        for (int n = 0; n < prefs.getNumSettings(); ++n) {
            SCOPED_TRACE(p.names[n]);
            EXPECT_STREQ(prefs.getSettingName(n), p.names[n]);
            EXPECT_NE(prefs.setting(n).tooltip(), nullptr);
            // Every text default is one of its choices, at the position the default answers.
            if (prefs.getSettingDatatype(n) == PreferenceSetting::kText &&
                prefs.getNumValues(n) > 0) {
                // For a text setting the numeric default is a position in the list of choices, so
                // getValueText turns it back into the text that getString answers.
                const int d = static_cast<int>(prefs.getSettingDefault(n));
                EXPECT_EQ(prefs.getString(p.names[n]), prefs.getValueText(n, d));
                // Positions start at 0, so the maximum is one less than the number of choices.
                EXPECT_EQ(prefs.getSettingMaximum(n), prefs.getNumValues(n) - 1);
            }
        }
        for (int page = 0; page < 5; ++page)
            EXPECT_EQ(prefs.countSettingsOnPage(page), p.settingsPerPage[page]) << page;
        // The pages run from 0 to 4; a page outside them has no settings and is not an error.
        EXPECT_EQ(prefs.countSettingsOnPage(5), 0);

        EXPECT_EQ(prefs.getSettingMaximum(positionOf(prefs, "MouseWheel Sensitivity")), 2);
        EXPECT_EQ(prefs.getSettingDefault(positionOf(prefs, "Param Linking")), 0);
        EXPECT_EQ(prefs.getSettingDefault(positionOf(prefs, "Sync Editor Dumps")), 1);
        EXPECT_STREQ(prefs.setting(positionOf(prefs, "ProTools Opt/Shift")).tooltip(),
                     "Swap the funtion of the Alt/Option and Shift keys.");
        EXPECT_STREQ(prefs.setting(positionOf(prefs, "Save Links")).tooltip(), "");

        // Sysex Throttle; a port menu (no list of choices); positions outside the schema.
        const SettingFacts throttle{
            "Sysex Throttle", 0, 0, "textvalue", "ms", 1, 5000, 100, 0, 4, 0.1, 1.0, 0.1, 2};
        const SettingFacts port{"Sysex In", 0,   2, "midiportmenu", nullptr, 0, 0, 0, 0, 4, 1.0,
                                1.0,        1.0, 0};
        // A position outside the schema still gets usable numbers, such as an increment of 1.0 and
        // a fine increment of 0.1, but null texts and the datatype -1.
        const SettingFacts absent{nullptr, 0, -1, nullptr, nullptr, 0,   0,
                                  0,       0, 4,  1.0,     1.0,     0.1, 0};
        expectFacts(prefs, positionOf(prefs, "Sysex Throttle"), throttle);
        expectFacts(prefs, positionOf(prefs, "Sysex In"), port);
        EXPECT_EQ(prefs.getString("Sysex In"), "HOST");
        // Covers one below the first position, one past the last and one far beyond.
        for (int n : {-1, prefs.getNumSettings(), 100000}) expectFacts(prefs, n, absent);
    }
    testsupport::IsolatedHome other;
    QorGlobalPreferences keyboard(QorGlobalPreferences::kParluneKeyPath);
    keyboard.initValues(defaultsOf(parluneResources()));
    // The default is the position 1, the second choice. Position 2 is the last one, so 3 and -1
    // both answer null.
    EXPECT_EQ(keyboard.getSettingDefault(0), 1);  // "Vexa76"
    EXPECT_STREQ(keyboard.getValueText(0, 2), "Tavik76");
    EXPECT_EQ(keyboard.getValueText(0, 3), nullptr);
    EXPECT_EQ(keyboard.getValueText(0, -1), nullptr);
}

TEST(GlobalPreferences, WithoutSchemaEveryQueryAnswersAbsent) {
    testsupport::IsolatedHome home;
    GlobalPreferences prefs(kTestKey, 0x8000);
    // No text, an array and cut-off JSON are all turned down as a schema. The queries answer as if
    // initValues had not been called.
    prefs.initValues({});  // no text
    prefs.initValues("[\"not\", \"an object\"]");
    prefs.initValues("{\"cut short\": ");
    EXPECT_EQ(prefs.getNumSettings(), 0);
    EXPECT_EQ(prefs.countSettingsOnPage(0), 0);
    EXPECT_EQ(prefs.getSettingName(0), nullptr);
    EXPECT_EQ(storedGlobals(kTestKey), "");  // nothing to build defaults from
}

TEST(GlobalPreferences, OnlyTheProductStoreLimitsChoicesToTextSettings) {
    testsupport::IsolatedHome home;
    const std::string_view schema = defaultsOf(tobraceResources());
    GlobalPreferences base(kTestKey, 0x8000);
    QorGlobalPreferences product(kTestKey);
    base.initValues(schema);
    product.initValues(schema);
    // Both stores use the same schema, so a position found in one is valid in the other.
    const int throttle = positionOf(base, "Sysex Throttle");
    const int handshake = positionOf(base, "Use Handshake");

    EXPECT_EQ(base.getNumValues(throttle), 2);  // [1, 5000]
    // The entries of this list are the numeric limits 1 and 5000. They count as values in the base
    // store, but have no text to give.
    EXPECT_EQ(base.getValueText(throttle, 0), nullptr);
    // The product store answers 0 here, so a caller cannot mistake the two limits for a menu with
    // two choices.
    EXPECT_EQ(product.getNumValues(throttle), 0);
    // The braces need one common type, so both addresses are cast to the base pointer.
    for (const GlobalPreferences* prefs : {static_cast<const GlobalPreferences*>(&base),
                                           static_cast<const GlobalPreferences*>(&product)}) {
        EXPECT_EQ(prefs->getNumValues(handshake), 2);
        EXPECT_STREQ(prefs->getValueText(handshake, 1), "On");
    }
    EXPECT_EQ(product.tagBase, 50000);
}

TEST(GlobalPreferences, MemberDefaultsAndStoredDefaultsFollowTheDatatype) {
    testsupport::IsolatedHome home;
    // Member names such as "DataType" and "VALUES" vary in case on purpose, to show that they are
    // matched without regard to it. "Real" leaves out precision, law and increments, while
    // "Explicit" gives them all.
    const char* schema = R"({
        "Real": {"DataType": 1, "Value": 0.5, "VALUES": [0.25, 2.5], "unit": "dB", "Page": 2},
        "Arr": {"datatype": 3, "value": [1, "two"], "unit": "x"},
        "Int": {"datatype": 0, "value": 2.7, "values": [-3.5, 9.9]},
        "Text": {"datatype": 2, "value": "b", "values": ["a", "b"], "unit": "u"},
        "Explicit": {"datatype": 1, "value": 1, "values": [0, 10], "precision": 3, "law": 2,
                     "inc": 5, "incfine": 0.5, "dragscale": 2},
        "No Type": {"value": 3},
        "No Value": {"datatype": 0},
        "Not Text": {"datatype": 2, "value": 4}
    })";
    GlobalPreferences prefs(kTestKey, 0x8000);
    prefs.initValues(schema);

    // "Int" shows that fractions are dropped toward zero: 2.7 becomes 2, -3.5 becomes -3 and 9.9
    // becomes 9. "Text" answers 1 because "b" is the second choice, its range is 0 to 1, and its
    // unit "u" is ignored. "Real" gets precision 1 and law 0, where "Int" gets 0 and 4. "Explicit"
    // keeps the numbers from the schema.
    const SettingFacts cases[] = {
        {"Real", 2, 1, nullptr, "dB", 0.25, 2.5, 0.5, 1, 0, 1.0, 1.0, 0.1, 2},
        {"Arr", 0, 3, nullptr, "x", 0, 0, 0, 0, 4, 1.0, 1.0, 0.1, 0},
        {"Int", 0, 0, nullptr, nullptr, -3, 9, 2, 0, 4, 1.0, 1.0, 0.1, 2},
        {"Text", 0, 2, nullptr, nullptr, 0, 1, 1, 0, 4, 1.0, 1.0, 1.0, 2},
        {"Explicit", 0, 1, nullptr, nullptr, 0, 10, 1, 3, 2, 2.0, 5.0, 0.5, 2},
    };
    for (const SettingFacts& f : cases) expectFacts(prefs, positionOf(prefs, f.name), f);

    // Defaults are stored by datatype; settings without datatype or default are left out, and
    // so is a text setting whose default is no text.
    EXPECT_EQ(
        storedGlobals(kTestKey),
        "{\"Real\":0.5000000000,\"Arr\":[1,\"two\"],\"Int\":2,\"Text\":\"b\",\"Explicit\":1}");
}

TEST(GlobalPreferences, OverlongOrBrokenGlobalsAreReplacedByDefaults) {
    // A small valid object with a filler member, so that the length can be chosen freely while the
    // value 5 stays readable.
    const std::string head = "{\"Sysex Throttle\":5,\"pad\":\"";
    const std::string tail = "\"}";
    auto padded = [&](std::size_t length) {
        // The frame takes 27 + 2 = 29 characters, so a length of 32767 needs 32738 times "x".
        return head + std::string(length - head.size() - tail.size(), 'x') + tail;
    };
    struct Case {
        const char* label;
        std::string text;
        bool loads;
    };
    // The first two texts differ by one character. With its terminating zero, 32767 characters
    // fill a buffer of 0x8000 = 32768 bytes exactly, and one more no longer fits.
    const Case cases[] = {
        {"32767 characters", padded(32767), true},
        {"32768 characters", padded(32768), false},
        {"empty", "", false},
        {"no JSON", "Sysex Throttle=5", false},
        {"cut short", "{\"Sysex Throttle\":5", false},
        {"not an object", "[5]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::IsolatedHome home;
        storeGlobals(kTestKey, c.text);
        QorGlobalPreferences prefs(kTestKey);
        // Before initValues a rejected text leaves nothing loaded, which answers -1 and not the
        // default.
        EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), c.loads ? 5 : -1);
        prefs.initValues(defaultsOf(tobraceResources()));
        EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), c.loads ? 5 : 100);
        const std::string stored = storedGlobals(kTestKey);
        // Usable text must stay exactly as it was; rejected text must have been replaced.
        EXPECT_EQ(stored == c.text, c.loads);
        if (!c.loads) {
            JsonPtr json = parseJson(stored);
            ASSERT_TRUE(json && json->child);
            // "Sysex In" comes first in the schema, so the replacement was built from the schema
            // and not from the broken text.
            EXPECT_STREQ(json->child->string, "Sysex In");
        }
    }
}

TEST(GlobalPreferences, SettingMissingFromOlderValuesAnswersItsDefault) {
    testsupport::IsolatedHome home;
    // Stands for values saved when the schema had fewer settings: only one of the 23 is present.
    storeGlobals(kTestKey, "{\"Sysex Throttle\":250}");
    QorGlobalPreferences prefs(kTestKey);
    prefs.initValues(defaultsOf(tobraceResources()));
    EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), 250);
    // The default is answered from the schema, not added to the stored text; the last check of
    // this test shows that.
    EXPECT_EQ(prefs.getString("Save Links"), "On");
    EXPECT_EQ(prefs.getIntValue("Save Links"), 0);  // a text default has no integer
    // A setting without a stored value still yields an item, made from its default.
    JsonPtr item = prefs.findValueItem("save links");
    ASSERT_TRUE(item);
    EXPECT_STREQ(item->valuestring, "On");

    std::string text;
    std::int32_t number = 0;
    EXPECT_TRUE(prefs.lookupString("Save Links", text));
    EXPECT_EQ(text, "On");
    // getIntValue answers 0 for a text default, which could be a real value. lookupInt returns
    // false instead and so keeps the two apart.
    EXPECT_FALSE(prefs.lookupInt("Save Links", number));
    EXPECT_TRUE(prefs.lookupInt("Sysex Throttle", number));
    EXPECT_EQ(number, 250);
    EXPECT_FALSE(prefs.lookupString("Not A Setting", text));

    // Only the setting that was changed is added, at the end. The other defaults stay out of the
    // text, so they go on following the schema.
    prefs.setString("Save Links", "Off");
    EXPECT_EQ(storedGlobals(kTestKey), "{\"Sysex Throttle\":250,\"Save Links\":\"Off\"}");
}

TEST(GlobalPreferences, SettersDoNothingWithoutValuesOrWithNullArguments) {
    testsupport::IsolatedHome home;
    GlobalPreferences prefs(kTestKey, 0x8000);
    // With no values loaded the setters have nothing to change, and save writes nothing either, so
    // the stored text stays empty.
    prefs.setIntValue("Sysex Throttle", 3);
    prefs.setFloatValue("Gain", 1.5);
    prefs.setString("Use Handshake", "On");
    prefs.save();
    EXPECT_EQ(storedGlobals(kTestKey), "");
    EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), -1);

    // loadText fills the values in memory only; the store receives them with the later call to
    // save.
    prefs.loadText("{\"Use Handshake\":\"Off\"}");
    // A setter that accepted its arguments would also save, so the empty stored text below shows
    // that all three calls were ignored.
    prefs.setString(nullptr, "On");
    prefs.setString("Use Handshake", nullptr);
    prefs.setIntValue(nullptr, 1);
    EXPECT_EQ(storedGlobals(kTestKey), "");
    EXPECT_EQ(prefs.getString("Use Handshake"), "Off");
    prefs.save();
    EXPECT_EQ(storedGlobals(kTestKey), "{\"Use Handshake\":\"Off\"}");
}

TEST(GlobalPreferences, RealValueCarriesItsIntegerPart) {
    testsupport::IsolatedHome home;
    GlobalPreferences prefs(kTestKey, 0x8000);
    // An empty object counts as loaded values. Without it the setters would do nothing.
    prefs.loadText("{}");
    prefs.setFloatValue("Gain", 2.75);
    prefs.setFloatValue("Tiny", 1.0e-7);
    JsonPtr item = prefs.findValueItem("Gain");
    ASSERT_TRUE(item);
    EXPECT_DOUBLE_EQ(item->valuedouble, 2.75);
    // The integer part is kept beside the real number, so getIntValue answers 2 for 2.75: cut off,
    // not rounded.
    EXPECT_EQ(item->valueint, 2);
    EXPECT_EQ(prefs.getIntValue("Gain"), 2);
    // An ordinary real number is written with ten decimals, a very small one in exponent form with
    // six.
    EXPECT_EQ(storedGlobals(kTestKey), "{\"Gain\":2.7500000000,\"Tiny\":1.000000e-07}");
}

TEST(GlobalPreferences, RegistryStringLimits) {
    testsupport::IsolatedHome home;
    GlobalPreferences prefs(kTestKey, 0x8000);
    struct Fit {
        const char* text;  // 4 bytes or more of UTF-8
        std::size_t fits;  // smallest buffer that takes it with its zero
    };
    // The size counts bytes and the zero: the euro sign takes 3, "uro" 3 and the zero 1, which
    // makes 7. The emoji takes 4 + 1 = 5.
    for (const Fit& f : {Fit{"abc", 4},
                         Fit{"\xE2\x82\xAC"
                             "uro",
                             7},
                         Fit{"\xF0\x9F\x98\x80", 5}, Fit{"", 1}}) {
        SCOPED_TRACE(f.text);
        prefs.writeRegistryString("Value", f.text);
        char buffer[16];
        // The value is written as "Value" and read as "value", so names match without regard to
        // case here too.
        EXPECT_TRUE(prefs.readRegistryString("value", buffer, f.fits));
        EXPECT_STREQ(buffer, f.text);
        // The empty string needs one byte; one less would be a buffer of size 0, which could not
        // hold the "" expected below.
        if (f.fits > 1) {
            EXPECT_FALSE(prefs.readRegistryString("Value", buffer, f.fits - 1));
            // A buffer that is too small is set to "" and does not receive a part of the text.
            EXPECT_STREQ(buffer, "");
        }
    }

    char buffer[16] = "untouched";
    EXPECT_FALSE(prefs.readRegistryString("Missing", buffer, sizeof buffer));
    EXPECT_FALSE(prefs.readRegistryString(nullptr, buffer, sizeof buffer));
    EXPECT_FALSE(prefs.readRegistryString("Value", nullptr, sizeof buffer));
    EXPECT_FALSE(prefs.readRegistryString("Value", buffer, 0));
    EXPECT_FALSE(GlobalPreferences::readRegistryStringAt(nullptr, "Value", buffer, sizeof buffer));
    // Null arguments are ignored. The value keeps the "" written by the last round of the loop and
    // is not removed.
    prefs.writeRegistryString("Value", nullptr);
    prefs.writeRegistryString(nullptr, "x");
    EXPECT_TRUE(prefs.readRegistryString("Value", buffer, sizeof buffer));  // still ""

    // Key paths up to 259 UTF-16 units (here 509 bytes of UTF-8), names up to 16382 units.
    std::string segment;
    // The characters take two bytes but one unit each, so the limit is shown to count UTF-16 units
    // and not bytes.
    for (int i = 0; i < 50; ++i) segment += "\xC3\xA9";  // "é": 2 bytes, 1 unit
    // Five segments of 50, five separators and "abcd" make 250 + 5 + 4 = 259 units.
    const std::string key259 =
        segment + "\\" + segment + "\\" + segment + "\\" + segment + "\\" + segment + "\\abcd";
    const std::string key260 = key259 + "e";
    // Has the same length as key259 but another last character. The key does not exist yet, so the
    // test can tell whether a refused name creates it.
    const std::string other259 = key259.substr(0, key259.size() - 1) + "e";
    const std::string name16382(16382, 'n');
    const std::string name16383(16383, 'n');
    struct Limit {
        const char* label;
        // Key and name are references, so the strings must outlive the table; they are locals of
        // the test and do.
        const std::string& key;
        const std::string& name;
        bool accepted;
    };
    for (const Limit& l :
         {Limit{"key 259", key259, name16382, true}, Limit{"key 260", key260, name16382, false},
          Limit{"name 16383", other259, name16383, false}}) {
        SCOPED_TRACE(l.label);
        GlobalPreferences::writeRegistryStringAt(l.key.c_str(), l.name.c_str(), "v");
        EXPECT_EQ(GlobalPreferences::readRegistryStringAt(l.key.c_str(), l.name.c_str(), buffer,
                                                          sizeof buffer),
                  l.accepted);
        // A refused write must not leave an empty key behind.
        EXPECT_EQ(SettingsStore::fromEnvironment().keyExists(Hive::CurrentUser, l.key), l.accepted);
    }
}

TEST(GlobalPreferences, ReadsFilesOfTheDataFolder) {
    testsupport::IsolatedHome home;
    GlobalPreferences prefs(QorGlobalPreferences::kTobraceKeyPath, 0x8000);
    const std::string folder = home.dir().file("data");
    testsupport::writeFile(folder + "/DefaultSound.syx", std::string("\xF0\x0F\x09\xF7", 4));
    testsupport::writeFile(folder + "/Empty.syx", "");
    std::string path;
    std::vector<std::uint8_t> data;

    // Without "Path": the installed data folder of the product (Windows: below Program Files).
    const bool windows = platform::pathSeparator() == '\\';
    // The path is filled in even when the file is missing, so a caller can name the place that was
    // tried.
    EXPECT_EQ(prefs.readDataFolderFile("NoSuch.syx", "Qorvane", "Tobrace", path, data), 0u);
    EXPECT_EQ(path, windows ? "C:\\Program Files\\Qorvane\\Tobrace\\NoSuch.syx"
                            : "/opt/Qorvane/Tobrace/NoSuch.syx");

    // The path in the system's spelling, whichever separator "Path" was written with.
    const std::string native = platform::toNativePath(folder + "/DefaultSound.syx");
    prefs.writeRegistryString("Path", folder.c_str());  // no trailing separator
    // The separator missing from "Path" is added between folder and file name.
    EXPECT_EQ(prefs.readDataFolderFile("DefaultSound.syx", "Qorvane", "Tobrace", path, data), 4u);
    EXPECT_EQ(path, native);
    EXPECT_EQ(data, (std::vector<std::uint8_t>{0xF0, 0x0F, 0x09, 0xF7}));
    // With "Path" set, readInstallFile finds the same file.
    EXPECT_EQ(prefs.readInstallFile("DefaultSound.syx", "Qorvane", "Tobrace", path, data), 4u);

    // A missing file, an empty file, a folder and an empty or null name all answer 0, so a caller
    // cannot tell these cases apart by the size.
    for (const char* name :
         {"Missing.syx", "Empty.syx", ".", static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_EQ(prefs.readDataFolderFile(name, "Qorvane", "Tobrace", path, data), 0u);
    }
    // A "Path" that ends in a separator must give the same result, without a doubled separator.
    prefs.writeRegistryString("Path", (folder + "/").c_str());
    EXPECT_EQ(prefs.readDataFolderFile("DefaultSound.syx", "Qorvane", "Tobrace", path, data), 4u);
    EXPECT_EQ(path, native);
}

TEST(QorGlobalPreferences, OneStorePerProductKeyForTheProcess) {
    testsupport::IsolatedHome home;
    // Before the module names its product, its store is bound to no key.
    EXPECT_EQ(QorGlobalPreferences::instance().keyPath(), "");

    QorGlobalPreferences& rack =
        QorGlobalPreferences::instance(QorGlobalPreferences::kTobraceKeyPath);
    QorGlobalPreferences& keyboard =
        QorGlobalPreferences::instance(QorGlobalPreferences::kParluneKeyPath);
    EXPECT_NE(&rack, &keyboard);
    // Key paths are compared without regard to case, so another spelling must not create a second
    // store for the same values.
    EXPECT_EQ(&rack, &QorGlobalPreferences::instance("software\\QORVANE\\tobrace"));
    EXPECT_EQ(rack.bufferSize(), 0x8000);
    EXPECT_EQ(rack.tagBase, 50000);
    EXPECT_TRUE(SettingsStore::fromEnvironment().keyExists(Hive::CurrentUser,
                                                           QorGlobalPreferences::kParluneKeyPath));

    QorGlobalPreferences::setModuleKeyPath(QorGlobalPreferences::kTobraceKeyPath);
    // The first path wins. Changing it later would leave earlier callers with a different store
    // from later ones.
    QorGlobalPreferences::setModuleKeyPath(QorGlobalPreferences::kParluneKeyPath);  // too late
    EXPECT_EQ(&QorGlobalPreferences::instance(), &rack);

    // Four threads ask for a key that no one has used before, so they may all try to create the
    // store at once. Each writes to its own slot, and the slots must end up equal.
    std::atomic<QorGlobalPreferences*> seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back(
            [&s] { s = &QorGlobalPreferences::instance("SOFTWARE\\Qorvane\\Other"); });
    for (auto& t : threads) t.join();
    for (auto& s : seen) EXPECT_EQ(s.load(), seen[0].load());
}

// The GUI thread writes settings while host and worker threads read them; readers must never
// see a member that a setter is replacing.
TEST(GlobalPreferences, ReadersRunWhileTheGuiThreadWrites) {
    testsupport::IsolatedHome home;
    QorGlobalPreferences prefs(kTestKey);
    prefs.initValues(defaultsOf(tobraceResources()));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    // The lambda captures by reference, so prefs, done and bad must stay alive until the readers
    // have been joined.
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                // The answer is a string of its own, so it can be examined after the call even if
                // the setter replaces the member meanwhile.
                const std::optional<std::string> handshake = prefs.getString("Use Handshake");
                if (!handshake || (*handshake != "On" && *handshake != "Off")) ++bad;
                const int throttle = prefs.getIntValue("Sysex Throttle");
                // The default is 100 and the writer goes from 100 to 159, so a value outside 100
                // to 200, such as an error code, counts as bad.
                if (throttle < 100 || throttle > 200) ++bad;
                // The item must stay valid while this thread examines it, even if a setter or load
                // runs at the same moment.
                JsonPtr item = prefs.findValueItem("Use Handshake");
                if (!item || !cJSON_IsString(item.get())) ++bad;
                // Writing values must leave the schema alone, so the count stays at 23.
                if (prefs.getNumSettings() != 23) ++bad;
            }
        });
    }
    for (int i = 0; i < 60; ++i) {
        prefs.setString("Use Handshake", i % 2 ? "On" : "Off");
        prefs.setIntValue("Sysex Throttle", 100 + i);
        // Every tenth round loads the stored text again. The setters have already saved, so this
        // brings back the current values, and readers must not see the moment between the old and
        // the new ones.
        if (i % 10 == 0) prefs.load();
    }
    // The readers loop until this is set, so joining them first would wait forever.
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
    // The last round has i = 59, which stores 100 + 59 = 159.
    EXPECT_EQ(prefs.getIntValue("Sysex Throttle"), 159);
}

}  // namespace
