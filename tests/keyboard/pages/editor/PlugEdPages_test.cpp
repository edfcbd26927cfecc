// The keyboard editor's page, selection and view commands: the pages Drum Kit, Sound and System
// and the setup page, the layer sub-pages, the selected layer within the sound, the layer focus
// column and its list, and the MIDI-learn menu under both layer-channel settings. The commands
// are driven through the keyboard's page command with the tags the layout sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "core/FrameworkTags.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "faces/CTagUpdate.h"
#include "rack/RackParamIds.h"
#include "rack/pages/RackFocusParams.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = parlune::PlugEdTestAccess;

// Calls the keyboard's page command directly and reads the outcome from the editor's own fields,
// from the values queued for its controls, and from the automation calls the host has recorded
// since its last clear.
class KeyboardPageCommandsTest : public KeyboardEditorTest {
protected:
    // The result tells whether the tag was taken as a page command; false leaves it to the other
    // handlers.
    bool command(std::int32_t tag, float value) { return editor->pageCommand(nullptr, tag, value); }
    // Sets the count through the normalised value and reads the plain one back, so a rounding
    // error in the conversion shows up here and not as a wrongly clamped selection.
    void setLayerCount(std::int32_t layers) {
        plug->setParameter(kSoundNumLayers,
                           plug->plainToNormalized(kSoundNumLayers, float(layers)));
        ASSERT_EQ(plug->getParameterPlain(kSoundNumLayers), float(layers));
    }
    // Writing the string alone changes just the stored preference; the plug has to read its
    // preferences again before a command can act on the new value.
    void setting(const char* name, const char* value) {
        preferences().setString(name, value);
        plug->readPreferences();
    }
    // The value of the last automation the host saw for the index, if any.
    std::optional<float> automated(std::int32_t index) const {
        std::optional<float> last;
        // The loop runs on after a match so that the last call wins. An empty result means no
        // automation was seen for the index, which is different from an automated 0.
        for (const auto& call : host.calls())
            if (call.opcode == audioMasterAutomate && call.index == index) last = call.opt;
        return last;
    }
};

// ---- Pages --------------------------------------------------------------------------------------

TEST_F(KeyboardPageCommandsTest, APageButtonShowsItsPageAndClosesAnOpenSetupPage) {
    // The flag setupOpen serves twice: it is the state before the command and also the answer to
    // whether a closing value must be queued.
    struct Case {
        std::int32_t tag;
        bool setupOpen;
        std::int32_t page;
    };
    const Case cases[] = {
        {kGUIDrumKit, true, 0},  {kGUISound, false, 1}, {kGUISystem, true, 2},
        {kGUIDrumKit, false, 0}, {kGUISound, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << (c.setupOpen ? " over setup" : ""));
        // A closing value left by the case before would pass for this one's: the first case queues
        // 0 for the setup page, while the second starts with that page closed and expects nothing
        // queued.
        Access::dropQueuedValue(*editor, kGUISetup);
        Access::setupShown(*editor) = c.setupOpen;
        host.clear();

        // The command sends 0, yet the host must see 1 for the page's tag: a page button works as
        // a selector, not as a switch that can be turned off.
        EXPECT_TRUE(command(c.tag, 0.0f));  // whatever the button reports, its page is shown
        EXPECT_EQ(Access::uiMode(*editor), c.page);
        EXPECT_EQ(automated(c.tag), 1.0f);
        // Starts at -1 so that a queued 0, which closes the page, can't be confused with a
        // variable that was not written.
        float setup = -1.0f;
        EXPECT_EQ(Access::queuedValue(*editor, kGUISetup, setup), c.setupOpen);
        if (c.setupOpen) {
            EXPECT_EQ(setup, 0.0f) << "the setup page closes";
        }
    }
}

