// The keyboard editor's part of the project state, its options, the setup page's Save rows and
// the about panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "LayoutViews.h"
#include "PlugEdAccess.h"
#include "core/JsonText.h"
#include "framework/QorPreferences.h"
#include "kit/gui/CFrame.h"
#include "tables/DrumKitTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/MidiPortSelectMenu.h"
#include "widgets/nQorControlText.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

std::vector<std::string> keysOf(const cJSON* object) {
    std::vector<std::string> keys;
    for (const cJSON* member = object ? object->child : nullptr; member; member = member->next)
        keys.push_back(member->string ? member->string : "");
    return keys;
}

class KeyboardUiState : public KeyboardEditorTest {
protected:
    JsonPtr written() {
        JsonPtr document(cJSON_CreateObject());
        editor->writeUiState(document.get(), false);
        return document;
    }
    static const cJSON* member(const cJSON* object, const char* key) {
        return cJSON_GetObjectItemCaseSensitive(object, key);
    }
    void read(const std::string& text) {
        const JsonPtr document = parseJson(text);
        ASSERT_NE(document, nullptr) << text;
        editor->readUiState(document.get(), false);
    }
    std::vector<int> numbers() const {
        return {editor->layerLFONoisePage, editor->layerEnvPage, editor->layerModPage,
                editor->selectedLayer()};
    }
};

const char* const kPerformanceKeys[] = {"perfPage", "fxParamsPage", "partEnvPage", "selectedPart",
                                        "selectedBankIndex"};

TEST_F(KeyboardUiState, TheFourNumbersFollowTheFrameworksKeysAndNoPerformanceKeyIsWritten) {
    editor->layerLFONoisePage = 1;
    editor->layerEnvPage = 2;
    editor->layerModPage = 4;
    editor->setSelectedLayer(9);
    const JsonPtr document = written();
    const cJSON* settings = member(document.get(), "settings");
    ASSERT_TRUE(cJSON_IsObject(settings));
    std::vector<std::string> keys = keysOf(settings);
    ASSERT_GE(keys.size(), 4u);
    const std::vector<std::string> last(keys.end() - 4, keys.end());
    EXPECT_EQ(last, (std::vector<std::string>{"layerLFONoisePage", "layerEnvPage", "layerModPage",
                                              "selectedLayer"}));
    const int expected[] = {1, 2, 4, 9};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(member(settings, last[i].c_str())->valueint, expected[i]) << last[i];
    for (const char* key : kPerformanceKeys) EXPECT_EQ(member(settings, key), nullptr) << key;
    // Never opened: there is no view state to write; the UI settings go at the top level.
    EXPECT_EQ(member(settings, "uiState"), nullptr);
    EXPECT_TRUE(cJSON_IsObject(member(document.get(), "uiprefs")));
}

// Numbers from a project are clamped into their ranges (the selected layer to 0 .. 15); the
// performance keys of a rack project are not read, and reading them touches nothing.
TEST_F(KeyboardUiState, ReadNumbersAreClampedAndPerformanceKeysAreIgnored) {
    struct Case {
        const char* settings;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {R"("layerLFONoisePage": 1, "layerEnvPage": 2, "layerModPage": 5, "selectedLayer": 15)",
         {1, 2, 5, 15}},
        {R"("layerLFONoisePage": 7, "layerEnvPage": 99, "layerModPage": 6, "selectedLayer": 16)",
         {1, 2, 5, 15}},
        {R"("layerLFONoisePage": -1, "layerEnvPage": -3, "layerModPage": -9, "selectedLayer": -1)",
         {0, 0, 0, 0}},
        {R"("selectedLayer": 1e300, "layerModPage": "3")", {0, 0, 0, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        editor->layerLFONoisePage = editor->layerEnvPage = editor->layerModPage = 0;
        editor->setSelectedLayer(0);
        read(std::string(R"({"settings": {)") + c.settings + "}}");
        EXPECT_EQ(numbers(), c.expected);
    }
    editor->layerModPage = 3;
    editor->setSelectedLayer(4);
    read(R"({"settings": {"perfPage": 2, "fxParamsPage": 1, "partEnvPage": 1,
             "selectedPart": 7, "selectedBankIndex": 3}})");
    EXPECT_EQ(numbers(), (std::vector<int>{0, 0, 3, 4}));
    EXPECT_FALSE(editor->bankListsChanged.testAndClear());
}

