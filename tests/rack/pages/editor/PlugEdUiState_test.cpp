// The rack editor's part of the project state, its options and ports from the settings, the
// setup page's own rows and the about panel.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LayoutViews.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "core/JsonText.h"
#include "framework/QorPreferences.h"
#include "kit/gui/CFrame.h"
#include "platform/MidiPorts.h"
#include "rack/RackParamIds.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/MidiPortSelectControl.h"
#include "widgets/MidiPortSelectMenu.h"
#include "widgets/nQorControlText.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;
using Access = tobrace::PlugEdTestAccess;

JsonPtr parsed(const std::string& text) {
    JsonPtr tree = parseJson(text);
    EXPECT_NE(tree, nullptr) << text;
    return tree;
}

class RackUiState : public RackEditorTest {
protected:
    // A document as the model makes it: the editor's members written into an empty object.
    JsonPtr written() {
        JsonPtr document(cJSON_CreateObject());
        editor->writeUiState(document.get(), false);
        return document;
    }
    const cJSON* settingsOf(const JsonPtr& document) {
        return cJSON_GetObjectItemCaseSensitive(document.get(), "settings");
    }
    void read(const std::string& text) {
        const JsonPtr document = parsed(text);
        editor->readUiState(document.get(), false);
    }
    // The nine numbers as the editor holds them, in the order they are written.
    std::vector<int> numbers() const {
        return {editor->perfPage.load(),     editor->fxParamsPage,    editor->partEnvPage,
                editor->layerLFONoisePage,   editor->layerEnvPage,    editor->layerModPage,
                editor->selectedPart.load(), editor->selectedLayer(), editor->selectedBankIndex};
    }
    void setNumbers(const std::vector<int>& v) {
        editor->perfPage = v[0];
        editor->perfPageShown = v[0];
        editor->fxParamsPage = v[1];
        editor->partEnvPage = v[2];
        editor->layerLFONoisePage = v[3];
        editor->layerEnvPage = v[4];
        editor->layerModPage = v[5];
        editor->selectedPart = v[6];
        editor->setSelectedLayer(v[7]);
        editor->selectedBankIndex = v[8];
    }
};

const char* const kNumberKeys[] = {"perfPage",          "fxParamsPage",  "partEnvPage",
                                   "layerLFONoisePage", "layerEnvPage",  "layerModPage",
                                   "selectedPart",      "selectedLayer", "selectedBankIndex"};

TEST_F(RackUiState, TheNineNumbersTheViewStateAndTheUiSettingsGoRoundTheDocument) {
    const std::vector<int> saved = {2, 1, 1, 1, 2, 5, 15, 9, 4};
    setNumbers(saved);
    editor->uiState = parsed(R"({"PartTable":{"scroll":0.5},"lastSoundSubMenus":{"GM009":0}})");
    editor->uiSettings = parsed(R"({"colours":{"accent":{"value":3}}})");

    const JsonPtr document = written();
    const cJSON* settings = settingsOf(document);
    ASSERT_TRUE(cJSON_IsObject(settings));
    // The framework's members first, then the nine numbers in their order, then the view state.
    std::vector<std::string> keys;
    for (const cJSON* m = settings->child; m; m = m->next) keys.emplace_back(m->string);
    const std::vector<std::string> expectedKeys = {
        "uimode",       "zoomState",     "freeWidth",         "freeHeight",   "perfPage",
        "fxParamsPage", "partEnvPage",   "layerLFONoisePage", "layerEnvPage", "layerModPage",
        "selectedPart", "selectedLayer", "selectedBankIndex", "uiState"};
    EXPECT_EQ(keys, expectedKeys);
    EXPECT_EQ(printJson(jsonMember(document.get(), "uiprefs"), false),
              R"({"colours":{"accent":{"value":3}}})");

    // Read into an editor whose values all differ: each comes back, the view state is a copy.
    setNumbers({0, 0, 0, 0, 0, 0, 0, 0, -1});
    editor->uiState.reset();
    editor->uiSettings = parsed(R"({"colours":{"accent":{"value":0}}})");
    editor->bankListsChanged.testAndClear();
    editor->readUiState(document.get(), false);
    EXPECT_EQ(numbers(), saved);
    ASSERT_NE(editor->uiState, nullptr);
    EXPECT_NE(editor->uiState.get(), cJSON_GetObjectItem(settings, "uiState"));
    EXPECT_TRUE(cJSON_Compare(
        editor->uiState.get(),
        parsed(R"({"PartTable":{"scroll":0.5},"lastSoundSubMenus":{"GM009":0}})").get(), true));
    EXPECT_EQ(printJson(editor->uiSettings.get(), false), R"({"colours":{"accent":{"value":3}}})");
    // A view state read asks the idle for the bank lists again.
    EXPECT_TRUE(editor->bankListsChanged.testAndClear());
}

TEST_F(RackUiState, WithoutUiStateOrUiSettingsNeitherIsWrittenAndAbsentKeysChangeNothing) {
    editor->uiState.reset();
    editor->uiSettings.reset();
    const JsonPtr document = written();
    EXPECT_EQ(jsonMember(settingsOf(document), "uiState"), nullptr);
    EXPECT_EQ(jsonMember(document.get(), "uiprefs"), nullptr);

    // The product's UI settings (an empty object) are written as one; an unknown member read
    // back is dropped.
    editor->uiSettings = parsed("{}");
    EXPECT_EQ(printJson(jsonMember(written().get(), "uiprefs"), false), "{}");
    read(R"({"uiprefs":{"stranger":{"x":{"value":1}}}})");
    EXPECT_EQ(printJson(editor->uiSettings.get(), false), "{}");

    // A document with no "settings", or one whose "settings" is no object, changes no number.
    setNumbers({1, 2, 1, 0, 1, 3, 7, 5, 2});
    read(R"({"uiprefs":{}})");
    read(R"({"settings":[1,2,3]})");
    read(R"({"settings":{}})");
    editor->readUiState(nullptr, false);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 1, 0, 1, 3, 7, 5, 2}));
}

