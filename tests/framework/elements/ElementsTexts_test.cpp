// Texts, labels, pages, containers, faders, meters and markers over the element layout: the
// class each element builds, its tag, and what every value it passes does to the widget.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ElementLayout.h"
#include "core/FrameworkTags.h"
#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CViewContainer.h"
#include "kit/gui/ControlStyles.h"
#include "tables/nTableContainer.h"
#include "widgets/CMeterText.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CVU.h"
#include "widgets/CaliperSlider.h"
#include "widgets/LineFader.h"
#include "widgets/nDarken.h"
#include "widgets/nFader.h"
#include "widgets/nPage.h"
#include "widgets/nPageSelect.h"
#include "widgets/nResizeBox.h"
#include "widgets/nSection.h"
#include "widgets/nSectionLabel.h"
#include "widgets/nSeparator.h"
#include "widgets/nTiled.h"
#include "widgets/nToolTips.h"
#include "widgets/roundEdgedFrame.h"

namespace {

using elementtest::ElementLayout;
using qoredtest::kCoarse;
using qoredtest::kLevel;
using qoredtest::kOctave;
using qoredtest::kSemitone;
using qoredtest::kSwitch;

// These numbers pick the page that element() searches and picture() draws, so they must agree with
// the page numbers in the layout itself.
constexpr int kTextsPage = 30;
constexpr int kContainersPage = 31;
constexpr int kFadersPage = 32;

// The views the editor keeps of its layout.
struct RecordedViews : QorEd {
    // Forming the member pointer through the derived struct satisfies the access check for a
    // protected member. Its type is still a pointer to a member of the base, so it can be applied
    // to an editor that is not a RecordedViews.
    static nPage* setupPageOf(QorEd& editor) { return editor.*(&RecordedViews::setupPage); }
    static nToolTips* toolTipsOf(QorEd& editor) { return editor.*(&RecordedViews::toolTipsView); }
};

// The font checks below compare pointers, not names or glyphs. They hold as long as
// getTrueTypeFont returns the same object for the same name.
TrueTypeFont* controlFont() {
    return getTrueTypeFont("Montserrat-Bold");
}

// One element of a page: where it is, its tag, and what it must have become.
struct Case {
    // Goes into SCOPED_TRACE, so a failure inside the shared helpers still names the element it
    // came from.
    const char* what;
    // The key by which element() finds the view on its page. A rectangle moved in the layout has
    // to be moved here too, or the lookup finds nothing.
    CRect rect;
    // Compared when the view is a CControl or an nPage. For other classes the value is not looked
    // at, so a tag that matters there needs its own check in the lambda.
    std::int32_t tag;
    // May throw std::bad_cast through as(); check() turns that into a test failure.
    std::function<void(CView&)> check;
};

// Casts to the class a case expects and throws when the view is something else. A function that
// returns a reference cannot use ASSERT, which needs a void return, so the exception takes its
// place. A subclass of T passes as well; expectExactly rules that out where it matters.
template <typename T>
T& as(CView& view) {
    T* typed = dynamic_cast<T*>(&view);
    if (!typed) throw std::bad_cast();
    return *typed;
}

// The element layout with the case check of this file.
class TextElements : public ElementLayout {
protected:
    // Looks up each case's view, compares the tag, then runs the case's own checks. A missing view
    // ends the whole run, while a view of the wrong class is reported and the loop goes on with
    // the next case.
    void check(int pageNumber, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CView* view = element(pageNumber, c.rect);
            // Fatal because the lines below dereference the view. It returns from check() alone,
            // so the calling test continues after the call and the remaining cases are not run.
            ASSERT_NE(view, nullptr);
            if (auto* control = dynamic_cast<CControl*>(view)) {
                EXPECT_EQ(control->getTag(), c.tag);
            }
            // Asked separately from the CControl cast, so a page's tag is compared whether or not
            // the page is also a control.
            if (auto* page = dynamic_cast<nPage*>(view)) {
                EXPECT_EQ(page->getTag(), c.tag);
            }
            try {
                // Expectations that fail in here are not exceptions. The catch below handles
                // nothing but a failed cast from as().
                c.check(*view);
            } catch (const std::bad_cast&) {
                // Non-fatal, so one wrongly built element does not hide the results of those after
                // it. typeid on the dereferenced view gives its dynamic class, the one the layout
                // really built.
                ADD_FAILURE() << "built another class: " << typeid(*view).name();
            }
        }
    }
};

