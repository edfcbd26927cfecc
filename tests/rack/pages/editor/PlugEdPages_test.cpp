// The rack editor's page, selection and view commands: the main pages and sub-pages, the
// selected part and layer, the focus columns and their menus, the insert-effect link, the
// on-screen keyboard, the resize corner against a scripted monitor and the MIDI-learn menu under
// both controller-channel settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "faces/CTagUpdate.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"
#include "kit/gui/PopupMenu.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "rack/RackParamIds.h"
#include "widgets/DynamicMenu.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;
using Access = tobrace::PlugEdTestAccess;
using namespace tobrace;  // the parameter ids

// Drives the editor through valueChanged(), as its controls do, and reads the outcome from the
// editor, the plugin's parameters and the recorded host calls. Menus never wait for input, because
// their answers are scripted through popups.
class PageCommandsTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        // The menu host is process-wide and keeps a pointer to this fixture's member, so TearDown
        // has to withdraw it before popups is destroyed.
        setPopupMenuHost(&popups);
        // A fatal failure here makes gtest skip the test body, so the tests may use editor without
        // checking that it opened. TearDown still runs.
        ASSERT_TRUE(open());
    }
    void TearDown() override {
        setPopupMenuHost(nullptr);
        RackEditorTest::TearDown();
    }

    // A control's report of (tag, value) to the editor's handler.
    void send(std::int32_t tag, float value) {
        // A stand-alone carrier of tag and value, so a command can be sent without finding a real
        // control in the layout. It lives on the stack and is valid just for this call.
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    }
    void setPlain(std::int32_t id, float plain) {
        // setParameter takes normalised values, so the plain value is converted for its own id
        // first. This goes straight to the plugin and not through valueChanged().
        plug->setParameter(id, plug->plainToNormalized(id, plain));
    }
    float plain(std::int32_t id) { return plug->getParameterPlain(id); }
    void setting(const char* name, const char* value) {
        // Storing the preference is not enough: the plugin is told to read the settings again so
        // that the next command sees the new value.
        preferences().setString(name, value);
        plug->readPreferences();
    }
    // The value of the last automation the host saw for the index, if any.
    std::optional<float> automated(std::int32_t index) const {
        // Later calls overwrite earlier ones, so the result is the final value since the last
        // host.clear(). Without that clear, a value left by an earlier case could satisfy the
        // check.
        std::optional<float> last;
        for (const auto& call : host.calls())
            if (call.opcode == audioMasterAutomate && call.index == index) last = call.opt;
        return last;
    }
    std::vector<std::string> titlesOf(const COptionMenu* menu) const {
        std::vector<std::string> titles;
        for (std::int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
            titles.push_back(menu->getEntry(i)->getTitle());
        return titles;
    }

    ScriptedPopupMenu popups;
};

// ---- Main pages and sub-pages
// --------------------------------------------------------------------