// A host project is not trusted: numbers are clamped to what the editor can show, members of
// another type are ignored, keys are found in any letter case.
TEST_F(RackUiState, HostileNumbersAreClampedAndMembersOfAnotherTypeIgnored) {
    struct Case {
        const char* key;
        const char* json;  // the member's value as written in the document
        int expected;      // start values: perfPage 1, pages 1, part 3, layer 4, bank 2
    };
    const Case cases[] = {
        {"selectedPart", "-5", 0},
        {"selectedPart", "16", 15},
        {"selectedPart", "1e9", 15},
        {"selectedPart", "1e400", 15},  // infinite once parsed
        {"selectedPart", "-1e400", 0},
        {"selectedPart", "7.9", 7},
        {"selectedPart", "\"9\"", 3},
        {"selectedPart", "true", 3},
        {"selectedPart", "null", 3},
        {"selectedPart", "[9]", 3},
        {"SELECTEDPART", "9", 9},
        {"selectedLayer", "-1", 0},
        {"selectedLayer", "99", 15},
        {"selectedLayer", "{}", 4},
        {"perfPage", "3", 2},
        {"perfPage", "-2147483649", 0},
        {"fxParamsPage", "3", 2},
        {"partEnvPage", "2", 1},
        {"layerLFONoisePage", "5", 1},
        {"layerEnvPage", "3", 2},
        {"layerModPage", "6", 5},
        {"layerModPage", "-0.5", 0},
        {"selectedBankIndex", "-7", -1},
        {"selectedBankIndex", "32", 32},
        {"selectedBankIndex", "1e12", std::numeric_limits<int>::max()},
        {"selectedBankIndex", "\"x\"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.json);
        setNumbers({1, 1, 1, 1, 1, 1, 3, 4, 2});
        read(std::string(R"({"settings":{")") + c.key + "\":" + c.json + "}}");
        const std::vector<int> now = numbers();
        for (std::size_t i = 0; i < now.size(); ++i) {
            const bool target = strcasecmp(kNumberKeys[i], c.key) == 0;
            const int before = std::vector<int>{1, 1, 1, 1, 1, 1, 3, 4, 2}[i];
            EXPECT_EQ(now[i], target ? c.expected : before) << kNumberKeys[i];
        }
    }

    // A NaN (no JSON text carries one, a built document may) leaves the value.
    setNumbers({1, 1, 1, 1, 1, 1, 3, 4, 2});
    JsonPtr document(cJSON_CreateObject());
    cJSON* settings = cJSON_AddObjectToObject(document.get(), "settings");
    cJSON_AddNumberToObject(settings, "selectedPart", std::nan(""));
    editor->readUiState(document.get(), false);
    EXPECT_EQ(editor->selectedPart.load(), 3);

    // View state and UI settings of another type are ignored.
    editor->uiState = parsed(R"({"kept":1})");
    editor->uiSettings = parsed(R"({"g":{"i":{"value":1}}})");
    read(R"({"settings":{"uiState":"x"},"uiprefs":[{"g":{"i":{"value":5}}}]})");
    EXPECT_EQ(printJson(editor->uiState.get(), false), R"({"kept":1})");
    EXPECT_EQ(printJson(editor->uiSettings.get(), false), R"({"g":{"i":{"value":1}}})");
}

// The performance page is read into the page to show; the page push makes it the page shown.
// A closed editor writes the page it owes, so a project saved before the window ever opened keeps
// the page it was given.
TEST_F(RackUiState, ThePerformancePageReadIsShownLaterAndWrittenBackWhileClosed) {
    editor->perfPageShown = 0;
    read(R"({"settings":{"perfPage":2}})");
    EXPECT_EQ(editor->perfPage.load(), 2);
    EXPECT_EQ(editor->perfPageShown.load(), 0);
    EXPECT_EQ(jsonNumberMember(settingsOf(written()), "perfPage")->valueint, 2);
}

// The editor's UI state survives the window: read before any open it is still there after the
// window opened and closed, and a state read while open is taken as well.
TEST_F(RackUiState, AStateReadBeforeTheWindowOpensAndOneReadWhileItIsOpenAreBothKept) {
    read(R"({"settings":{"selectedPart":6,"layerModPage":3,"uiState":{"a":{"scroll":0.25}}}})");
    ASSERT_TRUE(open());
    EXPECT_EQ(editor->selectedPart.load(), 6);
    EXPECT_EQ(editor->layerModPage, 3);
    read(R"({"settings":{"selectedPart":11,"uiState":{"b":{"scroll":0.5}}}})");
    EXPECT_EQ(editor->selectedPart.load(), 11);
    editor->close();
    EXPECT_EQ(editor->selectedPart.load(), 11);
    // Closing saved the view state anew from the tables and the remembered submenus.
    ASSERT_NE(editor->uiState, nullptr);
    for (const char* list : {"lastWaveSubMenus", "lastSoundSubMenus", "lastSoundDrumKeySubMenus"})
        EXPECT_NE(jsonObjectMember(editor->uiState.get(), list), nullptr) << list;
    EXPECT_EQ(jsonNumberMember(settingsOf(written()), "selectedPart")->valueint, 11);
}

// ---- Options and ports from the settings ----------------------------------------------------

TEST_F(RackUiState, TheOptionsFollowTheSettingsAndMissingOnesTakeTheirFallBacks) {
    struct Case {
        const char* value;  // the three settings' value
        bool focus, modPage, follows;
    };
    const Case cases[] = {
        {"On", true, true, true},
        {"on", true, true, true},
        {"Off", false, false, false},
        {"Yes", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (const char* name :
             {"Auto Select Focus Param", "Auto Select Mod Page", "Kbd Chan Follows Part"}) {
            preferences().setString(name, c.value);
        }
        editor->selectedPart = 5;
        editor->perfPage = 1;
        editor->applyUiPreferences();
        EXPECT_EQ(editor->autoSelectFocusParam, c.focus);
        EXPECT_EQ(editor->autoSelectModPage, c.modPage);
        EXPECT_EQ(editor->kbdChanFollowsPart.load(), c.follows);
        // The keyboard channel follows the selected part only with the option on, and only
        // while the part-edit page shows.
        EXPECT_EQ(editor->keyboardChannelPart(), c.follows ? 5 : -1);
        editor->perfPage = 0;
        editor->applyUiPreferences();
        EXPECT_EQ(editor->keyboardChannelPart(), -1);
    }
}

// Settings that are missing altogether (here: an editor with no model, so no settings store):
// the two auto options are on, the keyboard channel does not follow the part.
TEST_F(RackUiState, MissingOptionsTurnTheAutoOptionsOnAndTheFollowingOff) {
    PlugEd bare(nullptr, nullptr, nullptr);
    bare.autoSelectFocusParam = false;
    bare.autoSelectModPage = false;
    bare.kbdChanFollowsPart = true;
    bare.applyUiPreferences();
    EXPECT_TRUE(bare.autoSelectFocusParam);
    EXPECT_TRUE(bare.autoSelectModPage);
    EXPECT_FALSE(bare.kbdChanFollowsPart.load());
    EXPECT_EQ(bare.keyboardChannelPart(), -1);
}

// The port menus are made once; a saved port that is here opens and its setting stays; one that
// differs only in letter case is not the same port: "HOST" is shown, the setting is kept.
TEST_F(RackUiState, ASavedPortOpensAndOneDifferingInCaseFallsBackToHostKeepingTheSetting) {
    midi.setSources({"Synth In"});
    midi.setDestinations({"Synth Out"});
    MidiPortSelectMenu* in = Access::sysexInMenu(*editor);
    MidiPortSelectMenu* out = Access::sysexOutMenu(*editor);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->getTag(), kPreferenceTagBase + 0);  // "Sysex In" is the schema's first
    EXPECT_EQ(out->getTag(), kPreferenceTagBase + 1);

    preferences().setString("Sysex In", "Synth In");
    preferences().setString("Sysex Out", "synth out");
    editor->applyUiPreferences();
    EXPECT_EQ(Access::sysexInMenu(*editor), in);
    EXPECT_EQ(Access::sysexOutMenu(*editor), out);
    EXPECT_EQ(editor->getSysexInPortName(), "Synth In");
    EXPECT_EQ(in->getCurrent()->getTitle(), "Synth In");
    EXPECT_EQ(midi.openCount("Synth In"), 1);
    EXPECT_EQ(preferences().getString("Sysex In"), "Synth In");

    EXPECT_EQ(editor->getSysexOutPortName(), "HOST");
    EXPECT_EQ(midi.openCount("Synth Out"), 0);
    EXPECT_EQ(preferences().getString("Sysex Out"), "synth out");
    EXPECT_FALSE(editor->keepPortSetting);

    // Applying again changes nothing (the port is open under that name already).
    editor->applyUiPreferences();
    EXPECT_EQ(midi.openCount("Synth In"), 1);

    // The saved input port left the list: "HOST", the setting stays for its return.
    midi.setSources({});
    editor->applyUiPreferences();
    EXPECT_EQ(editor->getSysexInPortName(), "HOST");
    EXPECT_EQ(midi.openCount("Synth In"), 0);
    EXPECT_EQ(preferences().getString("Sysex In"), "Synth In");
}

// On the multimedia API a port's name ends in its place in the list: the saved "Syn 0" of a
// device another one now precedes is found as "Syn 1" and opened, and the setting stays as it
// was written. A saved name still listed is taken as it is.
TEST_F(RackUiState, ASavedPortThatAnotherDeviceNowPrecedesOpensAtItsNewPlaceKeepingTheSetting) {
    midi.setSources({"In 0", "In 1"});
    midi.setDestinations({"Other 0", "Out 1"});
    preferences().setString("Sysex In", "In 1");
    preferences().setString("Sysex Out", "Out 0");
    editor->applyUiPreferences();
    EXPECT_EQ(editor->getSysexInPortName(), "In 1");
    EXPECT_EQ(midi.openCount("In 1"), 1);
    EXPECT_EQ(midi.openCount("In 0"), 0);
    EXPECT_EQ(editor->getSysexOutPortName(), "Out 1");
    EXPECT_EQ(Access::sysexOutMenu(*editor)->getCurrent()->getTitle(), "Out 1");
    EXPECT_EQ(midi.openCount("Out 1"), 1);
    EXPECT_EQ(plug->getMidiPortIndex(false), 1);
    EXPECT_EQ(preferences().getString("Sysex In"), "In 1");
    EXPECT_EQ(preferences().getString("Sysex Out"), "Out 0");
    EXPECT_FALSE(editor->keepPortSetting);

    // Applying again changes nothing.
    editor->applyUiPreferences();
    EXPECT_EQ(midi.openCount("Out 1"), 1);
    EXPECT_EQ(preferences().getString("Sysex Out"), "Out 0");
}

// The settings read again while the held port has moved in the list (another device came first)
// and before the port watch has followed it: the port is not closed and opened again under its
// new name, the watch's work is left to it, and the setting stays as written.
TEST_F(RackUiState, SettingsReadAgainLeaveAHeldPortThatMovedInTheListOpen) {
    midi.setDestinations({"Out 0"});
    preferences().setString("Sysex Out", "Out 0");
    editor->applyUiPreferences();
    ASSERT_EQ(editor->getSysexOutPortName(), "Out 0");
    ASSERT_EQ(midi.openCount("Out 0"), 1);

    midi.setDestinations({"Other 0", "Out 1"});
    editor->applyUiPreferences();
    EXPECT_EQ(midi.openCount("Out 0"), 1) << "the held port was closed";
    EXPECT_EQ(midi.openCount("Out 1"), 0) << "the port was opened again under its new name";
    EXPECT_EQ(midi.openCount("Other 0"), 0);
    EXPECT_EQ(preferences().getString("Sysex Out"), "Out 0");
}

// A choice in a port menu opens the port and becomes the setting; "HOST" closes it.
TEST_F(RackUiState, AChoiceInAPortMenuOpensThePortAndStoresItsName) {
    midi.setDestinations({"A", "Synth Out"});
    MidiPortSelectMenu* out = Access::sysexOutMenu(*editor);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->selectPort("Synth Out"));
    EXPECT_EQ(editor->getSysexOutPortName(), "Synth Out");
    EXPECT_EQ(midi.openCount("Synth Out"), 1);
    EXPECT_EQ(midi.openCount("A"), 0);
    EXPECT_EQ(preferences().getString("Sysex Out"), "Synth Out");
    EXPECT_EQ(plug->getMidiPortIndex(false), 1);

    ASSERT_TRUE(out->selectPort("HOST"));
    EXPECT_EQ(editor->getSysexOutPortName(), "HOST");
    EXPECT_EQ(midi.openCount("Synth Out"), 0);
    EXPECT_EQ(preferences().getString("Sysex Out"), "HOST");
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
}