// Checks what the parameter texts on this page have in common, whatever element built them; step
// size, step count and the hidden unit differ and stay with the cases. Alignment is 0 for left, 1
// for centred and 2 for right.
void expectParameterText(const CTTText& text, std::int32_t alignment, std::int32_t size,
                         std::uint32_t number, std::uint32_t unit) {
    EXPECT_EQ(text.getTextFont(), controlFont());
    EXPECT_EQ(text.getAlignment(), alignment);
    EXPECT_EQ(text.getTextSize(), size);
    EXPECT_EQ(text.getNumberColour(), number);
    EXPECT_EQ(text.getUnitColour(), unit);
    EXPECT_FALSE(text.getToggleWithLast());
    EXPECT_DOUBLE_EQ(text.getCoarseScale(), 1.0);
    // Compared as a double. A scale held as a float would come back as about 0.1000000015 and
    // fail, since EXPECT_DOUBLE_EQ allows a difference of just a few units in the last place.
    EXPECT_DOUBLE_EQ(text.getFineScale(), 0.1);
    // Holds even for the text that hides its unit and for the one whose unit shares the number's
    // colour. Neither setting turns the two-part drawing off.
    EXPECT_TRUE(text.isTwoPart());
}

// Compares a label's complete set of values. Spacing defaults to 0 because a single case,
// BigText3, closes up its letters; the vertical offset is expected to be 0 for all of them.
void expectLabel(const CStaticTextLabel& label, const char* text, std::int32_t alignment,
                 std::int32_t size, std::uint32_t colour, float spacing = 0.0f) {
    EXPECT_EQ(label.getText(), text);
    EXPECT_EQ(label.getFont(), controlFont());
    EXPECT_EQ(label.getAlignment(), alignment);
    EXPECT_EQ(label.getFontSize(), size);
    // The packed number has to match in full, top byte included. 0x484848 and 0xFF484848 are
    // different values here, so a label that made its colour opaque would fail.
    EXPECT_EQ(label.getColour(), colour);
    EXPECT_FLOAT_EQ(label.getLetterSpacing(), spacing);
    EXPECT_FLOAT_EQ(label.getVerticalOffset(), 0.0f);
}

// Leaves the title's own text out and compares the highlighted part, font, size and both colours.
// A case that cares about the full text checks it separately.
void expectTitle(CView& view, const char* highlight, std::int32_t size, std::uint32_t colour,
                 std::uint32_t highlightColour) {
    auto& title = as<CTitleLabel>(view);
    EXPECT_EQ(title.getHighlightText(), highlight);
    EXPECT_EQ(title.getFont(), controlFont());
    EXPECT_EQ(title.getTitleFontSize(), size);
    EXPECT_EQ(title.getTitleColour(), colour);
    EXPECT_EQ(title.getHighlightColour(), highlightColour);
}

// Checks the raw text and the number of lines it splits into. A backslash ends a line and a
// trailing one adds no empty line: "QorEdTest 1.02\" counts as 1, while "First line\Second
// line\Third line" counts as 3.
void expectDisplay(CView& view, const std::string& text, std::size_t lines) {
    auto& display = as<nTextDisplay>(view);
    EXPECT_EQ(display.getText(), text);
    EXPECT_EQ(nTextDisplay::splitLines(display.getText()).size(), lines);
    EXPECT_EQ(display.getFont(), controlFont());
    EXPECT_FLOAT_EQ(display.getFontSize(), 12.0f);
    EXPECT_EQ(display.getColour(), 0xFFFFFFu);
}

// Only the class itself, not a subclass.
template <typename T>
void expectExactly(CView& view) {
    // typeid of a reference to a polymorphic object gives the object's real class, so this fails
    // for a subclass that as() would accept.
    EXPECT_EQ(typeid(view), typeid(T)) << typeid(view).name();
}

