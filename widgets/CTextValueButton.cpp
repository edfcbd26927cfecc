/*
 * Draws and operates a family of two-state text buttons whose whole state is one float, where
 * anything but 0 counts as on. Clicks and wheel steps change that value, mark the view for
 * redrawing and report to the listener inside an edit gesture; the momentary variant spreads this
 * over press, move and release. Drawing picks a text and colour from the value and the disabled,
 * learn and link flags, and passes a label slot that the destructors later hand back to the shared
 * label cache. Copies are made by constructing a new button and then running the shared state copy
 * over it.
 */
#include "widgets/CTextValueButton.h"

#include <cstring>

#include "editor/CGLContext.h"
#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

namespace {

// Keeps a null text apart from an empty one: null becomes no value, which the draw methods skip.
std::optional<std::string> copyOf(const char* text) {
    if (!text) return std::nullopt;
    return std::string(text);
}

bool named(const char* name, const char* own) {
    return name && std::strcmp(name, own) == 0;
}

// The alpha byte of these text colours is 0, which counts as opaque.
constexpr std::uint32_t kDisabledColour = 0x8B3A0Fu;
constexpr std::uint32_t kLearnOnColour = 0x489660u;
constexpr std::uint32_t kLearnOffColour = 0x2F613Eu;
constexpr std::uint32_t kLinkedColour = 0x858132u;
constexpr std::uint32_t kBrightOffColour = 0x848484u;
// Kit colour word of a linked bypass cell's background: (0x4C, 0x4A, 0x1D).
constexpr std::uint32_t kLinkedBackground = 0xff1d4a4cu;

constexpr const char* kBypassGlyph = "\xC4\x84";  // U+0104
constexpr const char* kLinkGlyph = "\xC4\x83";    // U+0103
constexpr float kLinkGlyphSize = 16.0f;
constexpr const char* kSeparator = " : ";

}  // namespace

// -- CTextValueButton ----------------------------------------------------------------------------

CTextValueButton::CTextValueButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                                   const char* text, const char* onText, const TrueTypeFont* font,
                                   bool bright, std::int32_t xOffset, std::int32_t alignment,
                                   std::uint32_t onColour, bool dualColour, bool toggleOff,
                                   std::uint32_t otherColour)
    : CControl(size, listener, tag, nullptr),
      text(copyOf(text)),
      onText(copyOf(onText)),
      font(font),
      alignment(alignment),
      onColour(onColour),
      offColour(!dualColour ? onColour : (bright ? kBrightOffColour : otherColour)),
      xOffset(xOffset),
      toggleOff(toggleOff) {}

// A slot is still null here if its state was never drawn. Subclasses with further slots must
// release those in their own destructors.
CTextValueButton::~CTextValueButton() {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    cache.releaseLocked(offLabelBitmap);
    cache.releaseLocked(onLabelBitmap);
}

// A button without an on text shows its off text in both states, so only the colour tells them
// apart. The pointer leads into the member string and holds only until that string is replaced.
const char* CTextValueButton::stateText() const {
    if (onText && value != 0.0f) return onText->c_str();
    return text ? text->c_str() : nullptr;
}

// The flags are tested in a fixed order: disabled hides learn, and learn hides linked. A disabled
// button in learn mode is therefore drawn in 0x8B3A0F. Each state passes its own label slot,
// because the two states can differ in both text and colour.
void CTextValueButton::draw(CDrawContext* context) {
    if (context) {
        const bool on = value != 0.0f;
        CRect r = size;
        r.offset(float(xOffset), 0.0f);
        std::uint32_t colour = on ? onColour : offColour;
        if (disabled)
            colour = kDisabledColour;
        else if (midiLearn)
            colour = on ? kLearnOnColour : kLearnOffColour;
        else if (linked)
            colour = kLinkedColour;
        if (const char* t = stateText())
            drawText(context, r, font, t, standardTextSize.load(), alignment, true, colour,
                     on ? &onLabelBitmap : &offLabelBitmap);
    }
    setDirty(false);
}

// onMouseDown tests the dirty flag set here to decide whether to report, so a value change must
// come through this method before that test.
void CTextValueButton::valueMoved() {
    setDirty(true);
    invalid();
}