// A port menu's entries: "-" for the separator, "*" after the ticked entry and ">" before the
// chosen one (the pop-up ticks that one as well).
std::vector<std::string> portEntries(const MidiPortSelectMenu& menu) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* item = menu.getEntry(i);
        if (item->isSeparator()) {
            out.push_back("-");
            continue;
        }
        out.push_back((i == menu.getCurrentIndex() ? ">" : "") + item->getTitle() +
                      (item->isChecked() ? "*" : ""));
    }
    return out;
}

// The text a port row shows (or will at its next draw).
std::string rowText(const MidiPortSelectMenu& menu) {
    const std::string pending = menu.getPendingText();
    return pending.empty() ? menu.getShownText() : pending;
}

const plugtest::Alert kInUse{"Tobrace", platform::kMidiPortInUseText};

// A choice the port layer refuses (the output is held elsewhere, as by the program's MIDI Setup)
// is not saved over the setting that works: the page shows "HOST", what the instance holds, with
// one tick. The next reading of the settings opens the working port again; the refused port,
// once free, is chosen and saved as any other.
TEST_F(RackUiState, ARefusedChoiceShowsTheHostAndLeavesTheWorkingSetting) {
    midi.setDestinations({"A", "Synth Out"});
    ASSERT_TRUE(open());
    editor->setParameter(kGUISetup, 1.0f);
    idleCycle();
    MidiPortSelectMenu* out = Access::sysexOutMenu(*editor);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->selectPort("A"));
    ASSERT_EQ(preferences().getString("Sysex Out"), "A");

    midi.holdDestination("Synth Out");
    ASSERT_TRUE(out->selectPort("Synth Out"));
    EXPECT_EQ(plugtest::takeAlerts(), std::vector<plugtest::Alert>{kInUse});
    EXPECT_EQ(plug->getMidiPortIndex(false), -1);
    EXPECT_EQ(editor->getSysexOutPortName(), "HOST");
    EXPECT_EQ(portEntries(*out), (std::vector<std::string>{">HOST*", "-", "A", "Synth Out"}));
    EXPECT_EQ(rowText(*out), "HOST");
    EXPECT_EQ(preferences().getString("Sysex Out"), "A");
    picture("tobrace-setup-refused-port.png");

    editor->applyUiPreferences();
    EXPECT_EQ(editor->getSysexOutPortName(), "A");
    EXPECT_EQ(midi.openCount("A"), 1);
    EXPECT_EQ(portEntries(*out), (std::vector<std::string>{"HOST", "-", ">A*", "Synth Out"}));
    EXPECT_TRUE(plugtest::takeAlerts().empty());

    midi.holdDestination("Synth Out", false);
    ASSERT_TRUE(out->selectPort("Synth Out"));
    EXPECT_EQ(editor->getSysexOutPortName(), "Synth Out");
    EXPECT_EQ(preferences().getString("Sysex Out"), "Synth Out");
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