TEST_F(TextElements, TextsAndLabelsPassTheirValues) {
    PlugBase& plug = *product.plug;
    // The expected step is worked out from the parameter instead of being written as a number: one
    // step above the minimum, in normalised form. It equals the size of a step as long as the
    // minimum itself normalises to 0.
    const float coarseStep = plug.plainToNormalized(
        kCoarse, plug.getParameterMin(kCoarse) + float(plug.getParameterStepMultiple(kCoarse)));
    // A precondition of the first case. If kCoarse had no steps, comparing the step counts would
    // pass on 0 and prove nothing.
    ASSERT_NE(plug.getParameterNumSteps(kCoarse), 0);
    ASSERT_EQ(plug.getParameterNumSteps(kLevel), 0);

    const std::vector<Case> cases = {
        {"CTTText, aligntype absent: centred, number and unit apart", CRect(20, 20, 180, 44),
         kCoarse,
         [&](CView& v) {
             auto& text = as<CTTText>(v);
             expectExactly<CTTText>(v);
             expectParameterText(text, 1, 15, 0xFF8BAFC6u, 0xFF4CA0DFu);
             EXPECT_FLOAT_EQ(text.getStepSize(), coarseStep);
             EXPECT_EQ(text.getStepCount(), plug.getParameterNumSteps(kCoarse));
             EXPECT_FALSE(text.getHideUnit());
         }},
        {"CTTText isText 1, aligntype 1: right, unit in the number's colour",
         CRect(200, 20, 360, 44), kCoarse,
         [](CView& v) { expectParameterText(as<CTTText>(v), 2, 15, 0xFF8BAFC6u, 0xFF8BAFC6u); }},
        {"CTTTextMini: small, stepless, unit hidden", CRect(380, 20, 500, 44), kSemitone,
         [](CView& v) {
             auto& text = as<CTTText>(v);
             // Both colours have a zero top byte, unlike the 0xFF of the CTTText cases, and must
             // come through that way. The unit's colour is still passed although the unit is
             // hidden.
             expectParameterText(text, 1, 10, 0x4E9ACCu, 0x2E6288u);
             EXPECT_FLOAT_EQ(text.getStepSize(), 0.0f);
             EXPECT_EQ(text.getStepCount(), 0);
             EXPECT_TRUE(text.getHideUnit());
         }},
        {"TextParam align 2: a stepless name at the standard size", CRect(520, 20, 680, 44),
         kOctave,
         [](CView& v) {
             auto& text = as<CNameTTText>(v);
             // Size 14 is what the cases call the standard size; the plain CTTText uses 15. The
             // unit colour is the same as that of CTTTextMini.
             expectParameterText(text, 2, 14, 0xFF8BAFC6u, 0x2E6288u);
             EXPECT_FLOAT_EQ(text.getStepSize(), 0.0f);
             EXPECT_EQ(text.getStepCount(), 0);
         }},
        {"BigText", CRect(20, 70, 380, 110), -1,
         [](CView& v) {
             // Needed beside expectLabel, which takes a base reference and would accept an
             // nSectionLabel just as well.
             expectExactly<CStaticTextLabel>(v);
             expectLabel(as<CStaticTextLabel>(v), "Big Text", 1, 26, 0x484848u);
         }},
        {"BigText2: size 25", CRect(400, 70, 760, 110), -1,
         [](CView& v) { expectLabel(as<CStaticTextLabel>(v), "Big Text Two", 1, 25, 0x484848u); }},
        {"BigText3: letters one point closer", CRect(780, 70, 1140, 110), -1,
         [](CView& v) {
             expectLabel(as<CStaticTextLabel>(v), "Big Text Three", 1, 26, 0x484848u, -1.0f);
         }},
        {"StaticTextLabel col 0x808080: the packed number unchanged", CRect(20, 130, 280, 154), -1,
         [](CView& v) {
             expectExactly<CStaticTextLabel>(v);
             expectLabel(as<CStaticTextLabel>(v), "Grey label, left", 0, 15, 0x00808080u);
         }},
        {"StaticTextLabel without col: the default colour", CRect(300, 130, 560, 154), -1,
         [](CView& v) {
             expectLabel(as<CStaticTextLabel>(v), "Default colour, centred", 1, 15, 0xFFBE8F57u);
         }},
        {"StaticTextLabelFS2: the standard size", CRect(580, 130, 840, 154), -1,
         [](CView& v) {
             expectLabel(as<CStaticTextLabel>(v), "Standard size, right", 2, 14, 0xFF4CA0DFu);
         }},
        {"StaticTextLabelW", CRect(860, 130, 1120, 154), -1,
         [](CView& v) { expectLabel(as<CStaticTextLabel>(v), "White label", 0, 15, 0xE0E0E0u); }},
        {"StaticTextLabelMini", CRect(20, 170, 280, 194), -1,
         [](CView& v) { expectLabel(as<CStaticTextLabel>(v), "Mini label", 1, 15, 0x848484u); }},
        {"StaticTitleLabel with its colours", CRect(300, 170, 560, 194), -1,
         [](CView& v) {
             // The highlight is a piece of the title: "LIGHT" is the fifth to ninth letter of
             // "HIGHLIGHTED TITLE".
             expectTitle(v, "LIGHT", 15, 0xFFE0E0E0u, 0xFF4CA0DFu);
             EXPECT_EQ(as<CTitleLabel>(v).getText(), "HIGHLIGHTED TITLE");
         }},
        {"StaticTitleLabel without col: no default colour", CRect(580, 170, 840, 194), -1,
         [](CView& v) { expectTitle(v, "", 15, 0u, 0u); }},
        {"StaticTitleLabelFS2: the standard size", CRect(860, 170, 1120, 194), -1,
         [](CView& v) { expectTitle(v, "small", 14, 0xFFC0C0C0u, 0xFFBE8F57u); }},
        {"SectionLabel: its value and its colour made opaque", CRect(20, 220, 220, 244), kSemitone,
         [&](CView& v) {
             auto& label = as<nSectionLabel>(v);
             EXPECT_EQ(label.getLabelValue(), 2);
             // The kit colour carries an alpha of 255, whereas the label's text colour, checked
             // below, keeps its zero top byte. The two colours go through different handling.
             EXPECT_EQ(label.getBackgroundColour(), CColor(0x16, 0x2E, 0x40, 255));
             EXPECT_EQ(label.getListener(), product.editor);
             expectLabel(label, "Section label", 1, 12, 0x848484u);
         }},
        {"ToolTips: the help bar, recorded", CRect(240, 220, 640, 244), -1,
         [&](CView& v) {
             auto& bar = as<nToolTips>(v);
             // Compares addresses: the editor must hold this very view, not merely one of the same
             // class.
             EXPECT_EQ(RecordedViews::toolTipsOf(*product.editor), &bar);
             EXPECT_STREQ(bar.getText().c_str(), "Tooltips");
             EXPECT_EQ(bar.getColour(), 0xFF808080u);
             EXPECT_EQ(bar.getFontSize(), 15);
             EXPECT_EQ(bar.getFont(), controlFont());
         }},
        {"nTextDisplay: a line per backslash", CRect(20, 270, 380, 345), -1,
         [](CView& v) { expectDisplay(v, "First line\\Second line\\Third line", 3); }},
        // The product's name and the version, then the text; a backslash in it is a third line.
        {"AboutText", CRect(400, 270, 760, 345), -1,
         [](CView& v) {
             // The whole string is compared, so changing the test product's name or version means
             // changing this case and the next one.
             expectDisplay(v, "QorEdTest 1.02\\Built for tests\\with a third line", 3);
         }},
        {"AboutText without text: only name and version", CRect(780, 270, 1140, 345), -1,
         [](CView& v) { expectDisplay(v, "QorEdTest 1.02\\", 1); }},
    };
    // The lambdas capture coarseStep and plug by reference, so the cases have to run while this
    // test's locals are alive, as they do here.
    check(kTextsPage, cases);
}

