/*
 * Assembles composite parameter boxes from a caption, a value control, a fader and, for filters, a
 * slope control. The constructors create the children in the box's own coordinates, but none joins
 * the container until attached() first runs. A flag records that handover, because it moves
 * ownership: a destructor deletes the children itself just when the flag is still false.
 * Interactive children receive the listener and their tag directly, so no value passes through the
 * boxes. FilterControlBlock2 reuses the whole filter block and swaps one child before the
 * handover.
 */
#include "widgets/ControlBlock.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/FileSelectors.h"
#include "editor/VGEditor.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/LineFader.h"
#include "widgets/TextFit.h"
#include "widgets/nOptionMenu.h"

namespace {

// Text sizes of the framework's controls, in pixels.
constexpr std::int32_t kDefaultControlFontSize = 14;
// Also sets the height of ControlBlock's fader strip, so changing it moves the fader's top edge.
constexpr std::int32_t kLargeControlFontSize = 15;

constexpr std::uint32_t kMainColour = 0x4E9ACC;
constexpr std::uint32_t kCompactColour = 0x5785A6;
constexpr std::uint32_t kCaptionColour = 0x848484;
constexpr std::uint32_t kUnitColour = 0x2E6288;
constexpr std::uint32_t kFaderLineColour = 0x4E9ACC;
constexpr std::uint32_t kMenuDisabledColour = 0x8B3A0F;
constexpr std::uint32_t kFilterOffColour = 0x4A4A4A;
constexpr std::int32_t kFaderStyle = 9;
constexpr std::int32_t kMenuStyle = 0x8000;
constexpr std::int32_t kCompactBit = 4;
constexpr std::int32_t kNoCaptionBit = 8;

// Answers an empty string when there is no editor. The buffer starts zeroed and its last byte is
// forced to zero, so the result is terminated even if the name fills all 256 bytes.
std::string parameterName(VGEditor* editor, std::int32_t tag) {
    char name[256] = {};
    if (editor) editor->getParameterName(tag, name, sizeof name);
    name[sizeof name - 1] = '\0';
    return name;
}

// Changes ASCII letters alone. Bytes of multi-byte UTF-8 characters lie outside a..z, so they pass
// through intact.
void upperCase(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

}  // namespace

// ---- ControlBlock ----------------------------------------------------------------------------

ControlBlock::ControlBlock(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CFrame* frame, VGEditor* editor, TrueTypeFont* font, const char* caption,
                           std::int32_t flags, const char* text, float rangeScale,
                           std::int32_t /*ignored1*/, std::int32_t /*ignored2*/, float stepSize,
                           std::int32_t stepCount)
    : CGViewContainer(size, frame) {
    setTransparency(true);
    const float w = size.getWidth(), h = size.getHeight();
    const bool compact = (flags & kCompactBit) != 0;
    // The style bit is removed first so that compact and normal blocks share the switch below. For
    // example, flags 15 gives compact with kind 11: a menu in a 22-pixel row without a caption.
    // Flags 6 gives a compact on/off button, kind 2, with its caption.
    const std::int32_t kind = flags & ~kCompactBit;
    const bool withCaption = (kind & kNoCaptionBit) == 0;

    const std::uint32_t mainColour = compact ? kCompactColour : kMainColour;
    const std::uint32_t captionColour = compact ? kCompactColour : kCaptionColour;
    const std::int32_t textSize = compact ? 10 : kDefaultControlFontSize;
    const std::int32_t alignment = compact ? 0 : 2;
    // Compact blocks keep the control in the rightmost 60 pixels, so a width of 200 gives
    // 140..200; otherwise the row spans the full width.
    const CRect row(compact ? w - 60.0f : 0.0f, 0.0f, w, (kind & kNoCaptionBit) ? 22.0f : 20.0f);

    std::string captionText;
    if (withCaption) {
        captionText = caption && *caption ? caption : parameterName(editor, tag);
        // Must happen before the switch: the on/off button's left edge is measured from this text,
        // and capitals differ in width from small letters.
        if (!compact) upperCase(captionText);
    }

    // The parameter text has two uses: menu entries for kinds 3 and 11, fader markers for kind 0.
    switch (kind) {
        case 0:
        case 1:
            valueControl =
                new CTTText(row, listener, tag, editor, font, alignment, textSize, mainColour,
                            false, 1.0, 0.1, kUnitColour, stepSize, stepCount, true);
            break;
        case 2: {
            // Beside the caption: the button starts where the caption's text ends.
            const float x =
                row.left + (compact ? 0.0f : textWidth(font, float(textSize), captionText));
            valueControl = new CTextValueButton(
                CRect(x, 0.0f, w, row.bottom), listener, tag, compact ? "Off" : "OFF",
                compact ? "On" : "ON", font, false, 0, alignment, mainColour, false, false, 0);
            break;
        }
        case 3:
        case 11: {
            auto* menu = new nOptionMenu(row, listener, tag, font, alignment, mainColour,
                                         kind == 11 ? 12.0f : 11.0f, kMenuStyle, nullptr,
                                         kMenuDisabledColour, kCompactColour, false);
            addEntriesFromText(menu, text);
            valueControl = menu;
            break;
        }
        // Kinds without a case, such as 8, leave valueControl null; attached(), setValueStep() and
        // the destructor all accept that.
        default:
            break;
    }

    // The label spans the whole block width, so its rectangle overlaps the value control's;
    // attached() adds it before the control.
    if (withCaption)
        captionLabel = new CStaticTextLabel(CRect(0.0f, 0.0f, w, row.bottom), captionText.c_str(),
                                            font, 0, textSize, captionColour);

    // Kind 1 builds the same value text as kind 0 but gets no fader. The strip fills the bottom 15
    // pixels, so a height of 40 puts it at 25..40. It shares the value text's tag, which makes
    // both of them controls of one parameter.
    if (kind == 0) {
        // The block's fader drags over rangeScale times its length.
        fader = new SLineFader(CRect(0.0f, h - float(kLargeControlFontSize), w, h), listener, tag,
                               text, 0, kFaderStyle, false, kFaderLineColour);
        fader->scaleRange(rangeScale);
    }
}

ControlBlock::~ControlBlock() {
    if (childrenAdded) return;  // the container deletes them
    delete captionLabel;
    delete valueControl;
    delete fader;
}

// The flag keeps a second attach from adding children the container already holds. Children that
// the chosen kind did not create are null and are skipped.
bool ControlBlock::attached(CView* parent) {
    CGViewContainer::attached(parent);
    if (!childrenAdded) {
        childrenAdded = true;
        if (captionLabel) addView(captionLabel);
        if (valueControl) addView(valueControl);
        if (fader) addView(fader);
    }
    return true;
}

void ControlBlock::setValueStep(float stepSize, std::int32_t stepCount) {
    // valueControl is held as a plain CView, so the cast picks out the value text; a button, a
    // menu or null gives null and the call does nothing.
    if (auto* text = dynamic_cast<CTTText*>(valueControl))
        text->setStepMode(stepSize, stepCount, 1.0f);
}

void ControlBlock::setMarkers(const char* text) {
    if (fader) fader->setMarkers(text);
}

// ---- FilterControlBlock ----------------------------------------------------------------------

FilterControlBlock::FilterControlBlock(const CRect& size, CControlListener* listener,
                                       std::int32_t tag, CFrame* frame, VGEditor* editor,
                                       TrueTypeFont* font, float slopeStep)
    : CGViewContainer(size, frame) {
    // The upper rows have fixed positions (3..20 and 23..40) while the slope row hangs from the
    // bottom edge at h - 25..h - 5. A height of 65 puts it at 40..60, directly below the fader; a
    // smaller height makes them overlap.
    setTransparency(true);
    const float w = size.getWidth(), h = size.getHeight();
    std::string name = parameterName(editor, tag);
    upperCase(name);

    // The name in the colour of the filter's state: 0x5785A6 on, 0x4A4A4A off.
    onButton = new CTextValueButton(CRect(0, 3, 75, 20), listener, tag, name.c_str(), nullptr, font,
                                    false, 0, 0, kCompactColour, true, false, kFilterOffColour);
    // This text and the fader below it both use tag + 1. With tag 40, the button has 40, these two
    // 41 and the slope control 42, so the three parameters must stay consecutive.
    valueText = new CTTText(CRect(75, 3, w, 20), listener, tag + 1, editor, font, 2, 12,
                            kCompactColour, false, 1.0, 0.1, kUnitColour, 0.0f, 0, true);
    fader = new SLineFader(CRect(0, 23, w, 40), listener, tag + 1, nullptr, 0, kFaderStyle, false,
                           kFaderLineColour);
    slopeLabel =
        new CStaticTextLabel(CRect(0, h - 25, 75, h - 5), "SLOPE", font, 0, 12, kCaptionColour);
    slopeText = new CTTText(CRect(75, h - 25, w, h - 5), listener, tag + 2, editor, font, 2, 12,
                            kCompactColour, false, 1.0, 0.1, kUnitColour, slopeStep, 0, true);
}

FilterControlBlock::~FilterControlBlock() {
    if (childrenAdded) return;  // the container deletes them
    delete onButton;
    delete slopeLabel;
    delete valueText;
    delete slopeText;
    delete fader;
}

bool FilterControlBlock::attached(CView* parent) {
    CGViewContainer::attached(parent);
    if (!childrenAdded) {
        childrenAdded = true;
        addView(onButton);
        addView(slopeLabel);
        addView(valueText);
        // FilterControlBlock2 sets slopeText to null in its constructor, hence the test on this
        // one child.
        if (slopeText) addView(slopeText);
        addView(fader);
    }
    return true;
}

// ---- FilterControlBlock2 ---------------------------------------------------------------------

FilterControlBlock2::FilterControlBlock2(const CRect& size, CControlListener* listener,
                                         std::int32_t tag, CFrame* frame, VGEditor* editor,
                                         TrueTypeFont* font, float slopeStep)
    : FilterControlBlock(size, listener, tag, frame, editor, font, slopeStep) {
    const float w = size.getWidth(), h = size.getHeight();
    // The base constructor has just made this text and it has not been added to the container, so
    // it can still be deleted here. Clearing the pointer makes the base's attached() skip it and
    // its destructor's delete harmless.
    delete slopeText;
    slopeText = nullptr;
    // From x = 70 to the block's width, smaller edge first: a block narrower than 70 pixels
    // gets the menu right of its edge (w..70) instead of a rectangle of negative width.
    slopeMenu =
        new nOptionMenuFilterSlope(CRect(std::min(70.0f, w), h - 25, std::max(70.0f, w), h - 5),
                                   listener, tag + 2, font, 0, 0, 11);
}

FilterControlBlock2::~FilterControlBlock2() {
    // Covers just the menu; the base destructor runs next and deals with the other children by its
    // own flag.
    if (!menuAdded) delete slopeMenu;
}

bool FilterControlBlock2::attached(CView* parent) {
    FilterControlBlock::attached(parent);
    // A separate flag is needed because the base call above has already set childrenAdded, which
    // therefore cannot tell a first attach from a later one.
    if (!menuAdded) {
        menuAdded = true;
        addView(slopeMenu);
    }
    return true;
}