TEST_F(PageCommandsTest, SubPageTagsKeepTheirPageAndSetTheTagOnTheObject) {
    // One row per sub-page tag. The two layer envelope rows send the same value and differ in the
    // setting alone, which separates the automatic switch to modulation page 4 from the plain page
    // change.
    struct Case {
        const char* name;
        bool autoSelectModPage;
        std::int32_t tag;
        float value;
        // A function and not a member pointer, because perfPage has to be read through load()
        // while the other pages are plain members.
        std::function<std::int32_t(PlugEd&)> page;
        std::int32_t modPage;  // the layer modulation page afterwards (it starts at 1)
    };
    const auto perf = [](PlugEd& e) { return e.perfPage.load(); };
    const auto fx = [](PlugEd& e) { return e.fxParamsPage; };
    const auto partEnv = [](PlugEd& e) { return e.partEnvPage; };
    const auto lfo = [](PlugEd& e) { return e.layerLFONoisePage; };
    const auto layerEnv = [](PlugEd& e) { return e.layerEnvPage; };
    const auto mod = [](PlugEd& e) { return e.layerModPage; };
    const Case cases[] = {
        {"performance page", false, kGUIPerfPage, 2.0f, perf, 1},
        {"effect page", false, kGUIFXParamsPage, 3.0f, fx, 1},
        {"part envelope page", false, kPartEnvPage, 1.0f, partEnv, 1},
        {"layer LFO and noise page", false, kLayerLFONoisePage, 1.0f, lfo, 1},
        {"layer modulation page", false, kLayerModPage, 5.0f, mod, 5},
        {"layer envelope page leaves the modulation page", false, kLayerEnvPage, 2.0f, layerEnv, 1},
        {"layer envelope page with auto select shows the envelopes", true, kLayerEnvPage, 2.0f,
         layerEnv, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting("Auto Select Mod Page", c.autoSelectModPage ? "On" : "Off");
        // Page 1 is the common start, so a row that expects 1 proves the page was left alone and a
        // row that expects 4 or 5 proves it moved.
        editor->layerModPage = 1;
        host.clear();
        send(c.tag, c.value);
        EXPECT_EQ(c.page(*editor), static_cast<std::int32_t>(c.value));
        // An optional compared with a float is unequal when empty, so this also fails if the host
        // heard nothing for the tag.
        EXPECT_EQ(automated(c.tag), c.value);
        EXPECT_EQ(editor->layerModPage, c.modPage);
        // Page 4 is expected just in the auto-select row. There one command yields two
        // automations: kLayerEnvPage with 2 and kLayerModPage with 4.
        if (c.modPage == 4) {
            EXPECT_EQ(automated(kLayerModPage), 4.0f);
        } else if (c.tag != kLayerModPage) {
            // The row that sends kLayerModPage itself is left out, since its own automation is
            // expected. For the others the modulation page must not be reported at all.
            EXPECT_FALSE(automated(kLayerModPage).has_value());
        }
    }
}

TEST_F(PageCommandsTest, AMainPageButtonShowsItsPageAndClosesTheSetupPage) {
    // The table visits each of the three pages, and Sound and System both with and without the
    // setup page open beforehand.
    struct Case {
        std::int32_t tag;
        bool setupOpen;
        std::int32_t page;
    };
    const Case cases[] = {
        {kGUISound, true, 1},  {kGUISystem, false, 2}, {kGUIPerformance, true, 0},
        {kGUISound, false, 1}, {kGUISystem, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << (c.setupOpen ? " over setup" : ""));
        // Toggles the setup page just when its state differs from what the row needs. The change
        // is applied on the idle cycle, not in setParameter().
        if (c.setupOpen != Access::setupShown(*editor)) {
            editor->setParameter(kGUISetup, c.setupOpen ? 1.0f : 0.0f);
            idleCycle();
        }
        // Without this precondition a row marked as over setup could pass although there was no
        // setup page to close.
        ASSERT_EQ(Access::setupShown(*editor), c.setupOpen);
        host.clear();
        send(c.tag, 0.0f);  // whatever the button reports, its page is shown
        EXPECT_EQ(Access::uiMode(*editor), c.page);
        // The button reported 0, yet the host must hear 1: the handler sends the pressed state and
        // does not pass on the value it received.
        EXPECT_EQ(automated(c.tag), 1.0f);
        // The requested page changes inside the handler, but the page on show follows on idle. The
        // setup page and the applied mode are therefore checked after two cycles.
        idleCycle();
        idleCycle();
        EXPECT_FALSE(Access::setupShown(*editor));
        EXPECT_EQ(Access::appliedUiMode(*editor), c.page);
    }
}

// ---- Selections ------------------------------------------------------------------------------

TEST_F(PageCommandsTest, TheSelectedPartMovesTheKeyboardChannelOnlyOnThePartEditPage) {
    // Each row gives the part expected after clamping to 0..15 and whether the keyboard channel
    // follows. It follows when the setting is on and performance page 1, the part edit page, is
    // showing.
    struct Case {
        const char* name;
        bool follow;
        std::int32_t perfPage;
        float value;
        std::int32_t part;
        bool channelSet;
    };
    const Case cases[] = {
        {"follow on the part edit page", true, 1, 5.0f, 5, true},
        {"follow on the part mixer", true, 0, 5.0f, 5, false},
        {"follow on the kit page", true, 2, 5.0f, 5, false},
        {"no follow", false, 1, 5.0f, 5, false},
        {"a row past the last part takes the last", true, 1, 40.0f, 15, true},
        {"a negative row takes the first", false, 1, -3.0f, 0, false},
    };
    // Gives each part a channel that differs from its own index: part 5 gets 8, part 15 gets 18 %
    // 16 = 2. None of the parts the rows select gets 0, so a channel that moved can be told from
    // the reset value.
    for (std::int32_t part = 0; part < 16; ++part)
        setPlain(partId(part, kPart1MIDIChan), static_cast<float>((part + 3) % 16));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting("Kbd Chan Follows Part", c.follow ? "On" : "Off");
        editor->perfPage.store(c.perfPage);
        // Back to 0 before each row, and before host.clear(), so that neither the previous row's
        // channel nor this reset counts as a result.
        setPlain(kKeyboardChan, 0.0f);
        host.clear();
        send(kGUISelectedPart, c.value);
        EXPECT_EQ(editor->selectedPart.load(), c.part);
        // The host hears the part actually taken, not the row that was sent: 40 is reported as 15
        // and -3 as 0.
        EXPECT_EQ(automated(kGUISelectedPart), static_cast<float>(c.part));
        const float expected = c.channelSet ? plain(partId(c.part, kPart1MIDIChan)) : 0.0f;
        EXPECT_EQ(plain(kKeyboardChan), expected);
        // The host hears the keyboard channel as one edit of its own.
        const std::vector<std::string> edits = host.trace();
        // Compares whole trace entries, so the id must match completely and a longer id with the
        // same leading digits does not count.
        const auto has = [&](const std::string& text) {
            return std::find(edits.begin(), edits.end(), text) != edits.end();
        };
        // Both directions matter: the begin and end of the edit must appear when the channel
        // follows, and must be absent when it stays.
        EXPECT_EQ(has("beginEdit " + std::to_string(kKeyboardChan)), c.channelSet);
        EXPECT_EQ(has("endEdit " + std::to_string(kKeyboardChan)), c.channelSet);
    }
}