// The instances in one host share the settings, and the saved output opens in one of them only
// (the port layer's claim). Each of the others shows "HOST" and keeps the setting; the seven
// identical warnings waiting together are one box, and reading the settings again (a setting
// changed, the host resumed) warns no more. A choice on the page is tried again.
TEST_F(RackUiState, InstancesThatCannotHoldTheSavedOutputShowTheHostAndSaySoOnce) {
    midi.setDestinations({"Synth Out"});
    preferences().setString("Sysex Out", "Synth Out");
    editor->applyUiPreferences();
    ASSERT_EQ(plug->getMidiPortIndex(false), 0);
    std::vector<std::unique_ptr<tobrace::Plug>> others;
    for (int i = 0; i < 7; ++i)
        others.push_back(std::make_unique<tobrace::Plug>(testsupport::FakeHost::callback));
    EXPECT_EQ(plugtest::takeAlerts(), std::vector<plugtest::Alert>{kInUse});
    for (const auto& other : others) {
        auto* otherEditor = dynamic_cast<PlugEd*>(other->getPlugEd());
        ASSERT_NE(otherEditor, nullptr);
        EXPECT_EQ(other->getMidiPortIndex(false), -1);
        EXPECT_EQ(otherEditor->getSysexOutPortName(), "HOST");
        EXPECT_EQ(portEntries(*Access::sysexOutMenu(*otherEditor)),
                  (std::vector<std::string>{">HOST*", "-", "Synth Out"}));
        other->readPreferences();
        EXPECT_EQ(otherEditor->getSysexOutPortName(), "HOST");
    }
    EXPECT_TRUE(plugtest::takeAlerts().empty());
    EXPECT_EQ(preferences().getString("Sysex Out"), "Synth Out");
    EXPECT_EQ(midi.openCount("Synth Out"), 1);
    EXPECT_EQ(plug->getMidiPortIndex(false), 0);

    auto* second = dynamic_cast<PlugEd*>(others[0]->getPlugEd());
    ASSERT_TRUE(Access::sysexOutMenu(*second)->selectPort("Synth Out"));
    EXPECT_EQ(plugtest::takeAlerts(), std::vector<plugtest::Alert>{kInUse});
    EXPECT_EQ(second->getSysexOutPortName(), "HOST");
    EXPECT_EQ(preferences().getString("Sysex Out"), "Synth Out");
}

// After a fall-back to "HOST" (the ports went), the page's next idle shows "HOST" in both rows
// with one tick and the ports as they are now.
TEST_F(RackUiState, AfterAFallBackToTheHostThePageShowsItWithOneTickAndTheCurrentPorts) {
    midi.setSources({"Synth In"});
    midi.setDestinations({"Synth Out"});
    ASSERT_TRUE(open());
    MidiPortSelectMenu* in = Access::sysexInMenu(*editor);
    MidiPortSelectMenu* out = Access::sysexOutMenu(*editor);
    ASSERT_TRUE(in->selectPort("Synth In"));
    ASSERT_TRUE(out->selectPort("Synth Out"));
    plug->reopenMidiPorts();  // the watch, which learns the lists
    idleCycle();
    EXPECT_EQ(portEntries(*out), (std::vector<std::string>{"HOST", "-", ">Synth Out*"}));

    midi.setSources({"Other In", "Late In"});
    midi.setDestinations({"Other Out", "Late Out"});
    plug->reopenMidiPorts();
    EXPECT_EQ(plugtest::takeAlerts().size(), 2u);
    idleCycle();
    EXPECT_EQ(editor->getSysexInPortName(), "HOST");
    EXPECT_EQ(editor->getSysexOutPortName(), "HOST");
    EXPECT_EQ(portEntries(*in), (std::vector<std::string>{">HOST*", "-", "Other In", "Late In"}));
    EXPECT_EQ(portEntries(*out),
              (std::vector<std::string>{">HOST*", "-", "Other Out", "Late Out"}));
    EXPECT_EQ(rowText(*in), "HOST");
    EXPECT_EQ(rowText(*out), "HOST");
    EXPECT_EQ(preferences().getString("Sysex Out"), "Synth Out") << "kept for its return";
}

