// The labelled parameter row: which value control each kind builds and where, the caption text,
// the button text split, the unit colours, the caption's edit gesture and modifier-click, and
// the re-layout on a new size.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "editor/VGEditor.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/AccidentalSelector.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DynamicMenu.h"
#include "widgets/LineFader.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nDualCTTText.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"
#include "widgets/nSnappedTTText.h"
#include "widgets/nStrokedTextValueButton.h"

using widgettest::pixelsNear;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// The caption check compares font pointers, so it relies on getTrueTypeFont giving the same object
// for the same name.
TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// The defaults give a row with its colon at half the width (colonX 0) and no caption gesture
// (gestureTag -1). stepCount has further uses: the number of lines for kind 9 and of segments for
// kind 12. No editor is passed, so a null caption leaves just the colon.
nQorControlText* makeRow(const CRect& r, CControlListener* listener, std::int32_t kind,
                         const char* caption = "Caption", const char* text = nullptr,
                         float colonX = 0.0f, std::int32_t gestureTag = -1,
                         std::int32_t stepCount = 0, std::int32_t tag = qoredtest::kSemitone) {
    return new nQorControlText(r, listener, tag, nullptr, nullptr, montserrat(), caption, kind,
                               text, false, 0.0f, stepCount, colonX, -1, gestureTag, 14);
}

// Whether v is of the named value control class (or a subclass).
bool isClass(CView* v, const char* name) {
    // Copied into a string so that == compares the characters; comparing two const char pointers
    // would compare addresses. CNameTTText derives from CTTText, so a name text also passes as
    // "CTTText".
    const std::string n = name;
    if (n == "CTTText") return dynamic_cast<CTTText*>(v) != nullptr;
    if (n == "CNameTTText") return dynamic_cast<CNameTTText*>(v) != nullptr;
    if (n == "CMultiLineNameTTText") return dynamic_cast<CMultiLineNameTTText*>(v) != nullptr;
    if (n == "DynamicMenu") return dynamic_cast<DynamicMenu*>(v) != nullptr;
    if (n == "CTextValueButton") return dynamic_cast<CTextValueButton*>(v) != nullptr;
    if (n == "nStrokedTextValueButton") return dynamic_cast<nStrokedTextValueButton*>(v) != nullptr;
    if (n == "nOptionMenu") return dynamic_cast<nOptionMenu*>(v) != nullptr;
    if (n == "nDualCTTText") return dynamic_cast<nDualCTTText*>(v) != nullptr;
    if (n == "SLineFader") return dynamic_cast<SLineFader*>(v) != nullptr;
    if (n == "QorSelectorButtonStrip") return dynamic_cast<QorSelectorButtonStrip*>(v) != nullptr;
    if (n == "AccidentalSelector") return dynamic_cast<AccidentalSelector*>(v) != nullptr;
    // An unknown name answers false, so a misspelt class in a table fails its test.
    return false;
}

std::string str(const CRect& r) {
    // %g drops a zero fraction, so whole coordinates print as "52,0,72,20" and can be compared
    // with the literals in the tables.
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", r.left, r.top, r.right, r.bottom);
    return text;
}

// ---- the layout elements (rows and dual rows)
// ----------------------------------------------------------------

