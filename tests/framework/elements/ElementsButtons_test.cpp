// The button elements over the element layout: the class each builds, its tag, and what every
// attribute (or its absence) turns into, read back through the widgets; then the colours the
// text buttons really draw, the drag button's data source, and one picture of each page.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ElementLayout.h"
#include "core/FrameworkTags.h"
#include "editor/EditorCaches.h"
#include "framework/Elements.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CDropSource.h"
#include "widgets/CMovieButton3.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DrawingServices.h"
#include "widgets/MuteButton.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nDragButton.h"
#include "widgets/nKickButton.h"
#include "widgets/nPage.h"
#include "widgets/nSCListenSelector.h"
#include "widgets/nStrokedTTKickButton.h"
#include "widgets/nStrokedTextValueButton.h"
#include "widgets/nTiledButton.h"

namespace {

using elementtest::ElementLayout;

constexpr int kTextPage = 20;  // text buttons and selector strips
constexpr int kIconPage = 21;  // icon, momentary and bitmap-faced buttons

constexpr std::uint32_t kValueBlue = 0xFF8BAFC6u;
constexpr std::uint32_t kGrey = 0xFF808080u;

// An element's rectangle as the layout writes it.
CRect box(float x, float y, float width, float height) {
    // CRect holds edges while the layout writes a size, so box(20, 20, 200, 24) becomes left 20,
    // top 20, right 220, bottom 44.
    return CRect(x, y, x + width, y + height);
}

// The kit colour word of 0xRRGGBB, opaque.
std::uint32_t kit(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Building the word through CColor keeps the expectations free of any assumption about the
    // kit's channel order. Stroke and fill colours are compared this way; text colours are
    // compared as plain hexadecimal words.
    return CColor(red, green, blue, 255).toUint32();
}

std::string textOf(const char* text) {
    // A std::string must not be built from a null pointer, so a missing text becomes a visible
    // marker that also reads well in a failure message.
    return text ? text : "<none>";
}

using Effect = std::function<void(CView&)>;

// Checks that the view is exactly a T (not a base or a subclass), then its effects.
template <typename T, typename Check>
Effect exactly(Check check) {
    // The check is copied into the returned function, but whatever it captured by reference is
    // not, so those variables must outlive the call.
    return [check](CView& view) {
        // typeid on a reference to a polymorphic object gives its real class. When it differs, the
        // assertion leaves this lambda before the static_cast below, which is only valid for a T.
        ASSERT_EQ(typeid(view), typeid(T)) << "built " << typeid(view).name();
        check(static_cast<T&>(view));
    };
}

// One row of the big table. Page and rectangle find the view, the shared loop checks the tag and
// the listener, and the effect checks what is particular to the class.
struct Case {
    const char* element;  // what the layout writes, for the failure message
    int page;
    CRect rect;
    std::int32_t tag;
    Effect effect;
};

class ElementsButtons : public ElementLayout {
protected:
    // The brightest colour (0xRRGGBB, largest channel sum) the view draws over a black ground.
    static std::uint32_t brightestColour(CView& view) {
        // Renders the view alone into an image and scans the pixels inside its rectangle.
        const CRect r = view.getViewSize();
        // The image starts at the page's origin, since the view draws at its own page position.
        // For box(20, 20, 200, 24) it is 221 x 45 pixels, one more each way than the far edges.
        CDIB image(static_cast<int>(r.right) + 1, static_cast<int>(r.bottom) + 1, false);
        // On black, a blended edge pixel can only be darker than the text's full colour, which is
        // why the brightest pixel stands for that colour.
        image.fill(0xFF000000u);
        {
            // The inner block ends the context's life before the pixels are read.
            COffscreenContext context(&image);
            view.draw(&context);
        }
        std::uint32_t brightest = 0;
        // Starting below zero makes the first pixel count even when it is black, so a view that
        // draws nothing yields 0.
        int brightestSum = -1;
        for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y)
            for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
                // The top byte is dropped so the result compares directly with 0xRRGGBB values.
                const std::uint32_t pixel = image.getPixel(x, y) & 0xFFFFFFu;
                const int sum =
                    int(pixel >> 16 & 0xFF) + int(pixel >> 8 & 0xFF) + int(pixel & 0xFF);
                // For 0x8BAFC6 the sum is 139 + 175 + 198 = 512, against 384 for 0x808080. The
                // strict comparison keeps the first of several equally bright pixels.
                if (sum > brightestSum) {
                    brightestSum = sum;
                    brightest = pixel;
                }
            }
        return brightest;
    }
};

