// The framework's option menus: wheel stepping, what they draw in which colour, fitting the title
// to the width, the filter-slope menu's two-colour text, ticks in a tree of JSON menus, and the
// constructor defaults the layout's elements rely on.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "core/JsonText.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/FileSelectors.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/PopupMenu.h"
#include "widgets/CEQText.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CPresetMenu.h"
#include "widgets/CPresetSubMenu.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/DrawingServices.h"
#include "widgets/MidiPortSelectControl.h"
#include "widgets/TextFit.h"
#include "widgets/nOptionMenu.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// Both makeMenu and widthOf take their font from here, so the widths the tests measure are those
// of the font the menus draw with.
const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// Builds a left-aligned menu whose disabled colour is blue and whose glyph is green by default, so
// a test that picks a third colour for the text can tell from the pixels what was drawn. The tests
// hand the result to frame.addView and never delete it themselves.
nOptionMenu* makeMenu(const CRect& r, CControlListener* listener, std::uint32_t colour, float size,
                      bool glyph, std::uint32_t glyphColour = 0xFF00FF00u,
                      VGEditor* editor = nullptr, int tag = 7) {
    return new nOptionMenu(r, listener, tag, montserrat(), kTextLeft, colour, size, 0x8000, editor,
                           0xFF0000FFu, glyphColour, glyph);
}

// Pixels of this colour (0xRRGGBB) inside r: fully covered glyph pixels, each channel within 2
// of the colour's (blending over the black background rounds full coverage down by one).
int countColour(const CDIB& image, const CRect& r, std::uint32_t rgb) {
    // Only the three low bytes are compared, so alpha plays no part. Against 0xFFFFFF a pixel of
    // 0xFDFDFD still counts, while a half-covered edge pixel does not; the counts are therefore
    // lower than the number of inked pixels.
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d > 2 || d < -2) return false;
        }
        return true;
    };
    int n = 0;
    // The right and bottom edges are excluded and fractional edges are truncated, so a rectangle
    // from 10 to 45.7 covers columns 10 to 44.
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            if (near(image.getPixel(x, y), rgb)) ++n;
    return n;
}