TEST(CompoundRows, EachElementsConstructorCallGivesItsStatedDefaults) {
    WidgetRig rig;  // text sizes and the rack fonts
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    // Serves as both editor and listener in the calls below.
    VGEditor* ed = &rig.editor();
    const CRect r(0, 0, 200, 20);
    // make builds the element and check looks at the result. Keeping them apart lets one loop run
    // the tests common to the rows, such as gesture tag and font size, before the particular ones.
    struct Row {
        const char* element;
        std::function<CView*()> make;
        const char* valueClass;             // a row's value control; null for the dual rows
        std::function<void(CView*)> check;  // of the value control, or of the dual row
        int fontSize = 14;                  // of the caption and the value control
    };
    const Row rows[] = {
        {"ControlText unit 0",
         [&] {
             return makeControlTextElement(r, ed, 0, nullptr, ed, "Tune", 0, 0, true, 0.25f, 4);
         },
         "CTTText",
         [](CView* v) {
             auto* t = dynamic_cast<CTTText*>(v);
             ASSERT_NE(t, nullptr);
             // With unit 0 the number and the unit share one colour; the unit 1 row below expects
             // a different one for the unit.
             EXPECT_EQ(t->getUnitColour(), 0xFF8BAFC6u);
             EXPECT_EQ(t->getNumberColour(), 0xFF8BAFC6u);
             EXPECT_TRUE(t->getToggleWithLast());
             EXPECT_TRUE(t->isTwoPart());
             EXPECT_EQ(t->getStepSize(), 0.25f);
             EXPECT_EQ(t->getStepCount(), 4);
             EXPECT_EQ(t->getTextSize(), 14);
             EXPECT_EQ(t->getAlignment(), 0);
             EXPECT_EQ(t->getCoarseScale(), 1.0);
             EXPECT_EQ(t->getFineScale(), 0.1);
         }},
        {"ControlText unit 1",
         [&] { return makeControlTextElement(r, ed, 0, nullptr, ed, nullptr, 0, 1, false, 0, 0); },
         "CTTText",
         [](CView* v) {
             auto* t = static_cast<CTTText*>(v);
             EXPECT_EQ(t->getUnitColour(), 0xFF4CA0DFu);
             EXPECT_FALSE(t->getToggleWithLast());
         }},
        {"ControlNameText",
         [&] { return makeControlNameTextElement(r, ed, 0, nullptr, ed, nullptr, 0, true, 0, 0); },
         "CNameTTText",
         [](CView* v) {
             auto* t = static_cast<CTTText*>(v);
             EXPECT_FALSE(t->isTwoPart());
             EXPECT_TRUE(t->getToggleWithLast());
             EXPECT_EQ(t->getNumberColour(), 0xFF8BAFC6u);
         }},
        {"MultiLineControlNameText lines 3",
         [&] { return makeMultiLineControlNameTextElement(r, ed, 0, nullptr, ed, nullptr, 0, 3); },
         "CMultiLineNameTTText",
         [](CView* v) {
             auto* t = static_cast<CMultiLineNameTTText*>(v);
             EXPECT_EQ(t->getLineCount(), 3);
             // The colon is at half of 200, the value starts 6 after it, and three lines of 20
             // make 60.
             EXPECT_EQ(str(v->getViewSize()), "106,0,200,60");
         }},
        {"ControlButton",
         [&] {
             return makeControlButtonElement(r, ed, 3, nullptr, ed, nullptr, 0,
                                             "EDIT BUFFER\\nBANK/PROG", 0, 0);
         },
         "CTextValueButton",
         [](CView* v) {
             auto* b = static_cast<CTextValueButton*>(v);
             // The C++ literal holds a backslash followed by the letter n, not a line feed, and
             // the text is split there.
             EXPECT_STREQ(b->getText(), "EDIT BUFFER");
             EXPECT_STREQ(b->getOnText(), "BANK/PROG");
             EXPECT_EQ(b->getOnColour(), 0xFF8BAFC6u);
             EXPECT_EQ(b->getOffColour(), 0xFF8BAFC6u);
             EXPECT_EQ(b->getAlignment(), 0);
             EXPECT_FALSE(b->getToggleOff());
         }},
        {"ControlMenu style 2",
         [&] {
             return makeControlMenuElement(r, ed, 3, nullptr, ed, nullptr, 0, false, 2, "A\\n-\\nB",
                                           0, 0, 0);
         },
         "nOptionMenu",
         [](CView* v) {
             auto* m = static_cast<nOptionMenu*>(v);
             EXPECT_EQ(m->getStyle(), 2);
             EXPECT_FALSE(m->getShowGlyph());
             // The lone dash counts as an entry of its own, so later entries keep their position
             // in the list.
             EXPECT_EQ(m->getNbEntries(), 3);
             EXPECT_EQ(m->getTextSize(), 14);
             EXPECT_EQ(m->getColour(), 0xFF8BAFC6u);
             EXPECT_EQ(m->getDisabledColour(), 0xFF808080u);
             EXPECT_EQ(m->getGlyphColour(), 0xFFBE8F57u);
             EXPECT_EQ(m->getEditor(), nullptr);
         }},
        {"ControlMenu showTriangle fontsize 11",
         [&] {
             return makeControlMenuElement(r, ed, 3, nullptr, ed, nullptr, 0, true, 0, "A\\nB", 11,
                                           0, 0);
         },
         "nOptionMenu",
         [](CView* v) {
             auto* m = static_cast<nOptionMenu*>(v);
             // showTriangle adds bit 15 to the style, which was given as 0 here.
             EXPECT_EQ(m->getStyle(), 0x8000);
             EXPECT_TRUE(m->getShowGlyph());
             EXPECT_EQ(m->getTextSize(), 11);
         },
         11},
        {"DynamicControlMenu",
         [&] {
             return makeDynamicControlMenuElement(r, ed, 3, nullptr, ed, nullptr, 0, 3510, nullptr,
                                                  0, 0);
         },
         "DynamicMenu",
         [](CView* v) {
             auto* m = static_cast<DynamicMenu*>(v);
             EXPECT_EQ(m->getMenuTag(), 3510);
             EXPECT_TRUE(m->isDisabled());
         }},
        {"ControlFader",
         [&] { return makeControlFaderElement(r, ed, 4, nullptr, ed, nullptr, 110, false, 0, 0); },
         "SLineFader",
         [](CView* v) {
             auto* f = static_cast<SLineFader*>(v);
             EXPECT_FALSE(f->isBipolar());
             EXPECT_EQ(f->getBackColour(), 0xFF090B0Du);
             EXPECT_EQ(f->getLineColour(), 0x4E9ACCu);
             EXPECT_EQ(f->getStyle(), 9);
         }},
        {"ControlFader bipolar",
         [&] { return makeControlFaderElement(r, ed, 4, nullptr, ed, nullptr, 0, true, 0, 0); },
         "SLineFader", [](CView* v) { EXPECT_TRUE(static_cast<SLineFader*>(v)->isBipolar()); }},
        {"DualControlText",
         [&] { return makeDualControlTextElement(r, ed, 0, nullptr, ed, "Keys", true, 0.25f, 4); },
         nullptr,
         [](CView* v) {
             auto* d = static_cast<nQorDualControlText*>(v);
             EXPECT_EQ(d->getCaptionLabel()->getText(), "Keys  :");
             EXPECT_EQ(d->getLinkButton(), nullptr);
             ASSERT_NE(d->getSecondText(), nullptr);
             // Both halves must get the same settings; they differ in their tags, checked after
             // the loop.
             for (CTTText* t : {d->getFirstText(), d->getSecondText()}) {
                 // A null cast shows that these are plain texts and not the snapping kind used by
                 // the linked rows.
                 EXPECT_EQ(dynamic_cast<nSnappedTTText*>(t), nullptr);
                 EXPECT_EQ(t->getAlignment(), 1);
                 EXPECT_EQ(t->getTextSize(), 14);
                 EXPECT_TRUE(t->getToggleWithLast());
                 EXPECT_EQ(t->getStepSize(), 0.25f);
                 EXPECT_EQ(t->getStepCount(), 4);
                 EXPECT_EQ(t->getNumberColour(), 0xFF8BAFC6u);
                 EXPECT_EQ(t->getUnitColour(), 0xFF4CA0DFu);
                 EXPECT_FALSE(t->isTwoPart());
             }
             EXPECT_EQ(d->getFirstText()->getTag(), 0);
             // The second text takes the tag after the first.
             EXPECT_EQ(d->getSecondText()->getTag(), 1);
         }},
        {"LinkedControlText single",
         [&] {
             return makeLinkedControlTextElement(r, ed, 0, nullptr, ed, nullptr, false, 0, 0, 3,
                                                 true);
         },
         nullptr,
         [](CView* v) {
             auto* d = static_cast<nQorDualControlText*>(v);
             EXPECT_EQ(d->getCaptionLabel()->getText(), "  :");  // no name is looked up
             ASSERT_NE(d->getLinkButton(), nullptr);
             EXPECT_EQ(d->getLinkButton()->getTag(), 3);
             // The last argument asks for a single value: the link button stays but the second
             // text is not built, so users of getSecondText must expect null.
             EXPECT_EQ(d->getSecondText(), nullptr);
         }},
        {"SnappedLinkedControlText",
         [&] {
             return makeSnappedLinkedControlTextElement(r, ed, 0, nullptr, ed, nullptr, false, 0, 0,
                                                        3, 1);
         },
         nullptr,
         [](CView* v) {
             auto* d = static_cast<nQorDualControlText*>(v);
             auto* first = dynamic_cast<nSnappedTTText*>(d->getFirstText());
             auto* second = dynamic_cast<nSnappedTTText*>(d->getSecondText());
             ASSERT_NE(first, nullptr);
             ASSERT_NE(second, nullptr);
             EXPECT_EQ(first->getTag(), 0);
             // A snapped text carries its own tag and the next one, giving 0 and 1 for the first
             // and 1 and 2 for the second.
             EXPECT_EQ(first->getSecondTag(), 1);
             EXPECT_EQ(second->getTag(), 1);
             EXPECT_EQ(second->getSecondTag(), 2);
             ASSERT_NE(d->getLinkButton(), nullptr);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        // These elements are not added to a frame, so the test owns them. They are released at the
        // end of each pass, while the rig with their editor is still alive.
        std::unique_ptr<CView> top(row.make());
        auto* c = dynamic_cast<nQorControlText*>(top.get());
        // A dual row is a different class without a single value control, so check receives the
        // row itself and the tests further down are skipped.
        if (!c) {
            ASSERT_NE(dynamic_cast<nQorDualControlText*>(top.get()), nullptr);
            row.check(top.get());
            continue;
        }
        EXPECT_EQ(c->getGestureTag(), -1);
        // The caption follows the element's font size, so the menu made with size 11 expects 11
        // for its caption as well.
        EXPECT_EQ(c->getCaptionLabel()->getFontSize(), row.fontSize);
        EXPECT_EQ(c->getCaptionLabel()->getFont(), montserrat());
        CView* v = c->getValueControl();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(isClass(v, row.valueClass));
        row.check(v);
    }
}

// ---- geometry ---------------------------------------------------------------------------------

TEST(CompoundGeometry, ColonCaptionAndValueRectanglesFollowTheWidthAndColon) {
    struct Case {
        const char* name;
        float width;
        float colonX;
        std::int32_t kind;
        std::int32_t stepCount;
        const char* caption;
        const char* value;
    };
    // The caption ends at the colon and the value starts 6 after it: 46 gives 52. Without colonX
    // the colon is at half the width. Faders stop short of the right edge, kind 10 by 24 (284 to
    // 260) and kind 11 by 9 (200 to 191).
    const Case cases[] = {
        {"colonXPos 46 on 72", 72, 46, 0, 0, "0,0,46,20", "52,0,72,20"},
        {"no colonXPos: half the width", 72, 0, 0, 0, "0,0,36,20", "42,0,72,20"},
        {"fader 284 wide", 284, 0, 10, 0, "0,0,142,20", "148,5,260,17"},
        {"fader 200 wide, colon 110", 200, 110, 11, 0, "0,0,110,20", "116,5,191,17"},
        {"selector strip", 200, 0, 12, 3, "0,0,100,20", "106,1,200,19"},
        {"multi-line name, 2 lines", 200, 0, 9, 2, "0,0,100,20", "106,0,200,40"},
        {"width 0: the value starts at 0", 0, 0, 0, 0, "0,0,0,20", "0,0,0,20"},
        {"negative colon: caption left of the origin", 100, -30, 0, 0, "-30,0,0,20",
         "-24,0,100,20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row starts at (10, 40) and is 30 high, yet the expected rectangles start from 0 and
        // are mostly 20 high: children are placed relative to the row, and their height does not
        // come from it.
        std::unique_ptr<nQorControlText> row(makeRow(CRect(10, 40, 10 + c.width, 70), nullptr,
                                                     c.kind, "X", "A\\nB\\nC", c.colonX, -1,
                                                     c.stepCount));
        EXPECT_EQ(str(row->getCaptionLabel()->getViewSize()), c.caption);
        ASSERT_NE(row->getValueControl(), nullptr);
        EXPECT_EQ(str(row->getValueControl()->getViewSize()), c.value);
    }
}

TEST(CompoundGeometry, ANewSizeGivesEveryKindTheBasicRectangleAndTheSameSizeNothing) {
    WidgetRig rig;
    nQorControlText* fader = nullptr;
    nQorControlText* captionOnly = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        fader = makeRow(CRect(0, 0, 284, 30), &ed, 10);
        captionOnly = makeRow(CRect(0, 40, 100, 60), &ed, 8);
        frame.addView(fader);
        frame.addView(captionOnly);
    }));
    auto* value = static_cast<SLineFader*>(fader->getValueControl());  // its pending size
    // Same rectangle: nothing; a move keeps the children (they are relative to the row).
    fader->setViewSize(CRect(0, 0, 284, 30));
    // The width and height stay the same, so the layout made by the constructor is kept.
    fader->setViewSize(CRect(20, 10, 304, 40));
    EXPECT_EQ(str(value->getViewSize()), "148,5,260,17");
    EXPECT_EQ(str(fader->getCaptionLabel()->getViewSize()), "0,0,142,20");

    // Switched on before the size changes, so the offscreen context has to be made again or it
    // would keep the old width of 284.
    fader->setOffscreenDrawing(true);
    fader->setViewSize(CRect(20, 10, 220, 40));
    EXPECT_EQ(str(value->getViewSize()), "106,0,200,20");  // the basic rectangle, not 5..17
    // The area that takes the mouse has to move with the visible one, or presses would still land
    // on the old place.
    EXPECT_EQ(str(value->getMouseableArea()), "106,0,200,20");
    EXPECT_EQ(str(fader->getCaptionLabel()->getViewSize()), "0,0,100,20");
    EXPECT_EQ(str(fader->getCaptionLabel()->getMouseableArea()), "0,0,100,20");
    ASSERT_NE(fader->getOffscreenContext(), nullptr);
    EXPECT_EQ(fader->getOffscreenContext()->getWidth(), 200);

    // Kind 8 has no value control, so the new layout must manage with the caption alone: half of
    // 60 is 30.
    captionOnly->setViewSize(CRect(0, 40, 60, 60));
    EXPECT_EQ(str(captionOnly->getCaptionLabel()->getViewSize()), "0,0,30,20");
    rig.picture();  // draws after the re-layouts
}