TEST_F(KeyboardPageCommandsTest, TheEnvelopePageShowsTheModulationPageOnlyWhenAsked) {
    for (const bool autoSelect : {false, true}) {
        SCOPED_TRACE(autoSelect);
        editor->autoSelectModPage = autoSelect;
        // Starts on page 1 so that both outcomes can be told apart: envelope page 2 moves the
        // modulation page to 4 with the option on and leaves it at 1 with it off.
        editor->layerModPage = 1;
        host.clear();
        EXPECT_TRUE(command(kLayerEnvPage, 2.0f));
        EXPECT_EQ(editor->layerEnvPage, 2);
        EXPECT_EQ(automated(kLayerEnvPage), 2.0f);
        EXPECT_EQ(editor->layerModPage, autoSelect ? 4 : 1);
        // With the option off the host must get no automation for the modulation page at all, so
        // the expected value is an empty optional and not the unchanged page number.
        EXPECT_EQ(automated(kLayerModPage), autoSelect ? std::optional<float>(4.0f) : std::nullopt);
    }
    host.clear();
    EXPECT_TRUE(command(kLayerLFONoisePage, 1.0f));
    EXPECT_EQ(editor->layerLFONoisePage, 1);
    EXPECT_EQ(automated(kLayerLFONoisePage), 1.0f);
}

// The performance and part tags of the rack and a plain GUI value are not the keyboard's page
// commands.
TEST_F(KeyboardPageCommandsTest, TagsOutsideTheTableAreLeftToTheOtherHandlers) {
    for (const std::int32_t tag :
         {std::int32_t{kGUIDrumKitPage}, std::int32_t{kLayer1Vol},
          std::int32_t{tobrace::kGUISelectedPart}, std::int32_t{tobrace::kGUILinkIFX}, -1, 99999}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(command(tag, 1.0f));
    }
    // Every tag of the table is taken.
    for (const std::int32_t tag : PlugEd::pageCommandTags()) {
        SCOPED_TRACE(tag);
        if (tag == kGUIMIDILearn || tag == kGUIResize) continue;  // need a map and a frame
        EXPECT_TRUE(command(tag, 0.0f));
    }
}

// The handler hands the page tags to these commands.
TEST_F(KeyboardPageCommandsTest, TheHandlerRunsThePageCommands) {
    // Sends the tag and value the way a control's change arrives, through valueChanged, where the
    // other tests call the page command itself.
    const auto send = [&](std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    };
    Access::setupShown(*editor) = true;
    Access::dropQueuedValue(*editor, kGUISetup);
    // System goes first so that the final page 0 has to come from the Drum Kit command and can't
    // be merely the page left over from before.
    send(kGUISystem, 1.0f);
    send(kGUIDrumKit, 1.0f);
    EXPECT_EQ(Access::uiMode(*editor), 0);
    float setup = -1.0f;
    EXPECT_TRUE(Access::queuedValue(*editor, kGUISetup, setup));
    EXPECT_EQ(setup, 0.0f);

    send(kFocusLayerParam, float(kLayer1Waveform + 4));
    EXPECT_EQ(editor->focusLayerParam, kLayer1Waveform);

    // The selection counts from 0, so with three layers a sent 3 is one too many and ends on index
    // 2.
    setLayerCount(3);
    send(kGUISelectedLayer, 3.0f);
    EXPECT_EQ(editor->selectedLayer(), 2);
}

// ---- Selections ---------------------------------------------------------------------------------

TEST_F(KeyboardPageCommandsTest, TheSelectedLayerStaysAmongTheLayersOfTheSound) {
    struct Case {
        std::int32_t layers;
        float value;
        std::int32_t selected;
    };
    // The value is limited to 0 up to the layer count less one: of 4 layers, 9 and 4 both give 3
    // and -2 gives 0; a single layer leaves just 0.
    const Case cases[] = {
        {4, 9.0f, 3},  // the last layer, not the count
        {4, 4.0f, 3}, {4, 2.0f, 2}, {4, -2.0f, 0}, {1, 5.0f, 0}, {16, 15.0f, 15}, {16, 40.0f, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.layers);
        // The count has to be in place before the command, since the limit is taken from the
        // sound's number of layers.
        setLayerCount(c.layers);
        EXPECT_TRUE(command(kGUISelectedLayer, c.value));
        EXPECT_EQ(editor->selectedLayer(), c.selected);
    }
}