// The leftmost and rightmost columns inside r holding a pixel that is not the background.
std::pair<int, int> inkColumns(const CDIB& image, const CRect& r, std::uint32_t background) {
    // Both stay -1 when the rectangle holds nothing but background, so a caller that expects a
    // column of at least 15 also fails on an empty picture.
    int first = -1, last = -1;
    for (int x = int(r.left); x < int(r.right); ++x)
        for (int y = int(r.top); y < int(r.bottom); ++y)
            if ((image.getPixel(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu)) {
                // Columns are visited from left to right: the first hit fixes the left end and
                // each later one moves the right end. One pixel is enough for a column, hence the
                // break out of the inner loop.
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Gives the width in the same units as the view rectangles, which lets the tests compute where
// text should end or whether it fits. The height is not asked for.
float widthOf(const char* text, float size) {
    float w = 0;
    measureText(montserrat(), size, text, &w, nullptr);
    return w;
}

// ---- wheel ----------------------------------------------------------------------------------

struct WheelCase {
    // In these literals "\\n" is a backslash followed by the letter n, not a line break;
    // addEntriesFromText splits at that pair and turns a lone "-" into a separator.
    const char* entries;  // as the layout writes them
    float start;
    float distance;
    float expected;
    // Whether the listener hears of the step. This is separate from whether the value moved: a
    // step against either end keeps the value and is still reported.
    bool reported;
};

class OptionMenuWheel : public ::testing::TestWithParam<WheelCase> {};

// The menu is never drawn here, so it does without a font and an editor. The start value is set
// after the entries are added and must not reach the listener itself, since the count below allows
// for the wheel's report only.
TEST_P(OptionMenuWheel, StepsOverSeparatorsAndStopsAtTheEnds) {
    const WheelCase& c = GetParam();
    RecordingListener listener;
    nOptionMenu menu(CRect(0, 0, 100, 20), &listener, 7, nullptr, 0, 0xFFFFFFFFu, 14, 0x8000,
                     nullptr, 0, 0, false);
    addEntriesFromText(&menu, c.entries);
    menu.setValue(c.start);
    // The step counts as handled in all the cases, even with a distance of 0, where nothing is
    // reported.
    EXPECT_TRUE(menu.onWheel(CPoint(5, 5), c.distance, 0));
    EXPECT_EQ(menu.getValue(), c.expected);
    // This has to be an ASSERT, because the next check reads the first element.
    ASSERT_EQ(listener.changes.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        EXPECT_EQ(listener.changes[0].value, c.expected);
    }
}

// Values are entry indices and separators take up an index too: in the first text A is 0, the
// separators are 1 and 2, B is 3 and C is 4. One step up from 0 therefore lands on 3, and a
// distance of 2.5 from 3 ends on 4 because there is nothing beyond it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionMenuWheel,
    ::testing::Values(WheelCase{"A\\n-\\n-\\nB\\nC", 0, 1, 3, true},   // two separators skipped
                      WheelCase{"A\\n-\\n-\\nB\\nC", 3, -1, 0, true},  // and back
                      WheelCase{"A\\n-\\n-\\nB\\nC", 3, 2.5f, 4, true},
                      WheelCase{"A\\n-\\n-\\nB\\nC", 4, 1, 4, true},   // last entry stays
                      WheelCase{"A\\n-\\n-\\nB\\nC", 0, -1, 0, true},  // first entry stays
                      WheelCase{"A\\nB\\n-", 1, 1, 1, true},   // never onto a trailing separator
                      WheelCase{"-\\nA\\nB", 1, -1, 1, true},  // nor a leading one
                      WheelCase{"A\\nB", -1, 1, 0, true},      // from no choice
                      WheelCase{"A\\nB", 1, 0, 1, false}));    // no distance, no report

// The two states answer differently: an empty menu returns true, a disabled one false. The empty
// case has to run first, before the entries go in, and the listener is checked once at the end for
// both.
TEST(OptionMenuWheelState, DisabledOrEmptyMenusIgnoreTheWheel) {
    RecordingListener listener;
    nOptionMenu menu(CRect(0, 0, 100, 20), &listener, 7, nullptr, 0, 0, 14, 0, nullptr, 0, 0,
                     false);
    EXPECT_TRUE(menu.onWheel(CPoint(), 1, 0)) << "an empty menu takes the step and does nothing";
    EXPECT_EQ(menu.getValue(), 0.0f);
    addEntriesFromText(&menu, "A\\nB");
    menu.setDisabled(true);
    EXPECT_FALSE(menu.onWheel(CPoint(), 1, 0));
    EXPECT_EQ(menu.getValue(), 0.0f);
    EXPECT_TRUE(listener.changes.empty());
}

TEST(OptionMenuMouse, ADisabledMenuSwallowsThePressWithoutAPopup) {
    ScriptedPopupMenu popups;
    setPopupMenuHost(&popups);
    nOptionMenu menu(CRect(0, 0, 100, 20), nullptr, 7, nullptr, 0, 0, 14, 0, nullptr, 0, 0, false);
    addEntriesFromText(&menu, "A\\nB");
    menu.setDisabled(true);
    CPoint where(5, 5);
    // A failed EXPECT lets the test carry on, so the host is still reset at the end; an ASSERT
    // here would leave early and skip that.
    EXPECT_EQ(menu.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(popups.shown().empty());
    // The popup host is set globally while popups is a local, so the pointer must be cleared
    // before the object goes out of scope, or later tests would reach a dead host.
    setPopupMenuHost(nullptr);
}

// ---- drawing --------------------------------------------------------------------------------

struct StateCase {
    const char* name;
    bool disabled, midiLearn, linked;
    std::uint32_t expected;
};

// Each row also switches on the states that rank below it: "learn" is linked too, and "disabled"
// has all three flags. A changed order of precedence therefore shows up as a wrong colour. White
// and blue are the colours given through makeMenu; the other two come from the menu itself.
TEST(OptionMenuDraw, TextColourFollowsDisabledThenMidiLearnThenLinked) {
    const StateCase cases[] = {
        {"plain", false, false, false, 0xFFFFFF},
        {"linked", false, false, true, 0x858132},
        {"learn", false, true, true, 0x489660},
        {"disabled", true, true, true, 0x0000FF},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        nOptionMenu* menu = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            // The size of 28 gives strokes thick enough to contain fully covered pixels, the only
            // ones countColour accepts.
            menu = makeMenu(CRect(10, 10, 210, 50), nullptr, 0xFFFFFFFFu, 28, false);
            addEntriesFromText(menu, "MOLL\\nHELL");
            menu->setValue(1);
            frame.addView(menu);
        }));
        menu->setDisabled(c.disabled);
        menu->setMIDILearn(c.midiLearn);
        menu->setLinked(c.linked);
        // Expected in the plain row as well, where all three setters receive false.
        EXPECT_TRUE(menu->isDirty());
        const auto picture = rig.picture();
        EXPECT_GT(countColour(*picture, CRect(10, 10, 210, 50), c.expected), 20);
    }
}