// ---- kinds ------------------------------------------------------------------------------------

TEST(CompoundKinds, EachKindBuildsItsValueControlAndUnlistedKindsOnlyTheCaption) {
    struct Case {
        std::int32_t kind;
        const char* valueClass;  // null: caption only
    };
    // 0x103 has the low byte 3 and becomes a menu, since bits above the low byte may carry menu
    // options. 0x100 has the low byte 0 but is compared whole, so it does not become the parameter
    // text of kind 0.
    const Case cases[] = {
        {0, "CTTText"},
        {1, "CTTText"},
        {2, "CTextValueButton"},
        {3, "nOptionMenu"},
        {4, "CNameTTText"},
        {5, nullptr},
        {6, "DynamicMenu"},
        {7, "nDualCTTText"},
        {8, nullptr},
        {9, "CMultiLineNameTTText"},
        {10, "SLineFader"},
        {11, "SLineFader"},
        {12, "QorSelectorButtonStrip"},
        {13, "AccidentalSelector"},
        {14, "nOptionMenu"},
        {15, "nStrokedTextValueButton"},
        {16, nullptr},
        {-1, nullptr},
        {0x103, "nOptionMenu"},  // menus are told by the low byte
        {0x100, nullptr},        // other kinds by the whole value
    };
    WidgetRig rig;
    std::vector<nQorControlText*> rows;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        float y = 0;
        for (const Case& c : cases) {
            // Two steps give the multi-line and strip kinds two lines or segments; the text
            // "A\\nB" serves both the menus and the buttons.
            rows.push_back(makeRow(CRect(0, y, 300, y + 20), &ed, c.kind, nullptr, "A\\nB", 0, -1,
                                   2, qoredtest::kLevel));
            frame.addView(rows.back());
            y += 22;
        }
    }));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        nQorControlText* row = rows[i];
        CView* v = row->getValueControl();
        if (!cases[i].valueClass) {
            EXPECT_EQ(v, nullptr);
            // An unlisted kind still gives a usable row with its caption as the one child.
            EXPECT_EQ(row->getNbViews(), 1);
        } else {
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(isClass(v, cases[i].valueClass));
            // Caption first (drawn first, hit last), then the value control.
            ASSERT_EQ(row->getNbViews(), 2);
            // Order matters because children are drawn first to last and hit last to first. Should
            // the two overlap, the value control gets the press.
            EXPECT_EQ(row->getView(1), v);
        }
        EXPECT_EQ(row->getView(0), row->getCaptionLabel());
        row->setValueStep(0.5f, 2);  // only parameter texts take it; no crash for the others
        // Casting a null pointer gives null, so caption-only rows pass by here.
        if (auto* t = dynamic_cast<CTTText*>(v)) {
            EXPECT_EQ(t->getStepSize(), 0.5f);
        }
    }
    rig.picture();  // every kind draws

    // Rows never attached delete their children themselves (the leak checker watches).
    for (const Case& c : cases) delete makeRow(CRect(0, 0, 300, 20), nullptr, c.kind);
}

