// What each layout element of these widgets builds: the constructor call the element implies
// gives the element's stated class, tag and defaults.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "LabelFixture.h"
#include "editor/EditorGlobals.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/nDarken.h"
#include "widgets/nResizeBox.h"
#include "widgets/nSectionLabel.h"
#include "widgets/nSeparator.h"
#include "widgets/nToolTips.h"

namespace {

using labeltest::LabelFixture;

using ElementRows = LabelFixture;

// Builds a view from each table row's constructor call, checks its type names and runs the row's
// own check. It then clones the view with newCopy and runs the same check again, so a default that
// the copy loses fails the row as surely as a wrong constructor argument. The call and its
// expected values sit side by side in one row and must be changed together. The closures capture
// the rectangle, font and listener locals by reference, which holds because the loop runs before
// those locals go out of scope.
TEST_F(ElementRows, EachElementsConstructorCallGivesItsStatedDefaults) {
    const CRect r(0, 0, 120, 24);
    const TrueTypeFont* f = font_;
    CControlListener* none = nullptr;
    // The type is a name for isTypeOf and need not be the class that make creates: the title rows
    // name CStaticTextLabel for a CTitleLabel, and DumpOverlay names nDarken for an
    // nBypassOverlay. The exact class is established by the dynamic_cast inside check.
    struct Row {
        const char* element;
        const char* type;
        std::function<CView*()> make;
        std::function<void(CView&)> check;
    };
    // A cast to a reference throws std::bad_cast on the wrong class, so a row that builds the
    // wrong thing fails instead of reading through a null pointer.
    auto label = [](CView& v) -> CStaticTextLabel& { return dynamic_cast<CStaticTextLabel&>(v); };
    // Tag, listener, background and vertical offset are fixed here because they are the same for
    // the rows that use this helper; the four parameters are what differs between them. Comparing
    // the floats exactly works because 0 and -1 have exact representations.
    auto expectLabel = [&](CView& v, int align, int size, std::uint32_t colour, float spacing) {
        auto& l = label(v);
        EXPECT_EQ(l.getTag(), -1);
        EXPECT_EQ(l.getListener(), nullptr);
        EXPECT_EQ(l.getBackground(), nullptr);
        EXPECT_EQ(l.getAlignment(), align);
        EXPECT_EQ(l.getFontSize(), size);
        EXPECT_EQ(l.getColour(), colour);
        EXPECT_EQ(l.getLetterSpacing(), spacing);
        EXPECT_EQ(l.getVerticalOffset(), 0.0f);
        // The font is compared by address, so the label and its copy must both refer to the
        // fixture's font object and not to an equal one.
        EXPECT_EQ(l.getFont(), f);
    };
    // The colours are expected back exactly as passed, top byte included: 0xFFBE8F57 keeps its FF
    // and 0x808080 keeps its 00.
    const Row rows[] = {
        // align="2", col="0": the default caption colour.
        {"StaticTextLabel", "CStaticTextLabel",
         [&] { return new CStaticTextLabel(r, "Cutoff", f, 2, 15, 0xFFBE8F57u, 0.0f, 0.0f); },
         [&](CView& v) { expectLabel(v, 2, 15, 0xFFBE8F57u, 0.0f); }},
        {"StaticTextLabelFS2", "CStaticTextLabel",
         [&] { return new CStaticTextLabel(r, "Cutoff", f, 0, 14, 0x808080u, 0.0f, 0.0f); },
         [&](CView& v) { expectLabel(v, 0, 14, 0x808080u, 0.0f); }},
        {"StaticTextLabelW", "CStaticTextLabel",
         [&] { return new CStaticTextLabel(r, "W", f, 0, 15, 0xE0E0E0u, 0.0f, 0.0f); },
         [&](CView& v) { expectLabel(v, 0, 15, 0xE0E0E0u, 0.0f); }},
        {"StaticTextLabelMini", "CStaticTextLabel",
         [&] { return new CStaticTextLabel(r, "m", f, 1, 15, 0x848484u, 0.0f, 0.0f); },
         [&](CView& v) { expectLabel(v, 1, 15, 0x848484u, 0.0f); }},
        {"BigText", "CStaticTextLabel",
         [&] { return new CStaticTextLabel(r, "B", f, 1, 26, 0x484848u, 0.0f, 0.0f); },
         [&](CView& v) { expectLabel(v, 1, 26, 0x484848u, 0.0f); }},
        {"BigText2", "CStaticTextLabel",
         [&] { return new CStaticTextLabel(r, "B", f, 1, 25, 0x484848u, 0.0f, 0.0f); },
         [&](CView& v) { expectLabel(v, 1, 25, 0x484848u, 0.0f); }},
        {"BigText3", "CStaticTextLabel",
         [&] { return new CStaticTextLabel(r, "B", f, 1, 26, 0x484848u, -1.0f, 0.0f); },
         [&](CView& v) { expectLabel(v, 1, 26, 0x484848u, -1.0f); }},
        {"StaticTitleLabel", "CStaticTextLabel",
         [&] {
             // The first colour is for the title, the second for the highlighted part.
             return new CTitleLabel(r, "TOBRACE EDITOR", "EDITOR", f, 15, 0x808080u, 0xBE8F57u);
         },
         [&](CView& v) {
             auto& t = dynamic_cast<CTitleLabel&>(v);
             // The base's drawing fields stay 0; the title draws with its own.
             expectLabel(v, 0, 0, 0u, 0.0f);
             EXPECT_EQ(t.getText(), "TOBRACE EDITOR");
             // The highlight is kept as a second string beside the whole text, which still
             // contains it.
             EXPECT_EQ(t.getHighlightText(), "EDITOR");
             EXPECT_EQ(t.getTitleFontSize(), 15);
             EXPECT_EQ(t.getTitleColour(), 0x808080u);
             EXPECT_EQ(t.getHighlightColour(), 0xBE8F57u);
         }},
        {"StaticTitleLabelFS2", "CStaticTextLabel",
         [&] { return new CTitleLabel(r, "T", "", f, 14, 0x808080u, 0xBE8F57u); },
         [&](CView& v) { EXPECT_EQ(dynamic_cast<CTitleLabel&>(v).getTitleFontSize(), 14); }},
        {"nTextDisplay", "nTextDisplay",
         [&] { return new nTextDisplay(r, 77, "a\\b", f, 12.0f, 0, 0, 0xFFFFFFu); },
         [&](CView& v) {
             auto& d = dynamic_cast<nTextDisplay&>(v);
             EXPECT_EQ(d.getTag(), 77);
             EXPECT_EQ(d.getFontSize(), 12.0f);
             EXPECT_EQ(d.getColour(), 0xFFFFFFu);
             EXPECT_FALSE(d.getCentred());
             EXPECT_FALSE(d.getVerticallyCentred());
             // The display takes no mouse input even though it is given a tag.
             EXPECT_FALSE(d.getMouseEnabled());
         }},
        {"AboutText", "nTextDisplay",
         [&] {
             // The check reads the text back after this call has ended, so the display must hold
             // its own characters: product, space, version, backslash, then the last argument.
             return new nTextDisplay(r, 78, aboutText("Tobrace", "1.02", "x").c_str(), f, 12.0f, 0,
                                     0, 0xFFFFFFu);
         },
         [&](CView& v) { EXPECT_EQ(dynamic_cast<nTextDisplay&>(v).getText(), "Tobrace 1.02\\x"); }},
        {"ToolTips", "CStaticTextLabel", [&] { return new nToolTips(r, 3600, f); },
         [&](CView& v) {
             auto& t = dynamic_cast<nToolTips&>(v);
             EXPECT_EQ(t.getTag(), 3600);
             // The bar keeps two texts: the label text it is built with, and the shown text, which
             // is empty until something sets it.
             EXPECT_EQ(t.getText(), "Tooltips");
             EXPECT_STREQ(t.getShownText(), "");
             // The size comes from a shared setting and is read again here, so the row holds only
             // while nothing changes that setting between construction and check.
             EXPECT_EQ(t.getFontSize(), int(largeTextSize.load()));
             EXPECT_EQ(t.getColour(), 0xFF808080u);
             EXPECT_EQ(t.getAlignment(), 0);
             EXPECT_TRUE(t.getShowIcon());
             EXPECT_FALSE(t.getBoxed());
             EXPECT_EQ(t.getTextAlignment(), 0);
             EXPECT_EQ(std::uint32_t(t.getIconColour()), 0xFF808080u);
         }},
        {"LayerCount", "CStaticTextLabel",
         [&] {
             auto* t = new nToolTips(r, 3822, f);
             // The ToolTips row shows that the icon is on by default, so finding it off in the
             // copy proves that newCopy carries the setter's change over.
             t->setShowIcon(false);
             t->setTextAlignment(0);
             return t;
         },
         [&](CView& v) {
             auto& t = dynamic_cast<nToolTips&>(v);
             EXPECT_EQ(t.getTag(), 3822);
             EXPECT_FALSE(t.getShowIcon());
         }},
        {"nResizeBox", "nResizeBox", [&] { return new nResizeBox(r, none); },
         [&](CView& v) {
             auto& g = dynamic_cast<nResizeBox&>(v);
             // No tag is passed in; the grip brings 3506 itself.
             EXPECT_EQ(g.getTag(), 3506);
             EXPECT_FALSE(g.getDisabled());
             EXPECT_EQ(g.getBackground(), nullptr);
         }},
        {"nResizeBoxXY", "nResizeBoxXY", [&] { return new nResizeBoxXY(r, none); },
         [&](CView& v) {
             auto& g = dynamic_cast<nResizeBoxXY&>(v);
             EXPECT_EQ(g.getTag(), 3506);
             // The two-way grip has one tag for each direction: getTag keeps the first, and the
             // second is held separately.
             EXPECT_EQ(g.getSecondTag(), 3507);
         }},
        {"DumpOverlay", "nDarken",
         [&] { return new nBypassOverlay(r, 3844, f, 0xFF4CA0DFu, "DUMP IN PROGRESS...", false); },
         [&](CView& v) {
             auto& o = dynamic_cast<nBypassOverlay&>(v);
             EXPECT_EQ(o.getTag(), 3844);
             EXPECT_EQ(o.getText(), "DUMP IN PROGRESS...");
             EXPECT_EQ(o.getTextColour(), 0xFF4CA0DFu);
             EXPECT_FALSE(o.isClickThrough());
             // Alpha and grey are not arguments here, unlike in the nDarken row; the overlay
             // supplies 128 for both.
             EXPECT_EQ(o.getVeilAlpha(), 128);
             EXPECT_EQ(o.getGrey(), 128);
             EXPECT_FALSE(o.isVisible());
             EXPECT_TRUE(o.getTransparency());
             // With click-through off the mouseable area is as wide as the view, although the
             // overlay starts hidden.
             EXPECT_EQ(o.getMouseableArea().getWidth(), r.getWidth());
         }},
        {"nGrey", "nDarken",
         [&] { return new nBypassOverlay(r, 12, f, 0xFF481313u, "BYPASSED", true); },
         [&](CView& v) {
             auto& o = dynamic_cast<nBypassOverlay&>(v);
             EXPECT_TRUE(o.isClickThrough());
             // Click-through works by leaving the mouseable area empty, so that no point can hit
             // the overlay.
             EXPECT_TRUE(o.getMouseableArea().isEmpty());
             EXPECT_EQ(o.getTextColour(), 0xFF481313u);
         }},
        {"nDarken", "nDarken", [&] { return new nDarken(r, 9, none, 204, 0, true); },
         [&](CView& v) {
             auto& d = dynamic_cast<nDarken&>(v);
             EXPECT_EQ(d.getTag(), 9);
             EXPECT_EQ(d.getVeilAlpha(), 204);
             EXPECT_EQ(d.getGrey(), 0);
             EXPECT_TRUE(d.isClickable());
             EXPECT_FALSE(d.isVisible());
             // Hiding the veil does not empty its area; visibility and mouseable area are
             // separate.
             EXPECT_FALSE(d.getMouseableArea().isEmpty());
         }},
        // colour="4858124": 0x4A210C written in decimal.
        {"Separator", "nSeparator", [&] { return new nSeparator(r, 4858124u); },
         [&](CView& v) {
             auto& s = dynamic_cast<nSeparator&>(v);
             EXPECT_EQ(s.getTag(), -1);
             // The decimal number splits into 74 * 65536 + 33 * 256 + 12, giving red 74, green 33
             // and blue 12. The alpha of 255 is not in the number and is added by the separator.
             EXPECT_EQ(s.getLineColour().toUint32(), CColor(0x4A, 0x21, 0x0C, 255).toUint32());
         }},
        {"RedLine", "nVerticalMarker",
         [&] { return new nVerticalMarker(r, CColor(74, 33, 12, 255)); },
         [&](CView& v) {
             auto& m = dynamic_cast<nVerticalMarker&>(v);
             // Unlike the separator, whose tag is -1, the marker has tag 0.
             EXPECT_EQ(m.getTag(), 0);
             EXPECT_FALSE(m.getMouseEnabled());
             EXPECT_EQ(m.getLineColour().toUint32(), CColor(74, 33, 12, 255).toUint32());
         }},
        // colour="102030" (hexadecimal), value="4".
        {"SectionLabel", "CStaticTextLabel",
         [&] { return new nSectionLabel(r, none, 3700, 4, "OSC", f, 0x102030u); },
         [&](CView& v) {
             auto& s = dynamic_cast<nSectionLabel&>(v);
             EXPECT_EQ(s.getTag(), 3700);
             EXPECT_EQ(s.getLabelValue(), 4);
             EXPECT_EQ(s.getText(), "OSC");
             // Alignment, font size and text colour are not passed in; they are the section
             // label's own.
             EXPECT_EQ(s.getAlignment(), 1);
             EXPECT_EQ(s.getFontSize(), 12);
             EXPECT_EQ(s.getColour(), 0x848484u);
             EXPECT_EQ(s.getBackgroundColour().toUint32(),
                       CColor(0x10, 0x20, 0x30, 255).toUint32());
         }},
    };
    for (const Row& row : rows) {
        // Names the element in any failure message, since all rows share the same assertion lines.
        SCOPED_TRACE(row.element);
        std::unique_ptr<CView> view(row.make());
        // A failed ASSERT leaves the whole test, so later rows are not run; going on would
        // dereference null below.
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isTypeOf(row.type));
        EXPECT_TRUE(view->isTypeOf("CControl"));
        row.check(*view);
        // The copy is of the same class with the same defaults.
        std::unique_ptr<CView> copy(view->newCopy());
        ASSERT_NE(copy, nullptr);
        row.check(*copy);
    }
}

}  // namespace