TEST(OptionMenuDraw, TheGlyphFollowsTheTextAndIsDrawnWithoutAChoice) {
    WidgetRig rig;
    nOptionMenu* chosen = nullptr;
    nOptionMenu* none = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // Red text and a green glyph let the two be counted separately within the same rectangle.
        chosen = makeMenu(CRect(10, 10, 200, 50), nullptr, 0xFFFF0000u, 28, true);
        none = makeMenu(CRect(10, 60, 200, 100), nullptr, 0xFFFF0000u, 28, true);
        for (nOptionMenu* m : {chosen, none}) addEntriesFromText(m, "LL\\nB");
        chosen->setValue(0);
        // -1 stands for no choice; the menu still has its entries.
        none->setValue(-1);
        frame.addView(chosen);
        frame.addView(none);
    }));
    const auto picture = rig.picture();
    // Without a choice: no text, the glyph 5 px from the left edge.
    EXPECT_EQ(countColour(*picture, CRect(10, 60, 200, 100), 0xFF0000), 0);
    EXPECT_GT(countColour(*picture, CRect(10, 60, 200, 100), 0x00FF00), 5);
    // The view starts at 10, so 5 px in is column 15. The two further columns leave room for a
    // glyph whose first ink does not fill its left edge.
    EXPECT_GE(inkColumns(*picture, CRect(10, 60, 200, 100), 0).first, 15);
    EXPECT_LE(inkColumns(*picture, CRect(10, 60, 200, 100), 0).first, 17);
    // With one: the text, then the glyph starting 5 px after the text's width.
    const float textWidth = widthOf("LL", 28);
    // The width is truncated before adding: a text 30.6 wide would put the glyph at 10 + 30 + 5 =
    // 45.
    const int glyphLeft = 10 + int(textWidth) + 5;
    EXPECT_GT(countColour(*picture, CRect(10, 10, float(glyphLeft), 50), 0xFF0000), 20);
    // Stops two columns short of the computed position, so soft glyph edges just left of it do not
    // fail the check.
    EXPECT_EQ(countColour(*picture, CRect(10, 10, float(glyphLeft) - 2, 50), 0x00FF00), 0);
    EXPECT_GT(countColour(*picture, CRect(float(glyphLeft), 10, 200, 50), 0x00FF00), 5);
}

// ---- fitting the title ----------------------------------------------------------------------

TEST(OptionMenuFit, TheTitleIsShortenedOnlyWhenWiderThanTheView) {
    // One rig serves all three widths, which is why each round closes the editor at its end before
    // the next one opens it.
    WidgetRig rig;
    const char* title = "FILTER ENVELOPE";
    const float exact = widthOf(title, 14);
    // Guards the widths derived from it: if the font measured nothing, exact - 1 would be no
    // usable view width.
    ASSERT_GT(exact, 20);
    struct Case {
        float width;
        bool shortened;
    };
    // The first case is the boundary: a title exactly as wide as the view counts as fitting, and
    // one unit less is enough to shorten it.
    for (const Case c : {Case{exact, false}, Case{exact - 1, true}, Case{30, true}}) {
        SCOPED_TRACE(c.width);
        nOptionMenu* menu = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            menu = makeMenu(CRect(0, 0, c.width, 20), nullptr, 0xFFFFFFFFu, 14, false);
            addEntriesFromText(menu, "A\\nFILTER ENVELOPE");
            menu->setValue(1);
            menu->showCurrentEntryTitle();
            frame.addView(menu);
        }));
        // Taken for the drawing pass, not for the image; the fitted text is read only afterwards.
        rig.picture();
        const std::string shown = menu->getDisplayText();
        // The tooltip is offered exactly when the title was cut, so the full text stays reachable.
        EXPECT_EQ(menu->hasMouseoverTooltip(), c.shortened);
        if (!c.shortened) {
            EXPECT_EQ(shown, title);
        } else {
            // The longest shortening that fits: one character more would not.
            ASSERT_GE(shown.size(), 3u);
            // These three bytes are the ellipsis in UTF-8. The size check above keeps the
            // subtraction from wrapping below zero.
            EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
            EXPECT_LE(widthOf(shown.c_str(), 14), c.width);
            // The ellipsis is one character of the count, so it is taken off here. The limit below
            // includes it again: for a shown text of four letters and an ellipsis, kept is 4 and a
            // limit of 6 gives five letters and the ellipsis.
            const int kept = utf8CharacterCount(shown.c_str()) - 1;
            const std::string longer = copyTextWithEllipsis(title, kept + 2);
            EXPECT_GT(widthOf(longer.c_str(), 14), c.width);
        }
        // The menu pointer is not used past this point; the next round's open assigns a new one.
        rig.editor().close();
    }
}

