// The dual rows: the caption / value / link / value layout and single mode; the dual value text
// of a row's kind 7, re-laid out at each draw to the width of its first text, widening only
// while a press lasts, standing still while an entry field is open, and a double-click that
// never waits for the drawing thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/TextFit.h"
#include "widgets/nDualCTTText.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"

using widgettest::WidgetRig;

namespace {

// Rows are built and expected widths are measured with this one font, so the tests compare like
// with like.
TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// Turns a rectangle into text so a mismatch prints all four edges at once. %g drops trailing
// zeros, so 142.0 prints as "142" and matches the short literals in the tests.
std::string str(const CRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", r.left, r.top, r.right, r.bottom);
    return text;
}

// ---- nQorDualControlText ----------------------------------------------------------------------

TEST(DualRow, CaptionFirstLinkAndSecondSitAtHalfTheWidth) {
    // A linkTag of -1 means the row has no link button. The expected children follow attach order,
    // not left to right: the link comes last although it sits between the two values.
    struct Case {
        const char* name;
        std::int32_t linkTag;
        bool single;
        std::vector<std::string> children;  // rectangles in attach order
    };
    // Half of 284 is 142, where the caption ends, and the first value starts 6 further on. The
    // link fills 185 to 203, the gap between the values, so the second value starts at 203 with or
    // without it. Single mode drops the second value and moves nothing else.
    const Case cases[] = {
        {"DualControlText 284 wide", -1, false, {"0,0,142,20", "148,0,185,20", "203,0,239,20"}},
        {"linked", 3, false, {"0,0,142,20", "148,0,185,20", "203,0,239,20", "185,0,203,20"}},
        {"linked, single", 3, true, {"0,0,142,20", "148,0,185,20", "185,0,203,20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        nQorDualControlText* row = nullptr;
        // The row is built inside the callback because it needs the editor and the frame that the
        // rig hands over. The frame then holds it, so the test doesn't delete it.
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
            row = new nQorDualControlText(CRect(0, 0, 284, 20), &ed, 0, c.linkTag, nullptr, &ed,
                                          montserrat(), "Range", false, 0, 0, -1, c.single);
            frame.addView(row);
        }));
        // This has to be a fatal check: the loop below indexes c.children by view number and would
        // read past its end if the row had more views than expected.
        ASSERT_EQ(row->getNbViews(), int(c.children.size()));
        for (int i = 0; i < row->getNbViews(); ++i)
            EXPECT_EQ(str(row->getView(i)->getViewSize()), c.children[std::size_t(i)]) << i;
        EXPECT_EQ(row->getView(0), row->getCaptionLabel());
        // The row adds two spaces and a colon to the caption it was given.
        EXPECT_EQ(row->getCaptionLabel()->getText(), "Range  :");
        EXPECT_EQ(row->getView(1), row->getFirstText());
        EXPECT_EQ(row->getSecondText() != nullptr, !c.single);
        EXPECT_EQ(row->getLinkButton() != nullptr, c.linkTag != -1);

        row->setValueStep(0.5f, 2);  // each text that exists
        EXPECT_EQ(row->getFirstText()->getStepCount(), 2);
        if (row->getSecondText()) {
            EXPECT_EQ(row->getSecondText()->getStepCount(), 2);
        }
        // The picture is not inspected; each layout just has to get through a draw.
        rig.picture();
    }
    // Never attached: the row deletes its children itself (the leak checker watches).
    delete new nQorDualControlText(CRect(0, 0, 284, 20), nullptr, 0, 3, nullptr, nullptr,
                                   montserrat(), nullptr, false, 0, 0, 1, false);
}

// ---- nDualCTTText -----------------------------------------------------------------------------

struct DualFixture {
    // The pointers below refer to views in this rig's frame, so they are usable only while the rig
    // lives.
    WidgetRig rig;
    nQorControlText* row = nullptr;
    nDualCTTText* dual = nullptr;
    CTTText* first = nullptr;
    CTTText* second = nullptr;
    CStaticTextLabel* separator = nullptr;