TEST_F(ElementsButtons, EachElementBuildsItsClassWithTheValuesItsAttributesGive) {
    const TrueTypeFont* font = elementFont();
    // Without this check, the font comparisons in the rows would also pass when both sides were
    // null.
    ASSERT_NE(font, nullptr);
    // The editor seen through its DragDataProvider base, which is the pointer type the drag
    // button's provider is compared with.
    DragDataProvider* editorSource = product.editor;
    // The rows compare bitmap pointers, so a button passes only if it holds this same cached
    // object, not merely an equal picture.
    CBitmap* bitmap101 = getCachedBitmap(101);
    ASSERT_NE(bitmap101, nullptr);

    // The tiled buttons' faces are the two halves of the 80 x 40 strip 2020.
    const auto halvesOfStrip = [](const nTiledButton& button) {
        // Both faces must be full width and half the strip's height: 40 / 2 = 20. A missing face
        // ends only this helper, not the whole test.
        for (const CDIB* face : {button.getOnFace(), button.getOffFace()}) {
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->getWidth(), 80);
            EXPECT_EQ(face->getHeight(), 20);
        }
    };

    // The table is built inside the test because many effects capture the font, the bitmap, the
    // editor pointer and the helper above by reference. They run in the loop at the end, while
    // those locals still exist.
    const std::vector<Case> cases = {
        // ---- Text buttons
        {"CTextValueButton without col, aligntype -1, align 6", kTextPage, box(20, 20, 200, 24),
         qoredtest::kSwitch, exactly<CTextValueButton>([&](CTextValueButton& b) {
             EXPECT_EQ(textOf(b.getText()), "PLAIN OFF");
             EXPECT_EQ(textOf(b.getOnText()), "PLAIN ON");
             EXPECT_EQ(b.getFont(), font);
             // With aligntype -1 the text sits at the left, and the separate align value 6 comes
             // back as the x offset below.
             EXPECT_EQ(b.getAlignment(), kTextLeft);
             EXPECT_EQ(b.getXOffset(), 6);
             // Without col the on state has the value blue and the off state the grey, both as
             // words whose top byte is 0xFF.
             EXPECT_EQ(b.getOnColour(), kValueBlue);
             EXPECT_EQ(b.getOffColour(), kGrey);
             EXPECT_FALSE(b.getToggleOff());
         })},
        {"CTextValueButton col=0x808080", kTextPage, box(240, 20, 200, 24), qoredtest::kSwitch,
         exactly<CTextValueButton>([](CTextValueButton& b) {
             EXPECT_EQ(b.getOnColour(), 0x00808080u);  // passed on unchanged: top byte 0
             // In this element col reaches the on state only. The off state keeps its default
             // 0xFF808080, so the two words differ although their red, green and blue agree.
             EXPECT_EQ(b.getOffColour(), kGrey);
             EXPECT_EQ(b.getAlignment(), kTextCentre);
             EXPECT_EQ(b.getXOffset(), 0);
         })},
        {"CTextValueButton bright=1", kTextPage, box(460, 20, 200, 24), qoredtest::kSwitch,
         exactly<CTextValueButton>([](CTextValueButton& b) {
             EXPECT_EQ(b.getOnColour(), kValueBlue);
             // bright changes the off state alone, from 0xFF808080 to 0x848484 with a zero top
             // byte. The on colour stays the default.
             EXPECT_EQ(b.getOffColour(), 0x848484u);
             EXPECT_EQ(b.getAlignment(), kTextRight);
         })},
        {"CTextValueButton2 col=0x4ca0df", kTextPage, box(680, 20, 200, 24), qoredtest::kSwitch,
         exactly<CTextValueButton>([](CTextValueButton& b) {
             EXPECT_EQ(textOf(b.getText()), "SAME OFF");
             // Here col sets both states, unlike in CTextValueButton, where the off state keeps
             // its grey.
             EXPECT_EQ(b.getOnColour(), 0x4CA0DFu);
             EXPECT_EQ(b.getOffColour(), 0x4CA0DFu);
             EXPECT_FALSE(b.getToggleOff());
         })},
        {"CTextValueButtonD (text and col not read)", kTextPage, box(900, 20, 200, 24),
         qoredtest::kSwitch, exactly<CTextValueButton>([](CTextValueButton& b) {
             // The texts are a single space, not null and not the layout's text, so a change that
             // started reading the attribute would show here.
             EXPECT_EQ(textOf(b.getText()), " ");
             EXPECT_EQ(textOf(b.getOnText()), " ");
             EXPECT_EQ(b.getAlignment(), kTextCentre);
             EXPECT_EQ(b.getXOffset(), 0);
             EXPECT_EQ(b.getOnColour(), kValueBlue);
             // Both states share one colour, and toggle-off is set, whereas the plain button has
             // two colours and toggle-off clear.
             EXPECT_EQ(b.getOffColour(), kValueBlue);
             EXPECT_TRUE(b.getToggleOff());
         })},
        {"CTextValueKickButton (align and bright not read)", kTextPage, box(20, 70, 200, 24),
         kGUIUndo, exactly<CTextValueKickButton>([&](CTextValueKickButton& b) {
             EXPECT_EQ(textOf(b.getText()), "KICK");
             EXPECT_EQ(textOf(b.getOnText()), "KICKED");
             EXPECT_EQ(b.getFont(), font);
             // Alignment and offset are fixed for this element: whatever the layout writes in
             // align, the text stays at the right with offset 0.
             EXPECT_EQ(b.getAlignment(), kTextRight);
             EXPECT_EQ(b.getXOffset(), 0);
             EXPECT_EQ(b.getOnColour(), 0x5785A6u);
             // The off colour is 0x848484 although bright is not read, so for this element that
             // grey is the fixed value.
             EXPECT_EQ(b.getOffColour(), 0x848484u);
         })},
        {"DashSeparatedValues align 0", kTextPage, box(240, 70, 200, 24), qoredtest::kSwitch,
         exactly<CDashSeparatedTextValueButton>([&](CDashSeparatedTextValueButton& b) {
             // The trailing space belongs to the prefix and must survive reading. It is what
             // separates "MODE" from the value after it.
             EXPECT_EQ(textOf(b.getPrefix()), "MODE ");
             EXPECT_EQ(textOf(b.getFirstText()), "POLY");
             EXPECT_EQ(textOf(b.getSecondText()), "MONO");
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getFontSize(), 14.0f);
             EXPECT_EQ(b.getLayout(), 0);
             EXPECT_EQ(b.getHighlightColour(), kValueBlue);
             EXPECT_EQ(b.getDimColour(), kGrey);
             // Both states have the same base colour here; the pair that differs is the highlight
             // and dim colours above.
             EXPECT_EQ(b.getOnColour(), 0x5785A6u);
             EXPECT_EQ(b.getOffColour(), 0x5785A6u);
             EXPECT_FALSE(b.getToggleOff());
         })},
        {"DashSeparatedValues align 2 without prefix", kTextPage, box(460, 70, 200, 24),
         qoredtest::kSwitch,
         exactly<CDashSeparatedTextValueButton>([](CDashSeparatedTextValueButton& b) {
             // A missing prefix is a null pointer, not an empty string, so it is compared directly
             // rather than through textOf.
             EXPECT_EQ(b.getPrefix(), nullptr);
             EXPECT_EQ(textOf(b.getFirstText()), "LEFT");
             EXPECT_EQ(textOf(b.getSecondText()), "RIGHT");
             EXPECT_EQ(b.getLayout(), 2);
         })},
        {"ctextvaluebutton (another case)", kTextPage, box(680, 70, 200, 24), qoredtest::kSwitch,
         exactly<CTextValueButton>([](CTextValueButton& b) {
             EXPECT_EQ(textOf(b.getText()), "ANY CASE");
             // The on text is null here, not a copy of the off text. Code that reads it has to
             // allow for that.
             EXPECT_EQ(b.getOnText(), nullptr);
             EXPECT_EQ(b.getOnColour(), kValueBlue);
         })},
        {"nStrokedTextValueButton fontsize 12, bare dualcolour and toggleoff, highlight 2",
         kTextPage, box(20, 120, 200, 28), qoredtest::kSwitch,
         exactly<nStrokedTextValueButton>([&](nStrokedTextValueButton& b) {
             EXPECT_EQ(textOf(b.getText()), "STROKED");
             EXPECT_EQ(textOf(b.getOnText()), "STROKED ON");
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getAlignment(), kTextCentre);
             EXPECT_EQ(b.getXOffset(), 0);
             EXPECT_EQ(b.getOnColour(), kValueBlue);
             EXPECT_EQ(b.getOffColour(), 0xFFCCCCCCu);  // dualcolour written bare reads set
             EXPECT_TRUE(b.getToggleOff());             // as does toggleoff
             EXPECT_EQ(b.getCornerFlags(), 3);
             EXPECT_EQ(b.getTextOffset(), -2);
             // Stroke and fill are kit colour words, so the expected values go through kit(),
             // while the text colours above are plain words.
             EXPECT_EQ(b.getStrokeColour(), kit(0x57, 0x85, 0xA6));
             EXPECT_EQ(b.getFillColour(), kit(0x0B, 0x17, 0x20));
             EXPECT_EQ(b.getHighlightBar(), 1);  // a flag: any non-zero value is 1
             EXPECT_EQ(b.getFontSize(), 12);
         })},
        {"nStrokedTextValueButton without fontsize, dualcolour=1, toggleoff=false", kTextPage,
         box(240, 120, 200, 28), qoredtest::kSwitch,
         exactly<nStrokedTextValueButton>([](nStrokedTextValueButton& b) {
             EXPECT_EQ(b.getFontSize(), 0);  // used as given
             EXPECT_EQ(b.getOnText(), nullptr);
             // Without a true dualcolour the off text takes the same blue as the on text, instead
             // of the light grey 0xFFCCCCCC seen in the row above.
             EXPECT_EQ(b.getOffColour(), kValueBlue);  // the value 1 reads false
             EXPECT_FALSE(b.getToggleOff());
             EXPECT_EQ(b.getAlignment(), kTextLeft);
             EXPECT_EQ(b.getXOffset(), 8);
             EXPECT_EQ(b.getCornerFlags(), 1);
             EXPECT_EQ(b.getTextOffset(), 0);
             EXPECT_EQ(b.getHighlightBar(), 0);
             EXPECT_EQ(b.getStrokeColour(), kit(0x4C, 0xA0, 0xDF));
             EXPECT_EQ(b.getFillColour(), kit(0x16, 0x2E, 0x40));
         })},
        {"nStrokedTextValueButtonFS1 (fontsize not read)", kTextPage, box(460, 120, 200, 28),
         kGUIPresetPage, exactly<nStrokedTextValueButton>([](nStrokedTextValueButton& b) {
             // The size comes from the element's name, not from the attribute: the FS1 form gives
             // 15 and the FS2 form 14. The selector strips further down follow the same rule.
             EXPECT_EQ(b.getFontSize(), 15);
             EXPECT_EQ(b.getHighlightBar(), 1);
             EXPECT_EQ(b.getOffColour(), 0xFFCCCCCCu);
             EXPECT_EQ(b.getCornerFlags(), 3);
             EXPECT_EQ(b.getStrokeColour(), kit(0x0B, 0x17, 0x20));
         })},
        {"nStrokedTextValueButtonFS2 (fontsize not read)", kTextPage, box(680, 120, 200, 28),
         kGUIPresetPage, exactly<nStrokedTextValueButton>([](nStrokedTextValueButton& b) {
             EXPECT_EQ(b.getFontSize(), 14);
             EXPECT_EQ(b.getHighlightBar(), 0);
             EXPECT_EQ(b.getOffColour(), kValueBlue);
             EXPECT_EQ(b.getCornerFlags(), 2);
         })},
        {"QorSelectorButtonStripFS1 with bare highlightTop", kTextPage, box(20, 180, 420, 28),
         qoredtest::kOctave, exactly<QorSelectorButtonStrip>([&](QorSelectorButtonStrip& s) {
             EXPECT_EQ(s.getButtonCount(), 3);
             // The labels are compared as a whole vector, which checks their number and order too.
             // The space inside "PART MIXER" does not split the label.
             EXPECT_EQ(s.getLabels(), (std::vector<std::string>{"PART MIXER", "PART EDIT", "KIT"}));
             EXPECT_EQ(s.getFont(), font);
             EXPECT_EQ(s.getFontSize(), 15);
             EXPECT_EQ(s.getOnTextColour(), 0xFFCCCCCCu);
             EXPECT_EQ(s.getOffTextColour(), kValueBlue);
             // The face colour is the same for chosen and unchosen buttons, while their text
             // colours differ.
             EXPECT_EQ(s.getOffFaceColour(), 0xFF0B1720u);
             EXPECT_EQ(s.getOnFaceColour(), 0xFF0B1720u);
             // highlightTop written bare counts as set and gives mode 1; the FS2 strip below has
             // mode 0.
             EXPECT_EQ(s.getHighlightMode(), 1);
             EXPECT_EQ(s.getLabelOffset(), 0.0f);
         })},
        {"QorSelectorButtonStripFS2, numbuttons in lower case, fewer labels than buttons",
         kTextPage, box(460, 180, 420, 28), qoredtest::kSemitone,
         exactly<QorSelectorButtonStrip>([](QorSelectorButtonStrip& s) {
             EXPECT_EQ(s.getButtonCount(), 4);
             // The list is filled up to the number of buttons: three labels for four buttons leave
             // an empty string as the fourth, so each button has a label entry.
             EXPECT_EQ(s.getLabels(), (std::vector<std::string>{"INSERT", "CHORUS", "REVERB", ""}));
             EXPECT_EQ(s.getFontSize(), 14);
             EXPECT_EQ(s.getHighlightMode(), 0);
         })},

        // ---- Icon, momentary and bitmap-faced buttons
        {"nBypassButton", kIconPage, box(20, 20, 40, 28), qoredtest::kSwitch,
         exactly<nBypassButton>([&](nBypassButton& b) {
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getFontSize(), 18);
             EXPECT_EQ(b.getOnColour(), 0xC7C7C7u);
             EXPECT_EQ(b.getOffColour(), 0xC7C7C7u);
             // The icon has one colour in both states; it is the background that changes,
             // 0xFF134816 when off and 0xFF131348 when on.
             EXPECT_EQ(b.getOffBackground(), 0xFF134816u);
             EXPECT_EQ(b.getOnBackground(), 0xFF131348u);
         })},
        {"nLinkButton", kIconPage, box(80, 20, 40, 28), qoredtest::kSwitch,
         exactly<nLinkIconButton>([&](nLinkIconButton& b) {
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getOnColour(), kValueBlue);
             EXPECT_EQ(b.getUnlinkedColour(), kGrey);
         })},
        {"nSCListenSelector", kIconPage, box(140, 20, 40, 28), qoredtest::kCoarse,
         exactly<nSCListenSelector>([&](nSCListenSelector& s) { EXPECT_EQ(s.getFont(), font); })},
        {"DragButton without fontsize", kIconPage, box(200, 20, 160, 28), kGUILoad,
         exactly<nDragButton>([&](nDragButton& b) {
             EXPECT_EQ(b.getText(), "DRAG ME");
             EXPECT_EQ(b.getFont(), font);
             // The size used when the layout gives none; the next row shows that a written size
             // replaces it.
             EXPECT_EQ(b.getFontSize(), 15.0f);
             EXPECT_EQ(b.getStrokeColour(), kit(0x57, 0x85, 0xA6));
             EXPECT_EQ(b.getFillColour(), kit(0x0B, 0x17, 0x20));
             EXPECT_EQ(b.getTextOffset(), 1);
             EXPECT_EQ(b.getColour(), kValueBlue);
             // -1 stands for no right-click tag.
             EXPECT_EQ(b.getRightClickTag(), -1);
             // The button must hold the editor itself as its data source. What that source then
             // offers is checked in the drag test below.
             EXPECT_EQ(b.getProvider(), editorSource);
         })},
        {"DragButton fontsize 11", kIconPage, box(380, 20, 160, 28), kGUILoad,
         exactly<nDragButton>([](nDragButton& b) {
             EXPECT_EQ(b.getText(), "SMALL DRAG");
             EXPECT_EQ(b.getFontSize(), 11.0f);
             EXPECT_EQ(b.getFillColour(), kit(0x16, 0x2E, 0x40));
             EXPECT_EQ(b.getTextOffset(), 0);
         })},
        {"MuteButton", kIconPage, box(560, 20, 100, 28), qoredtest::kSwitch,
         exactly<MuteButton>([&](MuteButton& b) {
             EXPECT_EQ(b.getText(), "PART 1");
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getAlignment(), kTextCentre);
             EXPECT_EQ(b.getFontSize(), 10);
             EXPECT_EQ(b.getColour(), 0x848484u);
         })},
        {"nKickButton2 with heightofoneimage in lower case", kIconPage, box(20, 70, 40, 20),
         kGUIRedo, exactly<nKickButton>([&](nKickButton& b) {
             // The attribute is written in lower case in the layout and still arrives, so
             // attribute names, like element names, are matched without regard to case.
             EXPECT_EQ(b.getHeightOfOneImage(), 20.0f);
             EXPECT_EQ(b.getBackground(), bitmap101);
         })},
        {"nTTKickButton without col, offcol, fontsize", kIconPage, box(80, 70, 160, 28), kGUIRedo,
         exactly<nTTKickButton>([&](nTTKickButton& b) {
             EXPECT_EQ(b.getText(), "NO COLOUR");
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getFontSize(), 14.0f);
             // A missing col leaves the colour at 0 here, not at the value blue that other text
             // elements fall back to. A missing offcol does get the default grey.
             EXPECT_EQ(b.getColour(), 0u);
             EXPECT_EQ(b.getOffColour(), kGrey);
             EXPECT_EQ(b.getAlignment(), kTextCentre);
         })},
        {"nTTKickButton with col, offcol, fontsize", kIconPage, box(260, 70, 160, 28), kGUIRedo,
         exactly<nTTKickButton>([](nTTKickButton& b) {
             EXPECT_EQ(b.getFontSize(), 18.0f);
             EXPECT_EQ(b.getColour(), 0xBE8F57u);
             EXPECT_EQ(b.getOffColour(), 0x404040u);
         })},
        {"nTTLabelledKickButton", kIconPage, box(440, 70, 240, 28), kGUISave,
         exactly<nTTLabelledKickButton>([&](nTTLabelledKickButton& b) {
             EXPECT_EQ(b.getText(), "SAVE");
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getFontSize(), 15.0f);
             EXPECT_EQ(b.getLabel(), "BANK A");
             // The label has its own size, one below the 15 of the button's text, so the two must
             // not be merged into one setting.
             EXPECT_EQ(b.getLabelFontSize(), 14.0f);
         })},
        {"nStrokedTTKickButton fill=0x0b1720, rcTag by name, bare sendValOnClick", kIconPage,
         box(20, 120, 160, 28), kGUISave,
         exactly<nStrokedTTKickButton>([&](nStrokedTTKickButton& b) {
             EXPECT_EQ(b.getText(), "SEND");
             EXPECT_EQ(b.getFont(), font);
             EXPECT_EQ(b.getColour(), kValueBlue);
             EXPECT_EQ(b.getOffColour(), 0x26282Bu);
             // Comparing CColor objects checks each channel and the alpha: fill is written without
             // an alpha part, as 0x0b1720, and must still come out opaque.
             EXPECT_EQ(CColor::fromUint32(b.getFillColour()), CColor(0x0B, 0x17, 0x20, 255));
             EXPECT_EQ(CColor::fromUint32(b.getStrokeColour()), CColor(0x57, 0x85, 0xA6, 255));
             EXPECT_EQ(b.getTextOffset(), 2);
             // The name written in rcTag is turned into the tag it names. The next row writes a
             // number instead, which is not taken as a tag and gives -1.
             EXPECT_EQ(b.getRightClickTag(), kGUIUndo);
             EXPECT_EQ(b.getFontSize(), 15.0f);
             // Written bare, the attribute reads as true; the next row writes false and gets
             // false.
             EXPECT_TRUE(b.getSendValueOnClick());
             EXPECT_EQ(b.getCornerFlags(), 3);  // `sides` is not read
         })},
        {"nStrokedTTKickButton textcol, fontsize, numeric rcTag, sendValOnClick=false", kIconPage,
         box(200, 120, 160, 28), kGUISave,
         exactly<nStrokedTTKickButton>([](nStrokedTTKickButton& b) {
             EXPECT_EQ(b.getColour(), 0xCCCCCCu);
             EXPECT_EQ(b.getFontSize(), 12.0f);
             EXPECT_EQ(b.getRightClickTag(), -1);
             EXPECT_FALSE(b.getSendValueOnClick());
         })},
        {"tiledButton invert=1", kIconPage, box(20, 170, 120, 20), qoredtest::kSwitch,
         exactly<tiledButton>([&](tiledButton& b) {
             // These texts are optionals, so a missing one is shown as a marker instead of being
             // read while empty.
             EXPECT_EQ(b.getText().value_or("<none>"), "OFF");
             EXPECT_EQ(b.getOnText().value_or("<none>"), "ON");
             EXPECT_TRUE(b.isInverted());
             EXPECT_EQ(b.getFont(), font);
             halvesOfStrip(b);
         })},
        {"tiledKickButton", kIconPage, box(160, 170, 120, 20), kGUIUndo,
         exactly<tiledKickButton>([&](tiledKickButton& b) {
             EXPECT_EQ(b.getText(), "GO");
             EXPECT_EQ(b.getFont(), font);
             halvesOfStrip(b);
         })},
        {"tiledMSButton", kIconPage, box(300, 170, 120, 20), qoredtest::kSwitch,
         exactly<tiledMSButton>([&](tiledMSButton& b) {
             // This element is not inverted, unlike the tiledButton row above, which writes
             // invert=1.
             EXPECT_FALSE(b.isInverted());
             EXPECT_EQ(b.getFont(), font);
             halvesOfStrip(b);
         })},
        {"CMovieButton3", kIconPage, box(440, 170, 40, 20), qoredtest::kSwitch,
         exactly<CMovieButton3>([&](CMovieButton3& b) {
             EXPECT_EQ(b.getHeightOfOneImage(), 20.0f);  // one frame as high as the view
             EXPECT_EQ(b.getBackground(), bitmap101);
         })},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        CView* view = element(c.page, c.rect);
        // A view that was not found skips its own row, so the rows after it are still checked.
        if (!view) continue;
        // element() hands back a plain CView, while tag and listener belong to CControl. Every
        // element in this table must therefore be a control, or the test ends here.
        auto* control = dynamic_cast<CControl*>(view);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getTag(), c.tag);
        // The editor has more than one base class, and pointers to different bases can differ in
        // address, so it is compared as a CControlListener.
        EXPECT_EQ(control->getListener(), static_cast<CControlListener*>(product.editor));
        // A failed assertion inside an effect ends that effect only; the loop goes on with the
        // next row.
        c.effect(*view);
    }
}