TEST(OptionMenuFit, TheTextIsRefetchedOnlyAfterAValueArrives) {
    WidgetRig rig;
    nOptionMenu* menu = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        menu = makeMenu(CRect(0, 0, 200, 20), nullptr, 0xFFFFFFFFu, 14, false);
        addEntriesFromText(menu, "ONE\\nTWO");
        menu->setValue(0);
        frame.addView(menu);
    }));
    rig.picture();
    EXPECT_STREQ(menu->getDisplayText(), "") << "fitting is off until the owner turns it on";
    menu->showCurrentEntryTitle();
    rig.picture();
    EXPECT_STREQ(menu->getDisplayText(), "ONE");
    // Changes the entry behind the menu's back. The value is untouched, so the text fetched
    // earlier stays in use.
    menu->getEntry(0)->setTitle("UNO");
    rig.picture();
    EXPECT_STREQ(menu->getDisplayText(), "ONE") << "no value since: the text stays";
    // The same value as before is enough: what triggers the refetch is the call, not a difference
    // in value.
    menu->setValue(0);
    rig.picture();
    EXPECT_STREQ(menu->getDisplayText(), "UNO");
}

TEST(OptionMenuFit, TheEditorTextFormShowsTheEditorsCompactValueText) {
    WidgetRig rig;
    nOptionMenu* menu = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& editor, CFrame& frame) {
        // The menu needs both the editor and a tag naming one of its parameters, because the text
        // is asked of the editor by tag and not taken from the entry.
        menu = makeMenu(CRect(0, 0, 200, 20), nullptr, 0xFFFFFFFFu, 14, false, 0, &editor,
                        qoredtest::kSwitch);
        addEntriesFromText(menu, "first entry\\nsecond entry");
        menu->setValue(1);
        menu->showEditorText();
        frame.addView(menu);
    }));
    rig.editor().setParameter(qoredtest::kSwitch, 1.0f);
    // Repeats the value on the menu after the editor's parameter has changed, so that the next
    // drawing fetches the text anew.
    menu->setValue(1);
    rig.picture();
    char expected[256] = {};
    // The expected text comes from the editor itself, so the test does not depend on its wording.
    // The check below rules out an empty text, which would match a menu that shows nothing.
    rig.editor().getParameterDisplayText(qoredtest::kSwitch, expected, sizeof expected, 1, -1);
    ASSERT_STRNE(expected, "");
    EXPECT_STREQ(menu->getDisplayText(), expected);
    EXPECT_STRNE(menu->getDisplayText(), "second entry");
    EXPECT_FALSE(menu->hasMouseoverTooltip());

    // Too narrow for the value text: shortened with an ellipsis, offering the tooltip.
    menu->setViewSize(CRect(0, 0, 12, 20));
    // A new size alone is not relied on to refit the text; a value has to arrive first.
    menu->setValue(1);
    rig.picture();
    const std::string shown = menu->getDisplayText();
    ASSERT_GE(shown.size(), std::strlen("\u2026"));
    EXPECT_EQ(shown.substr(shown.size() - std::strlen("\u2026")), "\u2026") << shown;
    // Shorter than the full text plus an ellipsis means that at least one byte of the value text
    // was dropped, not merely an ellipsis appended.
    EXPECT_LT(shown.size(), std::strlen(expected) + std::strlen("\u2026"));
    EXPECT_TRUE(menu->hasMouseoverTooltip());
}