TEST_F(PageCommandsTest, TheSelectedLayerStaysWithinTheLayersOfTheSound) {
    // The valid rows are 0 to layers - 1. With 4 layers, row 4 is the first one out of range and
    // becomes 3, row 9 also becomes 3, and -2 becomes 0.
    struct Case {
        std::int32_t layers;
        float value;
        std::int32_t selected;
    };
    const Case cases[] = {
        {4, 9.0f, 3},    {4, 4.0f, 3},  {4, 2.0f, 2},    {1, 0.0f, 0},
        {16, 15.0f, 15}, {4, -2.0f, 0}, {16, 99.0f, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, row " << c.value);
        setPlain(kSoundNumLayers, static_cast<float>(c.layers));
        // The count makes a round trip through its normalised form. If it came back different, the
        // limit below would be tested against another number of layers.
        ASSERT_EQ(plain(kSoundNumLayers), static_cast<float>(c.layers));
        host.clear();
        send(kGUISelectedLayer, c.value);
        EXPECT_EQ(editor->selectedLayer(), c.selected);
        // Every control of the tag shows the layer taken.
        EXPECT_EQ(automated(kGUISelectedLayer), static_cast<float>(c.selected));
    }
}

// ---- Focus columns and their menus --------------------------------------------------------------

TEST_F(PageCommandsTest, FocusCommandsPickThePart1OrLayer1IdOfTheColumn) {
    // Two kinds of command are covered. The focus tags carry a parameter id of some part or layer,
    // which is reduced to the part 1 or layer 1 id of its column; the menu tags carry an entry
    // index, which wraps after 47 part entries or 111 layer entries.
    struct Case {
        const char* name;
        std::int32_t tag;
        float value;
        bool layer;
        std::int32_t focus;  // afterwards
        // Whether the changed flag is set. Choosing the column that already has the focus, or one
        // that cannot take it such as the part bank, leaves the flag down.
        bool raised;
    };
    // Both focuses start at a column none of the cases picks first.
    const Case cases[] = {
        {"part 7 volume", kFocusPartParam, float(partId(6, kPart1Vol)), false, kPart1Vol, true},
        {"part 7 bank leaves it", kFocusPartParam, float(partId(6, kPart1Bank)), false, kPart1FXBus,
         false},
        {"part menu entry 0", kFocusPartParamMenu, 0.0f, false, kPart1MIDIChan, true},
        {"part menu entry 1", kFocusPartParamMenu, 1.0f, false, kPart1Vol, true},
        {"part menu entry 4 is the one it has", kFocusPartParamMenu, 4.0f, false, kPart1FXBus,
         false},
        {"part menu's last entry", kFocusPartParamMenu, 46.0f, false, kPart1Ctrl4Rcv, true},
        {"part menu index 47 wraps", kFocusPartParamMenu, 47.0f, false, kPart1MIDIChan, true},
        {"layer 3 volume", kFocusLayerParam, float(layerId(2, kLayer1Vol)), true, kLayer1Vol, true},
        {"layer 3 enable leaves it", kFocusLayerParam, float(layerId(2, kLayer1Enable)), true,
         kLayer1Pan, false},
        {"layer 9 waveform", kFocusLayerParam, float(kLayer1Waveform + 8), true, kLayer1Waveform,
         true},
        {"layer menu entry 0 is the waveform", kFocusLayerParamMenu, 0.0f, true, kLayer1Waveform,
         true},
        {"layer menu entry 1", kFocusLayerParamMenu, 1.0f, true, kLayer1WaveformDir, true},
        {"layer menu's last entry", kFocusLayerParamMenu, 110.0f, true, kLayer1VoiceMode, true},
        {"layer menu index 111 wraps", kFocusLayerParamMenu, 111.0f, true, kLayer1Waveform, true},
    };
    // Pins the numeric values of three ids, so that renumbering the parameters shows up here and
    // not just as a puzzling menu mismatch.
    EXPECT_EQ(kPart1Vol, 28);
    EXPECT_EQ(kLayer1WaveformDir, 1320);
    EXPECT_EQ(kLayer1VoiceMode, 1296);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both focuses are set directly, so no command runs and no flag is raised by the
        // preparation itself.
        editor->focusPartParam = kPart1FXBus;
        editor->focusLayerParam = kLayer1Pan;
        // Reading a flag clears it, which discards what the previous row or opening the editor may
        // have left raised.
        editor->focusPartChanged.testAndClear();
        editor->focusLayerChanged.testAndClear();
        send(c.tag, c.value);
        EXPECT_EQ(c.layer ? editor->focusLayerParam : editor->focusPartParam, c.focus);
        // The focus of the other side must keep its starting column, so a layer command cannot
        // move the part focus, nor the reverse.
        EXPECT_EQ(c.layer ? editor->focusPartParam : editor->focusLayerParam,
                  c.layer ? kPart1FXBus : kLayer1Pan);
        EXPECT_EQ((c.layer ? editor->focusLayerChanged : editor->focusPartChanged).testAndClear(),
                  c.raised);
        // The flag of the other side must stay down too, even when this row raises its own.
        EXPECT_FALSE(
            (c.layer ? editor->focusPartChanged : editor->focusLayerChanged).testAndClear());
    }
}