TEST(CompoundKinds, RowsTooNarrowForTheirValueControlStillDrawAndTakePresses) {
    // Width 0, a fader with no room (its rectangle turns inside out), a colon beyond the width
    // and one left of the origin.
    struct Case {
        float width;
        float colonX;
    };
    // The colon falls at 0, 4, 60 and -20. At width 8 the value would run from 10 to 8, and a
    // fader, which keeps 24 free on the right, would end at -16.
    const Case cases[] = {{0, 0}, {8, 0}, {40, 60}, {30, -20}};
    WidgetRig rig;
    std::vector<nQorControlText*> rows;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        float y = 0;
        for (const Case& c : cases)
            for (std::int32_t kind = 0; kind <= 15; ++kind) {
                // Kinds 0 to 15 at four widths make 64 rows. Gesture tag 3 is set so that presses
                // on the caption go through the gesture code too.
                rows.push_back(makeRow(CRect(40, y, 40 + c.width, y + 20), &ed, kind, "Narrow",
                                       "A\\nB", c.colonX, 3, 2, qoredtest::kLevel));
                frame.addView(rows.back());
                y += 21;
            }
    }));
    rig.picture();
    for (nQorControlText* row : rows) {
        // One pixel in from the row's left edge and half way down its 20 rows. For the zero-width
        // rows this is already outside.
        CPoint where(row->getViewSize().left + 1, row->getViewSize().top + 10);
        row->onMouseDown(where, kLButton);
        row->onMouseUp(where, kLButton);
        // Shrinks each row to a width of 4, so the layout runs again on children that have just
        // handled a press. There is nothing to compare: the test passes if the calls and the draw
        // after them come through.
        row->setViewSize(CRect(0, 0, 4, 20));
    }
    rig.picture();
}