// ---- the filter-slope menu ------------------------------------------------------------------

TEST(FilterSlopeMenu, NumberAndUnitInTwoColoursEndingAtTheRightEdge) {
    struct Case {
        const char* name;
        bool disabled, midiLearn, linked;
        std::uint32_t number, unit;
    };
    // Learn and disabled paint both parts in a single colour. The disabled row has learn switched
    // on too, which shows that disabled wins here as well.
    const Case cases[] = {
        {"plain", false, false, false, 0x5785A6, 0x2E6288},
        {"linked has no colour of its own", false, false, true, 0x5785A6, 0x2E6288},
        {"learn", false, true, false, 0x489660, 0x489660},
        {"disabled", true, true, false, 0x8B3A0F, 0x8B3A0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        nOptionMenuFilterSlope* menu = nullptr;
        const CRect box(20, 10, 260, 50);
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            menu = new nOptionMenuFilterSlope(box, nullptr, 9, montserrat(), 0, 0, 28.0f);
            // Entry 1 is the 12 dB slope, which is why the widths below are measured for "12" and
            // "dB/Oct".
            menu->setValue(1);
            frame.addView(menu);
        }));
        ASSERT_EQ(menu->getNbEntries(), 8);
        EXPECT_EQ(menu->getEntry(0)->getTitle(), "6 dB/Oct");
        EXPECT_EQ(menu->getEntry(7)->getTitle(), "48 dB/Oct");
        menu->setDisabled(c.disabled);
        menu->setMIDILearn(c.midiLearn);
        menu->setLinked(c.linked);
        const auto picture = rig.picture();
        // Measured at the size passed to the constructor. The layout is worked out backwards from
        // the right edge at 260: with w1 = 32 and w2 = 90 the unit would start at 170 and the
        // number at 138.
        const float w1 = widthOf("12", 28), w2 = widthOf("dB/Oct", 28);
        const float split = box.right - w2;
        EXPECT_GT(countColour(*picture, CRect(box.right - w1 - w2, 10, split, 50), c.number), 10);
        EXPECT_GT(countColour(*picture, CRect(split, 10, box.right, 50), c.unit), 10);
        // Only meaningful with two different colours; in the other rows the unit's own pixels
        // would be counted as the number's.
        if (c.number != c.unit) {
            EXPECT_EQ(countColour(*picture, CRect(split + 1, 10, box.right, 50), c.number), 0);
            // Equal counts for the whole box and for the unit's part mean that no unit-coloured
            // pixel lies in the number's part. The one-column margin allows for rounding at the
            // split.
            EXPECT_EQ(countColour(*picture, box, c.unit),
                      countColour(*picture, CRect(split - 1, 10, box.right, 50), c.unit));
        }
        const auto [left, right] = inkColumns(*picture, box, 0);
        // The scan excludes column 260, so the last ink may fall on 257, 258 or 259.
        EXPECT_GE(right, int(box.right) - 3) << "right aligned: the unit ends at the edge";
        EXPECT_LT(right, int(box.right));
        EXPECT_GE(left, int(box.right - w1 - w2) - 1);
    }
}

// ---- the tree of JSON menus -----------------------------------------------------------------