// The lists hold this process's own ports (other instances' and this one's other direction,
// under the port layer's client names, as JACK renames a client name it knew already): the menus
// leave them out, a port listed after them opens at its own place in the list whichever way it
// is chosen, and one of them that a setting or the port watch names opens nothing (the host's
// MIDI is used, as for a port that is not listed).
TEST_F(RackUiState, TheMenusLeaveOutThisProcesssOwnPortsAndTheOthersOpenAtTheirPlace) {
    const std::string ownIn = "RtMidi Input Client:Tobrace";
    const std::string renamedIn = "RtMidi Input Client-01:Tobrace";
    const std::string otherIn = "RtMidi Input Client-02:Parlune";
    const std::string ownOut = "RtMidi Output Client:Tobrace";
    midi.setSources({ownOut, "Synth Out", "Desk Out"});
    midi.setDestinations({ownIn, renamedIn, "Synth In", otherIn, "Desk In"});
    midi.setOwnPorts({ownIn, renamedIn, otherIn, ownOut});
    MidiPortSelectMenu* in = Access::sysexInMenu(*editor);
    MidiPortSelectMenu* out = Access::sysexOutMenu(*editor);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(in->rebuildPortList());
    ASSERT_TRUE(out->rebuildPortList());
    EXPECT_EQ(portEntries(*in), (std::vector<std::string>{">HOST*", "-", "Synth Out", "Desk Out"}));
    EXPECT_EQ(portEntries(*out), (std::vector<std::string>{">HOST*", "-", "Synth In", "Desk In"}));

    const auto saved = [this](const char* setting, const std::string& name) {
        preferences().setString(setting, name.c_str());
        editor->applyUiPreferences();
    };
    struct Case {
        const char* what;
        bool input;
        std::function<void()> choose;
        std::int32_t index;   // the direction's port index in the system's list then
        const char* name;     // and its name in the editor
        const char* setting;  // the direction's setting then
    };
    const Case cases[] = {
        {"the output menu's first port", false, [&] { out->selectPort("Synth In"); }, 2, "Synth In",
         "Synth In"},
        {"the output menu's port after another own one", false, [&] { out->selectPort("Desk In"); },
         4, "Desk In", "Desk In"},
        {"the input menu's port after an own one", true, [&] { in->selectPort("Synth Out"); }, 1,
         "Synth Out", "Synth Out"},
        {"an entry chosen in the pop-up", false,
         [&] {
             out->rebuildPortList();
             out->setValue(3.0f);
             out->getListener()->valueChanged(out);
         },
         4, "Desk In", "Desk In"},
        {"an own port's name in the menu", false, [&] { out->selectPort(renamedIn); }, -1, "HOST",
         "HOST"},
        {"the port watch naming a port after own ones", false,
         [&] { editor->selectMidiPortMenu(false, "Desk In"); }, 4, "Desk In", "HOST"},
        {"the port watch naming an own port", true,
         [&] { editor->selectMidiPortMenu(true, ownOut.c_str()); }, -1, "HOST", "HOST"},
        {"a saved port after own ones", false, [&] { saved("Sysex Out", "Desk In"); }, 4, "Desk In",
         "Desk In"},
        {"a saved own output port", false, [&] { saved("Sysex Out", otherIn); }, -1, "HOST",
         otherIn.c_str()},
        {"a saved own input port", true, [&] { saved("Sysex In", ownOut); }, -1, "HOST",
         ownOut.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(in->selectPort("HOST"));
        ASSERT_TRUE(out->selectPort("HOST"));
        c.choose();
        EXPECT_EQ(plug->getMidiPortIndex(c.input), c.index);
        EXPECT_EQ(c.input ? editor->getSysexInPortName() : editor->getSysexOutPortName(), c.name);
        EXPECT_EQ(preferences().getString(c.input ? "Sysex In" : "Sysex Out"), c.setting);
        EXPECT_EQ(plug->getMidiPortIndex(!c.input), -1);
        for (const std::string& own : {ownIn, renamedIn, otherIn, ownOut})
            EXPECT_EQ(midi.openCount(own), 0) << own;
        if (c.index >= 0) {
            EXPECT_EQ(midi.openCount(c.name), 1);
        }
    }
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

// The MIDI system's port objects are made only when needed (on JACK each is a client of the
// server, which every cycle costs): an instance on "HOST" makes none, whatever it is asked
// that needs no port, its editor opened on another page than the setup page included; a port
// chosen or stored makes its direction's; the editor listing the ports (its setup page shown, a
// menu choosing) makes both. Each is made once.
TEST_F(RackUiState, PortObjectsAreMadeWhenAPortIsChosenStoredOrListed) {
    midi.setSources({"Synth Out"});
    midi.setDestinations({"Synth In"});
    EXPECT_EQ(midiPorts.made(true), 0) << "the fixture's instance is on HOST";
    EXPECT_EQ(midiPorts.made(false), 0);
    EXPECT_EQ(midi.listings(), 0);

    using Step = std::function<void(tobrace::Plug&, PlugEd&)>;
    struct Case {
        const char* what;
        const char* storedInput;  // the "Sysex In" setting when the instance is made
        Step step;
        int in, out;         // the port objects made by then
        const char* opened;  // the port open by then
    };
    const Case cases[] = {
        {"HOST: the tick, the process call, HOST chosen again", "HOST",
         [this](tobrace::Plug& p, PlugEd& e) {
             p.reopenMidiPorts();
             p.processReplacing(nullptr, nullptr, 0);
             p.openMidiPort(-1, nullptr, false);
             p.readPreferences();
             e.applyUiPreferences();
             EXPECT_EQ(midi.listings(), 0);
         },
         0, 0, nullptr},
        {"an output chosen", nullptr,
         [](tobrace::Plug& p, PlugEd&) { p.openMidiPort(0, "Synth In", false); }, 0, 1, "Synth In"},
        {"an input chosen in its menu", nullptr,
         [](tobrace::Plug&, PlugEd& e) { Access::sysexInMenu(e)->selectPort("Synth Out"); }, 1, 0,
         "Synth Out"},
        {"an input stored", "Synth Out", {}, 1, 0, "Synth Out"},
        {"an input stored that is not there", "Gone", {}, 1, 0, nullptr},
        {"the editor opened on another page", nullptr,
         [this](tobrace::Plug&, PlugEd& e) {
             const int listings = midi.listings();
             ASSERT_TRUE(openOffscreen(e, clock));
             editorIdleCycle(e, clock);
             EXPECT_FALSE(Access::setupShown(e));
             EXPECT_EQ(midi.listings(), listings);
         },
         0, 0, nullptr},
        {"the setup page shown", nullptr,
         [this](tobrace::Plug&, PlugEd& e) {
             ASSERT_TRUE(openOffscreen(e, clock));
             e.setParameter(kGUISetup, 1.0f);
             editorIdleCycle(e, clock);
             ASSERT_TRUE(Access::setupShown(e));
             EXPECT_EQ(menuTitles(Access::sysexInMenu(e)),
                       (std::vector<std::string>{"HOST", "-", "Synth Out"}));
             EXPECT_EQ(menuTitles(Access::sysexOutMenu(e)),
                       (std::vector<std::string>{"HOST", "-", "Synth In"}));
         },
         1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int inBefore = midiPorts.made(true);
        const int outBefore = midiPorts.made(false);
        if (c.storedInput) preferences().setString("Sysex In", c.storedInput);
        auto other = std::make_unique<tobrace::Plug>(testsupport::FakeHost::callback);
        preferences().setString("Sysex In", "HOST");
        auto* otherEditor = dynamic_cast<PlugEd*>(other->getPlugEd());
        ASSERT_NE(otherEditor, nullptr);
        if (c.step) c.step(*other, *otherEditor);
        EXPECT_EQ(midiPorts.made(true) - inBefore, c.in);
        EXPECT_EQ(midiPorts.made(false) - outBefore, c.out);
        EXPECT_EQ(midi.openCount("Synth Out") + midi.openCount("Synth In"), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(midi.openCount(c.opened), 1);
        }

        // Listed again and again: each direction's object is made once.
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(Access::sysexInMenu(*otherEditor)->rebuildPortList());
            EXPECT_TRUE(Access::sysexOutMenu(*otherEditor)->rebuildPortList());
        }
        EXPECT_EQ(menuTitles(Access::sysexOutMenu(*otherEditor)),
                  (std::vector<std::string>{"HOST", "-", "Synth In"}));
        EXPECT_EQ(midiPorts.made(true) - inBefore, 1);
        EXPECT_EQ(midiPorts.made(false) - outBefore, 1);
    }
}

// ---- Setup page and about panel ---------------------------------------------------------------

TEST_F(RackUiState, SetupBlocksAre66ForSaveLinksAndTheAboutPanelElse22PerSetting) {
    for (int page = 0; page < 8; ++page) {
        SCOPED_TRACE(page);
        const float expected = page == 4   ? 66.0f
                               : page == 5 ? 93.5f
                                           : 22.0f * preferences().countSettingsOnPage(page);
        EXPECT_EQ(editor->getSetupPageHeight(page), expected);
    }
    EXPECT_EQ(preferences().countSettingsOnPage(4), 1);  // three rows for one setting
}

TEST_F(RackUiState, TheAboutPanelHoldsTheProductVersionAndTheQuote) {
    CViewContainer panel(CRect(0, 0, 600, 400), nullptr);
    editor->buildAboutPanel(&panel, CRect(160, 100, 552, 122));
    const std::vector<nTextDisplay*> lines = viewsOf<nTextDisplay>(&panel);
    ASSERT_EQ(lines.size(), 2u);
    const struct {
        const char* text;
        CRect rect;
    } expected[] = {{"Tobrace 1.02", CRect(192, 106, 552, 128)},
                    {"\"The Name is Rack. Vexa-Rack!\"", CRect(192, 128, 552, 150)}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(lines[i]->getText(), expected[i].text);
        EXPECT_EQ(lines[i]->getViewSize(), expected[i].rect);
        EXPECT_EQ(lines[i]->getTag(), -1);
        EXPECT_EQ(lines[i]->getColour(), 0xFF808080u);
        EXPECT_TRUE(lines[i]->getTransparency());
        EXPECT_FALSE(lines[i]->getMouseEnabled());
    }
}

// The built setup page: the port rows hold the editor's own menus (again after a second open),
// "Save Links" is followed by its two Save buttons, and the about block holds its lines.
TEST_F(RackUiState, TheSetupPageHoldsThePortRowsTheSaveRowsAndTheAboutLines) {
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(open());
        const std::vector<QorPreferences*> panels = viewsOf<QorPreferences>(editor->getFrame());
        ASSERT_EQ(panels.size(), 1u);
        QorPreferences* panel = panels[0];

        const auto rows = viewsOf<MidiPortSelectControl>(panel);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]->getMenu(), Access::sysexInMenu(*editor));
        EXPECT_EQ(rows[1]->getMenu(), Access::sysexOutMenu(*editor));
        EXPECT_EQ(rows[0]->getTag(), kPreferenceTagBase + 0);
        EXPECT_EQ(rows[0]->getCaption()->getText(), "Sysex In  :");
        EXPECT_EQ(rows[0]->getMenu()->getCurrent()->getTitle(), "HOST");

        // Row 1 of "Save Links" one row higher than the framework placed it, the Save rows
        // below it, 80 wider than the caption.
        nQorControlText* links = nullptr;
        nQorControlText* perf = nullptr;
        nQorControlText* sound = nullptr;
        for (nQorControlText* row : viewsOf<nQorControlText>(panel)) {
            const std::string caption = row->getCaptionLabel()->getText();
            if (caption.rfind("SAVE LINKS", 0) == 0 || caption.rfind("Save Links", 0) == 0)
                links = row;
            if (caption.rfind("Save Default Perf", 0) == 0) perf = row;
            if (caption.rfind("Save Default Sound", 0) == 0) sound = row;
        }
        ASSERT_NE(links, nullptr);
        ASSERT_NE(perf, nullptr);
        ASSERT_NE(sound, nullptr);
        const CRect l = links->getViewSize();
        EXPECT_EQ(perf->getViewSize(),
                  CRect(l.left, l.top + 22, l.left + QorPreferences::kValueWidth + 80, l.top + 44));
        EXPECT_EQ(sound->getViewSize(),
                  CRect(l.left, l.top + 44, l.left + QorPreferences::kValueWidth + 80, l.top + 66));
        CControl* perfButton = Access::saveDefaultPerfButton(*editor);
        CControl* soundButton = Access::saveDefaultSoundButton(*editor);
        ASSERT_NE(perfButton, nullptr);
        ASSERT_NE(soundButton, nullptr);
        EXPECT_EQ(perfButton, perf->getValueControl());
        EXPECT_EQ(soundButton, sound->getValueControl());
        EXPECT_EQ(perfButton->getTag(), tobrace::kGUISaveDefaultPerf);
        EXPECT_EQ(soundButton->getTag(), tobrace::kGUISaveDefaultSound);
        for (CControl* button : {perfButton, soundButton}) {
            EXPECT_EQ(button->getValue(), 0.0f);
            EXPECT_EQ(button->getDefaultValue(), 0.0f);
        }

        std::vector<std::string> about;
        for (nTextDisplay* line : viewsOf<nTextDisplay>(panel)) about.push_back(line->getText());
        EXPECT_EQ(about,
                  (std::vector<std::string>{"Tobrace 1.02", "\"The Name is Rack. Vexa-Rack!\""}));
    }
    editor->close();
    EXPECT_EQ(Access::saveDefaultPerfButton(*editor), nullptr);
    // The menus outlive the window.
    ASSERT_NE(Access::sysexInMenu(*editor), nullptr);
    EXPECT_EQ(Access::sysexInMenu(*editor)->getFrame(), nullptr);
}

