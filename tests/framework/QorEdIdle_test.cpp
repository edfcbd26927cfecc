// The framework editor's idle cycle over a test clock: its rate, when it runs at all, the
// relayout, the help bar, the MIDI-learn blink and the hand-over of the wheel setting.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestProduct.h"
#include "ValueTestViews.h"
#include "device/MIDIMap.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CHorizontalSlider.h"
#include "kit/gui/COnOffButton.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"

namespace qoredtest {
namespace {

std::size_t showsOf(const TestEditor& editor, std::int32_t tag) {
    const auto shown = editor.shown();
    return std::size_t(
        std::count_if(shown.begin(), shown.end(), [tag](const auto& s) { return s.first == tag; }));
}

TEST(QorEdIdle, RunsAtMostThirtyTimesASecondWithTheWindowFrame) {
    struct Case {
        bool openGL;
        std::uint64_t stepMs;  // how often the cycle is asked for
        std::size_t cycles;    // cycles that ran over one second
    };
    const Case cases[] = {{false, 1, 30}, {false, 10, 30}, {false, 40, 25}, {true, 1, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "openGL " << c.openGL << " step " << c.stepMs);
        TestProduct product;
        openWith(product, [](TestEditor&, CFrame&) {});
        TestEditor& ed = *product.editor;
        ed.openGLMode = c.openGL;
        // Each cycle that runs shows the newest value once.
        float value = 0.0f;
        for (std::uint64_t ms = 0; ms < 1000; ms += c.stepMs) {
            product.clock.advance(c.stepMs);
            value += 0.0001f;
            ed.setParameter(kLevel, value);
            ed.doIdleStuff();
        }
        EXPECT_EQ(showsOf(ed, kLevel), c.cycles);
        ASSERT_FALSE(ed.shown().empty());
        EXPECT_FLOAT_EQ(ed.shown().back().second, value);
    }
}

TEST(QorEdIdle, DoesNothingWhileClosed) {
    TestProduct product;
    TestEditor& ed = *product.editor;
    ed.buildViews = [](TestEditor&, CFrame&) {};
    const auto cycleShowsNothing = [&] {
        ed.setParameter(kLevel, 0.3f);
        product.clock.advance(100);
        ed.doIdleStuff();
        product.idleCycle();
        EXPECT_TRUE(ed.shown().empty());
        EXPECT_TRUE(ed.isValueDirty(kLevel)) << "the value waits in the cache";
    };
    cycleShowsNothing();  // never opened
    ASSERT_TRUE(ed.open(nullptr));
    ed.close();
    cycleShowsNothing();  // closed again
}

TEST(QorEdIdle, ANewPageModeOrADirtyLayoutRefreshesTheWindow) {
    TestProduct product;
    CControl* mode = nullptr;
    openWith(product, [&](TestEditor& ed, CFrame& frame) {
        mode = new COnOffButton(CRect(0, 0, 10, 10), &ed, kGUIMode, nullptr);
        frame.addView(mode);
    });
    TestEditor& ed = *product.editor;
    EXPECT_EQ(ed.appliedUiMode, 0);

    mode->setValue(2.0f);
    ed.valueChanged(mode);
    EXPECT_EQ(ed.appliedUiMode, 0) << "laid out again only by the cycle";
    product.idleCycle();
    EXPECT_EQ(ed.appliedUiMode, 2);
    EXPECT_FALSE(ed.layoutDirty.load());
    EXPECT_EQ(mode->getValue(), 2.0f) << "the refresh shows the mode on its controls";

    // A dirty layout is refreshed once: the refresh shows every device parameter again.
    ed.clearShown();
    ed.layoutDirty = true;
    product.idleCycle();
    EXPECT_FALSE(ed.layoutDirty.load());
    EXPECT_EQ(showsOf(ed, kLevel), 1u);
    ed.clearShown();
    product.idleCycle();
    EXPECT_EQ(showsOf(ed, kLevel), 0u);
}

TEST(QorEdIdle, HelpBarAsksForTheTextOfTheControlUnderThePointer) {
    SchemaProduct product;  // its settings show the help bar
    openWith(product, [](TestEditor& ed, CFrame& frame) {
        frame.addView(new COnOffButton(CRect(100, 100, 120, 120), &ed, kLevel, nullptr));
    });
    HelpBarEditor& ed = *product.editor;
    ASSERT_TRUE(ed.helpBarShown);
    CFrame* frame = ed.getFrame();
    ASSERT_NE(frame, nullptr);

    struct Case {
        CPoint where;
        bool editing;
        bool helpBar;
        std::vector<std::pair<std::int32_t, std::int32_t>> asked;
    };
    const std::vector<Case> cases = {
        {CPoint(110, 110), false, true, {{kLevel, kLevel}}},
        {CPoint(5, 5), false, true, {{-1, -1}}},  // no control there
        {CPoint(110, 110), true, true, {}},       // not while a control is dragged
        {CPoint(110, 110), false, false, {}},     // not without the help bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.where.x << "," << c.where.y);
        CPoint where = c.where;
        frame->onMouseMoved(where, 0);
        ed.editInProgress = c.editing;
        ed.helpBarShown = c.helpBar;
        ed.tooltipRequests.clear();
        product.idleCycle();
        EXPECT_EQ(ed.tooltipRequests, c.asked);
    }
}

// The learn blink and its end. The map is the process's: every test starts it afresh.
class QorEdIdleLearn : public testing::Test {
protected:
    QorEdIdleLearn() {
        resetTestMidiMap();
        setPopupMenuHost(&popups);
    }
    ~QorEdIdleLearn() override {
        setPopupMenuHost(nullptr);
        resetTestMidiMap();
    }