TEST(CompoundKinds, MenuStyleComesFromTheBitsAboveBit15) {
    // Gives 0x420003: the low byte 3 selects the menu and 0x42 is its style.
    std::unique_ptr<nQorControlText> row(makeRow(CRect(0, 0, 200, 20), nullptr, 3 | (0x42 << 16)));
    auto* menu = dynamic_cast<nOptionMenu*>(row->getValueControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getStyle(), 0x42);
}

// ---- texts ------------------------------------------------------------------------------------

TEST(CompoundTexts, CaptionIsTheLabelAsWrittenOrTheUpperCasedNameThenTwoBlanksAndAColon) {
    WidgetRig rig;
    // The rig is opened for its editor, which supplies the parameter names when the caption is
    // null.
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const std::string longLabel(300, 'x');
    struct Case {
        const char* name;
        const char* caption;
        std::int32_t tag;
        std::string expected;
    };
    // The cut leaves room for the three characters added after it: 251 + 3 = 254 bytes. The
    // upper-casing applies to looked-up names; a given label keeps its case.
    const Case cases[] = {
        {"label as written", "Fine tune", qoredtest::kSemitone, "Fine tune  :"},
        {"parameter name upper-cased", nullptr, qoredtest::kSemitone, "SEMITONE  :"},
        {"another name", nullptr, qoredtest::kLevel, "LEVEL  :"},
        {"long label cut to 251", longLabel.c_str(), 0, std::string(251, 'x') + "  :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly and not through makeRow, which passes no editor and so could not look up
        // a name.
        std::unique_ptr<nQorControlText> row(
            new nQorControlText(CRect(0, 0, 200, 20), nullptr, c.tag, nullptr, &rig.editor(),
                                montserrat(), c.caption, 0, nullptr, false, 0, 0, 0, -1, -1, 14));
        EXPECT_EQ(row->getCaptionLabel()->getText(), c.expected);
        EXPECT_EQ(row->getCaptionLabel()->getAlignment(), 2);
        EXPECT_EQ(row->getCaptionLabel()->getColour(), 0xFF808080u);
    }
    // No editor and no caption: the colon alone.
    EXPECT_EQ(nQorControlText::captionText(nullptr, nullptr, 0), "  :");
    // A multi-byte character at the cut is dropped whole.
    const std::string accented = std::string(250, 'a') + "\xC3\xA9" + "b";
    EXPECT_EQ(nQorControlText::captionText(accented.c_str(), nullptr, 0),
              std::string(250, 'a') + "  :");
}

TEST(CompoundTexts, ButtonTextSplitsAtTheFirstAndLastLiteralBackslashN) {
    struct Case {
        const char* text;
        const char* off;
        const char* on;
    };
    // The off text ends at the first separator and the on text starts after the last, so the B of
    // "A\\nB\\nC" is lost. With no separator the whole text is the off text and the on text is
    // empty.
    const Case cases[] = {
        {"OFF\\nON", "OFF", "ON"}, {"EDIT BUFFER\\nBANK/PROG", "EDIT BUFFER", "BANK/PROG"},
        {"A\\nB\\nC", "A", "C"},   {"SOLO", "SOLO", ""},
        {"\\nON", "", "ON"},       {"A\nB", "A\nB", ""},  // a real line feed does not split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string off, on;
        nQorControlText::splitButtonText(c.text, off, on);
        EXPECT_EQ(off, c.off);
        EXPECT_EQ(on, c.on);
        // Kinds 2 and 15 build different button classes but split their text in the same way.
        for (std::int32_t kind : {2, 15}) {
            std::unique_ptr<nQorControlText> row(
                makeRow(CRect(0, 0, 200, 20), nullptr, kind, "B", c.text));
            auto* b = static_cast<CTextValueButton*>(row->getValueControl());
            EXPECT_STREQ(b->getText(), c.off);
            EXPECT_STREQ(b->getOnText(), c.on);
        }
    }
    // Without a text: OFF and ON.
    std::unique_ptr<nQorControlText> row(makeRow(CRect(0, 0, 200, 20), nullptr, 2, "B"));
    auto* b = static_cast<CTextValueButton*>(row->getValueControl());
    EXPECT_STREQ(b->getText(), "OFF");
    EXPECT_STREQ(b->getOnText(), "ON");
    // Pieces are kept to 255 bytes.
    const std::string longText = std::string(300, 'o') + "\\n" + std::string(300, 'n');
    std::string off, on;
    nQorControlText::splitButtonText(longText.c_str(), off, on);
    EXPECT_EQ(off, std::string(255, 'o'));
    EXPECT_EQ(on, std::string(255, 'n'));
}

TEST(CompoundTexts, StrokedButtonDrawsOffAndOnInItsReversedColours) {
    std::unique_ptr<nQorControlText> row(
        makeRow(CRect(0, 0, 200, 20), nullptr, 15, "Save", "Save\\nSaved"));
    auto* b = dynamic_cast<nStrokedTextValueButton*>(row->getValueControl());
    ASSERT_NE(b, nullptr);
    // The off state takes the accent colour that kind 1 uses for its unit, so the button stands
    // out until it is on.
    EXPECT_EQ(b->getOnColour(), 0xFF698193u);
    EXPECT_EQ(b->getOffColour(), 0xFF4CA0DFu);
    EXPECT_EQ(b->getAlignment(), 1);
}

TEST(CompoundTexts, UnitPartDrawsInTheAccentColourOnlyForKindOne) {
    WidgetRig rig;
    nQorControlText* plain = nullptr;
    nQorControlText* accent = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        plain = makeRow(CRect(0, 0, 240, 20), &ed, 0, "Rate");
        accent = makeRow(CRect(0, 30, 240, 50), &ed, 1, "Rate");
        frame.addView(plain);
        frame.addView(accent);
    }));
    for (nQorControlText* row : {plain, accent}) {
        auto* t = static_cast<CTTText*>(row->getValueControl());
        // Set by hand, so the drawing has a number and a unit to colour whatever the parameter
        // would show.
        t->setText("2.3 Hz");
        t->setDirty(true);
    }
    auto p = rig.picture();
    // At a width of 240 the colon is at 120 and the value starts at 126.
    const CRect plainValue(126, 0, 240, 20), accentValue(126, 30, 240, 50);
    // Glyph edges are blended with the ground and fall outside the tolerance of 2, so a small
    // count of solid pixels is enough to prove the colour.
    EXPECT_GT(pixelsNear(*p, plainValue, 0x8BAFC6, 2), 5);
    EXPECT_EQ(pixelsNear(*p, plainValue, 0x4CA0DF, 2), 0);
    EXPECT_GT(pixelsNear(*p, accentValue, 0x8BAFC6, 2), 5);  // the number
    EXPECT_GT(pixelsNear(*p, accentValue, 0x4CA0DF, 2), 5);  // the unit
    // The caption is grey and right-aligned against the colon at 120.
    EXPECT_GT(pixelsNear(*p, CRect(60, 0, 120, 20), 0x808080, 2), 5);
    // A left-aligned caption would have put grey pixels in these first 30 columns.
    EXPECT_EQ(pixelsNear(*p, CRect(0, 0, 30, 20), 0x808080, 2), 0);
}