// The remembered submenus of the built menus go into the view state by name and come back, after
// the window was closed and opened again, as the same-named submenus of the new menus.
TEST_F(RackUiState, RememberedSubmenusSurviveASavedStateAndANewWindow) {
    ASSERT_TRUE(open());
    const auto keyOf = [](const COptionMenu* menu) -> std::string {
        const auto* json = dynamic_cast<const CJSONMenu*>(menu);
        return json && json->getJSONNode() && json->getJSONNode()->string
                   ? json->getJSONNode()->string
                   : "";
    };
    const auto submenuAt = [](const COptionMenu* menu, int index) -> COptionMenu* {
        const CMenuItem* entry = menu ? menu->getEntry(index) : nullptr;
        return entry ? entry->getSubmenu() : nullptr;
    };
    CJSONMenu* sounds = Access::soundMenu(*editor);
    CJSONMenu* waves = Access::waveformMenu(*editor);
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(waves, nullptr);
    COptionMenu* bank = submenuAt(sounds, 1);
    COptionMenu* group = submenuAt(waves, 0);
    COptionMenu* category = submenuAt(group, 0);
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(category, nullptr);
    const std::string bankKey = keyOf(bank);
    const std::string groupKey = keyOf(group);
    const std::string categoryKey = keyOf(category);
    Access::lastSoundSubMenu(*editor)[2] = bank;
    Access::lastSoundDrumKeySubMenu(*editor)[63] = submenuAt(Access::soundDrumKeyMenu(*editor), 0);
    Access::lastWaveSubMenu(*editor)[1] = category;
    // Entries without a remembered submenu are written as the placeholder.
    Access::lastWaveSubMenu(*editor)[0] = nullptr;
    Access::lastSoundSubMenu(*editor)[3] = nullptr;

    const JsonPtr document = written();
    const cJSON* state = jsonObjectMember(settingsOf(document), "uiState");
    ASSERT_NE(state, nullptr);
    const cJSON* waveList = jsonObjectMember(state, "lastWaveSubMenus");
    ASSERT_EQ(cJSON_GetArraySize(waveList), 16);
    EXPECT_STREQ(cJSON_GetArrayItem(waveList, 0)->string, "NULL");
    EXPECT_STREQ(cJSON_GetArrayItem(waveList, 0)->valuestring, "NULL");
    EXPECT_EQ(cJSON_GetArrayItem(waveList, 1)->string, groupKey);
    EXPECT_EQ(cJSON_GetArrayItem(waveList, 1)->valuestring, categoryKey);
    const cJSON* soundList = jsonObjectMember(state, "lastSoundSubMenus");
    ASSERT_EQ(cJSON_GetArraySize(soundList), 16);
    EXPECT_EQ(cJSON_GetArrayItem(soundList, 2)->string, bankKey);
    EXPECT_EQ(cJSON_GetArrayItem(soundList, 2)->valueint, 2);
    EXPECT_STREQ(cJSON_GetArrayItem(soundList, 3)->string, "NULL");
    EXPECT_EQ(cJSON_GetArraySize(jsonObjectMember(state, "lastSoundDrumKeySubMenus")), 64);

    editor->close();
    ASSERT_TRUE(open());
    editor->readUiState(document.get(), false);
    EXPECT_EQ(keyOf(Access::lastSoundSubMenu(*editor)[2]), bankKey);
    EXPECT_EQ(Access::lastSoundSubMenu(*editor)[2],
              submenuAt(Access::soundMenu(*editor), 1));  // the new menu's
    EXPECT_EQ(Access::lastSoundSubMenu(*editor)[3], nullptr);
    EXPECT_EQ(keyOf(Access::lastWaveSubMenu(*editor)[1]), categoryKey);
    EXPECT_NE(Access::lastSoundDrumKeySubMenu(*editor)[63], nullptr);
    editor->close();
}