CMouseEventResult CTextValueButton::onMouseDown(CPoint&, const std::int32_t& buttons) {
    // Tested before the button mask, so a disabled button takes presses of every mouse button.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    const float before = value;
    if (!toggleOff) {
        // Swaps 0 and 1; a value in between is mirrored, so 0.25 becomes 0.75 and still counts as
        // on.
        value = 1.0f - value;
    } else {
        // Example without Alt: a value of 1 is remembered and becomes 0, and the next click finds
        // 0 equal to the target and restores 1. With Alt the target is 1, so a value of 0 goes to
        // 1 and a second Alt click brings 0 back. The memory starts at 1, so a first plain click
        // on a button at 0 switches it on.
        const float target = (buttons & kAlt) ? 1.0f : 0.0f;
        if (value != target) {
            rememberedValue = value;
            value = target;
        } else {
            value = rememberedValue;
        }
    }
    // Judged against the value before the click, not the value last drawn: a button that was
    // never drawn still reports its first click.
    if (value != before) valueMoved();
    if (listener) {
        beginEdit();
        if (isDirty()) listener->valueChanged(this);
        endEdit();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Toggle-off mode plays no part here: the remembered value is neither used nor updated, so a step
// from 0 gives 1 whatever was remembered.
bool CTextValueButton::onWheel(const CPoint&, const float&, const std::int32_t&) {
    if (disabled) return false;
    // One toggle per step whatever its direction and size; the steps of one burst share one
    // edit gesture.
    if (listener) beginWheelEdit();
    value = 1.0f - value;
    valueMoved();
    if (listener) {
        listener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}

// The subclasses do not override this, so each of them also answers to "CTextValueButton". A null
// name matches nothing in this class's own test.
bool CTextValueButton::isTypeOf(const char* name) const {
    return named(name, "CTextValueButton") || CControl::isTypeOf(name);
}

// Leaves out what the constructor sets: size, listener, tag and font. The label slots are left out
// on purpose too: with a shared slot, both destructors would release the same label. Fields added
// by a subclass are not covered and must be copied in its newCopy.
void CTextValueButton::copyStateTo(CTextValueButton& copy) const {
    copy.text = text;
    copy.onText = onText;
    copy.alignment = alignment;
    copy.onColour = onColour;
    copy.offColour = offColour;
    copy.xOffset = xOffset;
    copy.toggleOff = toggleOff;
    copy.rememberedValue = rememberedValue;
    copy.value = value;
    copy.vmin = vmin;
    copy.vmax = vmax;
    copy.defaultValue = defaultValue;
    copy.wheelInc = wheelInc;
    copy.disabled = disabled;
    copy.midiLearn = midiLearn;
    copy.linked = linked;
    copy.highlightOn = highlightOn;
    copy.highlightColour = highlightColour;
    copy.strongOn = strongOn;
    copy.strongColour = strongColour;
    copy.setMouseEnabled(getMouseEnabled());
    copy.setVisible(isVisible());
}

// The null texts and the single-colour setting are placeholders: the constructor sets the off
// colour to onColour, and copyStateTo then puts in the real texts and off colour. The copy is
// complete only after that call.
CView* CTextValueButton::newCopy() const {
    auto* copy = new CTextValueButton(size, listener, tag, nullptr, nullptr, font, false, xOffset,
                                      alignment, onColour, false, toggleOff, offColour);
    copyStateTo(*copy);
    return copy;
}

// Besides the colour, the flag makes presses and wheel steps leave the value alone. The value
// itself is kept, so enabling the button again shows the earlier state.
void CTextValueButton::setDisabled(bool on) {
    disabled = on;
    setDirty(true);
}

void CTextValueButton::setMIDILearn(bool on) {
    midiLearn = on;
    setDirty(true);
}

void CTextValueButton::setLinked(bool on) {
    linked = on;
    setDirty(true);
}

// -- nBypassButton -------------------------------------------------------------------------------

nBypassButton::nBypassButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                             const TrueTypeFont* font, std::int32_t fontSize,
                             std::uint32_t onColour, std::uint32_t offColour,
                             std::uint32_t offBackground, std::uint32_t onBackground)
    : CTextValueButton(size, listener, tag, kBypassGlyph, nullptr, font, false, 0, kTextCentre,
                       onColour, true, false, offColour),
      offBackground(offBackground),
      onBackground(onBackground),
      fontSize(fontSize) {}

// Being linked changes only the background and learn mode only the glyph colour, so both can show
// at once. The glyph is the same on and off, so both states share offLabelBitmap and onLabelBitmap
// stays null.
void nBypassButton::draw(CDrawContext* context) {
    if (context) {
        const bool on = value != 0.0f;
        CRect r = size;
        r.offset(float(xOffset), 0.0f);
        const std::uint32_t background =
            linked ? kLinkedBackground : (on ? onBackground : offBackground);
        // The top byte of the word is its alpha: 0xff1d4a4c gives 0xff and is filled, while
        // 0x00ffffff gives 0 and is skipped. The fill must come before the text, or it would cover
        // the glyph.
        if ((background >> 24) != 0) {
            context->setFillColor(CColor::fromUint32(background));
            fillRectBlended(context, r);
        }
        const std::uint32_t colour = midiLearn ? kLearnOnColour : (on ? onColour : offColour);
        if (text)
            drawText(context, r, font, text->c_str(), float(fontSize), kTextCentre, true, colour,
                     &offLabelBitmap);
    }
    setDirty(false);
}

// The backgrounds and font size reach the copy only through these constructor arguments, as
// copyStateTo does not know them.
CView* nBypassButton::newCopy() const {
    auto* copy = new nBypassButton(size, listener, tag, font, fontSize, onColour, offColour,
                                   offBackground, onBackground);
    copyStateTo(*copy);
    return copy;
}

// -- nLinkIconButton -----------------------------------------------------------------------------

nLinkIconButton::nLinkIconButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 const TrueTypeFont* font, std::uint32_t linkedColour,
                                 std::uint32_t unlinkedColour)
    : CTextValueButton(size, listener, tag, kLinkGlyph, nullptr, font, false, 0, kTextCentre,
                       linkedColour, false, false, linkedColour),
      unlinkedColour(unlinkedColour) {}

// The colour follows the value alone; the linked, learn and disabled flags have no effect on it.
void nLinkIconButton::draw(CDrawContext* context) {
    if (context && text) {
        const bool on = value != 0.0f;
        drawText(context, size, font, text->c_str(), kLinkGlyphSize, alignment, true,
                 on ? onColour : unlinkedColour, on ? &onLabelBitmap : &offLabelBitmap);
    }
    setDirty(false);
}

// onColour holds the linked colour given at construction, so it goes back in as that argument.
CView* nLinkIconButton::newCopy() const {
    auto* copy = new nLinkIconButton(size, listener, tag, font, onColour, unlinkedColour);
    copyStateTo(*copy);
    return copy;
}

// -- CTextValueKickButton ------------------------------------------------------------------------

CTextValueKickButton::CTextValueKickButton(const CRect& size, CControlListener* listener,
                                           std::int32_t tag, const char* text, const char* onText,
                                           const TrueTypeFont* font, std::int32_t alignment)
    : CTextValueButton(size, listener, tag, text, onText, font, true, 0, alignment, 0x5785A6u, true,
                       false, 0x4A4A4Au) {}

// Returning early on an equal value saves a redraw for each mouse move that stays on the same side
// of the edge. It never calls the listener; onMouseUp does that.
void CTextValueKickButton::show(float newValue) {
    if (value == newValue) return;
    value = newValue;
    valueMoved();
}

CMouseEventResult CTextValueKickButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // A disabled button opens no gesture, so no release can close one it never opened.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // For a press inside, the value is already 1 when the gesture opens, and the second call then
    // changes nothing.
    show(1.0f);
    beginEdit();
    show(size.pointInside(where) ? 1.0f : 0.0f);
    return kMouseEventHandled;
}