// ---- the caption gesture ----------------------------------------------------------------------

class OfferListener : public RecordingListener {
public:
    // Records the offer and then gives the prepared answer. A non-zero answer takes the click; 0
    // declines it and lets the row open its gesture.
    std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) override {
        offers.push_back({control->getTag(), buttons});
        return answer;
    }
    struct Offer {
        std::int32_t tag;
        std::int32_t buttons;
    };
    std::vector<Offer> offers;
    std::int32_t answer = 0;
};

TEST(CompoundGesture, CaptionPressOffersTheModifierClickOrOpensTheGestureUntilRelease) {
    struct Case {
        // The gesture lists are running totals, so afterUp repeats what afterDown already held. A
        // row that opened no gesture on the press must not send an end on release.
        const char* name;
        std::int32_t gestureTag;
        std::int32_t answer;
        bool hidden;
        float x;  // press point (caption 0..100, gap 100..106, value 106..200)
        CMouseEventResult down;
        CMouseEventResult up;
        std::vector<std::string> afterDown;
        std::vector<std::string> afterUp;
        std::size_t offers;
    };
    const Case cases[] = {
        {"no gesture tag",
         -1,
         0,
         false,
         50,
         kMouseEventNotImplemented,
         kMouseEventNotHandled,
         {},
         {},
         0},
        {"listener takes the offer",
         3,
         1,
         false,
         50,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         kMouseEventNotHandled,
         {},
         {},
         1},
        {"gesture on the caption",
         3,
         0,
         false,
         50,
         kMouseEventHandled,
         kMouseEventHandled,
         {"beginEdit 3"},
         {"beginEdit 3", "endEdit 3"},
         1},
        {"press in the gap",
         3,
         0,
         false,
         103,
         kMouseEventNotHandled,
         kMouseEventNotHandled,
         {},
         {},
         0},
        {"hidden", 3, 0, true, 50, kMouseEventNotHandled, kMouseEventNotHandled, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        OfferListener listener;
        listener.answer = c.answer;
        nQorControlText* row = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            row = makeRow(CRect(10, 10, 210, 30), &listener, 0, "Cap", nullptr, 0, c.gestureTag);
            frame.addView(row);
        }));
        if (c.hidden) row->setHidden(true);
        // Drops what opening the rig recorded, so the lists below start empty.
        rig.clearHost();
        // The row starts at x = 10, so the table's positions are relative to it.
        CPoint where(10 + c.x, 20);
        EXPECT_EQ(row->onMouseDown(where, kLButton | kControl), c.down);
        EXPECT_EQ(rig.gestures(), c.afterDown);
        // A fatal check, because offers[0] is read next.
        ASSERT_EQ(listener.offers.size(), c.offers);
        if (c.offers) {
            // The offer comes from a control that carries the gesture tag and not the tag of the
            // row's value.
            EXPECT_EQ(listener.offers[0].tag, c.gestureTag);
            EXPECT_EQ(listener.offers[0].buttons, kLButton | kControl);
        }
        EXPECT_EQ(row->onMouseUp(where, kLButton), c.up);
        EXPECT_EQ(rig.gestures(), c.afterUp);
        // The gesture tells the host that an edit begins and ends; the press itself changes no
        // value.
        EXPECT_TRUE(listener.changes.empty());
    }
}