TEST_F(TextElements, PagesAndContainersPassTheirValues) {
    const std::vector<Case> cases = {
        {"nPage fill 0x030303: filled opaque", CRect(20, 20, 280, 140), -1,
         [](CView& v) {
             auto& page = as<nPage>(v);
             expectExactly<nPage>(v);
             EXPECT_FALSE(page.getTransparency());
             EXPECT_EQ(page.getBackgroundColor(), CColor(3, 3, 3, 255));
             EXPECT_TRUE(page.isVisible());
         }},
        {"nPage without fill: transparent", CRect(300, 20, 560, 140), -1,
         [](CView& v) { EXPECT_TRUE(as<nPage>(v).getTransparency()); }},
        {"nPageR: transparent", CRect(20, 160, 280, 280), -1,
         [](CView& v) {
             auto& page = as<nPageR>(v);
             EXPECT_TRUE(page.getTransparency());
             EXPECT_EQ(page.getPageNumber(), 0);
         }},
        {"nDraggablePage: the background bitmap", CRect(300, 160, 560, 280), -1,
         [](CView& v) {
             auto& page = as<nDraggablePageTiled>(v);
             // Bitmaps are compared by pointer, which relies on getCachedBitmap handing out the
             // same object for the same number.
             EXPECT_EQ(page.getBackground(), getCachedBitmap(101));
             EXPECT_EQ(page.getPageNumber(), 0);
         }},
        {"nPageSelect val 1", CRect(580, 160, 700, 200), kSwitch,
         [&](CView& v) {
             auto& select = as<nPageSelect>(v);
             expectExactly<nPageSelect>(v);
             EXPECT_EQ(select.getPageNumber(), 1);
             EXPECT_EQ(select.getListener(), product.editor);
         }},
        {"nRoundFrame: opaque kit colours, corners and radius", CRect(720, 160, 920, 280), -1,
         [](CView& v) {
             auto& frame = as<roundEdgedFrame>(v);
             // Both sides are packed with toUint32, so the check does not depend on the order in
             // which CColor stores its channels.
             EXPECT_EQ(frame.getStroke(), CColor(0x8B, 0xAF, 0xC6, 255).toUint32());
             EXPECT_EQ(frame.getFill(), CColor(0x1A, 0x2A, 0x3A, 255).toUint32());
             // The corners are a set of bits; 3 is 1 + 2, so the two lowest flags are set.
             EXPECT_EQ(frame.getCornerFlags(), 3);
             EXPECT_EQ(frame.getRadius(), 8);
         }},
        {"nTiled: takes presses", CRect(940, 160, 1160, 180), -1,
         [](CView& v) {
             auto& tiled = as<nTiled>(v);
             EXPECT_EQ(tiled.getBackground(), getCachedBitmap(910));
             // Click-through and mouse-enabled are opposites in both nTiled cases: a tile that
             // lets clicks through must have its mouse switched off, and this one must keep it on.
             EXPECT_FALSE(tiled.isClickThrough());
             EXPECT_TRUE(tiled.getMouseEnabled());
         }},
        {"nTiled clickthru written bare: takes no mouse", CRect(940, 200, 1160, 220), -1,
         [](CView& v) {
             auto& tiled = as<nTiled>(v);
             EXPECT_TRUE(tiled.isClickThrough());
             EXPECT_FALSE(tiled.getMouseEnabled());
         }},
        {"Section colour 1453632: the decimal number's colour", CRect(20, 300, 280, 460), kSemitone,
         [](CView& v) {
             auto& section = as<nSection>(v);
             // The attribute is read as decimal: 1453632 = 22 * 65536 + 46 * 256 + 64, which gives
             // the channels 0x16, 0x2E and 0x40. The next case writes the same colour in
             // hexadecimal and ends up black.
             EXPECT_EQ(section.getColour(), CColor(0x16, 0x2E, 0x40, 255));
             EXPECT_EQ(section.getPageNumber(), 0);
             EXPECT_FLOAT_EQ(section.getValue(), 0.0f);
             EXPECT_TRUE(section.getTransparency());
             EXPECT_TRUE(section.isVisible());
             EXPECT_FALSE(section.isDarkened());
         }},
        {"Section colour 0x162e40: reads as 0, black", CRect(300, 300, 560, 460), -1,
         [](CView& v) { EXPECT_EQ(as<nSection>(v).getColour(), CColor(0, 0, 0, 255)); }},
        {"Separator colour 8421504: opaque grey", CRect(580, 300, 1160, 304), -1,
         [](CView& v) {
             // 8421504 is 128 * 65536 + 128 * 256 + 128, so all three channels are 0x80.
             EXPECT_EQ(as<nSeparator>(v).getLineColour(), CColor(0x80, 0x80, 0x80, 255));
         }},
        {"TableContainer: the heading band", CRect(580, 320, 1160, 460), kLevel,
         [&](CView& v) {
             auto& container = as<nTableContainer>(v);
             // Checked here so that the tag is covered whatever the container derives from, as
             // check() compares tags for controls and nPages alone.
             EXPECT_EQ(container.getTag(), kLevel);
             EXPECT_EQ(container.getListener(), product.editor);
             EXPECT_EQ(container.getFont(), controlFont());
             EXPECT_FLOAT_EQ(container.getHeaderHeight(), 25.0f);
             EXPECT_FLOAT_EQ(container.getHeadingTop(), 4.0f);
             // A packed number, not a CColor. Read from the lowest byte up it is 0x16, 0x2E, 0x40
             // and then 0xFF, the same channels as the section colour above, in an order that is
             // easy to get backwards.
             EXPECT_EQ(container.getHeaderColour(), 0xFF402E16u);
         }},
        {"nDarken: a hidden veil that keeps the mouse", CRect(20, 480, 280, 540), kSwitch,
         [](CView& v) {
             auto& veil = as<nDarken>(v);
             expectExactly<nDarken>(v);
             // 0xCC is 204 of 255, a veil that is 80 percent opaque; with grey 0 it darkens
             // towards black.
             EXPECT_EQ(veil.getVeilAlpha(), 0xCC);
             EXPECT_EQ(veil.getGrey(), 0);
             // Clickable and hidden are separate states. The veil is built hidden, yet already set
             // to take clicks.
             EXPECT_TRUE(veil.isClickable());
             EXPECT_FALSE(veil.isVisible());
         }},
        {"nGrey: the bypass overlay", CRect(300, 480, 560, 540), kSwitch,
         [](CView& v) {
             auto& overlay = as<nBypassOverlay>(v);
             EXPECT_EQ(overlay.getText(), "BYPASSED");
             EXPECT_EQ(overlay.getTextColour(), 0xFF481313u);
             EXPECT_TRUE(overlay.isClickThrough());
         }},
    };
    check(kContainersPage, cases);

    // The top page's fill=0x0b1720 as an opaque kit colour.
    ASSERT_NE(topPage(), nullptr);
    // 0x0b1720 splits into 0x0B, 0x17 and 0x20, with alpha 255 added. These checks run even when a
    // case above has failed.
    EXPECT_EQ(topPage()->getBackgroundColor(), CColor(0x0B, 0x17, 0x20, 255));
    EXPECT_FALSE(topPage()->getTransparency());
}