    // A kind-7 row over the tags Semitone and Coarse, value from x 106 to 300.
    explicit DualFixture(const char* text = nullptr) {
        // EXPECT is used because GoogleTest's fatal ASSERT macros can't be used in a constructor.
        EXPECT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
            // The 100 sets where the caption ends, and the value starts 6 later, at 106. The
            // closing 14 is the text size that width() must also use for its results to match the
            // drawn layout.
            row = new nQorControlText(CRect(0, 0, 300, 20), &ed, qoredtest::kSemitone, nullptr, &ed,
                                      montserrat(), "Split", 7, text, false, 0, 0, 100,
                                      qoredtest::kCoarse, -1, 14);
            frame.addView(row);
        }));
        // The cast is unchecked and relies on kind 7 having a nDualCTTText as its value control.
        // Another kind here would make the three calls below invalid.
        dual = static_cast<nDualCTTText*>(row->getValueControl());
        first = dual->getFirstText();
        second = dual->getSecondText();
        separator = dual->getSeparatorLabel();
    }
    // Expected positions are computed from measured text rather than written as numbers, so they
    // follow the font.
    float width(const char* text) const { return textWidth(montserrat(), 14, text); }
    // Sets the first text and draws the frame.
    void show(const char* text) {
        // Changing the text moves nothing by itself; the layout is worked out during the draw, so
        // the text must be set first.
        first->setText(text);
        rig.picture();
    }
};

TEST(DualText, ValueSeparatorValueWithTheSeparatorInTheAccentColourAndNoMouse) {
    DualFixture f;
    ASSERT_NE(f.dual, nullptr);
    // This rectangle is in the row's coordinates, while the dual's children are placed relative to
    // the dual. Its width, 300 - 106 = 194, is therefore the right edge expected of the second
    // text.
    EXPECT_EQ(str(f.dual->getViewSize()), "106,0,300,20");
    EXPECT_EQ(f.separator->getText(), " = ");
    EXPECT_EQ(f.separator->getColour(), 0xFF4CA0DFu);
    EXPECT_EQ(f.separator->getAlignment(), 1);
    EXPECT_FALSE(f.separator->getMouseEnabled());
    EXPECT_EQ(f.first->getTag(), qoredtest::kSemitone);
    EXPECT_EQ(f.second->getTag(), qoredtest::kCoarse);
    for (CTTText* t : {f.first, f.second}) {
        EXPECT_EQ(t->getCoarseScale(), 0.0);  // a plain drag changes nothing
        EXPECT_EQ(t->getFineScale(), 0.1);
        EXPECT_TRUE(t->getToggleWithLast());
        EXPECT_EQ(t->getAlignment(), 0);
    }
    // Separator first, then the two texts.
    ASSERT_EQ(f.dual->getNbViews(), 3);
    EXPECT_EQ(f.dual->getView(0), f.separator);
    // The first text is as wide as the editor's text of the tag at the large size.
    char shown[64] = "";
    // No picture has been drawn yet, so this checks the starting width, measured at size 15. Once
    // a draw has refitted the text, the width follows size 14, as in the next test.
    f.rig.editor().getParameterDisplayText(qoredtest::kSemitone, shown, sizeof shown, 0, -1);
    EXPECT_FLOAT_EQ(f.first->getViewSize().getWidth(), textWidth(montserrat(), 15, shown));
    // The second text runs to the end of the row.
    EXPECT_EQ(f.second->getViewSize().right, 194);

    DualFixture given(" to ");
    EXPECT_EQ(given.separator->getText(), " to ");
}