    // Arms learning for the button's parameter through its context menu.
    void armThroughMenu(LearnButton* button) {
        popups.answer({0});
        ASSERT_EQ(product.editor->controlModifierClicked(button, kRButton), 1);
        ASSERT_EQ(testMidiMap()->learnTarget(), button->getTag());
    }

    TestProduct product;
    ScriptedPopupMenu popups;
};

TEST_F(QorEdIdleLearn, ArmedControlsBlinkEveryHalfSecondUntilTheLearnEnds) {
    struct Case {
        const char* ending;
        std::function<void()> end;
        bool markAfter;  // the highlight a learnt controller leaves on
    };
    const std::vector<Case> cases = {
        {"a controller arrives", [] { testMidiMap()->learn(74); }, true},
        {"another editor cancels", [] { testMidiMap()->setLearnTarget(-1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        resetTestMidiMap();
        LearnButton* armed = nullptr;
        LearnButton* other = nullptr;
        openWith(product, [&](TestEditor& ed, CFrame& frame) {
            armed = new LearnButton(CRect(0, 0, 10, 10), &ed, kSemitone);
            other = new LearnButton(CRect(20, 0, 30, 10), &ed, kCoarse);
            frame.addView(armed);
            frame.addView(other);
        });
        TestEditor& ed = *product.editor;
        armThroughMenu(armed);

        // (ms / 500) is even: off; odd: on.
        const std::pair<std::uint64_t, bool> phases[] = {
            {2000000, false}, {2000499, false}, {2000500, true}, {2000999, true}, {2001000, false}};
        for (const auto& [ms, on] : phases) {
            product.clock.set(ms);
            ed.doIdleStuff();
            EXPECT_EQ(armed->getMIDILearn(), on) << ms;
            EXPECT_FALSE(other->getMIDILearn());
        }

        c.end();
        product.clock.set(2001500);
        ed.doIdleStuff();
        EXPECT_EQ(ed.learnArmedTag, -1);
        EXPECT_TRUE(QorEdPeer::learning(ed).empty());
        EXPECT_EQ(armed->getMIDILearn(), c.markAfter);
        for (std::uint64_t ms : {2002000, 2002500}) {  // the blink has stopped
            product.clock.set(ms);
            ed.doIdleStuff();
            EXPECT_EQ(armed->getMIDILearn(), c.markAfter);
        }
        ed.close();
    }
}

TEST(QorEdIdleWheel, WheelSettingIsHandedToTheControlsOnlyAfterItChanged) {
    TestProduct product;
    CHorizontalSlider* slider = nullptr;
    COnOffButton* button = nullptr;
    TestEditor& ed = *product.editor;
    // The first refresh reads the settings: "Med".
    product.plug->settings().setString("MouseWheel Sensitivity", "Med");
    openWith(product, [&](TestEditor& e, CFrame& frame) {
        slider = new CHorizontalSlider(CRect(0, 0, 100, 10), &e, kLevel, 0, 90, nullptr, nullptr);
        button = new COnOffButton(CRect(0, 20, 10, 30), &e, kSwitch, nullptr);
        frame.addView(slider);
        frame.addView(button);
    });
    // The first cycle after an open hands the setting over.
    EXPECT_FLOAT_EQ(slider->getWheelInc(), 0.01f);
    EXPECT_FLOAT_EQ(button->getWheelInc(), 1.0f);

    // A new value waits for its dirty flag; controls keep what they have meanwhile.
    QorEdPeer::wheel(ed) = 0.1f;  // "Fine"
    product.idleCycle();
    EXPECT_FLOAT_EQ(slider->getWheelInc(), 0.01f);
    EXPECT_FLOAT_EQ(button->getWheelInc(), 1.0f);

    ed.wheelDirty = true;
    product.idleCycle();
    EXPECT_FLOAT_EQ(slider->getWheelInc(), 0.001f);
    EXPECT_FLOAT_EQ(button->getWheelInc(), 0.1f);
    EXPECT_FALSE(ed.wheelDirty.load());

    button->setWheelInc(5.0f);
    ed.hideMouseDirty = true;  // another setting changed: the wheel is not handed over again
    product.idleCycle();
    EXPECT_FLOAT_EQ(button->getWheelInc(), 5.0f);
}

}  // namespace
}  // namespace qoredtest