// The view state of an open editor: the drum-kit table's, the layer table's, the 16 waveform and
// the 64 drum-key submenus; there is no sound menu and no "lastSoundSubMenus".
TEST_F(KeyboardUiState, TheViewStateIsSavedWithoutASoundMenu) {
    ASSERT_TRUE(open());
    ASSERT_NE(Access::drumKitTable(*editor), nullptr);
    ASSERT_NE(Access::layerTable(*editor), nullptr);
    const JsonPtr document = written();
    const cJSON* state = member(member(document.get(), "settings"), "uiState");
    ASSERT_TRUE(cJSON_IsObject(state));
    // The tables that scroll write their scroll position first, then come the two lists.
    const std::vector<std::string> keys = keysOf(state);
    ASSERT_GE(keys.size(), 3u);
    for (std::size_t i = 0; i + 2 < keys.size(); ++i)
        EXPECT_TRUE(cJSON_IsNumber(member(member(state, keys[i].c_str()), "scroll"))) << keys[i];
    EXPECT_EQ(keys[keys.size() - 2], "lastWaveSubMenus");
    EXPECT_EQ(keys.back(), "lastSoundDrumKeySubMenus");
    EXPECT_EQ(cJSON_GetArraySize(member(state, "lastWaveSubMenus")), 16);
    const cJSON* drumKeys = member(state, "lastSoundDrumKeySubMenus");
    EXPECT_EQ(cJSON_GetArraySize(drumKeys), 64);
    EXPECT_EQ(cJSON_GetArrayItem(drumKeys, 63)->valueint, 63);
    EXPECT_EQ(member(state, "lastSoundSubMenus"), nullptr);
    // The state is kept after the window closes, and written from there.
    editor->close();
    const JsonPtr closed = written();
    EXPECT_TRUE(cJSON_IsObject(member(member(closed.get(), "settings"), "uiState")));
}

// A saved state read into an open editor gives the drum keys and layers their submenus back by
// name, restores the tables' view state and asks the idle to refresh the bank lists.
TEST_F(KeyboardUiState, ReadingTheViewStateRestoresTheSubmenusAndRaisesTheBankListRefresh) {
    ASSERT_TRUE(open());
    CJSONMenu* drumKeyMenu = Access::soundDrumKeyMenu(*editor);
    CJSONMenu* waves = Access::waveformMenu(*editor);
    ASSERT_NE(drumKeyMenu, nullptr);
    ASSERT_NE(waves, nullptr);
    ASSERT_GE(drumKeyMenu->getNbEntries(), 1);
    COptionMenu* lastGroup = waves->getEntry(waves->getNbEntries() - 1)->getSubmenu();
    ASSERT_NE(lastGroup, nullptr);
    COptionMenu* otherCategory = lastGroup->getEntry(lastGroup->getNbEntries() - 1)->getSubmenu();
    ASSERT_NE(otherCategory, nullptr);
    // The idle has the keys follow their banks by now: they are given a bank submenu here.
    COptionMenu* defaultBank = nullptr;
    for (std::int32_t i = 0; i < drumKeyMenu->getNbEntries() && !defaultBank; ++i)
        defaultBank = drumKeyMenu->getEntry(i)->getSubmenu();
    ASSERT_NE(defaultBank, nullptr);
    Access::lastSoundDrumKeySubMenu(*editor).fill(defaultBank);
    Access::lastSoundDrumKeySubMenu(*editor)[5] = nullptr;
    Access::lastWaveSubMenu(*editor)[3] = otherCategory;
    const JsonPtr saved = written();

    // Back to the defaults, then the saved state.
    Access::lastSoundDrumKeySubMenu(*editor).fill(defaultBank);
    Access::lastWaveSubMenu(*editor).fill(nullptr);
    editor->bankListsChanged.testAndClear();
    editor->readUiState(saved.get(), false);
    EXPECT_EQ(Access::lastSoundDrumKeySubMenu(*editor)[5], nullptr);
    EXPECT_EQ(Access::lastSoundDrumKeySubMenu(*editor)[6], defaultBank);
    EXPECT_EQ(Access::lastWaveSubMenu(*editor)[3], otherCategory);
    EXPECT_NE(Access::lastWaveSubMenu(*editor)[0], nullptr);
    EXPECT_TRUE(editor->bankListsChanged.testAndClear());

    // A state without the drum-key list leaves no drum key a remembered submenu.
    read(R"({"settings": {"uiState": {"lastWaveSubMenus": {}}}})");
    for (COptionMenu* remembered : Access::lastSoundDrumKeySubMenu(*editor))
        EXPECT_EQ(remembered, nullptr);
    EXPECT_TRUE(editor->bankListsChanged.testAndClear());
}

TEST_F(KeyboardUiState, MissingOptionsTurnBothAutoOptionsOn) {
    PlugEd bare(nullptr, nullptr, nullptr);
    bare.autoSelectFocusParam = false;
    bare.autoSelectModPage = false;
    bare.applyUiPreferences();
    EXPECT_TRUE(bare.autoSelectFocusParam);
    EXPECT_TRUE(bare.autoSelectModPage);
    preferences().setString("Auto Select Mod Page", "off");
    preferences().setString("Auto Select Focus Param", "ON");
    editor->applyUiPreferences();
    EXPECT_TRUE(editor->autoSelectFocusParam);
    EXPECT_FALSE(editor->autoSelectModPage);
}

TEST_F(KeyboardUiState, TheAboutPanelIsOneLineOfProductAndVersion) {
    CViewContainer panel(CRect(0, 0, 600, 400), nullptr);
    editor->buildAboutPanel(&panel, CRect(160, 100, 552, 122));
    const std::vector<nTextDisplay*> lines = viewsOf<nTextDisplay>(&panel);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->getText(), "Parlune 1.02");
    EXPECT_EQ(lines[0]->getViewSize(), CRect(192, 106, 552, 128));
    EXPECT_EQ(lines[0]->getColour(), 0xFF808080u);
}