// Every nPage tagged kGUISetup, in build order.
void setupPages(CViewContainer* container, std::vector<nPage*>& into) {
    // Walks the tree depth first and takes a page before looking inside it, so a setup page nested
    // in another comes after its parent. The container passed in is not tested itself.
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (auto* page = dynamic_cast<nPage*>(view); page && page->getTag() == kGUISetup)
            into.push_back(page);
        // Not an else branch: a page is a container too, so one that was just added is searched as
        // well.
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) setupPages(inner, into);
    }
}

// Several pages carry the setup tag, but the editor keeps a single pointer. This pins down that
// each one built replaces the one before.
TEST_F(TextElements, TheLastSetupPageBuiltIsTheEditorsSetupPage) {
    CView* first = element(kContainersPage, CRect(580, 20, 840, 140));
    CView* second = element(kContainersPage, CRect(860, 20, 1120, 140));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // as() throws outside check() here, so a view of another class ends this test with an uncaught
    // std::bad_cast, which GoogleTest reports as a failure.
    EXPECT_EQ(as<nPage>(*first).getBackgroundColor(), CColor(0x20, 0x20, 0x20, 255));

    std::vector<nPage*> pages;
    setupPages(topPage(), pages);
    // With a single page, first and last would be the same and the test could not tell which one
    // wins. The bound is a minimum because setup pages elsewhere in the layout count too.
    ASSERT_GE(pages.size(), 2u);
    // Compared with the last page found in the tree, not with second, since a later page of the
    // layout may hold another setup page.
    EXPECT_EQ(RecordedViews::setupPageOf(*product.editor), pages.back());
    EXPECT_NE(RecordedViews::setupPageOf(*product.editor), first);
}