// ---- Remembered submenus --------------------------------------------------------------------

// A menu tree as the editor builds it from a JSON document: the root's entries open one submenu
// per member of the root, those open one per member of theirs (one level deeper than needed is
// not made).
class MenuTree {
public:
    MenuTree(const char* json, int depth) : document(cJSON_Parse(json), cJSON_Delete) {
        root = new CJSONMenu(CRect(), nullptr, 0, document.get(), document);
        fill(root, document.get(), depth);
    }
    ~MenuTree() { root->forget(); }
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;

    // The submenu reached through the named entries ("GM008", or "FACTORY", "KEYBOARD").
    COptionMenu* at(std::initializer_list<const char*> path) const {
        COptionMenu* menu = root;
        for (const char* name : path) {
            COptionMenu* next = nullptr;
            for (int i = 0; menu && i < menu->getNbEntries() && !next; ++i)
                if (menu->getEntry(i)->getTitle() == name) next = menu->getEntry(i)->getSubmenu();
            menu = next;
        }
        return menu;
    }
    CJSONMenu* root = nullptr;

private:
    void fill(COptionMenu* menu, const cJSON* node, int depth) {
        if (depth == 0) return;
        for (const cJSON* child = node->child; child; child = child->next) {
            auto* sub = new CJSONMenu(CRect(), nullptr, 0, child, document);
            fill(sub, child, depth - 1);
            menu->addEntry(sub, child->string);
            sub->forget();
        }
    }
    std::shared_ptr<cJSON> document;
};