// An editor on "HOST" opened on the System page, as often as a host opens it, makes no port
// object of the MIDI system (on JACK each is a client of the server, and one without a server
// says so at every opening); the setup page coming up lists the ports, each time as they are
// then.
TEST_F(KeyboardUiState, AnEditorOnTheHostMakesNoPortObjectUntilTheSetupPageShows) {
    midi.setSources({"Synth Out"});
    midi.setDestinations({"Synth In"});
    Access::setUiMode(*editor, 2);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(open());
        idleCycle();
        EXPECT_EQ(Access::uiMode(*editor), 2);
        EXPECT_FALSE(Access::setupShown(*editor));
        editor->close();
    }
    EXPECT_EQ(midiPorts.made(true), 0);
    EXPECT_EQ(midiPorts.made(false), 0);
    EXPECT_EQ(midi.listings(), 0);

    ASSERT_TRUE(open());
    editor->setParameter(kGUISetup, 1.0f);
    idleCycle();
    ASSERT_TRUE(Access::setupShown(*editor));
    EXPECT_EQ(midiPorts.made(true), 1);
    EXPECT_EQ(midiPorts.made(false), 1);
    EXPECT_EQ(menuTitles(Access::sysexInMenu(*editor)),
              (std::vector<std::string>{"HOST", "-", "Synth Out"}));
    EXPECT_EQ(menuTitles(Access::sysexOutMenu(*editor)),
              (std::vector<std::string>{"HOST", "-", "Synth In"}));

    editor->setParameter(kGUISetup, 0.0f);
    idleCycle();
    midi.setDestinations({"Synth In", "Late In"});
    editor->setParameter(kGUISetup, 1.0f);
    idleCycle();
    EXPECT_EQ(menuTitles(Access::sysexOutMenu(*editor)),
              (std::vector<std::string>{"HOST", "-", "Synth In", "Late In"}));
    EXPECT_EQ(midiPorts.made(true), 1);
    EXPECT_EQ(midiPorts.made(false), 1);
}

// The setup page's "Save Links" block: its row moved up, the kit's and the sound's Save rows
// below it with the keyboard's tags, recorded and in their "Save" state.
TEST_F(KeyboardUiState, TheSaveLinksBlockHoldsTheKitAndSoundSaveRows) {
    ASSERT_TRUE(open());
    const std::vector<QorPreferences*> panels = viewsOf<QorPreferences>(editor->getFrame());
    ASSERT_EQ(panels.size(), 1u);
    nQorControlText* links = nullptr;
    nQorControlText* kit = nullptr;
    nQorControlText* sound = nullptr;
    for (nQorControlText* row : viewsOf<nQorControlText>(panels[0])) {
        const std::string caption = row->getCaptionLabel()->getText();
        if (caption.rfind("SAVE LINKS", 0) == 0 || caption.rfind("Save Links", 0) == 0) links = row;
        if (caption.rfind("Save Default Kit", 0) == 0) kit = row;
        if (caption.rfind("Save Default Sound", 0) == 0) sound = row;
    }
    ASSERT_NE(links, nullptr);
    ASSERT_NE(kit, nullptr);
    ASSERT_NE(sound, nullptr);
    const CRect l = links->getViewSize();
    EXPECT_EQ(kit->getViewSize(),
              CRect(l.left, l.top + 22, l.left + QorPreferences::kValueWidth + 80, l.top + 44));
    EXPECT_EQ(sound->getViewSize(),
              CRect(l.left, l.top + 44, l.left + QorPreferences::kValueWidth + 80, l.top + 66));
    CControl* kitButton = Access::saveDefaultKitButton(*editor);
    CControl* soundButton = Access::saveDefaultSoundButton(*editor);
    ASSERT_EQ(kitButton, kit->getValueControl());
    ASSERT_EQ(soundButton, sound->getValueControl());
    EXPECT_EQ(kitButton->getTag(), 3727);
    EXPECT_EQ(soundButton->getTag(), 3726);
    for (CControl* button : {kitButton, soundButton}) {
        EXPECT_EQ(button->getValue(), 0.0f);
        EXPECT_EQ(button->getDefaultValue(), 0.0f);
    }
    for (int page = 0; page < 8; ++page) {
        const float expected = page == 4   ? 66.0f
                               : page == 5 ? 93.5f
                                           : 22.0f * preferences().countSettingsOnPage(page);
        EXPECT_EQ(editor->getSetupPageHeight(page), expected) << page;
    }
    std::vector<std::string> about;
    for (nTextDisplay* line : viewsOf<nTextDisplay>(panels[0])) about.push_back(line->getText());
    EXPECT_EQ(about, (std::vector<std::string>{"Parlune 1.02"}));
    editor->close();
    EXPECT_EQ(Access::saveDefaultKitButton(*editor), nullptr);
}

}  // namespace
}  // namespace pagestest