// The two tags read their value differently. The first takes a parameter id of some layer and
// reduces it to layer 1's column; the second takes a position in the focus list.
TEST_F(KeyboardPageCommandsTest, TheFocusColumnTakesLayerOnesColumnOrTheWaveform) {
    struct Case {
        std::int32_t tag;
        float value;
        std::int32_t focus;  // -1: unchanged
    };
    // Waveform ids of neighbouring layers differ by 1, so they are reduced apart from the other
    // columns. Ids that are not focus columns, such as a layer's enable switch, change nothing. In
    // the menu, -1 picks the last entry, and 111 lands on the waveform just as 0 does.
    const Case cases[] = {
        {kFocusLayerParam, float(kLayer1Waveform + 4), kLayer1Waveform},  // layer 5's waveform
        {kFocusLayerParam, float(keyboardLayer(3, kLayer1Vol)), kLayer1Vol},
        {kFocusLayerParam, float(kLayer1Waveform + 15), kLayer1Waveform},
        {kFocusLayerParam, float(keyboardLayer(5, kLayer1UseLayer)), -1},
        {kFocusLayerParam, float(keyboardLayer(16, kLayer1Enable)), -1},
        {kFocusLayerParam, float(kSoundNumLayers), -1},
        {kFocusLayerParam, float(keyboardLayer(16, kLayer1UseLayer) + 112), -1},
        {kFocusLayerParamMenu, 0.0f, kLayer1Waveform},
        {kFocusLayerParamMenu, 1.0f, 466 + 39},  // the waveform's direction
        {kFocusLayerParamMenu, 111.0f, kLayer1Waveform},
        {kFocusLayerParamMenu, -1.0f, 466 + 15},  // the last entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.value);
        // No case expects the pan column, so starting there makes a change visible wherever one is
        // due.
        editor->focusLayerParam = kLayer1Pan;
        // Reading the flag also resets it, which drops a mark left by the case before.
        editor->focusLayerChanged.testAndClear();
        // The command is taken even when its value is refused; a refusal shows in the unchanged
        // column and the unset change flag.
        EXPECT_TRUE(command(c.tag, c.value));
        EXPECT_EQ(editor->focusLayerParam, c.focus == -1 ? kLayer1Pan : c.focus);
        EXPECT_EQ(editor->focusLayerChanged.testAndClear(), c.focus != -1);
    }
}

// The keyboard's focus list is the rack's, moved to the keyboard's layer 1 with its own
// waveform tag.
TEST_F(KeyboardPageCommandsTest, TheFocusListIsTheRacksMovedToTheKeyboardsLayerOne) {
    const PageProfile& profile = editor->getPageProfile();
    // The loop below uses one index for both lists, so their lengths must agree before it starts.
    ASSERT_EQ(profile.focusLayerParamCount, std::size(tobrace::kFocusLayerParams));
    for (std::size_t i = 0; i < profile.focusLayerParamCount; ++i) {
        const std::int32_t rack = tobrace::kFocusLayerParams[i];
        // A keyboard id is the rack id less 815, except for the waveform, whose tag does not
        // follow that offset and is compared by name.
        EXPECT_EQ(profile.focusLayerParams[i],
                  rack == tobrace::kLayer1Waveform ? kLayer1Waveform : rack - 815)
            << i;
    }
}

// ---- The MIDI-learn menu ------------------------------------------------------------------------

class KeyboardLearnMenuTest : public KeyboardPageCommandsTest {
protected:
    // The MIDI map belongs to the process and outlives the editor, so it is emptied before and
    // after each test to keep mappings from passing between them.
    void SetUp() override {
        KeyboardPageCommandsTest::SetUp();
        clearMap();
    }
    void TearDown() override {
        clearMap();
        KeyboardPageCommandsTest::TearDown();
    }
    // The table holds one parameter id per controller number, with -1 for a free controller. The
    // armed learn target is separate state and has to be reset as well.
    static void clearMap() {
        MIDIMap& map = parlune::midiMap();
        for (const std::int32_t id : map.table())
            if (id != -1) map.unlearn(id);
        map.setLearnTarget(-1);
    }
    // Makes a mapping in two steps, as a real learn does: arm the id, then let the controller
    // arrive.
    static void mapController(std::int32_t controller, std::int32_t id) {
        parlune::midiMap().setLearnTarget(id);
        ASSERT_TRUE(parlune::midiMap().learn(controller));
    }
};