class RackSubMenus : public RackUiState {
protected:
    void TearDown() override {
        Access::soundMenuSlot(*editor) = nullptr;
        Access::soundDrumKeyMenuSlot(*editor) = nullptr;
        Access::waveformMenuSlot(*editor) = nullptr;
        RackUiState::TearDown();
    }
    MenuTree banks{R"({"ROM004":{"a":1},"GM008":{"b":1},"GM009":{},"RAM001":{}})", 1};
    MenuTree waves{R"({"FACTORY":{"KEYBOARD":{"x":1},"BASS":{"y":1}},"USER":{"BASS":{"z":1}}})", 2};
};

TEST_F(RackSubMenus, SoundSubMenusRestoreByExactNameInMemberOrder) {
    Access::soundMenuSlot(*editor) = banks.root;
    Access::soundDrumKeyMenuSlot(*editor) = banks.root;
    auto& parts = Access::lastSoundSubMenu(*editor);
    auto& keys = Access::lastSoundDrumKeySubMenu(*editor);
    parts.fill(banks.at({"ROM004"}));
    keys.fill(banks.at({"ROM004"}));

    // Members in order stand for parts 1, 2, 3, ...; names repeat; a name in another letter case
    // and the placeholder match nothing; parts after the last member keep theirs.
    const JsonPtr state = parsed(
        R"({"LASTSOUNDSUBMENUS":{"NULL":0,"gm008":1,"GM008":2,"RAM001":3,"GM008":4,"Nope":5}})");
    editor->restoreSoundSubMenus(state.get());
    EXPECT_EQ(parts[0], nullptr);
    EXPECT_EQ(parts[1], nullptr);
    EXPECT_EQ(parts[2], banks.at({"GM008"}));
    EXPECT_EQ(parts[3], banks.at({"RAM001"}));
    EXPECT_EQ(parts[4], banks.at({"GM008"}));
    EXPECT_EQ(parts[5], nullptr);
    for (int i = 6; i < 16; ++i) EXPECT_EQ(parts[i], banks.at({"ROM004"})) << i;
    // The drum keys read their own list only.
    for (COptionMenu* key : keys) EXPECT_EQ(key, banks.at({"ROM004"}));

    // Members past the 16 parts are read and ignored; the drum keys take 64.
    std::string longList = "{";
    for (int i = 0; i < 70; ++i)
        longList += (i ? "," : "") + std::string(R"("GM009":)") + std::to_string(i);
    longList += "}";
    const JsonPtr many = parsed(R"({"lastSoundSubMenus":)" + longList +
                                R"(,"lastSoundDrumKeySubMenus":)" + longList + "}");
    editor->restoreSoundSubMenus(many.get());
    editor->restoreDrumKeySoundSubMenus(many.get());
    for (COptionMenu* part : parts) EXPECT_EQ(part, banks.at({"GM009"}));
    for (COptionMenu* key : keys) EXPECT_EQ(key, banks.at({"GM009"}));

    // No list (or one of another type): every entry forgotten; no state at all: nothing changes.
    editor->restoreSoundSubMenus(nullptr);
    EXPECT_EQ(parts[0], banks.at({"GM009"}));
    editor->restoreSoundSubMenus(parsed(R"({"lastSoundSubMenus":["GM009"]})").get());
    editor->restoreDrumKeySoundSubMenus(parsed("{}").get());
    for (COptionMenu* part : parts) EXPECT_EQ(part, nullptr);
    for (COptionMenu* key : keys) EXPECT_EQ(key, nullptr);
}

TEST_F(RackSubMenus, WaveSubMenusRestoreThroughTheirGroup) {
    Access::waveformMenuSlot(*editor) = waves.root;
    auto& layers = Access::lastWaveSubMenu(*editor);
    layers.fill(waves.at({"FACTORY", "KEYBOARD"}));
    const JsonPtr state = parsed(
        R"({"lastWaveSubMenus":{"USER":"BASS","NULL":"NULL","FACTORY":"BASS","USER":"KEYBOARD",)"
        R"("factory":"BASS","FACTORY":7}})");
    editor->restoreWaveSubMenus(state.get());
    EXPECT_EQ(layers[0], waves.at({"USER", "BASS"}));
    EXPECT_EQ(layers[1], nullptr);
    EXPECT_EQ(layers[2], waves.at({"FACTORY", "BASS"}));
    EXPECT_EQ(layers[3], nullptr);  // no such submenu in that group
    EXPECT_EQ(layers[4], nullptr);  // the group's name in another case
    EXPECT_EQ(layers[5], nullptr);  // a value that is no name
    for (int i = 6; i < 16; ++i) EXPECT_EQ(layers[i], waves.at({"FACTORY", "KEYBOARD"})) << i;

    // A state without the list forgets every layer's submenu.
    editor->restoreWaveSubMenus(parsed(R"({"lastSoundSubMenus":{}})").get());
    for (COptionMenu* layer : layers) EXPECT_EQ(layer, nullptr);
}

// Reading a state restores the remembered submenus of the menus that exist.
TEST_F(RackSubMenus, ReadingAStateRestoresTheMenusThatExist) {
    Access::soundMenuSlot(*editor) = banks.root;
    auto& parts = Access::lastSoundSubMenu(*editor);
    auto& layers = Access::lastWaveSubMenu(*editor);
    layers.fill(waves.at({"USER", "BASS"}));  // no waveform menu: left alone
    read(R"({"settings":{"uiState":{"lastSoundSubMenus":{"RAM001":0},)"
         R"("lastWaveSubMenus":{}}}})");
    EXPECT_EQ(parts[0], banks.at({"RAM001"}));
    EXPECT_EQ(parts[1], nullptr);
    EXPECT_EQ(layers[0], waves.at({"USER", "BASS"}));
}

}  // namespace
}  // namespace pagestest