// Dragging out shows 0 and dragging back in shows 1 again, without a report, so the user can
// cancel by releasing outside.
CMouseEventResult CTextValueKickButton::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return CTextValueButton::onMouseMoved(where, buttons);
    show(size.pointInside(where) ? 1.0f : 0.0f);
    return kMouseEventHandled;
}

// Inside or outside is judged by the value the last press or move left, not by the release point.
// Pressing and releasing inside reports 1 and then 0; dragging out first reports only 0. The
// gesture is closed last so that both reports fall within it.
CMouseEventResult CTextValueKickButton::onMouseUp(CPoint&, const std::int32_t&) {
    if (value != 0.0f && listener) listener->valueChanged(this);
    show(0.0f);
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseEventHandled;
}

CView* CTextValueKickButton::newCopy() const {
    auto* copy = new CTextValueKickButton(size, listener, tag, nullptr, nullptr, font, alignment);
    copyStateTo(*copy);
    return copy;
}

// -- CDashSeparatedTextValueButton ---------------------------------------------------------------

CDashSeparatedTextValueButton::CDashSeparatedTextValueButton(
    const CRect& size, CControlListener* listener, std::int32_t tag, const TrueTypeFont* font,
    const char* prefix, const char* firstText, const char* secondText, float fontSize,
    std::int32_t layout)
    : CTextValueButton(size, listener, tag, prefix, firstText, font, false, 0, kTextLeft, 0x5785A6u,
                       false, false, 0x4A4A4Au),
      secondText(copyOf(secondText)),
      fontSize(fontSize),
      layout(layout) {}

