/*
 * Builds one labelled row from a caption label and a value control picked by a kind number, and
 * keeps the pair laid out as the row is resized. The make functions fill in fixed arguments and
 * call the constructor, which takes both rectangles from layoutFor, creates the value control
 * (none for an unlisted kind) and then the caption. The children join the view tree in attached,
 * and childrenAdded records who deletes them. Presses go to the children first; one they leave
 * alone can open an edit on gestureTag, which captionGesture remembers until the release ends it.
 */
#include "widgets/nQorControlText.h"

#include <algorithm>
#include <cstring>

#include "editor/EditorGlobals.h"
#include "editor/FileSelectors.h"
#include "editor/TrueTypeFont.h"
#include "editor/VGEditor.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "widgets/AccidentalSelector.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DynamicMenu.h"
#include "widgets/LineFader.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/TextFit.h"
#include "widgets/nDualCTTText.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nStrokedTextValueButton.h"

namespace {
// Height of both basic rectangles, and of one line in a multi-line name.
constexpr float kRowHeight = 20.0f;
constexpr float kGap = 6.0f;
constexpr std::size_t kButtonTextBytes = 255;

// Masks off the style bits before comparing: 0x2000E has the low byte 14 and is a menu with style
// 2. A non-menu kind with high bits set, such as 0x20000, is no menu here and matches no case in
// the constructor's switch either.
bool isMenuKind(std::int32_t kind) {
    const std::int32_t low = kind & 0xFF;
    return low == kControlTextMenu || low == kControlTextMenuGlyph;
}
}  // namespace

// Shared by the constructor and setViewSize, so a row built at a width and one resized to it agree
// on the basic rectangles. Width 200 with colonX 0 gives the colon at 100, the caption 0..100 and
// the value 106..200; colonX 60 gives 0..60 and 66..200.
nQorControlText::Layout nQorControlText::layoutFor(float width, float colonX) {
    Layout l;
    l.colon = colonX == 0.0f ? width * 0.5f : colonX;
    const float left = width == 0.0f ? 0.0f : l.colon + kGap;
    l.value = CRect(left, 0, width, kRowHeight);
    // Swaps the ends for a colon at or below 0 so that left never exceeds right: colonX -10 gives
    // the caption -10..0 and a value starting at -4.
    l.caption =
        l.colon > 0.0f ? CRect(0, 0, l.colon, kRowHeight) : CRect(l.colon, 0, 0, kRowHeight);
    return l;
}