TEST(CompoundGesture, APressTheValueControlHoldsIsNotACaptionGesture) {
    WidgetRig rig;
    OfferListener listener;
    nQorControlText* row = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        row = makeRow(CRect(0, 0, 200, 20), &listener, 2, "Cap", "OFF\\nON", 0, 3, 0,
                      qoredtest::kSwitch);
        frame.addView(row);
    }));
    rig.clearHost();
    // Inside the value control, which covers 106 to 200; the caption ends at 100.
    CPoint where(120, 10);
    EXPECT_EQ(row->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The value control is asked first, and once it has taken the press the row must not offer the
    // caption's modifier click as well.
    EXPECT_TRUE(listener.offers.empty());
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, qoredtest::kSwitch);
    EXPECT_EQ(listener.changes[0].value, 1.0f);
    // The release must not add a caption gesture: the list stays at one begin and one end.
    row->onMouseUp(where, kLButton);
    // The button's own gesture only.
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));
}

TEST(CompoundGesture, CaptionColourIsStoredAndRedrawn) {
    WidgetRig rig;
    nQorControlText* row = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        row = makeRow(CRect(0, 0, 200, 20), &ed, 8, "Cap");
        frame.addView(row);
    }));
    // Drawing clears the dirty flags, so the checks below see what setCaptionColour does.
    rig.picture();
    // This is the colour the caption already has, so no redraw is asked for.
    row->setCaptionColour(0xFF808080u);
    EXPECT_FALSE(row->getCaptionLabel()->isDirty());
    row->setCaptionColour(0xFFFF0000u);
    EXPECT_TRUE(row->getCaptionLabel()->isDirty());
    auto p = rig.picture();
    EXPECT_GT(pixelsNear(*p, CRect(0, 0, 100, 20), 0xFF0000, 2), 5);
}

}  // namespace
