/*
 * Builds further buttons and menus on the tiled face, each with its own rule for captions, presses
 * or listeners. The fixed-caption menus add their entries in the constructor and draw from a
 * parallel table in the same order. The mask menu puts itself between its pop-up and the outer
 * listener, so that one control holds both an on/off value and a set of checked bits. The
 * companion menu brings a second menu along and passes its ownership to the parent container when
 * attached. A free function steps a menu by the mouse wheel.
 */
#include "widgets/tiledVariants.h"

#include <algorithm>
#include <cmath>

#include "editor/StaticTextLabelCache.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/DrawingServices.h"
#include "widgets/tiledMenu.h"

namespace {

constexpr std::int32_t kRightOrApple = kRButton | kApple;

void addEntries(COptionMenu& menu, std::initializer_list<const char*> titles) {
    for (const char* title : titles) menu.addEntry(new CMenuItem(title));
}

bool isSymbol(const char* text) {
    // The cast matters: where char is signed, a byte of 0x80 or above is negative and would fail
    // the comparison.
    return text && static_cast<unsigned char>(text[0]) >= 0x80;
}

}  // namespace

// ---- tiledTextButton
// -----------------------------------------------------------------------------

tiledTextButton::tiledTextButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 const CDIB* strip, const char* text, const TrueTypeFont* font)
    : tiledButton(size, listener, tag, strip, text, font, false, nullptr) {}

void tiledTextButton::draw(CDrawContext* context) {
    if (context) {
        const bool on = value != 0.0f;
        drawTiled(context, size, on ? onFace : offFace);
        if (text) {
            // Disabled wins over MIDI learn, which wins over the value. labelColour is not used,
            // as disabled here means kTextDisabledColour.
            const std::uint32_t colour = disabled    ? kTextDisabledColour
                                         : midiLearn ? kMIDILearnColour
                                         : on        ? kOnColour
                                                     : kOffColour;
            const CRect r(size.left + 2.0f, size.top, size.right, size.bottom - 2.0f);
            ::drawText(context, r, font, text->c_str(), 16.0f, kTextCentre, true, colour,
                       &labelBitmap);
        }
    }
    setDirty(false);
}

// ---- tiledMaskMenu
// -------------------------------------------------------------------------------

tiledMaskMenu::tiledMaskMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                             const CDIB* strip, const TrueTypeFont* font)
    : COptionMenu(size, nullptr, tag, nullptr, nullptr, kCheckStyle),
      nTiledButton(strip, font),
      outerListener(listener) {
    // The pop-up reports to the menu itself, whose valueChanged turns the choice into a mask bit;
    // the caller's listener is kept in outerListener.
    setListener(this);
}

tiledMaskMenu::~tiledMaskMenu() = default;

void tiledMaskMenu::draw(CDrawContext* context) {
    if (context) {
        const bool on = value != 0.0f;
        drawTiled(context, size, on ? onFace : offFace);
        drawLabel(context, captionRect(size), on ? "\xC4\x93" : "\xC4\x92", on);
    }
    setDirty(false);
}

CMouseEventResult tiledMaskMenu::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (buttons & kApple) return kMouseEventNotImplemented;
    if (!(buttons & kLButton)) return COptionMenu::onMouseDown(where, buttons);
    beginEdit();
    setValue(1.0f - value);
    // Goes straight to the outer listener: the control's own listener is this menu, and its
    // valueChanged would take the 0 or 1 for a chosen entry and flip a mask bit.
    if (outerListener) outerListener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void tiledMaskMenu::setValue(float v) {
    // Keeps the value from before the store, which valueChanged needs after the pop-up has written
    // an index here. It reaches back one step only, so a second store before valueChanged would
    // lose the switch's state.
    savedValue = value;
    value = v;
    setDirty(true);
}