TEST_F(PageCommandsTest, MenuTagsPopUpTheirMenusAndTheChoiceComesBack) {
    // The focus menus pop up only for a value other than 0; the choice comes back under the
    // menu's own tag.
    editor->focusPartParam = -1;
    send(kGUIFocusPartParamMenu, 0.0f);
    EXPECT_TRUE(popups.shown().empty());
    // The answer has to be queued before the command, because the menu opens and returns its
    // choice within send(). Entry 3 is the delay offset column.
    popups.answer({3});
    send(kGUIFocusPartParamMenu, 1.0f);
    // shown() collects every menu of the test, so the expected size grows from 1 to 5. Asserting
    // it first keeps back() from reading an empty list or the previous menu.
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(popups.shown().back().menu, Access::focusPartParamMenu(*editor));
    EXPECT_EQ(editor->focusPartParam, kPart1DelayOffset);

    popups.answer({0});
    send(kGUIFocusLayerParamMenu, 1.0f);
    ASSERT_EQ(popups.shown().size(), 2u);
    EXPECT_EQ(popups.shown().back().menu, Access::focusLayerParamMenu(*editor));
    EXPECT_EQ(editor->focusLayerParam, kLayer1Waveform);

    // The layer select menu is filled with the sound's layers before it opens; the choice
    // selects the layer.
    setPlain(kSoundNumLayers, 3.0f);
    // Three layers give entries 0 to 2, so answer 2 picks the last one and must arrive as layer
    // index 2.
    popups.answer({2});
    send(kGUILayerSelectMenu, 0.0f);
    ASSERT_EQ(popups.shown().size(), 3u);
    EXPECT_EQ(popups.shown().back().entries.size(), 3u);
    EXPECT_EQ(editor->selectedLayer(), 2);

    // The modulation-destination menus are filled from their side's algorithm.
    setPlain(kFXInsertFXAlgo, 9.0f);
    // The two sides get different algorithms so that a menu filled from the wrong side would show.
    // With -1 there are no parameters: the menu still opens, but empty.
    setPlain(kSFXInsertFXAlgo, -1.0f);
    // Closing the menu without a choice is enough here, as the checks concern which menu opened
    // and how it was filled.
    popups.cancelNext();
    send(kBuildInsertFXModDestMenu, 0.0f);
    ASSERT_EQ(popups.shown().size(), 4u);
    EXPECT_EQ(popups.shown().back().menu, Access::fxModDestMenu(*editor));
    EXPECT_EQ(popups.shown().back().entries.size(), 5u);  // algorithm 9 has five parameters
    popups.cancelNext();
    send(kBuildSoundInsertFXModDestMenu, 0.0f);
    ASSERT_EQ(popups.shown().size(), 5u);
    EXPECT_EQ(popups.shown().back().menu, Access::sfxModDestMenu(*editor));
    EXPECT_TRUE(popups.shown().back().entries.empty());
}

// The layout's menu caption whose press asks for the menu `menuTag` (null: none).
DynamicMenu* findMenuCaption(CViewContainer* container, std::int32_t menuTag) {
    // Searches depth first and returns the first match. A view that is no container casts to null
    // in the recursive call, and the null test in this loop condition ends that branch.
    for (int i = 0; container && i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        // A caption with another menu tag does not end the search; it falls through to the
        // container check below like any other view.
        if (auto* caption = dynamic_cast<DynamicMenu*>(view);
            caption && caption->getMenuTag() == menuTag)
            return caption;
        if (DynamicMenu* inner = findMenuCaption(dynamic_cast<CViewContainer*>(view), menuTag))
            return inner;
    }
    return nullptr;
}