// What a text button draws is the colour of its state: a grey off state that is 0x848484 only
// when bright, a `col` of 0x808080 that draws as grey despite its zero top byte, and the second
// variant drawing both states in `col`. The text's colour is its brightest pixel (edges are
// blends with the black ground; the text drawing may round a channel down by one).
TEST_F(ElementsButtons, TextButtonsDrawEachStateInItsColour) {
    // The colours leave out the top byte, matching what brightestColour returns. This is where
    // 0x00808080 and 0xFF808080 prove to draw alike.
    struct Drawn {
        const char* element;
        CRect rect;
        std::uint32_t off;  // 0xRRGGBB
        std::uint32_t on;
    };
    const Drawn cases[] = {
        {"CTextValueButton without col", box(20, 20, 200, 24), 0x808080, 0x8BAFC6},
        {"CTextValueButton col=0x808080", box(240, 20, 200, 24), 0x808080, 0x808080},
        {"CTextValueButton bright=1", box(460, 20, 200, 24), 0x848484, 0x8BAFC6},
        {"CTextValueButton2 col=0x4ca0df", box(680, 20, 200, 24), 0x4CA0DF, 0x4CA0DF},
    };
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.element);
        auto* button = elementAs<CTextValueButton>(kTextPage, c.rect);
        if (!button) continue;
        // Both states are drawn with the same button: value 0 must give the off colour and value 1
        // the on colour.
        for (const float value : {0.0f, 1.0f}) {
            button->setValue(value);
            const std::uint32_t expected = value != 0.0f ? c.on : c.off;
            const std::uint32_t drawn = brightestColour(*button);
            // Channels are compared one by one because a difference of one in red would be 0x10000
            // in the whole word. For 0x8BAFC6, shift 8 takes out 0xAF, which is 175, so 174 to 176
            // pass.
            for (const int shift : {16, 8, 0}) {
                const int want = static_cast<int>(expected >> shift & 0xFF);
                const int got = static_cast<int>(drawn >> shift & 0xFF);
                // One step of tolerance still tells the two greys apart, since 0x84 and 0x80 lie
                // four steps from each other.
                EXPECT_LE(std::abs(want - got), 1)
                    << "value " << value << ": drew " << std::hex << drawn << ", not " << expected;
            }
        }
    }
}

