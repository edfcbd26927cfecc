// The rack editor's full refresh and page push: window size, controller faders, the learn a
// changed controller-channel setting voids, the page buttons, and the product tables' layouts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "core/FrameworkTags.h"
#include "device/MIDIMap.h"
#include "device/RackParamIds.h"
#include "kit/gui/CFrame.h"
#include "widgets/LineFader.h"
#include "widgets/base/iControlWrapper.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;
using Access = tobrace::PlugEdTestAccess;

// Drives an opened editor through parameters, settings and page fields, then reads back the values
// and sizes its controls ended up with. Changes are mostly requested first and applied later: a
// test raises a request, runs idleCycle() or refreshes directly, and then checks. Some results
// need one more idle cycle, so the number of cycles before a check matters. The preferences and
// the MIDI map are reached through accessors and keep their contents between the rows of a test,
// which makes the order of several case tables significant.
class RefreshTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so the tests can use
        // the editor's frame without checking that it opened.
        ASSERT_TRUE(open());
    }
    void TearDown() override {
        // The map is not a member of this fixture, so a learn left armed could carry over into the
        // next test. -1 means no target.
        tobrace::midiMap().setLearnTarget(-1);
        RackEditorTest::TearDown();
    }

    float valueOf(std::int32_t tag) const {
        CControl* control = firstControl(tag);
        EXPECT_NE(control, nullptr) << "no control of tag " << tag;
        // A missing control is reported and then answered with -1, which none of the tests
        // expects, so the caller's comparison fails too instead of dereferencing null.
        return control ? control->getValue() : -1.0f;
    }

    // Opens (1) or closes (0) the setup page as its button does; the second idle cycle runs the
    // relayout the shown page asks for.
    void showSetupPage(bool shown) {
        editor->setParameter(kGUISetup, shown ? 1.0f : 0.0f);
        idleCycle();
        idleCycle();
    }
};

TEST_F(RefreshTest, TheControllerFadersShowTheModelsLastValues) {
    struct Case {
        std::optional<std::int32_t> sent;  // nothing sent yet when empty
        // Bend 64 gives 64 * 0.5 / 8191 + 0.5, about 0.5039. For -8192 the same formula would land
        // slightly below zero, about -0.00006, yet exactly 0 is expected.
        float bend;                        // kPitchBend with that bend value
        // This is not a plain division by 127: 64 has to give exactly 0.5, where 64 / 127 would be
        // about 0.504, while 127 still gives 1.
        float wheel;                       // kModWheel and kCtrl3 with that controller value
    };
    const Case cases[] = {
        {std::nullopt, 0.5f, 0.0f},  // before anything: centre and bottom
        {-8192, 0.0f, 0.0f},         // the lowest bend; a controller value below 0 clamps to bottom
        {0, 0.5f, 0.0f},
        {64, 64 * 0.5f / 8191 + 0.5f, 0.5f},
        {127, 127 * 0.5f / 8191 + 0.5f, 1.0f},
        {8191, 1.0f, 1.0f},  // the highest bend; a controller value above 127 clamps to top
    };
    // The faders are looked up once for all rows, so a refresh has to update these same controls
    // and not replace them.
    auto* bend = firstControlAs<SLineFader>(tobrace::kPitchBend);
    auto* wheel = firstControlAs<SLineFader>(tobrace::kModWheel);
    auto* ctrl3 = firstControlAs<SLineFader>(tobrace::kCtrl3);
    ASSERT_TRUE(bend && wheel && ctrl3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent ? std::to_string(*c.sent) : "nothing sent");
        // The row that sends nothing must stay first, because the plug keeps the last values sent
        // and later rows could no longer show the initial state.
        if (c.sent) {
            // One number goes to all three controllers, so each row tests the bend range and the
            // clamping of the 0 to 127 range together.
            for (std::int32_t tag : {tobrace::kPitchBend, tobrace::kModWheel, tobrace::kCtrl3})
                plug->sendKeyboardController(tag, static_cast<float>(*c.sent));
        }
        editor->refreshAllControls();
        EXPECT_TRUE(bend->isBipolar());
        EXPECT_FLOAT_EQ(bend->getValue(), c.bend);
        EXPECT_FLOAT_EQ(bend->getDefaultValue(), 0.5f);
        EXPECT_FLOAT_EQ(wheel->getValue(), c.wheel);
        EXPECT_FLOAT_EQ(ctrl3->getValue(), c.wheel);
        EXPECT_FLOAT_EQ(wheel->getDefaultValue(), 0.0f);
    }
}