// The compound control text disables the menu caption it holds (no typed entry); a press on the
// layout's LAYER caption still asks for the layer menu, which comes up filled.
TEST_F(PageCommandsTest, TheLayoutsLayerCaptionOpensTheFilledLayerMenu) {
    // Two layers, so the entry count checked below proves the menu was filled for this sound and
    // the answer 1 selects its last layer.
    setPlain(kSoundNumLayers, 2.0f);
    DynamicMenu* caption = findMenuCaption(editor->getFrame(), kGUILayerSelectMenu);
    ASSERT_NE(caption, nullptr);
    popups.answer({1});
    // The view's own top left corner is used, so the press lands on the caption wherever the
    // layout puts it.
    CPoint where = caption->getViewSize().getTopLeft();
    // Follows the whole path in one call: the press sends kGUILayerSelectMenu, the editor fills
    // and opens the menu, the scripted answer comes back and the layer is selected. No idle cycle
    // is needed.
    caption->onMouseDown(where, kLButton);
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(popups.shown().back().menu, Access::selectedLayerMenu(*editor));
    EXPECT_EQ(popups.shown().back().entries.size(), 2u);
    EXPECT_EQ(editor->selectedLayer(), 1);
}

// ---- Insert-effect link and keyboard ------------------------------------------------------------

TEST_F(PageCommandsTest, LinkingTheInsertEffectsCopiesFromTheSideOnShow) {
    // An algorithm of -1 in a row means that no copy is expected and both sides keep what they
    // had.
    struct Case {
        const char* name;
        std::int32_t page;
        float value;
        bool linked;
        std::int32_t algorithm;  // both sides' afterwards
    };
    const Case cases[] = {
        {"on the Sound page the sound's effect is copied", 1, 1.0f, true, 5},
        {"on the Performance page the performance's", 0, 1.0f, true, 2},
        {"unlinking copies nothing", 1, 0.0f, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the link left by the previous row before the sides are set, so that they can hold
        // different algorithms.
        send(kGUILinkIFX, 0.0f);
        // The values 2 and 5 identify the source: both sides at 5 means the sound's effect was
        // copied, both at 2 the performance's.
        setPlain(kFXInsertFXAlgo, 2.0f);
        setPlain(kSFXInsertFXAlgo, 5.0f);
        // Sets the page directly, since the page on show decides which side is the source of the
        // copy.
        Access::setUiMode(*editor, c.page);
        host.clear();
        send(kGUILinkIFX, c.value);
        EXPECT_EQ(plug->isInsertFXLinked(), c.linked);
        EXPECT_EQ(automated(kGUILinkIFX), c.value);
        if (c.algorithm >= 0) {
            EXPECT_EQ(plain(kFXInsertFXAlgo), static_cast<float>(c.algorithm));
            EXPECT_EQ(plain(kSFXInsertFXAlgo), static_cast<float>(c.algorithm));
        } else {
            EXPECT_EQ(plain(kFXInsertFXAlgo), 2.0f);
            EXPECT_EQ(plain(kSFXInsertFXAlgo), 5.0f);
        }
    }
}

TEST_F(PageCommandsTest, ShowKeyboardStoresTheSettingAndRelaysTheWindow) {
    // Reads the rectangle anew on each call, because the relayout changes it between the checks.
    const auto windowHeight = [&] {
        const ERect& r = Access::windowRect(*editor);
        return r.bottom - r.top;
    };
    ASSERT_TRUE(editor->keyboardShown);
    EXPECT_EQ(windowHeight(), 940);
    // The setup page's row of the setting ("Off" is its first choice, "On" its second).
    CControl* row = nullptr;
    // A setting's row on the setup page has the tag kPreferenceTagBase plus the setting's index,
    // so the index is looked up by name. The loop ends as soon as a control is found.
    for (std::int32_t n = 0; n < preferences().getNumSettings() && !row; ++n)
        if (std::string(preferences().getSettingName(n)) == "Show Keyboard")
            row = firstControl(kPreferenceTagBase + n);
    ASSERT_NE(row, nullptr);
    struct Case {
        float value;
        const char* setting;
        int height;
    };
    // The strip is shown at the start, so beginning with "Off" makes each of the three steps a
    // real change. Hiding it takes 940 - 828 = 112 pixels from the window.
    for (const Case& c : {Case{0.0f, "Off", 828}, Case{1.0f, "On", 940}, Case{0.0f, "Off", 828}}) {
        SCOPED_TRACE(c.setting);
        send(kGUIShowKeyboard, c.value);
        EXPECT_EQ(preferences().getString("Show Keyboard"), std::optional<std::string>(c.setting));
        EXPECT_EQ(editor->keyboardShown, c.value != 0.0f);
        // The handler stores the setting and marks the layout; the window gets its new height on
        // the idle cycle that follows.
        EXPECT_TRUE(Access::layoutDirty(*editor));
        idleCycle();
        EXPECT_EQ(windowHeight(), c.height);
        // The setting has two controls, the keyboard button and the setup row, and both must show
        // it whichever way the change came.
        EXPECT_EQ(firstControl(kGUIShowKeyboard)->getValue(), c.value);
        EXPECT_EQ(row->getValue(), c.value);
    }
}

// ---- The resize corner on a scripted window system ----------------------------------------------

class ResizeCornerTest : public PageCommandsTest {
protected:
    void SetUp() override {
        // The factory must be in place before a window is opened. It reads monitors when it is
        // called, so a test can replace the list up to openWindow().
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            auto c = std::make_unique<platform::ScriptedConnection>();
            c->setMonitors(monitors);
            // Ownership passes to the caller of the factory; the raw pointer is kept just to move
            // the scripted pointer later.
            connection = c.get();
            return c;
        });
        // Skips PageCommandsTest::SetUp(), which would open the editor right away, before the test
        // has chosen its monitor or preferences and without the parent window.
        RackEditorTest::SetUp();
        setPopupMenuHost(&popups);
    }
    void TearDown() override {
        setPopupMenuHost(nullptr);
        RackEditorTest::TearDown();
        // The factory captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        platform::setConnectionFactory({});
    }
    // Opens the editor in a top-level window at the screen's top left.
    void openWindow() {
        ASSERT_TRUE(editor->open(&parent));
        ASSERT_NE(editor->getFrame(), nullptr);
        ASSERT_NE(editor->getFrame()->getWindow(), nullptr);
        idleCycle();
    }
    // The pointer at (x, y) on the screen, dragging the corner.
    void dragCornerTo(int x, int y) {
        // The pointer must be placed before the command: the corner reports a constant 1, and the
        // new size comes from the position held by the window system.
        connection->setPointer(x, y, kLButton);
        send(kGUIResize, 1.0f);
    }
    std::pair<int, int> windowSize() {
        const ERect& r = Access::windowRect(*editor);
        return {r.right - r.left, r.bottom - r.top};
    }

    std::vector<platform::WindowRect> monitors{{0, 0, 1920, 1080}};
    platform::WindowParent parent;
    platform::ScriptedConnection* connection = nullptr;
};