// The drag button's data comes from the editor, whose own source offers nothing: a press and a
// move far past the slop starts no drag and reports no drag to the listener.
TEST_F(ElementsButtons, DragButtonAsksTheEditorWhichOffersNoData) {
    CDropSource source;
    // The editor is first asked directly, through the interface the button uses, so that an empty
    // source is an established fact before the mouse is involved.
    static_cast<DragDataProvider*>(product.editor)->provideDropData(&source);
    EXPECT_EQ(source.getCount(), 0);

    auto* button = elementAs<nDragButton>(kIconPage, box(200, 20, 160, 28));
    ASSERT_NE(button, nullptr);
    // Keeps the value the button had at each notice. Reading the button afterwards would show only
    // the last one.
    struct Recorder : CControlListener {
        std::vector<float> values;
        void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    } recorder;
    // From here on the button points at a local object, so the editor must be put back as listener
    // before this test returns.
    button->setListener(&recorder);

    // The button covers x 200 to 360 and y 20 to 48. The press at (250, 30) and the move to (290,
    // 34) both lie inside it, 40 pixels apart across.
    CPoint press(250, 30);
    EXPECT_NE(button->onMouseDown(press, kLButton), kMouseEventNotHandled);
    CPoint moved(290, 34);
    // With no data to drag, the button gives up the gesture on this first move and asks for no
    // further move or release events.
    EXPECT_EQ(button->onMouseMoved(moved, kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(button->getValue(), 0.0f);
    // -1 is the value that would report a drag. Other notices are allowed, and so is none at all.
    for (const float value : recorder.values) EXPECT_NE(value, -1.0f) << "a drag ran";
    // The recorder ends with this function while the view belongs to the fixture's layout. The
    // checks since setListener are all EXPECTs, which do not return early, so this line is reached
    // even after a failure.
    button->setListener(product.editor);
}

// One picture of each page, to look at.
TEST_F(ElementsButtons, PicturesOfBothPages) {
    // EXPECT rather than ASSERT, so a failure on the first page does not keep the second picture
    // from being made.
    for (const auto& [number, file] : {std::pair{kTextPage, "elements-buttons.png"},
                                       std::pair{kIconPage, "elements-buttons-icons.png"}})
        EXPECT_NE(picture(number, file), nullptr);
}

}  // namespace