void tiledMaskMenu::valueChanged(CControl*) {
    // The pop-up has just stored the chosen index as the value; the switch's value comes back.
    const float chosenIndex = value;
    // With the switch at 1 and entry 3 chosen, value is 3 and savedValue 1: value goes back to 1,
    // and a mask of 5 becomes 5 ^ 8 = 13. Choosing entry 3 again clears the bit.
    value = savedValue;
    // The range test precedes the cast; NaN fails it as well and gives -1, which leaves the mask
    // alone while the outer listener is still told.
    const std::int32_t chosen =
        chosenIndex >= 0.0f && chosenIndex < 32.0f ? std::int32_t(chosenIndex) : -1;
    setDirty(true);
    if (chosen >= 0 && chosen < 32) setMask(mask ^ std::int32_t(1u << unsigned(chosen)));
    if (outerListener) outerListener->valueChanged(this);
}

void tiledMaskMenu::setMask(std::int32_t value) {
    mask = value;
    // Shifting by 32 or more is undefined, so i < 32 is tested first and later entries are
    // unchecked. Entries added afterwards show their bit at the next setMask.
    for (std::int32_t i = 0; i < getNbEntries(); ++i)
        if (CMenuItem* item = getEntry(i))
            item->setChecked(i < 32 && (std::uint32_t(mask) >> unsigned(i)) & 1u);
}

// ---- fixed-caption menus
// -------------------------------------------------------------------------

tiledModeMenu::tiledModeMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                             const CDIB* strip, const TrueTypeFont* font)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle), nTiledButton(strip, font) {
    addEntries(*this, {"Freq", "Time", "History"});
}

void tiledModeMenu::draw(CDrawContext* context) {
    // Same order and count as the titles added in the constructor; the 3 below must follow a
    // change to either.
    static const char* const captions[] = {"FREQ", "TIME", "HISTORY"};
    drawTiledMenuCaption(*this, *this, context, captions, 3);
}

tiledFactorMenu::tiledFactorMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 const CDIB* strip, const TrueTypeFont* font)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle), nTiledButton(strip, font) {
    addEntries(*this, {"x1", "x2", "x4", "x8", "x16"});
}

void tiledFactorMenu::draw(CDrawContext* context) {
    static const char* const captions[] = {"x1", "x2", "x4", "x8", "x16"};
    drawTiledMenuCaption(*this, *this, context, captions, 5);
}

tiledRouteMenu::tiledRouteMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                               const CDIB* strip, const TrueTypeFont* font)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle), nTiledButton(strip, font) {
    addEntries(*this, {"S/C EQ", "Split", "Output", "Pass", "Diff"});
}

tiledRouteMenu::~tiledRouteMenu() {
    // symbolBitmap is a second cache slot beside labelBitmap; the base destructor gives back the
    // caption's slot, not this one.
    StaticTextLabelCache::instance().releaseLocked(symbolBitmap);
}

void tiledRouteMenu::draw(CDrawContext* context) {
    static const char* const captions[] = {"S/C EQ", "SPLIT", "OUTPUT", "PASS", "DIFF"};
    if (context) {
        drawTiled(context, size, tiledMenuHasFocus(*this) ? onFace : offFace);
        // Two texts are drawn, each with a slot of its own: the symbol centred between 2 and 24
        // from the left edge, the caption between 20 and the right edge.
        const std::uint32_t colour = labelColour(false);
        ::drawText(context,
                   CRect(size.left + 2.0f, size.top, size.left + 24.0f, size.bottom - 3.0f), font,
                   "\xC5\x87", 16.0f, kTextCentre, true, colour, &symbolBitmap);
        const int index = std::max(getCurrentIndex(), 0) % 5;
        const char* caption = captions[index];
        ::drawText(context, CRect(size.left + 20.0f, size.top, size.right, size.bottom - 2.0f),
                   font, caption, isSymbol(caption) ? 16.0f : 9.0f, kTextCentre, true, colour,
                   &labelBitmap);
    }
    setDirty(false);
}

// ---- tiledTagMenu
// --------------------------------------------------------------------------------

