// The preset menus with a name text: which press opens the name entry and which the pop-up, the
// "no preset" value, dropping a command entry before the pop-up, the name text leaving the frame
// with the menu.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/FileSelectors.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/PopupMenu.h"
#include "widgets/CEQText.h"
#include "widgets/CPresetMenu.h"
#include "widgets/CTTText.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// A strip of 7-pixel glyphs is enough for the name text to exist; its look is not tested here.
CDIB& stripBitmap() {
    static CDIB strip(96 * 6, 8, true);
    return strip;
}

struct PresetMenuRig : ::testing::Test {
    void SetUp() override { setPopupMenuHost(&popups); }
    void TearDown() override { setPopupMenuHost(nullptr); }

    // Both kinds of preset menu side by side, four presets and four commands each.
    void open() {
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            eq = new CPresetMenu(CRect(10, 10, 150, 30), &listener, 20, &stripBitmap(), 0, nullptr);
            tt = new CTTPresetMenu(CRect(10, 40, 150, 60), &listener, 21, 0,
                                   getTrueTypeFont("Montserrat-Bold"));
            for (COptionMenu* m : std::initializer_list<COptionMenu*>{eq, tt})
                addEntriesFromText(m, "One\\nTwo\\nThree\\nFour\\nSave\\nRename\\nDelete\\nCopy");
            frame.addView(eq);
            frame.addView(tt);
        }));
    }

    ScriptedPopupMenu popups;
    WidgetRig rig;
    RecordingListener listener;
    CPresetMenu* eq = nullptr;
    CTTPresetMenu* tt = nullptr;
};

TEST_F(PresetMenuRig, RightClickOrAppleClickOpensTheNameEntryAndOtherPressesThePopup) {
    open();
    struct Case {
        const char* name;
        std::int32_t buttons;
        bool entry;
    };
    const Case cases[] = {
        {"right", kRButton, true},
        {"left with apple", kLButton | kApple, true},
        {"left", kLButton, false},
        {"left with shift", kLButton | kShift, false},
    };
    for (const Case& c : cases) {
        for (CTextEdit* name :
             std::initializer_list<CTextEdit*>{eq->getNameText(), tt->getNameText()}) {
            SCOPED_TRACE(std::string(c.name) + (name == eq->getNameText() ? " eq" : " tt"));
            COptionMenu* menu = name == eq->getNameText() ? static_cast<COptionMenu*>(eq) : tt;
            const std::size_t before = popups.shown().size();
            popups.cancelNext();
            CPoint where(20, menu->getViewSize().top + 5);
            menu->onMouseDown(where, c.buttons);
            EXPECT_EQ(name->isEntryFieldOpen(), c.entry);
            EXPECT_EQ(popups.shown().size(), before + (c.entry ? 0u : 1u));
            if (name->isEntryFieldOpen()) name->looseFocus();
            EXPECT_FALSE(name->isEntryFieldOpen());
        }
    }
}

TEST_F(PresetMenuRig, MinusOneMeansNoPresetAndCommandEntriesAreDroppedBeforeThePopup) {
    open();
    for (COptionMenu* m : std::initializer_list<COptionMenu*>{eq, tt}) {
        m->setValue(2);
        EXPECT_EQ(m->getCurrentIndex(), 2);
        m->setValue(-1);
        EXPECT_EQ(m->getCurrentIndex(), -1);
        EXPECT_EQ(m->getValue(), -1.0f);
    }
    struct Case {
        float value;
        float afterCancel;
    };
    // Entries 4..7 are the last four: a command, never the preset shown.
    for (const Case c : {Case{3, 3}, Case{4, -1}, Case{7, -1}}) {
        SCOPED_TRACE(c.value);
        tt->setValue(c.value);
        popups.cancelNext();
        tt->takeFocus();
        EXPECT_EQ(tt->getValue(), c.afterCancel);
    }
    // Choosing the command that was current reports it again.
    tt->setValue(5);
    listener.changes.clear();
    popups.answer({5});
    tt->takeFocus();
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].value, 5.0f);
}

TEST_F(PresetMenuRig, SetTextReachesTheNameAndTheNameLeavesTheFrameWithTheMenu) {
    open();
    tt->setText("Warm Pad");
    eq->setText("Bass 1");
    EXPECT_STREQ(tt->getNameText()->getText(), "Warm Pad");
    EXPECT_STREQ(eq->getNameText()->getText(), "Bass 1");
    EXPECT_TRUE(tt->isDirty());
    EXPECT_EQ(tt->getNameText()->getFrame(), &rig.frame());
    rig.picture();

    // The name entry is open when the menu goes: the frame must not keep the name as its focus.
    CPoint where(20, 45);
    tt->onMouseDown(where, kRButton);
    ASSERT_TRUE(tt->getNameText()->isEntryFieldOpen());
    ASSERT_EQ(rig.frame().getFocusView(), tt->getNameText());
    rig.frame().removeView(tt);  // deletes it
    tt = nullptr;
    EXPECT_EQ(rig.frame().getFocusView(), nullptr);
    rig.picture();
}

}  // namespace