std::string nQorControlText::captionText(const char* caption, VGEditor* editor, std::int32_t tag) {
    std::string text;
    if (caption) {
        // An empty caption is still a given one: it yields just the colon suffix and does not fall
        // back to the parameter name.
        text = cutOnCharacter(caption, kCaptionBytes);
    } else if (editor) {
        // Starts as an empty string, so the text stays well defined if the editor writes no name.
        char name[256] = "";
        editor->getParameterName(tag, name, sizeof name);
        text = name;
        // Only ASCII a to z change; the bytes of multi-byte characters pass through as they are.
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return text + "  :";
}

void nQorControlText::splitButtonText(const char* text, std::string& offText, std::string& onText) {
    offText.clear();
    onText.clear();
    if (!text) return;
    // The separator is two characters, a backslash and an n, not a line break.
    const char* pair = std::strstr(text, "\\n");
    if (!pair) {
        offText = cutOnCharacter(text, kButtonTextBytes);
        return;
    }
    offText = cutOnCharacter(std::string(text, pair).c_str(), kButtonTextBytes);
    const char* on = pair + 2;
    // Moves on past each further pair, so middle parts are dropped: A\nB\nC gives off A and on C.
    for (const char* next = std::strstr(on, "\\n"); next; next = std::strstr(on, "\\n"))
        on = next + 2;
    onText = cutOnCharacter(on, kButtonTextBytes);
}

nQorControlText::nQorControlText(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 CFrame* frame, VGEditor* editor, TrueTypeFont* font,
                                 const char* caption, std::int32_t kind, const char* text,
                                 bool toggleOff, float stepSize, std::int32_t stepCount,
                                 float colonX, std::int32_t menuTag, std::int32_t gestureTag,
                                 std::int32_t fontSize)
    : CGViewContainer(size, frame), listener(listener), colonX(colonX), gestureTag(gestureTag) {
    // Both children are only created here, not added; until attached runs they belong to this
    // object alone. Every pointer they need, such as font and listener, is passed straight through
    // and not deleted by the row.
    hidden = false;
    setTransparency(true);
    const float width = size.getWidth();
    const Layout l = layoutFor(width, colonX);
    const CRect& value = l.value;

    // Menus are tested before the switch because the switch compares the whole kind, which no
    // longer equals 3 or 14 once style bits are set.
    if (isMenuKind(kind)) {
        std::int32_t style = kind >> 16;
        if (style == 0) style = 0x8000;
        auto* menu = new nOptionMenu(value, listener, tag, font, 0, kNumberColour, float(fontSize),
                                     style, nullptr, 0xFF808080u, 0xFFBE8F57u,
                                     (kind & 0xFF) == kControlTextMenuGlyph);
        // Without a text the menu starts with no entries from here.
        if (text) addEntriesFromText(menu, text);
        valueControl = menu;
    } else {
        switch (kind) {
            case kControlTextNumber:
            case kControlTextNumberUnit:
                valueControl = new CTTText(
                    value, listener, tag, editor, font, 0, fontSize, kNumberColour, toggleOff, 1.0,
                    0.1, kind == kControlTextNumber ? kNumberColour : kAccentColour, stepSize,
                    stepCount, true);
                break;
            case kControlTextName:
                valueControl =
                    new CNameTTText(value, listener, tag, editor, font, 0, fontSize, kNumberColour,
                                    toggleOff, 1.0, 0.1, kNumberColour, stepSize, stepCount, false);
                break;
            case kControlTextButton:
            case kControlTextStrokedButton: {
                // These defaults hold only for a null text. splitButtonText clears both strings
                // first, so a text without a separator leaves the on text empty, not ON.
                std::string offText = "OFF", onText = "ON";
                if (text) splitButtonText(text, offText, onText);
                if (kind == kControlTextButton)
                    // One colour for both states.
                    valueControl = new CTextValueButton(value, listener, tag, offText.c_str(),
                                                        onText.c_str(), font, false, 0, 0,
                                                        kNumberColour, false, false, kNumberColour);
                else
                    // Reversed colours: 0xFF698193 while off, the accent colour while on.
                    valueControl = new nStrokedTextValueButton(
                        value, listener, tag, offText.c_str(), onText.c_str(), font, 0, 1,
                        0xFF698193u, true, false, 3, 0, 0xFF141414u, 0xFF141414u, kAccentColour, 0,
                        fontSize);
                break;
            }
            case kControlTextDynamicMenu: {
                auto* menu = new DynamicMenu(value, listener, tag, menuTag, editor, font, 0,
                                             fontSize, kNumberColour);
                // No keyboard focus; it still draws in its colour and asks for its menu.
                menu->setDisabled(true);
                valueControl = menu;
                break;
            }
            case kControlTextDual:
                // Here menuTag is the second value's tag and text the separator between the two.
                valueControl =
                    new nDualCTTText(value, listener, tag, menuTag, frame, editor, font, text);
                break;
            case kControlTextMultiLineName:
                // Taller than the basic rectangle: 3 lines give a height of 60, which runs below a
                // row 20 high unless the row's own size allows for it.
                valueControl = new CMultiLineNameTTText(
                    CRect(value.left, 0, width, float(stepCount) * kRowHeight), listener, tag,
                    editor, font, nullptr, fontSize, stepCount);
                break;
            case kControlTextFader:
            case kControlTextBipolarFader: {
                // Keeps the fader at most 112 wide and at least 9 short of the row's right edge.
                // With width 300 and left 66 the margin is 122, so it ends at 178, 112 after its
                // start; with width 200 and left 106 the margin is 9 and it ends at 191.
                const float right = width - std::max(9.0f, width - value.left - 112.0f);
                auto* fader = new SLineFader(CRect(value.left, 5, right, 17), listener, tag,
                                             nullptr, 0xFF090B0Du, 9, false, 0x4E9ACCu);
                if (kind == kControlTextBipolarFader) fader->setBipolar();
                valueControl = fader;
                break;
            }
            case kControlTextSelector:
                valueControl = new QorSelectorButtonStrip(
                    CRect(value.left, 1, width, 19), listener, tag, stepCount, text, font,
                    kAccentColour, 0xFF698193u, 0xFF141414u, -1, fontSize, 0.0f, 0xFF162E40u);
                break;
            case kControlTextAccidentals:
                valueControl = new AccidentalSelector(value, listener, tag, font);
                break;
            default:
                // valueControl stays null, so code that uses it, here or through getValueControl,
                // has to allow for that.
                break;  // caption only
        }
    }

    const std::string captionString = captionText(caption, editor, tag);
    captionLabel =
        new CStaticTextLabel(l.caption, captionString.c_str(), font, 2, fontSize, kCaptionColour);
}

// Once the children are added the container deletes them, and deleting them here as well would
// free them twice. Deleting a null valueControl does nothing.
nQorControlText::~nQorControlText() {
    if (!childrenAdded) {
        delete captionLabel;
        delete valueControl;
    }
}

bool nQorControlText::attached(CView* parent) {
    CGViewContainer::attached(parent);
    // The flag keeps a row that is attached again from adding the same children a second time, and
    // from here on tells the destructor to leave them alone.
    if (!childrenAdded) {
        childrenAdded = true;
        addView(captionLabel);
        if (valueControl) addView(valueControl);
    }
    return true;
}

// Calls CView's version by name, bypassing any container override, and places the two children
// itself. Children use row coordinates, so a pure move leaves their rectangles as they are.
void nQorControlText::setViewSize(const CRect& rect, bool invalidate) {
    if (rect == size) return;
    // Has to be worked out before the base call replaces size; afterwards the old and new sizes
    // would compare equal.
    const bool resized = rect.getWidth() != size.getWidth() || rect.getHeight() != size.getHeight();
    CView::setViewSize(rect, invalidate);
    if (resized) {
        const Layout l = layoutFor(size.getWidth(), colonX);
        if (valueControl) {
            valueControl->setViewSize(l.value, true);
            // The clickable area is set along with the view rectangle, so that clicks follow the
            // control to its new place.
            valueControl->setMouseableArea(l.value);
        }
        captionLabel->setViewSize(l.caption);
        captionLabel->setMouseableArea(l.caption);
    }
    afterSizeChange();
}

CMouseEventResult nQorControlText::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // Cleared before any early return, so a flag left from an earlier press cannot make a later
    // release end an edit that this press never began.
    captionGesture = false;
    if (hidden) return kMouseEventNotHandled;
    const CMouseEventResult r = CViewContainer::onMouseDown(where, buttons);
    // Only a "not implemented" result leads on to the caption gesture; a press that a child
    // handled or refused is returned unchanged.
    if (gestureTag == -1 || r != kMouseEventNotImplemented) return r;
    if (listener) {
        // The offer lives on the stack and stands in for a control with gestureTag, so the
        // listener can use the pointer only during the call. A non-zero answer takes the press: no
        // edit is begun, and the result asks for no move or release events.
        CTagUpdate offer(gestureTag, 0.0f);
        if (listener->controlModifierClicked(&offer, buttons) != 0)
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->beginEdit(gestureTag);
    // Set after beginEdit so that the release calls the matching endEdit; a press the listener
    // took never gets here.
    captionGesture = true;
    return kMouseEventHandled;
}

CMouseEventResult nQorControlText::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    if (hidden) return kMouseEventNotHandled;
    // Read before forwarding, because the container's release handling can clear the view that
    // held the press.
    const bool childHeld = getMouseDownView() != nullptr;
    const CMouseEventResult r = CViewContainer::onMouseUp(where, buttons);
    if (captionGesture && !childHeld) {
        captionGesture = false;
        if (CFrame* frame = getFrame())
            if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->endEdit(gestureTag);
        return kMouseEventHandled;
    }
    return r;
}