// The base destructor runs after this one and releases the on and off slots, so they must not be
// released here as well.
CDashSeparatedTextValueButton::~CDashSeparatedTextValueButton() {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    cache.releaseLocked(separatorLabelBitmap);
    cache.releaseLocked(prefixLabelBitmap);
}

// The four pieces need four slots, so here the inherited slots belong to a piece and not to a
// state: offLabelBitmap to the first choice and onLabelBitmap to the second, whatever the value.
// At value 0 the first choice is highlighted, otherwise the second. Disabled and linked replace
// only the highlight colour; the dimmed pieces keep theirs.
void CDashSeparatedTextValueButton::draw(CDrawContext* context) {
    if (context && (layout == 0 || layout == 2)) {
        const bool on = value != 0.0f;
        const std::uint32_t h =
            disabled ? kDisabledColour : (linked ? kLinkedColour : highlightColour);
        const std::uint32_t d = dimColour;
        struct Piece {
            const char* text;
            std::uint32_t colour;
            CDIB** slot;
        };
        // Left to right; the right-aligned layout walks the same pieces backwards.
        const Piece pieces[] = {
            {getText(), h, &prefixLabelBitmap},
            {getOnText(), on ? d : h, &offLabelBitmap},
            {kSeparator, d, &separatorLabelBitmap},
            {getSecondText(), on ? h : d, &onLabelBitmap},
        };
        if (layout == 0) {
            // Each drawn piece moves the start of the next by the width drawText returns: from a
            // left edge of 10, a prefix 30 wide puts the first choice at 40. A missing text takes
            // no room.
            float x = size.left;
            for (const Piece& p : pieces) {
                if (!p.text) continue;
                const CRect r(x, size.top, size.right, size.bottom);
                x +=
                    drawText(context, r, font, p.text, fontSize, kTextLeft, true, p.colour, p.slot);
            }
        } else {
            float x = size.right;
            // The start index is tied to the four entries of pieces and must change with them.
            // With a right edge of 200 and a second choice 40 wide, the separator ends at 160.
            for (int i = 3; i >= 0; --i) {
                const Piece& p = pieces[i];
                if (!p.text) continue;
                const CRect r(size.left, size.top, x, size.bottom);
                x -= drawText(context, r, font, p.text, fontSize, kTextRight, true, p.colour,
                              p.slot);
            }
        }
    }
    setDirty(false);
}

// The prefix and first choice are the base class's text and onText, so copyStateTo fills them in;
// the second choice is known only here and must be passed.
CView* CDashSeparatedTextValueButton::newCopy() const {
    auto* copy = new CDashSeparatedTextValueButton(size, listener, tag, font, nullptr, nullptr,
                                                   getSecondText(), fontSize, layout);
    // The highlightColour handled by this call is the inherited one. This class declares its own
    // member of the same name, which hides it, so that one and dimColour are copied separately
    // afterwards.
    copyStateTo(*copy);
    copy->highlightColour = highlightColour;
    copy->dimColour = dimColour;
    return copy;
}
