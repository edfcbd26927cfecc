/*
 * Paints a two-state button from two ready-made face bitmaps with a text label laid over the
 * chosen one. The setters store state and mark the button dirty, and a new size raises
 * sizeChanged. The next draw rebuilds the faces if that flag is up, then picks face and label
 * colour from the value, learn and link states.
 */
#include "widgets/FlatButton.h"

#include "editor/CDIB.h"
#include "editor/StaticTextLabelCache.h"
#include "widgets/DrawingServices.h"

// A null text becomes an empty string. rebuildFaces is virtual, but called from here it runs this
// class's version, never a subclass's override.
FlatButton::FlatButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const char* text, const TrueTypeFont* font)
    : CMovieButton(size, listener, tag, size.height(), nullptr, CPoint()),
      text(text ? text : ""),
      font(font) {
    rebuildFaces();
}

FlatButton::~FlatButton() {
    StaticTextLabelCache::instance().releaseLocked(labelBitmap);
}

void FlatButton::rebuildFaces() {
    const int width = int(size.width()), height = int(size.height());
    if (width <= 0 || height <= 0) return;
    const bool solo = text == "S";
    offFace = std::make_unique<CDIB>(width, height, true);
    onFace = std::make_unique<CDIB>(width, height, true);
    offFace->fill(solo ? 0xFF161F19u : 0xFF2D231Bu);
    onFace->fill(solo ? 0xFF16542Bu : 0xFF78330Du);
    offFace->shadeCorners();
    onFace->shadeCorners();
}

void FlatButton::draw(CDrawContext* context) {
    if (sizeChanged) {
        sizeChanged = false;
        rebuildFaces();
    }
    if (context) {
        const bool on = value != 0.0f;
        if (CDIB* face = on ? onFace.get() : offFace.get()) face->draw(context, size, CPoint());
        std::uint32_t colour;
        // MIDI learn outranks linked, and linked outranks plain on/off. A linked label has the
        // same colour in both states, so only the face shows the value.
        if (midiLearn)
            colour = on ? 0x489660u : 0x356844u;
        else if (linked)
            colour = 0x858132u;
        else
            colour = on ? 0xCFC7B7u : 0x534B3Au;
        CRect r = size;
        r.bottom -= 1.0f;
        drawText(context, r, font, text.c_str(), 9.0f, kTextCentre, true, colour, &labelBitmap, 1);
    }
    setDirty(false);
    setOldValue(value);
}

CMouseEventResult FlatButton::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // Returning before the base call keeps the value from toggling.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return CMovieButton::onMouseDown(where, buttons);
}

void FlatButton::setViewSize(const CRect& rect, bool invalidate) {
    size = rect;
    if (invalidate) setDirty(true);
    sizeChanged = true;
}

void FlatButton::setDisabled(bool on) {
    nCanDisable::setDisabled(on);
    setDirty(true);
}

void FlatButton::setMIDILearn(bool on) {
    nCanMIDILearn::setMIDILearn(on);
    setDirty(true);
}

void FlatButton::setLinked(bool on) {
    nCanLink::setLinked(on);
    setDirty(true);
}