TEST(JSONMenuTree, OnlyTheMenuOfTheNodeKeepsATickAndAForeignNodeClearsThemAll) {
    auto document = std::shared_ptr<const cJSON>(
        parseJson(R"({"a":{"b":{"c":1}},"other":2})").release(), JsonDeleter());
    // This and the pointers below point into the document and own nothing; they are valid only as
    // long as something holds the document.
    const cJSON* a = jsonMember(document.get(), "a");
    const cJSON* b = jsonMember(a, "b");
    const cJSON* c = jsonMember(b, "c");
    const cJSON* other = jsonMember(document.get(), "other");
    // Three levels: top (node a) > middle (node b) > bottom (node c), each with 3 entries, the
    // submenu on entry 2.
    auto* top = new CJSONMenu(CRect(0, 0, 50, 20), nullptr, 1, a, document);
    // Only the top menu is handed the document; the two below get just their node and rely on the
    // top one to keep it alive.
    auto* middle = new CJSONMenu(CRect(), nullptr, 2, b);
    auto* bottom = new CJSONMenu(CRect(), nullptr, 3, c);
    for (CJSONMenu* m : {top, middle, bottom}) {
        m->addEntry("x");
        m->addEntry("y");
    }
    top->addEntry(middle, "more");
    // Drops the creator's reference once the parent menu has the submenu. The test goes on using
    // middle and bottom, which therefore live only as long as the menu above them.
    middle->forget();
    middle->addEntry(bottom, "more");
    bottom->addEntry("z");
    bottom->forget();
    // Writes one digit per entry, then the current index, for top, middle and bottom in turn:
    // "010/1" is a menu with only entry 1 ticked and current, "000/-1" one with no tick and no
    // choice.
    auto ticks = [&] {
        std::string s;
        for (CJSONMenu* m : {top, middle, bottom}) {
            for (int i = 0; i < m->getNbEntries(); ++i) s += m->isCheckEntry(i) ? '1' : '0';
            s += "/" + std::to_string(m->getCurrentIndex()) + " ";
        }
        return s;
    };
    // Starts with a tick in each of the three menus, so the first check can tell clearing from
    // never having ticked.
    for (CJSONMenu* m : {top, middle, bottom}) m->checkEntryAlone(0);

    top->checkEntryForNode(c, 1);
    EXPECT_EQ(ticks(), "000/-1 000/-1 010/1 ");
    top->checkEntryForNode(b, 0);
    EXPECT_EQ(ticks(), "000/-1 100/0 000/-1 ");
    top->checkEntryForNode(b, 9);  // no such entry there: nothing stays ticked
    EXPECT_EQ(ticks(), "000/-1 000/-1 000/-1 ");
    // Puts a tick back first; after the previous step all was already clear, and the foreign node
    // would have nothing to remove.
    top->checkEntryForNode(a, 2);
    top->checkEntryForNode(other, 1);
    EXPECT_EQ(ticks(), "000/-1 000/-1 000/-1 ");

    // The menu keeps the document alive after everyone else let go.
    const std::weak_ptr<const cJSON> watch = document;
    // Drops the test's own reference, leaving the one in the top menu. The weak pointer watches
    // without keeping the document alive.
    document.reset();
    EXPECT_FALSE(watch.expired());
    // Reads the key name out of the document's own memory, so it depends on the document still
    // being there.
    EXPECT_EQ(top->getJSONNode()->string, std::string("a"));
    // Releases the last reference to the document. The submenu pointers and the node pointers must
    // not be used after this.
    delete top;
    EXPECT_TRUE(watch.expired());
}

// ---- what the layout's elements build -------------------------------------------------------