TEST_F(TextElements, FadersMetersAndMarkersPassTheirValues) {
    // Bitmap 101 serves as the meters' font strip as well as the faders' handle. The lambdas
    // capture this pointer by reference and run before the test returns.
    CDIB* meterFont = getCachedBitmap(101);
    const std::vector<Case> cases = {
        {"LineFader: horizontal, its two colours", CRect(20, 20, 220, 36), kLevel,
         [](CView& v) {
             auto& fader = as<SLineFader>(v);
             EXPECT_EQ(fader.getStyle(), kLeft | kHorizontal);
             EXPECT_FALSE(fader.isBipolar());
             EXPECT_EQ(fader.getBackColour(), 0xFF090B0Du);
             // The top byte is 0 here but 0xFF in the back colour above; each number is expected
             // exactly as packed.
             EXPECT_EQ(fader.getLineColour(), 0x50A1DDu);
             EXPECT_TRUE(fader.getDrawnMarkers().empty());
         }},
        {"LineFader bipolar written bare", CRect(240, 20, 440, 36), kCoarse,
         [](CView& v) { EXPECT_TRUE(as<SLineFader>(v).isBipolar()); }},
        {"VLineFader: vertical", CRect(460, 20, 476, 220), kLevel,
         [](CView& v) {
             auto& fader = as<SLineFader>(v);
             EXPECT_EQ(fader.getStyle(), 0x42);
             EXPECT_FALSE(fader.isBipolar());
         }},
        {"nFader: vertical, its handle", CRect(500, 20, 540, 220), kLevel,
         [](CView& v) {
             auto& fader = as<nFader>(v);
             expectExactly<nFader>(v);
             EXPECT_EQ(fader.getStyle(), 0x42);
             EXPECT_EQ(fader.getHandleBitmap(), getCachedBitmap(101));
             EXPECT_TRUE(fader.getSnapMarkers().empty());
         }},
        {"nFaderH: horizontal, its handle", CRect(560, 20, 760, 60), kLevel,
         [](CView& v) {
             auto& fader = as<nFaderH>(v);
             EXPECT_TRUE(fader.isHorizontal());
             EXPECT_EQ(fader.getHandleBitmap(), getCachedBitmap(101));
         }},
        {"nLogo val 3: bitmaps 910 and 911, the second at scale 2", CRect(560, 80, 640, 100),
         kSwitch,
         [](CView& v) {
             auto& logo = as<nLogo>(v);
             EXPECT_EQ(logo.getPageNumber(), 3);
             EXPECT_EQ(logo.getNormalBitmap(), getCachedBitmap(910));
             // The logo holds two bitmaps of its own. The scale of 2 belongs to the second, so
             // swapping them would fail both pointer checks.
             EXPECT_EQ(logo.getHiResBitmap(), getCachedBitmap(911));
             EXPECT_FLOAT_EQ(logo.getHiResBitmap()->getScale(), 2.0f);
         }},
        // The test product's kCoarse runs from -24 to 24.
        {"CaliperSlider: the tag's range, label, rtl and zoom tag", CRect(20, 60, 100, 300),
         kCoarse,
         [](CView& v) {
             auto& slider = as<CaliperSlider>(v);
             expectExactly<CaliperSlider>(v);
             // The range comes from the parameter behind the tag, so changing kCoarse's limits in
             // the test product changes this case and the next.
             EXPECT_FLOAT_EQ(slider.getMinDb(), -24.0f);
             EXPECT_FLOAT_EQ(slider.getMaxDb(), 24.0f);
             EXPECT_TRUE(slider.isMirrored());
             EXPECT_EQ(slider.getLabel(), "TRIM");
             EXPECT_EQ(slider.getZoomTag(), kOctave);
         }},
        {"TintableCaliperSlider without label, rtl or zoomtag", CRect(120, 60, 200, 300), kCoarse,
         [](CView& v) {
             auto& slider = as<TintableCaliperSlider>(v);
             EXPECT_FLOAT_EQ(slider.getMinDb(), -24.0f);
             EXPECT_FLOAT_EQ(slider.getMaxDb(), 24.0f);
             EXPECT_FALSE(slider.isMirrored());
             // Without a label attribute the slider is not left blank; it shows this text in place
             // of a given one such as "TRIM".
             EXPECT_EQ(slider.getLabel(), "COARSE");
             // A slider without a zoom tag holds -1, while a meter without one holds 0. The two
             // must not be mixed up when testing for absence.
             EXPECT_EQ(slider.getZoomTag(), -1);
         }},
        {"RedLine: the marker colour, tag 0, no mouse", CRect(240, 60, 242, 300), 0,
         [](CView& v) {
             auto& marker = as<nVerticalMarker>(v);
             EXPECT_EQ(marker.getLineColour(), CColor(0x4A, 0x21, 0x0C, 255));
             EXPECT_FALSE(marker.getMouseEnabled());
         }},
        {"CVU: no zoom tag, level mode", CRect(800, 20, 900, 280), kLevel,
         [&](CView& v) {
             auto& meter = as<CVU>(v);
             EXPECT_EQ(meter.getFontStrip(), meterFont);
             EXPECT_EQ(meter.zoomTag, 0);
             EXPECT_FALSE(meter.gainReductionMode);
         }},
        {"CVUGR: its zoom tag, gain-reduction mode", CRect(920, 20, 1020, 280), kLevel,
         [&](CView& v) {
             auto& meter = as<CVU>(v);
             EXPECT_EQ(meter.getFontStrip(), meterFont);
             // The zoom tag and the gain-reduction mode are what set this meter apart from the
             // plain CVU, whose tag is 0 and whose mode is off.
             EXPECT_EQ(meter.zoomTag, kSwitch);
             EXPECT_TRUE(meter.gainReductionMode);
         }},
        {"CVUOut: as CVU", CRect(1040, 20, 1140, 280), kLevel,
         [&](CView& v) {
             auto& meter = as<CVU>(v);
             EXPECT_EQ(meter.getFontStrip(), meterFont);
             EXPECT_EQ(meter.zoomTag, 0);
             EXPECT_FALSE(meter.gainReductionMode);
         }},
        {"CMeterText: the meter font", CRect(800, 300, 900, 320), kLevel,
         [&](CView& v) { EXPECT_EQ(as<CMeterText>(v).getStrip(), meterFont); }},
        {"nResizeBoxXY: both resize tags", CRect(1060, 780, 1084, 804), kGUIResize,
         [](CView& v) { EXPECT_EQ(as<nResizeBoxXY>(v).getSecondTag(), kGUIResizeY); }},
        {"nResizeBox tagged kTpLevel: still kGUIResize", CRect(1100, 780, 1124, 804), kGUIResize,
         [](CView& v) { as<nResizeBox>(v); }},
        {"nResizeBox", CRect(1140, 780, 1164, 804), kGUIResize,
         [](CView& v) { as<nResizeBox>(v); }},
    };
    check(kFadersPage, cases);
}

TEST_F(TextElements, PicturesOfThePages) {
    product.idleCycle();  // the controls take their parameters' values
    for (const auto& [number, file] : {std::pair{kTextsPage, "elements-texts.png"},
                                       std::pair{kContainersPage, "elements-containers.png"},
                                       std::pair{kFadersPage, "elements-faders.png"}}) {
        SCOPED_TRACE(file);
        // The picture belongs to the caller and is freed at the end of each round, unlike the
        // cached bitmaps above, which are held as plain pointers.
        const std::unique_ptr<CDIB> image = picture(number, file);
        // Fatal, as the next line reads the image. A page that yields none also ends the test
        // before the later pages are drawn.
        ASSERT_NE(image, nullptr);
        EXPECT_GT(image->getWidth(), 0);
    }
}

}  // namespace
