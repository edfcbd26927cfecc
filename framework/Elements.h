#pragma once
// The framework's own element set. QorEd::createControl looks an element's name up in one
// ordered table (whole names, without regard to case, first match wins) and calls its maker.
// A maker reads the element's own attributes through ElementArgs, builds one view and returns
// it; the layout builder adds it to its parent, registers its tag and builds its children.

#include <cstddef>
#include <cstdint>

#include "kit/gui/GuiTypes.h"

class CBitmap;
class CControlListener;
class CFrame;
class CView;
class QorEd;
class nPage;
class nToolTips;
class MouseoverTooltip;
class SliderTooltip;
struct TrueTypeFont;

// One element being built: the builder's arguments and the readers over its attributes.
struct ElementArgs {
    QorEd* editor = nullptr;
    const char* name = nullptr;
    CRect rect;
    CControlListener* listener = nullptr;
    std::int32_t tag = -1;
    CFrame* frame = nullptr;
    char** attributes = nullptr;

    // The attribute's text, null when absent.
    const char* text(const char* attribute) const;
    // Decimal reading; 0 when absent or unreadable.
    std::int32_t integer(const char* attribute) const;
    // Hexadecimal reading ("0x" optional); 0 when absent.
    std::int32_t hex(const char* attribute) const;
    // "true"/"false" in any case; any other present value is set when its decimal reading is 0
    // (so a bare attribute is set and the value 1 is not).
    bool flag(const char* attribute) const;
    // A bitmap by the resource id the attribute holds; null when absent.
    CBitmap* bitmap(const char* attribute) const;
    // Opaque kit colour: 0xRRGGBB as red RR, green GG, blue BB, alpha 255.
    CColor kitColour(const char* attribute) const;
    // Packed colour: the hexadecimal number unchanged; `absent` when it reads 0.
    std::uint32_t packedColour(const char* attribute, std::uint32_t absent = 0) const;
    // A symbolic tag ("kGUIPresetMenu"): its number in the product's tag names; -1 when absent,
    // unknown or written as a number.
    std::int32_t symbolicTag(const char* attribute) const;
    // The normalised size of one step of the element's tag (0.0 for a stepless tag) and its
    // number of steps.
    float step() const;
    std::int32_t numSteps() const;
};

// The fonts every element draws with: "Montserrat-Bold", and "OpenSans-Regular" for the two
// tooltip boxes.
TrueTypeFont* elementFont();
TrueTypeFont* tooltipFont();
// The process-wide text sizes, read at build time (14 and 15 once a framework editor exists).
float standardSize();
float largeSize();

class ElementFactory {
public:
    using Maker = CView* (*)(const ElementArgs&);
    struct Element {
        const char* name;
        Maker make;
    };
    // The table in dispatch order, and its length.
    static const Element* elements();
    static std::size_t elementCount();
    // The maker of a name (whole name, without regard to case, first match); null when none.
    static Maker find(const char* name);

    // The views the editor keeps of its layout; a later one replaces the earlier.
    static void recordSetupPage(QorEd& editor, nPage* page);
    static void recordToolTips(QorEd& editor, nToolTips* view);
    static void recordMouseoverTooltip(QorEd& editor, MouseoverTooltip* view);
    static void recordSliderTooltip(QorEd& editor, SliderTooltip* view);

    // Parameter compounds (ElementsCompound.cpp)
    static CView* makeControlBlock(const ElementArgs& element);
    static CView* makeControlText(const ElementArgs& element);
    static CView* makeControlNameText(const ElementArgs& element);
    static CView* makeMultiLineControlNameText(const ElementArgs& element);
    static CView* makeControlButton(const ElementArgs& element);
    static CView* makeControlMenu(const ElementArgs& element);
    static CView* makeDynamicControlMenu(const ElementArgs& element);
    static CView* makeDualControlText(const ElementArgs& element);
    static CView* makeLinkedControlText(const ElementArgs& element);
    static CView* makeSnappedLinkedControlText(const ElementArgs& element);
    static CView* makeControlFader(const ElementArgs& element);
    static CView* makeFilterControlBlock(const ElementArgs& element);
    static CView* makeFilterControlBlock2(const ElementArgs& element);

    // Menus (ElementsMenus.cpp)
    static CView* makeNOptionMenu(const ElementArgs& element);
    static CView* makeDynamicMenu(const ElementArgs& element);
    static CView* makeDynamicHeaderMenu(const ElementArgs& element);
    static CView* makeTiledMenu(const ElementArgs& element);
    static CView* makeTiledSCMenu(const ElementArgs& element);
    static CView* makeTiledSCMenuNM(const ElementArgs& element);
    static CView* makeSOptionMenu(const ElementArgs& element);
    static CView* makeCopyToMenu(const ElementArgs& element);
    static CView* makeMidiPortSelect(const ElementArgs& element);
    static CView* makeCPresetMenu(const ElementArgs& element);
    static CView* makeCPresetSubMenu(const ElementArgs& element);
    static CView* makeCTTPresetMenu(const ElementArgs& element);