tiledTagMenu::tiledTagMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                           const CDIB* strip, const TrueTypeFont* font, std::int32_t menuTag)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle),
      nTiledButton(strip, font),
      menuTag(menuTag) {}

void tiledTagMenu::draw(CDrawContext* context) {
    if (context) {
        drawTiled(context, size, tiledMenuHasFocus(*this) ? onFace : offFace);
        if (const CMenuItem* item = getCurrent())
            drawLabel(context, captionRect(size), item->getTitle().c_str(), false);
    }
    setDirty(false);
}

CMouseEventResult tiledTagMenu::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (buttons & kRightOrApple) {
        // A temporary carries the second tag, so the menu's own tag never changes here. It lives
        // only until this block ends, so a listener must not keep the pointer.
        CTagUpdate update(menuTag, value);
        if (listener) listener->valueChanged(&update);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return COptionMenu::onMouseDown(where, buttons);
}

// ---- tiledCompanionMenu
// --------------------------------------------------------------------------

tiledCompanionMenu::tiledCompanionMenu(const CRect& size, CControlListener* listener,
                                       std::int32_t tag, const CDIB* strip,
                                       const TrueTypeFont* font, COptionMenu* companion)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle),
      nTiledButton(strip, font),
      companion(companion) {}

tiledCompanionMenu::~tiledCompanionMenu() {
    // Once the parent container has taken the companion, the reference is no longer this menu's to
    // drop.
    if (companion && ownsCompanion) companion->forget();
}

COptionMenu* tiledCompanionMenu::liveCompanion() const {
    if (!companion || ownsCompanion) return companion;
    // Handed over: it lives while the container still holds it (compared, never touched).
    const CView* parent = getParentView();
    return parent && parent->isContainer() &&
                   static_cast<const CViewContainer*>(parent)->isChild(companion)
               ? companion
               : nullptr;
}

void tiledCompanionMenu::draw(CDrawContext* context) {
    if (context) {
        drawTiled(context, size, tiledMenuHasFocus(*this) ? onFace : offFace);
        if (const CMenuItem* item = getCurrent())
            drawLabel(context, captionRect(size), item->getTitle().c_str(), false);
    }
    setDirty(false);
}

bool tiledCompanionMenu::attached(CView* parent) {
    if (!isAttached()) COptionMenu::attached(parent);
    // Ownership moves only when addView accepts the companion; otherwise it stays here for the
    // destructor, and a later call tries again. After a move the cleared flag keeps it from being
    // added twice.
    if (companion && ownsCompanion && parent && parent->isContainer() &&
        static_cast<CViewContainer*>(parent)->addView(companion))
        ownsCompanion = false;
    return true;
}

CMouseEventResult tiledCompanionMenu::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // Runs before the button test, so a right press that opens nothing still refreshes the
    // companion's check marks.
    if (COptionMenu* c = liveCompanion()) c->checkEntryAlone(c->getCurrentIndex());
    if (buttons & kRightOrApple) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COptionMenu::onMouseDown(where, buttons);
}

// ---- wheel step
// ----------------------------------------------------------------------------------

bool tiledMenuStepWheel(COptionMenu& menu, float distance) {
    const std::int32_t entries = menu.getNbEntries();
    if (distance == 0.0f || !std::isfinite(distance) || entries <= 0) return true;
    float value = menu.getValue() + (distance > 0.0f ? 1.0f : -1.0f);
    // std::clamp would pass NaN through, so an unusable value restarts at the first entry.
    if (!std::isfinite(value)) value = 0.0f;
    menu.setValue(std::clamp(value, 0.0f, float(entries - 1)));
    if (CControlListener* listener = menu.getListener()) {
        menu.beginEdit();
        listener->valueChanged(&menu);
        menu.endEdit();
    }
    // Focus is what makes most menus here draw their open face; giving it up lets the closed face
    // come back.
    if (CFrame* frame = menu.getFrame())
        if (frame->getFocusView() == &menu) frame->setFocusView(nullptr);
    return true;
}