TEST(DualText, EachDrawFitsTheFirstTextAndMovesTheOthersByTheDifference) {
    DualFixture f;
    // The first draw replaces the starting width, so the rectangles saved below are a settled
    // baseline for the shifts.
    f.show("1");
    const float w1 = f.width("1");
    EXPECT_FLOAT_EQ(f.first->getViewSize().getWidth(), w1);
    const CRect sep1 = f.separator->getViewSize();
    const CRect second1 = f.second->getViewSize();

    f.show("12345");
    // All expected shifts below are this one difference: the first text grows by d, and the
    // separator and the second text move right by d.
    const float d = f.width("12345") - w1;
    // Makes sure the shift is large enough that a layout which failed to move couldn't pass by
    // rounding.
    ASSERT_GT(d, 10);
    EXPECT_FLOAT_EQ(f.first->getViewSize().getWidth(), w1 + d);
    // The mouse area is checked beside the view rectangle because the two are separate, and clicks
    // would land in the old place if only the view moved.
    EXPECT_FLOAT_EQ(f.first->getMouseableArea().getWidth(), w1 + d);
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, sep1.left + d);
    EXPECT_FLOAT_EQ(f.separator->getMouseableArea().left, sep1.left + d);
    EXPECT_FLOAT_EQ(f.second->getViewSize().left, second1.left + d);
    // The second text ends at the row's width; its mouse area is its text.
    EXPECT_FLOAT_EQ(f.second->getViewSize().right, 194);
    f.second->setText("7");
    f.show("12345");
    EXPECT_FLOAT_EQ(f.second->getMouseableArea().left, second1.left + d);
    // The view runs on to 194, but the clickable part stays close to the text. The bound is the
    // width of "88", which leaves some slack over the single "7" shown.
    EXPECT_LE(f.second->getMouseableArea().getWidth(), f.width("88"));

    // Going back to the short text must restore the exact first position, which shows that
    // repeated shifts leave no drift.
    f.show("1");
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, sep1.left);
}

TEST(DualText, DuringAPressTextsOnlyWidenAndTheNextDrawAfterTheReleaseNarrows) {
    DualFixture f;
    f.show("123");
    const float left = f.separator->getViewSize().left;
    // The point lies 2 inside the value's left edge at 106 and halfway down the 20 high row, so
    // the press lands on the first text.
    CPoint where(106 + 2, 10);
    ASSERT_EQ(f.row->onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_TRUE(f.dual->isMouseDown());

    f.show("1");  // shorter: stays
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, left);
    f.show("12345");  // longer: widens
    // The saved left edge belongs to "123", so the new one is that edge plus the extra width of
    // "12345" over "123".
    const float wider = left + f.width("12345") - f.width("123");
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, wider);
    // The row must hold the widest layout reached during the press, not the one it had when the
    // press began.
    f.first->setText("1");
    f.rig.picture();
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, wider);

    EXPECT_EQ(f.row->onMouseUp(where, kLButton), kMouseEventHandled);
    EXPECT_FALSE(f.dual->isMouseDown());
    // The text is still "1" and is not set again, so this draw alone has to bring the narrower
    // layout.
    f.rig.picture();
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, left - f.width("123") + f.width("1"));
}

