/*
 * Draws pop-up menus as stretched button faces and picks the caption from the menu's state. In
 * each draw the face goes down first, chosen by whether the menu holds its frame's focus, then the
 * caption over it; the dirty flag is cleared last, even without a context. The classes differ in
 * where the caption comes from: labels split from a text, a fixed table, a letter computed from
 * the value, or a constant. Presses that a class does not take itself go on to COptionMenu.
 */
#include "widgets/tiledMenu.h"

#include <algorithm>
#include <cmath>

#include "kit/gui/CFrame.h"

namespace {

constexpr std::int32_t kRightOrApple = kRButton | kApple;

// Changes ASCII letters only; bytes of multi-byte UTF-8 characters lie outside 'a' to 'z' and pass
// through unchanged.
std::string upperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// index mod count in [0, count).
int wrapIndex(int index, int count) {
    // C++ keeps the sign of the left operand: -1 % 5 is -1, and adding 5 before the second % gives
    // 4. count must not be 0.
    return ((index % count) + count) % count;
}

}  // namespace

bool tiledMenuHasFocus(const COptionMenu& menu) {
    const CFrame* frame = menu.getFrame();
    return frame && frame->getFocusView() == &menu;
}

// The callers pass one object twice: focus and index come from its menu side, faces and caption
// drawing from its tile side. captions must hold at least count texts.
void drawTiledMenuCaption(COptionMenu& menu, nTiledButton& tiles, CDrawContext* context,
                          const char* const* captions, int count) {
    if (context && count > 0) {
        const CRect& size = menu.getViewSize();
        tiles.drawTiled(context, size,
                        tiledMenuHasFocus(menu) ? tiles.getOnFace() : tiles.getOffFace());
        // No current entry shows as the first one; the menu's state is left as it is.
        const int index = std::max(menu.getCurrentIndex(), 0);
        tiles.drawLabel(context, nTiledButton::captionRect(size), captions[wrapIndex(index, count)],
                        false);
    }
    menu.setDirty(false);
}

// ---- tiledMenu
// -----------------------------------------------------------------------------------

tiledMenu::tiledMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                     const CDIB* strip, const TrueTypeFont* font, const char* entryText,
                     bool inverted)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle),
      nTiledButton(strip, font),
      inverted(inverted) {
    const std::string all = entryText ? entryText : "";
    std::size_t start = 0;
    for (;;) {
        // The separator is two characters in the text, a backslash and an n, not a line break, so
        // start moves on by 2. "Low\nHigh" gives pieces starting at 0 and 5; a text that ends in
        // the separator gives an empty last entry.
        const std::size_t end = all.find("\\n", start);
        const std::string piece = all.substr(start, end == std::string::npos ? end : end - start);
        if (piece == "-")
            addEntry(new CMenuItem(piece, CMenuItem::kSeparator));
        else
            addEntry(new CMenuItem(piece));
        // Separators get a label too, so that labels[i] stays the caption of entry i.
        labels.push_back(upperCase(piece));
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

tiledMenu::~tiledMenu() = default;

void tiledMenu::draw(CDrawContext* context) {
    if (context) {
        const bool focused = tiledMenuHasFocus(*this);
        // Equal flags pick offFace: a plain menu without focus, or an inverted one with it. The
        // other two cases pick onFace.
        drawTiled(context, size, inverted == focused ? offFace : onFace);
        if (!labels.empty()) {
            const int index = std::max(getCurrentIndex(), 0);
            drawLabel(context, captionRect(size),
                      labels[std::size_t(wrapIndex(index, int(labels.size())))].c_str(), false);
        }
    }
    setDirty(false);
}

CMouseEventResult tiledMenu::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (buttons & kRightOrApple) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COptionMenu::onMouseDown(where, buttons);
}

// ---- tiledSCMenu
// ---------------------------------------------------------------------------------

tiledSCMenu::tiledSCMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const CDIB* strip, const TrueTypeFont* font, bool withMidi)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle), nTiledButton(strip, font) {
    addEntry(new CMenuItem("Int"));
    addEntry(new CMenuItem("Ext"));
    if (withMidi) addEntry(new CMenuItem("MIDI"));
}

tiledSCMenu::~tiledSCMenu() = default;

void tiledSCMenu::draw(CDrawContext* context) {
    static const char* const captions[] = {"INT", "EXT", "MIDI"};
    drawTiledMenuCaption(*this, *this, context, captions, 3);
}

// ---- tiledSOptionMenu
// ----------------------------------------------------------------------------

tiledSOptionMenu::tiledSOptionMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                                   const CDIB* strip, const TrueTypeFont* font, std::int32_t altTag)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle),
      nTiledButton(strip, font),
      altTag(altTag) {}

tiledSOptionMenu::~tiledSOptionMenu() = default;

void tiledSOptionMenu::draw(CDrawContext* context) {
    if (context) {
        drawTiled(context, size, tiledMenuHasFocus(*this) ? onFace : offFace);
        // 'A' + int(value), kept to printable ASCII so the caption is always a valid text.
        if (std::isfinite(value) && std::fabs(value) < 256.0f) {
            const int letter = 'A' + int(value);
            if (letter > 0x20 && letter < 0x7F) {
                const char caption[2] = {char(letter), 0};
                drawLabel(context, captionRect(size), caption, false);
            }
        }
    }
    setDirty(false);
}

CMouseEventResult tiledSOptionMenu::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if ((buttons & kRightOrApple) && altTag != 0) {
        // The listener is handed this control itself, so the swapped tag has to last exactly as
        // long as the call. The value is not touched, and the press is consumed even when there is
        // no listener.
        const std::int32_t own = tag;
        tag = altTag;
        if (listener) listener->valueChanged(this);
        tag = own;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return COptionMenu::onMouseDown(where, buttons);
}

// ---- tiledCopyToMenu
// -----------------------------------------------------------------------------

tiledCopyToMenu::tiledCopyToMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 const CDIB* strip, const TrueTypeFont* font)
    : COptionMenu(size, listener, tag, nullptr, nullptr, 0), nTiledButton(strip, font) {}

tiledCopyToMenu::~tiledCopyToMenu() = default;

void tiledCopyToMenu::draw(CDrawContext* context) {
    if (context) {
        drawTiled(context, size, tiledMenuHasFocus(*this) ? onFace : offFace);
        drawLabel(context, captionRect(size), "COPY TO", false);
    }
    setDirty(false);
}