TEST_F(RefreshTest, TheWindowTakesTheKeyboardStripUnlessTheSettingSaysOff) {
    struct Case {
        const char* setting;  // null: the settings hold no value at all
        bool shown;
    };
    // A missing value and a lower-case "on" both count as shown. Starting with "Off" makes the
    // second row a real change of the window height.
    const Case cases[] = {{"Off", false}, {"On", true}, {"on", true}, {nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        if (c.setting) {
            preferences().load();
            preferences().setString("Show Keyboard", c.setting);
        } else {
            // Replaces the settings with an empty text, as the "on" of the row before would
            // otherwise remain; the assert confirms that the key is absent.
            preferences().loadText("");
            ASSERT_FALSE(preferences().getString("Show Keyboard"));
        }
        // The test marks the layout dirty by hand, and the idle cycle then has to lay out again
        // and clear the mark. Were it still set, the checks below would read the old sizes.
        Access::setLayoutDirty(*editor);
        idleCycle();
        ASSERT_FALSE(Access::layoutDirty(*editor));
        const int height = c.shown ? 828 + 112 : 828;
        EXPECT_EQ(editor->keyboardShown, c.shown);
        EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIShowKeyboard), c.shown ? 1.0f : 0.0f);
        const ERect& rect = Access::windowRect(*editor);
        EXPECT_EQ(rect.right, 1184);
        EXPECT_EQ(rect.bottom, height);
        // The page control is a wrapper, and the size to check belongs to the view it wraps, hence
        // the second cast from the control interface to CView.
        auto* page = as<iControlWrapper>(firstControl(tobrace::kGUIFrame));
        ASSERT_NE(page, nullptr);
        auto* pageView = as<CView>(dynamic_cast<CView*>(page->getWrappedControl()));
        ASSERT_NE(pageView, nullptr);
        EXPECT_EQ(pageView->getViewSize(), CRect(0, 0, 1184, height));
        ASSERT_NE(firstControl(kGUIResize), nullptr);
        // The resize box keeps to the bottom right corner: with the strip it covers 1166, 922 to
        // 1184, 940, without it 1166, 810 to 1184, 828.
        EXPECT_EQ(firstControl(kGUIResize)->getViewSize(),
                  CRect(1184 - 18, height - 18, 1184, height));
        // The frame follows at the next idle.
        idleCycle();
        EXPECT_EQ(editor->getFrame()->getViewSize().getHeight(), height);
    }
}

TEST_F(RefreshTest, AChangedControllerChannelSettingDisarmsALearnAtTheNextRelayout) {
    struct Case {
        const char* name;
        const char* setting;
        const char* value;
        bool disarmed;
    };
    // The rows build on each other, since a setting stays as the row before left it. The last one
    // repeats "Layer Num" and so changes nothing, and going from "Part Num" to "Part Chan" counts
    // as a change too.
    const Case cases[] = {
        {"unchanged", "Part Param CC Chan", "Ignore", false},
        {"part channels", "Part Param CC Chan", "Part Num", true},
        {"part number to part channel", "Part Param CC Chan", "Part Chan", true},
        {"layer channels", "Layer Param CC Chan", "Layer Num", true},
        {"unchanged again", "Layer Param CC Chan", "Layer Num", false},
    };
    MIDIMap& map = tobrace::midiMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed anew in each row, because the row before may have disarmed it.
        map.setLearnTarget(tobrace::kPart1Vol);
        preferences().setString(c.setting, c.value);
        showSetupPage(true);
        EXPECT_EQ(map.learnTarget(), c.disarmed ? -1 : tobrace::kPart1Vol);
        // Closing the page lets the next row open it again, which is what brings that row's
        // relayout.
        showSetupPage(false);
    }
}

TEST_F(RefreshTest, ThePageButtonsShowTheMainPageOrOnlyTheSetupPage) {
    const std::vector<std::int32_t> pageButtons = {tobrace::kGUIPerformance, tobrace::kGUISound,
                                                   tobrace::kGUISystem};
    // The order is performance, sound, system, setup, so {0, 1, 0, 0} means that the sound button
    // alone is lit.
    const auto buttons = [&] {
        std::vector<float> values;
        for (std::int32_t tag : pageButtons) values.push_back(valueOf(tag));
        values.push_back(valueOf(kGUISetup));
        return values;
    };
    Access::setUiMode(*editor, 1);
    idleCycle();
    EXPECT_EQ(Access::appliedUiMode(*editor), 1);
    EXPECT_EQ(buttons(), (std::vector<float>{0, 1, 0, 0}));

    showSetupPage(true);
    ASSERT_TRUE(Access::setupShown(*editor));
    EXPECT_EQ(buttons(), (std::vector<float>{0, 0, 0, 1}));

    // The main page was never changed while setup covered it, so closing setup has to light the
    // sound button again without a new mode being set.
    showSetupPage(false);
    EXPECT_EQ(buttons(), (std::vector<float>{0, 1, 0, 0}));
}

TEST_F(RefreshTest, AMainPageChangePushesThePageStateWithoutARelayout) {
    editor->perfPage = 2;
    editor->fxParamsPage = 1;
    editor->refreshAllControls();  // takes the requests a relayout raises
    for (AtomicFlag* request : {&editor->focusPartChanged, &editor->focusLayerChanged,
                                &editor->bankListsChanged, &editor->linkDisplayChanged})
        EXPECT_TRUE(request->testAndClear());
    EXPECT_EQ(editor->perfPageShown.load(), 2);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIPerfPage), 2.0f);

    editor->perfPage = 1;
    Access::setUiMode(*editor, 2);
    // Called directly, with no idle cycle before the checks, so they see the effect of the push
    // alone. The clean layout mark shows that it asked for no relayout.
    editor->syncGuiState();
    EXPECT_EQ(Access::appliedUiMode(*editor), 2);
    EXPECT_FALSE(Access::layoutDirty(*editor));
    EXPECT_EQ(editor->perfPageShown.load(), 1);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIPerfPage), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUISystem), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIPerformance), 0.0f);
    for (AtomicFlag* request : {&editor->focusPartChanged, &editor->focusLayerChanged,
                                &editor->bankListsChanged, &editor->linkDisplayChanged})
        EXPECT_TRUE(request->testAndClear());
    // The cached values reach their controls at the next idle.
    idleCycle();
    // This page was set before the first refresh and not touched since; the push has to carry it
    // along with the values that did change.
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIFXParamsPage), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(kGUIMode), 2.0f);
}

}  // namespace
}  // namespace pagestest
