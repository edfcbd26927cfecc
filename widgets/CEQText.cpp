/*
 * Shows a text in a bitmap font and changes a value by drag, wheel, default click or typed entry.
 * For drawing, layout decides the pieces, positions and colours, and draw renders them into the
 * control's own image and tints them before blending. A drag runs from onMouseDown through
 * onMouseMoved to onMouseUp inside one edit gesture. An entry is marked as committed in onKeyDown
 * but finished in looseFocus, which then notifies the listener if that is wanted.
 */
#include "widgets/CEQText.h"

#include <algorithm>
#include <cmath>

#include "core/FrameworkTags.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CFrame.h"
#include "widgets/FrameBounds.h"

namespace {

// All four edges count as inside, so a point exactly on the right or bottom edge is accepted.
bool insideInclusive(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool isValueChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The text buffer's characters the strip font draws at most.
constexpr std::size_t kMaxDrawnChars = 255;

}  // namespace

// The base class gets no listener; this class reports through ownListener instead. The image's
// size is taken from width and height, which works because they are declared before it. It is at
// least one pixel each way, even for an empty view.
CEQText::CEQText(const CRect& size, CControlListener* listener, const CDIB* fontBitmap,
                 std::int32_t /*unused1*/, std::int32_t /*unused2*/, float stepSize)
    : CTextEdit(size, nullptr, kGUIPresetName, nullptr, nullptr, 0),
      stripFont(std::make_unique<StripFont>(fontBitmap)),
      ownListener(listener),
      width(std::int32_t(size.width())),
      height(std::int32_t(size.height())),
      image(std::make_unique<CDIB>(std::max(width, 1), std::max(height, 1), true)),
      stepSize(stepSize) {
    hideMouse = true;
    entryCommitted_ = false;
}

CEQText::~CEQText() {
    // An entry still open at destruction is closed as uncommitted, and the listener is not told.
    if (isEntryFieldOpen()) {
        entryCommitted_ = false;
        closeEntryField();
    }
}

void CEQText::setValue(float newValue) {
    value = newValue;
}

void CEQText::setPresetNameStyle() {
    colour = kPresetNameColour;
    numberSplit = false;
    stripNumberOnEntry = true;
    shortenToFit.store(true);
    notifyAfterEntry = true;
    stripFont->setSpaceWidth(3);
}

// ---- drawing ------------------------------------------------------------------------------------

CEQText::Layout CEQText::layout() const {
    Layout out;
    const StripFont& font = *stripFont;
    // Centres the glyph row: a height of 15 leaves 8 spare pixels, so y is 4.
    out.y = (height - kGlyphHeight) / 2;
    std::string whole(text);
    if (whole.size() > kMaxDrawnChars) whole.resize(kMaxDrawnChars);

    if (!numberSplit || displayMode == 1) {
        // The flag is atomic and read once, so a change from another thread takes effect at the
        // next layout. Characters are dropped from the end, down to an empty text if need be.
        if (shortenToFit.load()) {
            while (!whole.empty() && font.getStringWidth(whole.c_str()) > width) whole.pop_back();
        }
        out.number = whole;
        out.numberColour = colour;
        out.x = (width - font.getStringWidth(whole.c_str())) / 2;
        // The unit's start is put at the right end of the text, so draw gives every pixel of it
        // the number colour.
        out.unitX = out.x + font.getStringWidth(whole.c_str());
        return out;
    }

    // The number is the leading run of digits, minus signs and points: "12.5 kHz" splits into
    // "12.5" and " kHz". A text that starts with another character is all unit.
    std::size_t n = 0;
    while (n < whole.size() && isValueChar(whole[n])) ++n;
    std::string number = whole.substr(0, n);
    std::string unit = whole.substr(n);
    const int numberWidth = font.getStringWidth(number.c_str());
    // The lambda captures the unit by reference, so each later call measures it as it then stands.
    // In a narrow view " kHz" becomes "kHz", then "k", and is left out if even that is too wide.
    auto fits = [&] { return numberWidth + font.getStringWidth(unit.c_str()) <= width; };
    if (!fits() && !unit.empty() && unit[0] == ' ') unit.erase(0, 1);
    if (!fits() && !unit.empty() && unit[0] == 'k') unit = "k";
    out.numberColour = kNumberColour;
    out.unitColour = kUnitColour;
    out.number = number;
    if (!fits()) {
        out.x = (width - numberWidth) / 2;
        out.unitX = out.x + numberWidth;
        return out;
    }
    out.unit = unit;
    out.x = (width - numberWidth - font.getStringWidth(unit.c_str())) / 2;
    out.unitX = out.x + numberWidth;
    return out;
}

void CEQText::draw(CDrawContext* context) {
    if (isEntryFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    CDIB& target = *image;
    target.fill(0);
    const Layout l = layout();
    // The glyphs go in as white coverage; each piece then takes its colour, premultiplied, with
    // the coverage as alpha, so the image blends over whatever lies below the control.
    stripFont->drawString(&target, l.x, l.y, l.number.c_str(), 0xFFFFFFu, 1.0f);
    stripFont->drawString(&target, l.unitX, l.y, l.unit.c_str(), 0xFFFFFFu, 1.0f);
    for (int y = 0; y < target.getHeight(); ++y) {
        for (int x = 0; x < target.getWidth(); ++x) {
            // The glyphs were drawn in white, so the lowest byte alone gives the coverage. Pixels
            // with none stay fully transparent from the fill.
            const std::uint32_t k = target.getPixel(x, y) & 0xFFu;
            if (k == 0) continue;
            const std::uint32_t ink = x < l.unitX ? l.numberColour : l.unitColour;
            // The ink has red in its low byte, while the image wants red in bits 16 to 23, so the
            // channels change places. The unit colour 0xA68557 at full coverage is stored as
            // 0xFF5785A6; at coverage 128 its red 87 becomes 43.
            const std::uint32_t r = (ink & 0xFFu) * k / 255u;
            const std::uint32_t g = ((ink >> 8) & 0xFFu) * k / 255u;
            const std::uint32_t b = ((ink >> 16) & 0xFFu) * k / 255u;
            target.setPixel(x, y, (k << 24) | (r << 16) | (g << 8) | b);
        }
    }
    if (context) {
        target.draw(context, size);
        drawHighlight(context, size);
    }
    setDirty(false);
}

// ---- mouse --------------------------------------------------------------------------------------

void CEQText::defaultClick() {
    entryCommitted_ = false;
    beginEdit();
    value = defaultValue;
    if (isDirty() && ownListener) ownListener->valueChanged(this);
    endEdit();
}

void CEQText::resetToDefault() {
    defaultClick();
}

CMouseEventResult CEQText::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (buttons & kApple) return kMouseEventNotImplemented;
    // This comes before the default click, whose modifier may be one of these same keys.
    if ((buttons & (kLButton | kShift | kControl)) == (kLButton | kShift | kControl)) {
        displayMode = displayMode ? 0 : 1;
        setValue(value);
        setDirty();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & (defaultValueModifier.load() | linkModifier.load()))) {
        defaultClick();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CFrame* frame = getFrame();
    if ((buttons & kDoubleClick) && frame && frame->getFocusView() != this) {
        beginEdit();
        if (stripNumberOnEntry) {
            // Digits, spaces and minus signs are skipped, so "12 - Warm Pad" is edited as "Warm
            // Pad", and a name made only of digits starts empty. The rest is copied into a string
            // before setText replaces the buffer it points into.
            const char* from = text;
            while (*from && ((*from >= '0' && *from <= '9') || *from == ' ' || *from == '-'))
                ++from;
            setText(std::string(from));
        }
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;

    dragStartPoint = where;
    lastY = where.y;
    beginEdit();
    if (hideMouse && !cursorHidden) setMouseVisible(false, true);
    // A fine or right-button press changes nothing until the pointer moves. Any other press goes
    // through the move handler with a distance of 0, which bounds the value and reports it if
    // dirty.
    if ((buttons & fineModifier.load()) || (buttons & kRButton)) return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

bool CEQText::keepCursorInFrame(CPoint& where) {
    if (!hideMouse || !isOutsideFrame(*this, where)) return false;
    restoreMousePosition();
    // The pointer is back at the drag's start, so the next distance must be measured from there or
    // the value would jump.
    lastY = dragStartPoint.y;
    return true;
}

CMouseEventResult CEQText::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & (kLButton | kRButton))) return kMouseEventHandled;
    if (keepCursorInFrame(where)) return kMouseEventHandled;
    // A drag of 400 pixels changes the value by 1, and upwards increases it. Moving from y 200 to
    // 160 gives -0.1, which adds 0.1, or 0.01 in fine mode.
    const float d = float((double(where.y) - double(lastY)) / 400.0);
    lastY = where.y;
    if (d != 0.0f) {
        const bool fine = (buttons & fineModifier.load()) || (buttons & kRButton);
        value = float(double(value) - double(d) * (fine ? 0.1 : 1.0));
    }
    bounceValue();
    if (isDirty() && ownListener) ownListener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseUp(CPoint& /*where*/, const std::int32_t& /*buttons*/) {
    endEdit();
    if (cursorHidden) setMouseVisible(true, true);
    return kMouseEventHandled;
}

bool CEQText::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    if (!getMouseEnabled() || !insideInclusive(size, where)) return false;
    const bool fine = (buttons & fineModifier.load()) != 0;
    // wheelInc counts in hundredths: with an increment of 5, a distance of 1 adds 0.05, or 0.005
    // in fine mode.
    value = float(double(value) + double(distance) * (fine ? 0.1 : 1.0) * double(wheelInc) * 0.01);
    bounceValue();
    if (isDirty() && ownListener) {
        beginWheelEdit();
        ownListener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}

// ---- keys and entry -----------------------------------------------------------------------------

std::int32_t CEQText::onKeyDown(VstKeyCode& keyCode) {
    switch (keyCode.virt) {
        case VKEY_ESCAPE:
            looseFocus();
            return 1;
        case VKEY_TAB:
        case VKEY_RETURN:
        case VKEY_ENTER:
            // The key only marks the entry as committed; the work happens when looseFocus runs.
            entryCommitted_ = true;
            return -1;
        default:
            return -1;
    }
}

void CEQText::looseFocus() {
    if (cursorHidden) setMouseVisible(true, true);
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this) {
        // The call that still finds the focus here only gives it up and returns. The nested call
        // does the closing, so the entry is not handled twice.
        frame->setFocusView(nullptr);  // comes back here once the focus is gone
        return;
    }
    if (!isEntryFieldOpen()) return;
    closeEntryField();
    if (!entryCommitted_) {
        setValue(value);
        setDirty();
        return;
    }
    // Cleared before the listener is called, so the next entry starts out uncommitted.
    entryCommitted_ = false;
    // The commit's gesture must not pull the focus back: Tab has just given it away.
    const bool wanted = wantsFocus();
    setWantsFocus(false);
    beginEdit();
    setWantsFocus(wanted);
    if (notifyAfterEntry && ownListener) ownListener->valueChanged(this);
    endEdit();
}