void nQorControlText::setCaptionColour(std::uint32_t colour) {
    // An unchanged colour causes no redraw, so this can be called repeatedly at little cost.
    if (captionLabel && captionLabel->getColour() != colour) {
        captionLabel->setColour(colour);
        captionLabel->setDirty(true);
    }
}

void nQorControlText::setValueStep(float stepSize, std::int32_t stepCount) {
    // The cast gives null for other controls and for a caption-only row, and the call then does
    // nothing.
    if (auto* text = dynamic_cast<CTTText*>(valueControl))
        text->setStepMode(stepSize, stepCount, 1.0f);
}

bool nQorControlText::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nQorControlText") == 0) || CGViewContainer::isTypeOf(name);
}

// ---- layout elements -------------------------------------------------------------------------

namespace {
TrueTypeFont* controlFont() {
    return getTrueTypeFont("Montserrat-Bold");
}
// Read when a row is made; the row passes this number to its children and does not read the
// setting again.
std::int32_t controlFontSize() {
    return std::int32_t(standardTextSize.load());
}
}  // namespace

// unit is handed on as the kind: 0 or 1 picks how the unit is coloured, while any other listed
// kind would build that kind's control instead.
nQorControlText* makeControlTextElement(const CRect& size, CControlListener* listener,
                                        std::int32_t tag, CFrame* frame, VGEditor* editor,
                                        const char* label, std::int32_t colonXPos,
                                        std::int32_t unit, bool toggleOff, float stepSize,
                                        std::int32_t stepCount) {
    return new nQorControlText(size, listener, tag, frame, editor, controlFont(), label, unit,
                               nullptr, toggleOff, stepSize, stepCount, float(colonXPos), -1, -1,
                               controlFontSize());
}

