// A real right press on a learnable widget reaches the editor's MIDI-learn menu through the
// frame, before the widget's own press handling; other presses stay the widget's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestProduct.h"
#include "ValueTestViews.h"
#include "WidgetRig.h"
#include "device/MIDIMap.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/PopupMenu.h"
#include "widgets/CTTText.h"
#include "widgets/LineFader.h"
#include "widgets/nOptionMenu.h"

namespace {

using qoredtest::kCoarse;
using qoredtest::kSemitone;
using qoredtest::kSwitch;
using qoredtest::TestEditor;

// Ties the pop-up host to a scope. The destructor sets the host to null instead of restoring an
// earlier one, so two guards must not be nested.
struct PopupHostGuard {
    explicit PopupHostGuard(PopupMenuHost* host) { setPopupMenuHost(host); }
    ~PopupHostGuard() { setPopupMenuHost(nullptr); }
};

std::vector<std::string> titlesOf(const ScriptedPopupMenu::Shown& shown) {
    std::vector<std::string> out;
    for (const PopupEntry& e : shown.entries) out.push_back(e.separator ? "---" : e.title);
    return out;
}

// Names CView's own getViewSize explicitly, so an override in a widget class is bypassed. For the
// text at (20, 20, 120, 36) the midpoint is (70, 28), which localToFrame then converts in place to
// frame coordinates.
CPoint centreOf(const CView* view) {
    const CRect& r = view->CView::getViewSize();
    CPoint p(r.left + r.width() / 2, r.top + r.height() / 2);
    view->localToFrame(p);
    return p;
}

class RightPress : public testing::Test {
protected:
    // The map is reached through a global accessor, so it is reset both here and in the
    // destructor: a learn armed by one test would otherwise still be armed in the next.
    RightPress() : hostGuard(&popups) {
        qoredtest::resetTestMidiMap();
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed open
        // is only recorded here.
        EXPECT_TRUE(rig.open([this](TestEditor& ed, CFrame& f) {
            TrueTypeFont* font = const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
            text = new CTTText(CRect(20, 20, 120, 36), &ed, kSemitone, &ed, font, 1, 14,
                               0xFF8BAFC6u, false, 1.0, 0.1, 0x2E6288u, 0.0f, 0, true);
            fader =
                new LineFader(CRect(20, 60, 220, 72), &ed, kCoarse, nullptr, kHorizontal | kLeft);
            menu = new nOptionMenu(CRect(20, 100, 120, 116), &ed, kSwitch, font, 1, 0xFF8BAFC6u,
                                   14.0f, 0, &ed, 0xFF808080u, 0xFF8BAFC6u, false);
            menu->addEntry("Off");
            menu->addEntry("On");
            f.addView(text);
            f.addView(fader);
            f.addView(menu);
        }));
        rig.product.idleCycle();
    }
    ~RightPress() override { qoredtest::resetTestMidiMap(); }

    // A press and its release at the middle of the view.
    void press(CView* view, std::int32_t buttons) {
        CPoint at = centreOf(view);
        rig.frame().onMouseDown(at, buttons);
        rig.frame().onMouseUp(at, 0);
    }

    // Declaration order matters: popups must exist before hostGuard installs it, and on
    // destruction the rig goes first, then the guard clears the host, then popups dies.
    ScriptedPopupMenu popups;
    PopupHostGuard hostGuard;
    widgettest::WidgetRig rig;
    CTTText* text = nullptr;
    LineFader* fader = nullptr;
    nOptionMenu* menu = nullptr;
};

TEST_F(RightPress, ALearnableWidgetOffersItToTheLearnMenuOtherPressesStayTheWidgets) {
    const struct {
        const char* what;
        CView* view;
        std::int32_t buttons;
        bool learnMenu;
    } cases[] = {
        {"value text, right", text, kRButton, true},
        {"fader, right", fader, kRButton, true},
        {"option menu, right", menu, kRButton, true},
        {"option menu, Apple + left", menu, kLButton | kApple, true},
        {"value text, Control + left (its default click)", text, kLButton | kControl, false},
        {"option menu, left (its own pop-up)", menu, kLButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = popups.shown().size();
        // Dismissing the pop-up leaves nothing armed. The option menu is pressed in several cases,
        // and an armed parameter would offer "Cancel MIDI Learn" instead of the expected title.
        popups.cancelNext();
        rig.product.host.clear();
        press(c.view, c.buttons);
        // The count alone is not enough, because a plain left click on the option menu may show
        // the widget's own pop-up. The size check also comes first so that back() is not called on
        // an empty list.
        const bool learnShown =
            popups.shown().size() > before &&
            titlesOf(popups.shown().back()) == std::vector<std::string>{"Learn MIDI CC..."};
        EXPECT_EQ(learnShown, c.learnMenu);
        if (c.learnMenu) {
            // The widget never saw the press: no edit gesture was opened.
            EXPECT_TRUE(rig.gestures().empty());
            // Exactly one new pop-up means the widget's own did not open as well.
            EXPECT_EQ(popups.shown().size(), before + 1);
        }
    }
}

// Nothing is reset between the three presses. Each view has a different tag, so entry 0 is still
// the learn entry and arming moves on to the new parameter.
TEST_F(RightPress, ChoosingLearnArmsTheRightPressedParameter) {
    for (CView* view :
         {static_cast<CView*>(text), static_cast<CView*>(fader), static_cast<CView*>(menu)}) {
        popups.answer({0});  // "Learn MIDI CC..."
        press(view, kRButton);
        EXPECT_EQ(rig.editor().learnArmedTag, dynamic_cast<CControl*>(view)->getTag());
        EXPECT_EQ(qoredtest::testMidiMap()->learnTarget(), dynamic_cast<CControl*>(view)->getTag());
    }
}

}  // namespace