TEST(DualText, RightAndAppleLeftPressesDoNotKeepTheWidenOnlyState) {
    struct Case {
        const char* name;
        std::int32_t buttons;
        bool keeps;
    };
    // Shift leaves a left press an ordinary one, while the apple key turns it into a press that
    // doesn't start the widen-only state.
    const Case cases[] = {
        {"left", kLButton, true},
        {"right", kRButton, false},
        {"apple + left", kLButton | kApple, false},
        {"left + shift", kLButton | kShift, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps one press from affecting the next.
        DualFixture f;
        f.show("123");
        CPoint where(106 + 2, 10);
        f.row->onMouseDown(where, c.buttons);
        EXPECT_EQ(f.dual->isMouseDown(), c.keeps);
        EXPECT_FALSE(f.dual->isEntryPending());
        f.row->onMouseUp(where, c.buttons);
        EXPECT_FALSE(f.dual->isMouseDown());
    }
    // Hidden: 2 both ways.
    DualFixture f;
    f.dual->setHidden(true);
    CPoint where(106 + 2, 10);
    // The calls go straight to the dual, so the answer is its own and not the row's.
    EXPECT_EQ(f.dual->onMouseDown(where, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(f.dual->onMouseUp(where, kLButton), kMouseEventNotHandled);
}

TEST(DualText, AnOpenEntryFieldHoldsTheLayoutStill) {
    DualFixture f;
    f.show("1");
    const float left = f.separator->getViewSize().left;
    CPoint where(106 + 2, 10);
    {
        // The double-click is delivered with the view lock held, and the block ends before the
        // next draw so that the lock is free again.
        std::lock_guard lock(f.rig.frame().getViewLock());
        f.row->onMouseDown(where, kLButton | kDoubleClick);
    }
    EXPECT_FALSE(f.dual->isEntryPending());
    // No mouse-up follows this double-click, so the press state must already be off; otherwise the
    // texts would stay widen-only.
    EXPECT_FALSE(f.dual->isMouseDown());
    ASSERT_TRUE(f.first->isEntryFieldOpen());
    f.show("123456");
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, left);
    f.rig.frame().setFocusView(nullptr);  // closes the field
    ASSERT_FALSE(f.first->isEntryFieldOpen());
    // The longer text was set while the field was open, and the first draw after it closes applies
    // the whole difference.
    f.show("123456");
    EXPECT_FLOAT_EQ(f.separator->getViewSize().left, left + f.width("123456") - f.width("1"));
}

TEST(DualText, ADoubleClickNeverWaitsForTheDrawingThread) {
    DualFixture f;
    CFrame& frame = f.rig.frame();
    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    // The drawing thread holds the view-tree lock for each whole draw, as the OpenGL render
    // thread does.
    std::thread drawer([&] {
        // The image belongs to this thread alone; the frame and the two atomics are what it shares
        // with the others.
        CDIB image(320, 40, false);
        while (!stop) {
            COffscreenContext context(&image);
            frame.drawInto(&context);
            ++draws;
            std::this_thread::yield();
        }
    });
    auto clicks = std::async(std::launch::async, [&] {
        for (int i = 0; i < 40; ++i) {
            CPoint where(106 + 2, 10);
            std::lock_guard lock(frame.getViewLock());
            // Even rounds set "12345" and odd rounds "1", so draws that fall between clicks have a
            // new width to lay out.
            f.first->setText(i % 2 ? "1" : "12345");
            f.row->onMouseDown(where, kLButton | kDoubleClick);
            // Closes the entry field again, so that each of the 40 rounds starts without one.
            frame.setFocusView(nullptr);
        }
    });
    const bool finished = clicks.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Let the drawer show it ran alongside, then stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (draws < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The drawer is stopped and joined before any fatal check, because leaving the test with a
    // joinable std::thread would end the program.
    stop = true;
    drawer.join();
    ASSERT_TRUE(finished);
    // get() rethrows an exception raised in the clicking thread, which would otherwise go
    // unnoticed.
    clicks.get();
    EXPECT_GE(draws.load(), 2);
    EXPECT_FALSE(f.dual->isEntryPending());
    EXPECT_FALSE(f.dual->isLayoutBusy());
}

TEST(DualText, ValuesStepsAndDefaultsGoToBothTexts) {
    DualFixture f;
    f.dual->setValueStep(0.25f, 4);
    f.dual->setValues(0.5f);
    f.dual->setDefaultValues(0.75f);
    // The values used are exact in binary, so plain equality is enough. The sensitivity was not
    // passed to setValueStep and is expected to be 1.
    for (CTTText* t : {f.first, f.second}) {
        EXPECT_EQ(t->getStepSize(), 0.25f);
        EXPECT_EQ(t->getStepCount(), 4);
        EXPECT_EQ(t->getStepSensitivity(), 1.0f);
        EXPECT_EQ(t->getValue(), 0.5f);
        EXPECT_EQ(t->getDefaultValue(), 0.75f);
    }
    // Never attached: the children go with it (the leak checker watches).
    delete new nDualCTTText(CRect(0, 0, 100, 20), nullptr, 0, 1, nullptr, nullptr, montserrat(),
                            nullptr);
}

}  // namespace