TEST_F(ResizeCornerTest, TheWindowFollowsThePointerAtTheLayoutsProportionsWithinTheMonitor) {
    // The zoom is x / 1184, at least 1 and at most the monitor's limit. For x = 1200 it is about
    // 1.0135, giving a height of 940 * 1.0135 = 952; for x = 1700 the limit 980 / 940 applies and
    // the width is 1184 * 1.0426 = 1234.
    struct Case {
        const char* name;
        bool keyboard;
        int x;
        int width, height;  // each within one pixel (float zoom)
    };
    // Monitor 1920 x 1080 keeps 100 pixels free: zoom at most 980 / 828 without the keyboard
    // strip and 980 / 940 with it.
    const Case cases[] = {
        {"left of the design width: zoom 1", true, 900, 1184, 940},
        {"beyond the left edge: zoom 1", true, -40, 1184, 940},
        {"between: the height keeps the keyboard's share", true, 1200, 1200, 952},
        {"beyond the monitor: stops where the height fits", true, 1700, 1234, 980},
        {"without keyboard: design height only", false, 1300, 1300, 909},
        {"without keyboard: the monitor's limit", false, 1700, 1401, 980},
        {"without keyboard: zoom 1", false, 200, 1184, 828},
    };
    openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The design height depends on the strip, 940 with it and 828 without, so the relayout has
        // to be finished before the corner is dragged.
        if (editor->keyboardShown != c.keyboard) {
            send(kGUIShowKeyboard, c.keyboard ? 1.0f : 0.0f);
            idleCycle();
        }
        // The y position is the same in every row while the expected heights run from 828 to 980,
        // so the size follows from x alone. The last row also shrinks a window the row before had
        // enlarged.
        dragCornerTo(c.x, 300);
        // The window rectangle is computed within the command, while the frame is resized on idle.
        // That is why the size is checked once before idleCycle() and once after it.
        EXPECT_TRUE(Access::sizeDirty(*editor));
        EXPECT_GE(Access::userZoom(*editor), 1.0f);
        const auto [width, height] = windowSize();
        EXPECT_NEAR(width, c.width, 1);
        EXPECT_NEAR(height, c.height, 1);
        EXPECT_LE(height, 980);
        idleCycle();
        EXPECT_NEAR(editor->getFrame()->getViewSize().getWidth(), c.width, 1);
        EXPECT_NEAR(editor->getFrame()->getViewSize().getHeight(), c.height, 1);
    }
}