    // Buttons (ElementsButtons.cpp)
    static CView* makeCTextValueButton(const ElementArgs& element);
    static CView* makeCTextValueButton2(const ElementArgs& element);
    static CView* makeCTextValueButtonD(const ElementArgs& element);
    static CView* makeCTextValueKickButton(const ElementArgs& element);
    static CView* makeDashSeparatedValues(const ElementArgs& element);
    static CView* makeNStrokedTextValueButton(const ElementArgs& element);
    static CView* makeNStrokedTextValueButtonFS1(const ElementArgs& element);
    static CView* makeNStrokedTextValueButtonFS2(const ElementArgs& element);
    static CView* makeQorSelectorButtonStripFS1(const ElementArgs& element);
    static CView* makeQorSelectorButtonStripFS2(const ElementArgs& element);
    static CView* makeNBypassButton(const ElementArgs& element);
    static CView* makeNLinkButton(const ElementArgs& element);
    static CView* makeDragButton(const ElementArgs& element);
    static CView* makeNKickButton2(const ElementArgs& element);
    static CView* makeNTTKickButton(const ElementArgs& element);
    static CView* makeNTTLabelledKickButton(const ElementArgs& element);
    static CView* makeNStrokedTTKickButton(const ElementArgs& element);
    static CView* makeTiledButton(const ElementArgs& element);
    static CView* makeTiledKickButton(const ElementArgs& element);
    static CView* makeTiledMSButton(const ElementArgs& element);
    static CView* makeCMovieButton3(const ElementArgs& element);
    static CView* makeMuteButton(const ElementArgs& element);
    static CView* makeNSCListenSelector(const ElementArgs& element);

    // Texts, labels, pages, containers, faders, meters and markers (ElementsTexts.cpp)
    static CView* makeCTTText(const ElementArgs& element);
    static CView* makeCTTTextMini(const ElementArgs& element);
    static CView* makeTextParam(const ElementArgs& element);
    static CView* makeNFader(const ElementArgs& element);
    static CView* makeNFaderH(const ElementArgs& element);
    static CView* makeNTiled(const ElementArgs& element);
    static CView* makeBigText(const ElementArgs& element);
    static CView* makeBigText2(const ElementArgs& element);
    static CView* makeBigText3(const ElementArgs& element);
    static CView* makeStaticTextLabel(const ElementArgs& element);
    static CView* makeStaticTextLabelFS2(const ElementArgs& element);
    static CView* makeStaticTextLabelW(const ElementArgs& element);
    static CView* makeStaticTextLabelMini(const ElementArgs& element);
    static CView* makeStaticTitleLabel(const ElementArgs& element);
    static CView* makeStaticTitleLabelFS2(const ElementArgs& element);
    static CView* makeNDarken(const ElementArgs& element);
    static CView* makeNDraggablePage(const ElementArgs& element);
    static CView* makeNTextDisplay(const ElementArgs& element);
    static CView* makeNPageR(const ElementArgs& element);
    static CView* makeSection(const ElementArgs& element);
    static CView* makeSeparator(const ElementArgs& element);
    static CView* makeSectionLabel(const ElementArgs& element);
    static CView* makeNResizeBox(const ElementArgs& element);
    static CView* makeNResizeBoxXY(const ElementArgs& element);
    static CView* makeLineFader(const ElementArgs& element);
    static CView* makeVLineFader(const ElementArgs& element);
    static CView* makeCaliperSlider(const ElementArgs& element);
    static CView* makeTintableCaliperSlider(const ElementArgs& element);
    static CView* makeCMeterText(const ElementArgs& element);
    static CView* makeCVU(const ElementArgs& element);
    static CView* makeCVUGR(const ElementArgs& element);
    static CView* makeCVUOut(const ElementArgs& element);
    static CView* makeAboutText(const ElementArgs& element);
    static CView* makeRedLine(const ElementArgs& element);
    static CView* makeNLogo(const ElementArgs& element);
    static CView* makeNGrey(const ElementArgs& element);
    static CView* makeToolTips(const ElementArgs& element);
    static CView* makeNRoundFrame(const ElementArgs& element);
    static CView* makeTableContainer(const ElementArgs& element);
    static CView* makeNPage(const ElementArgs& element);
    static CView* makeNPageSelect(const ElementArgs& element);

    // Tooltip boxes (ElementsTooltips.cpp)
    static CView* makeMouseoverTooltip(const ElementArgs& element);
    static CView* makeSliderTooltip(const ElementArgs& element);

    // Settings pages (QorEdSettings.cpp)
    static CView* makeSetupWindow(const ElementArgs& element);
    static CView* makePreferences(const ElementArgs& element);
};