TEST_F(KeyboardLearnMenuTest, LayerColumnsGoTogetherOnlyUnderLayerNumber) {
    using Mapping = std::pair<std::int32_t, std::int32_t>;  // controller, id
    const std::int32_t vol1 = keyboardLayer(1, kLayer1Vol);
    const std::int32_t vol2 = keyboardLayer(2, kLayer1Vol);
    const std::int32_t vol3 = keyboardLayer(3, kLayer1Vol);
    const std::int32_t pan1 = keyboardLayer(1, kLayer1Pan);
    // Algorithm and parameter count from 0, so 5 and 2 mean the sixth algorithm's third parameter.
    // The menu must arm the shared slot, the first slot's id plus 2, and not this id.
    const std::int32_t kitThird = insertFXParamId(kKIFXAlgo1Param1, 5, 2);
    const std::int32_t soundThird = insertFXParamId(kSIFXAlgo1Param1, 7, 2);
    // The mode says which menu was open and the entry which line was picked. In these cases mode 0
    // learns, mode 1 cancels, and mode 2 relearns with entry 2 and unlearns with entry 3.
    struct Case {
        const char* name;
        const char* layerSetting;
        std::vector<Mapping> before;
        std::int32_t tag;
        std::int32_t mode;
        std::int32_t entry;
        std::vector<Mapping> after;
        std::int32_t target;
    };
    // Under Layer Num, relearning layer 2's volume frees controllers 10 and 11, though they hold
    // layers 1 and 3, and keeps the pan on 12. Unlearning there frees just the first mapping of
    // the column: 10 goes and 11 stays.
    const Case cases[] = {
        {"relearn ignoring the channel unlearns nothing",
         "Ignore",
         {{10, vol1}, {11, vol3}, {12, pan1}},
         vol2,
         2,
         2,
         {{10, vol1}, {11, vol3}, {12, pan1}},
         vol2},
        {"relearn by layer number clears the column",
         "Layer Num",
         {{10, vol1}, {11, vol3}, {12, pan1}},
         vol2,
         2,
         2,
         {{12, pan1}},
         vol2},
        {"unlearn by layer number clears the column's first",
         "Layer Num",
         {{10, vol1}, {11, vol3}},
         vol2,
         2,
         3,
         {{11, vol3}},
         -1},
        {"unlearn ignoring the channel clears only the id's own",
         "Ignore",
         {{10, vol1}, {11, vol2}},
         vol2,
         2,
         3,
         {{10, vol1}},
         -1},
        {"learn on the kit effect arms its slot",
         "Ignore",
         {},
         kitThird,
         0,
         0,
         {},
         kKFXInsertFXParam1 + 2},
        {"learn on the sound effect arms its slot",
         "Ignore",
         {},
         soundThird,
         0,
         0,
         {},
         kSFXInsertFXParam1 + 2},
        {"cancel disarms", "Layer Num", {{10, vol1}}, vol2, 1, 0, {{10, vol1}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearMap();
        setting("Layer Param CC Chan", c.layerSetting);
        for (const auto& [controller, id] : c.before) mapController(controller, id);
        // Making the mappings uses the same learn target, so it is disarmed here; a target found
        // afterwards then comes from the menu command.
        parlune::midiMap().setLearnTarget(-1);
        Access::learnArmedTag(*editor) = -1;
        // Puts the editor in the state of a menu opened on this tag, since the command's value
        // carries just the chosen entry.
        Access::learnMenuTag(*editor) = c.tag;
        Access::learnMenuMode(*editor) = c.mode;

        EXPECT_TRUE(command(kGUIMIDILearn, float(c.entry)));

        // The whole table is compared, so a mapping that was wrongly added or removed on another
        // controller fails too.
        MIDIMap::Table expected;
        expected.fill(-1);
        for (const auto& [controller, id] : c.after) expected[std::size_t(controller)] = id;
        EXPECT_EQ(parlune::midiMap().table(), expected);
        EXPECT_EQ(parlune::midiMap().learnTarget(), c.target);
    }
}

}  // namespace
}  // namespace pagestest