TEST_F(ResizeCornerTest, TheHelpBarIsAddedBelowTheKeyboard) {
    // Has to be stored before the window opens, so that the first layout already includes the help
    // bar.
    preferences().setString("Mouseover Help", "On");
    openWindow();
    ASSERT_TRUE(Access::helpBarShown(*editor));
    ASSERT_TRUE(editor->keyboardShown);
    dragCornerTo(1200, 300);
    const auto [width, height] = windowSize();
    EXPECT_EQ(width, 1200);
    // The bar scales with the rest: 988 * 1200 / 1184 is about 1001. That is more than the 980
    // used as the limit elsewhere, so the limit on the zoom does not count the bar.
    EXPECT_NEAR(height, 1001, 1);  // 1200 / 1184 of 828 + 112 + 48
}

TEST_F(ResizeCornerTest, ABigMonitorStopsTheZoomWhereTheKeyboardStillFits) {
    // Must come before openWindow(), since the connection receives its monitors when it is
    // created.
    monitors = {{0, 0, 2560, 1440}};
    openWindow();
    // The pointer alone would ask for a zoom of 2500 / 1184, about 2.11. The height limit of 1440
    // - 100 = 1340 reduces it to 1340 / 940, about 1.43.
    dragCornerTo(2500, 300);
    const auto [width, height] = windowSize();
    EXPECT_NEAR(height, 1340, 1);
    EXPECT_NEAR(width, 1687, 1);  // 1340 / 940 of 1184
    EXPECT_LE(height, 1340);
}

// ---- The MIDI-learn menu ------------------------------------------------------------------------

class LearnMenuTest : public PageCommandsTest {
protected:
    void SetUp() override {
        PageCommandsTest::SetUp();
        // The map is shared by the whole process, so mappings and the learn target are reset both
        // before and after each test to keep them from reaching another one.
        clearMap();
        tobrace::midiMap().setLearnTarget(-1);
    }
    void TearDown() override {
        clearMap();
        tobrace::midiMap().setLearnTarget(-1);
        PageCommandsTest::TearDown();
    }
    static void clearMap() {
        MIDIMap& map = tobrace::midiMap();
        // The table holds one id per controller, with -1 for a controller that drives nothing.
        // Unlearning goes by id, not by controller number.
        for (const std::int32_t id : map.table())
            if (id != -1) map.unlearn(id);
    }
    static void mapController(std::int32_t controller, std::int32_t id) {
        // Uses the map's own two steps, first the target and then the controller that arrives, so
        // the mapping is made the same way as in a real learn.
        tobrace::midiMap().setLearnTarget(id);
        ASSERT_TRUE(tobrace::midiMap().learn(controller));
    }
};