nQorControlText* makeControlNameTextElement(const CRect& size, CControlListener* listener,
                                            std::int32_t tag, CFrame* frame, VGEditor* editor,
                                            const char* label, std::int32_t colonXPos,
                                            bool toggleOff, float stepSize,
                                            std::int32_t stepCount) {
    return new nQorControlText(size, listener, tag, frame, editor, controlFont(), label,
                               kControlTextName, nullptr, toggleOff, stepSize, stepCount,
                               float(colonXPos), -1, -1, controlFontSize());
}

nQorControlText* makeMultiLineControlNameTextElement(const CRect& size, CControlListener* listener,
                                                     std::int32_t tag, CFrame* frame,
                                                     VGEditor* editor, const char* label,
                                                     std::int32_t colonXPos, std::int32_t lines) {
    // lines travels in the stepCount argument, which this kind reads as its line count.
    return new nQorControlText(size, listener, tag, frame, editor, controlFont(), label,
                               kControlTextMultiLineName, nullptr, false, 0.0f, lines,
                               float(colonXPos), -1, -1, controlFontSize());
}

nQorControlText* makeControlButtonElement(const CRect& size, CControlListener* listener,
                                          std::int32_t tag, CFrame* frame, VGEditor* editor,
                                          const char* label, std::int32_t colonXPos,
                                          const char* text, float stepSize,
                                          std::int32_t stepCount) {
    // A null text gives the OFF and ON defaults.
    return new nQorControlText(size, listener, tag, frame, editor, controlFont(), label,
                               kControlTextButton, text, false, stepSize, stepCount,
                               float(colonXPos), -1, -1, controlFontSize());
}

nQorControlText* makeControlMenuElement(const CRect& size, CControlListener* listener,
                                        std::int32_t tag, CFrame* frame, VGEditor* editor,
                                        const char* label, std::int32_t colonXPos,
                                        bool showTriangle, std::int32_t style, const char* text,
                                        std::int32_t fontsize, float stepSize,
                                        std::int32_t stepCount) {
    // Packs the style above the kind for the constructor to unpack: style 2 with the triangle
    // becomes 0x2000E. The shift is done unsigned to avoid signed overflow, and only the low 16
    // bits of style survive it.
    const std::int32_t kind = (showTriangle ? kControlTextMenuGlyph : kControlTextMenu) |
                              std::int32_t(std::uint32_t(style) << 16);
    return new nQorControlText(size, listener, tag, frame, editor, controlFont(), label, kind, text,
                               false, stepSize, stepCount, float(colonXPos), -1, -1,
                               fontsize != 0 ? fontsize : controlFontSize());
}

nQorControlText* makeDynamicControlMenuElement(const CRect& size, CControlListener* listener,
                                               std::int32_t tag, CFrame* frame, VGEditor* editor,
                                               const char* label, std::int32_t colonXPos,
                                               std::int32_t buildMenuTag, const char* text,
                                               float stepSize, std::int32_t stepCount) {
    // buildMenuTag goes in as menuTag, next to the parameter's own tag.
    return new nQorControlText(size, listener, tag, frame, editor, controlFont(), label,
                               kControlTextDynamicMenu, text, false, stepSize, stepCount,
                               float(colonXPos), buildMenuTag, -1, controlFontSize());
}

nQorControlText* makeControlFaderElement(const CRect& size, CControlListener* listener,
                                         std::int32_t tag, CFrame* frame, VGEditor* editor,
                                         const char* label, std::int32_t colonXPos, bool bipolar,
                                         float stepSize, std::int32_t stepCount) {
    // bipolar only selects the kind; the constructor then calls setBipolar on the same fader type.
    return new nQorControlText(size, listener, tag, frame, editor, controlFont(), label,
                               bipolar ? kControlTextBipolarFader : kControlTextFader, nullptr,
                               false, stepSize, stepCount, float(colonXPos), -1, -1,
                               controlFontSize());
}