TEST(MenuElementRows, ConstructorsGiveTheElementDefaults) {
    // The rows build their controls directly, outside any frame; the open editor is there for the
    // last row, which takes it as an argument.
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const float size = standardTextSize.load();
    {
        SCOPED_TRACE("nOptionMenu");
        nOptionMenu m(CRect(0, 0, 90, 20), nullptr, 5, montserrat(), 1, 0xFF8BAFC6u, size, 0x8000,
                      nullptr, 0x8B3A0F, 0x5785A6, false);
        addEntriesFromText(&m, "OFF\\n-\\nON");
        EXPECT_EQ(m.getNbEntries(), 3);
        // A separator is an entry of its own, which is why the count above is 3 for two choices.
        EXPECT_TRUE(m.getEntry(1)->isSeparator());
        EXPECT_EQ(m.getAlignment(), 1);
        EXPECT_EQ(m.getTextSize(), 14);
        EXPECT_EQ(m.getStyle(), 0x8000);
        EXPECT_EQ(m.getColour(), 0xFF8BAFC6u);
        EXPECT_EQ(m.getDisabledColour(), 0x8B3A0Fu);
        EXPECT_EQ(m.getGlyphColour(), 0x5785A6u);
        EXPECT_FALSE(m.getShowGlyph());
        EXPECT_FALSE(m.isFitting());
        // With no tooltip tag given, the control's own tag is used.
        EXPECT_EQ(m.getTooltipTag(), 5);
        EXPECT_TRUE(m.isTypeOf("COptionMenu"));
    }
    {
        SCOPED_TRACE("nOptionMenuFilterSlope");
        nOptionMenuFilterSlope m(CRect(0, 0, 90, 20), nullptr, 12, montserrat(), 0, 0, 11.9f);
        EXPECT_EQ(m.getAlignment(), 2);
        EXPECT_EQ(m.getTextSize(), 11) << "the size is truncated";
        EXPECT_EQ(m.getStyle(), 0x8000);
        EXPECT_EQ(m.getColour(), 0x5785A6u);
        EXPECT_EQ(m.getDisabledColour(), 0x8B3A0Fu);
        EXPECT_EQ(m.getEditor(), nullptr);
    }
    {
        SCOPED_TRACE("CPresetSubMenu");
        nQorPresetSubMenu m(CRect(0, 0, 90, 20), nullptr, 3);
        EXPECT_EQ(m.getStyle(), 0);
        EXPECT_EQ(m.getFolderPath(), "");
        // Setting a text on this menu has no effect; the check below still reads an empty one.
        m.setText("ignored");
        EXPECT_STREQ(m.getText(), "");
        EXPECT_TRUE(m.isTypeOf("CPresetSubMenu"));
    }
    {
        SCOPED_TRACE("CPresetMenu");
        // Declared before the menu that is given its address, so it is destroyed after it.
        CDIB strip(96 * 6, 8, true);
        CPresetMenu m(CRect(0, 0, 100, 14), nullptr, 30, &strip, 0, nullptr);
        EXPECT_EQ(m.getStyle(), 1024);
        EXPECT_FALSE(m.isHighlightOn());
        EXPECT_FALSE(m.isStrongOn());
        const CEQText& name = *m.getNameText();
        EXPECT_EQ(name.getColour(), 0xC0C0C0u);
        EXPECT_FALSE(name.getNumberSplit());
        EXPECT_TRUE(name.getStripNumberOnEntry());
        EXPECT_TRUE(name.getShortenToFit());
        EXPECT_TRUE(name.getNotifyAfterEntry());
        // The name text covers the whole of the menu's rectangle.
        EXPECT_EQ(name.getViewSize(), CRect(0, 0, 100, 14));
    }
    {
        SCOPED_TRACE("CTTPresetMenu");
        CTTPresetMenu m(CRect(0, 0, 100, 14), nullptr, 31, 0, getTrueTypeFont("Montserrat-Bold"));
        EXPECT_EQ(m.getStyle(), 1024);
        const CTTText& text = *m.getNameText();
        // The text carries a tag of its own and not the menu's 31, so the two can be told apart by
        // tag.
        EXPECT_EQ(text.getTag(), 3519);
        EXPECT_EQ(text.getEditor(), nullptr);
        EXPECT_EQ(text.getAlignment(), 1);
        EXPECT_EQ(text.getTextSize(), 9);
        EXPECT_EQ(text.getNumberColour(), 0x87A7BFu);
        EXPECT_EQ(text.getUnitColour(), 0x2E6288u);
        EXPECT_FALSE(text.getToggleWithLast());
        EXPECT_EQ(text.getCoarseScale(), 1.0);
        EXPECT_EQ(text.getFineScale(), 0.1);
        EXPECT_EQ(text.getStepCount(), 0);
        EXPECT_FALSE(text.getNumberSplit());
    }
    {
        SCOPED_TRACE("MidiPortSelect");
        MidiPortSelectControl row(CRect(0, 0, 300, 20), nullptr, 4, nullptr, &rig.editor(),
                                  montserrat(), "Sysex In", 120, nullptr);
        // Without a menu the caption is the row's only view, hence the count of 1 below.
        EXPECT_EQ(row.getMenu(), nullptr);
        EXPECT_EQ(row.getTag(), 4);
        EXPECT_EQ(row.getValue(), 0.0f);
        EXPECT_EQ(row.getNbViews(), 1);
        EXPECT_EQ(row.getColonX(), 120.0f);
        // The row appends two spaces and the colon to the caption it is given; the caption's box
        // ends at the colon position of 120.
        EXPECT_EQ(row.getCaption()->getText(), "Sysex In  :");
        EXPECT_EQ(row.getCaption()->getViewSize(), CRect(0, 0, 120, 20));
        EXPECT_EQ(row.getCaption()->getFontSize(), 14);
    }
}

}  // namespace