TEST_F(LearnMenuTest, EachMenuFormLearnsOrUnlearnsWhatTheControllerDrives) {
    using Mapping = std::pair<std::int32_t, std::int32_t>;  // controller, id
    // The volumes of parts 1 and 3 share a column and the pan belongs to another, which shows how
    // far a relearn or unlearn reaches. The layer ids are chosen in the same way.
    const std::int32_t vol1 = partId(0, kPart1Vol);
    const std::int32_t vol3 = partId(2, kPart1Vol);
    const std::int32_t pan1 = partId(0, kPart1Pan);
    const std::int32_t layerVol1 = layerId(0, kLayer1Vol);
    const std::int32_t layerVol2 = layerId(1, kLayer1Vol);
    const std::int32_t layerPan1 = layerId(0, kLayer1Pan);
    // A parameter shown for one algorithm. The map works with the general slot instead, here
    // kFXInsertFXParam3, while the editor keeps the control's own tag for the blinking.
    const std::int32_t algo5Third = insertFXParamId(kIFXAlgo1Param1, 5, 2);
    struct Case {
        const char* name;
        const char* partSetting;
        const char* layerSetting;
        std::vector<Mapping> before;
        std::int32_t tag;   // the control the menu was opened on
        std::int32_t mode;  // 0 learn, 1 cancel, 2 mapped
        // The meaning depends on the mode. In the mapped form entry 0 names the mapping and does
        // nothing, 2 relearns and 3 unlearns; in the other two forms entry 0 is the one command.
        std::int32_t entry;
        std::vector<Mapping> after;
        std::int32_t target;    // the map's learn target afterwards
        std::int32_t armedTag;  // the editor's armed tag afterwards
    };
    // With "Part Num", relearning vol3 removes controllers 7 and 8, which drive the volume column,
    // and keeps 9 on the pan. With "Part Chan", unlearning removes 7 alone, and with "Ignore" it
    // removes 8, the id's own.
    const Case cases[] = {
        {"learn arms the control's id", "Ignore", "Ignore", {}, vol3, 0, 0, {}, vol3, vol3},
        {"learn on an effect algorithm arms its slot",
         "Ignore",
         "Ignore",
         {},
         algo5Third,
         0,
         0,
         {},
         kFXInsertFXParam3,
         algo5Third},
        {"cancel disarms", "Ignore", "Ignore", {}, vol3, 1, 0, {}, -1, -1},
        {"relearn by part number clears the column's controllers",
         "Part Num",
         "Ignore",
         {{7, vol1}, {8, vol3}, {9, pan1}},
         vol3,
         2,
         2,
         {{9, pan1}},
         vol3,
         vol3},
        {"relearn ignoring the channel keeps the others",
         "Ignore",
         "Ignore",
         {{7, vol1}, {8, vol3}},
         vol3,
         2,
         2,
         {{7, vol1}, {8, vol3}},
         vol3,
         vol3},
        {"unlearn by part channel clears the column's first controller only",
         "Part Chan",
         "Ignore",
         {{7, vol1}, {8, vol3}},
         vol3,
         2,
         3,
         {{8, vol3}},
         -1,
         -1},
        {"unlearn ignoring the channel clears the id's own",
         "Ignore",
         "Ignore",
         {{7, vol1}, {8, vol3}},
         vol3,
         2,
         3,
         {{7, vol1}},
         -1,
         -1},
        {"relearn by layer number clears the layer column",
         "Ignore",
         "Layer Num",
         {{10, layerVol1}, {11, layerPan1}},
         layerVol2,
         2,
         2,
         {{11, layerPan1}},
         layerVol2,
         layerVol2},
        {"relearn with layers ignored keeps them",
         "Part Num",
         "Ignore",
         {{10, layerVol1}, {11, layerVol2}},
         layerVol2,
         2,
         2,
         {{10, layerVol1}, {11, layerVol2}},
         layerVol2,
         layerVol2},
        {"unlearn by layer number",
         "Ignore",
         "Layer Num",
         {{12, layerVol1}},
         layerVol2,
         2,
         3,
         {},
         -1,
         -1},
        {"unlearn of an effect algorithm clears its slot",
         "Ignore",
         "Ignore",
         {{20, kFXInsertFXParam3}},
         algo5Third,
         2,
         3,
         {},
         -1,
         -1},
        {"the mapped entry itself does nothing",
         "Part Num",
         "Layer Num",
         {{8, vol3}},
         vol3,
         2,
         0,
         {{8, vol3}},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearMap();
        MIDIMap& map = tobrace::midiMap();
        setting("Part Param CC Chan", c.partSetting);
        setting("Layer Param CC Chan", c.layerSetting);
        for (const auto& [controller, id] : c.before) mapController(controller, id);
        // mapController() works through the learn target, so it is reset here for the rows that
        // expect -1 afterwards.
        map.setLearnTarget(-1);
        Access::learnArmedTag(*editor) = -1;
        Access::learnControls(*editor).clear();
        // Tag and mode are set as if the menu had just been opened on that control, so the command
        // below is the choice made in it.
        Access::learnMenuTag(*editor) = c.tag;
        Access::learnMenuMode(*editor) = c.mode;

        send(kGUIMIDILearn, static_cast<float>(c.entry));

        // Comparing the complete table also catches a controller that was mapped or cleared
        // without being named in the row.
        MIDIMap::Table expected;
        expected.fill(-1);
        for (const auto& [controller, id] : c.after) expected[std::size_t(controller)] = id;
        EXPECT_EQ(map.table(), expected);
        EXPECT_EQ(map.learnTarget(), c.target);
        EXPECT_EQ(Access::learnArmedTag(*editor), c.armedTag);
        // An armed learn has the controls that will blink (the part table's cells).
        if (c.armedTag == vol3) {
            EXPECT_FALSE(Access::learnControls(*editor).empty());
        }
    }
}

TEST_F(LearnMenuTest, AChoiceWhileAnotherLearnIsArmedStopsItsBlinkingFirst) {
    const std::int32_t vol3 = partId(2, kPart1Vol);
    // Arms a first learn on part 1's volume, so that the second choice below meets one already in
    // progress.
    Access::learnMenuTag(*editor) = partId(0, kPart1Vol);
    Access::learnMenuMode(*editor) = 0;
    send(kGUIMIDILearn, 0.0f);
    ASSERT_FALSE(Access::learnControls(*editor).empty());
    // No idle cycle runs in this test, so the blinking state is set by hand to give the next
    // choice something to stop.
    for (nCanMIDILearn* face : Access::learnControls(*editor)) face->setMIDILearn(true);
    // A copy, because the second choice fills the editor's list with the controls of the new
    // target and the earlier faces could no longer be found there.
    const std::vector<nCanMIDILearn*> earlier = Access::learnControls(*editor);

    Access::learnMenuTag(*editor) = vol3;
    send(kGUIMIDILearn, 0.0f);
    for (nCanMIDILearn* face : earlier) EXPECT_FALSE(face->getMIDILearn());
    EXPECT_EQ(tobrace::midiMap().learnTarget(), vol3);
    EXPECT_EQ(Access::learnArmedTag(*editor), vol3);
}

}  // namespace
}  // namespace pagestest
