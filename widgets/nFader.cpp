/*
 * Turns pointer travel, wheel steps and clicks into a value that the listener must confirm. A
 * press stores anchors, each move computes a value from the pointer's distance to them, and the
 * result goes to the listener. Only setValue updates lastValue, and draw copies that back over
 * value, so an unconfirmed change disappears at the next draw. Modifier keys are folded into a
 * mode word, and a change of mode during a drag takes new anchors.
 */
#include "widgets/nFader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/EditorGlobals.h"
#include "editor/OGLFrame.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/CFrame.h"

nFader::nFader(const CRect& size, CControlListener* listener, std::int32_t tag, const char* markers,
               CBitmap* handle, std::int32_t style, bool detent)
    : CSlider(size, listener, tag, CPoint(0, 0),
              float(int((style & kVertical) ? size.getHeight() : size.getWidth())), handle, nullptr,
              CPoint(0, 0), style),
      detent(detent),
      handleBitmap(handle) {
    // Makes the handle's range the full axis length, the divisor that turns pixels into value in
    // onMouseMoved.
    setHandleRange(axisLength());
    setFreeClick(false);
    hideMouse = true;
    parseMarkers(markers, snapMarkers);
    // The fader keeps its own reference because draw may swap the slider's handle for another and
    // later need this one back.
    if (handleBitmap) handleBitmap->remember();
}

nFader::~nFader() {
    if (handleBitmap) handleBitmap->forget();
    if (learnHandleBitmap) learnHandleBitmap->forget();
}

float nFader::axisLength() const {
    return vertical() ? size.getHeight() : size.getWidth();
}

// A run of commas counts as one separator, except that a comma at the very end adds an item.
// "0.25,,abc,1," gives 0.25, 0, 1, 0. The order is kept as written, and nothing is sorted or
// clamped.
void nFader::parseMarkers(const char* text, std::vector<float>& into) {
    if (!text) return;
    const char* p = text;
    for (;;) {
        while (*p == ',') ++p;
        // strtod reads the leading number in the C locale's form; nothing read gives 0.0.
        char* end = nullptr;
        const double number = std::strtod(p, &end);
        into.push_back(end == p || !std::isfinite(number) ? 0.0f : float(number));
        const char* comma = p;
        while (*comma && *comma != ',') ++comma;
        if (!*comma) return;
        p = comma + 1;
        if (!*p) {
            into.push_back(0.0f);  // a trailing comma ends with an empty item
            return;
        }
    }
}

std::int32_t nFader::modeOf(std::int32_t buttons) {
    std::int32_t mode = 0;
    if (buttons & kLButton) mode |= 0x02;
    if (buttons & fineModifier.load()) mode |= 0x10;
    if (buttons & linkModifier.load()) mode |= 0x40;
    // Includes the 0x02 bit, so a right-button or Apple press also passes the test in onMouseDown.
    if (buttons & (kRButton | kApple)) mode |= 0x82;
    return mode;
}

void nFader::setValue(float v) {
    value = v;
    lastValue = v;
}

void nFader::draw(CDrawContext* context) {
    // Does not disturb a plain drag, which works from the pointer and the anchors rather than from
    // the previous value.
    value = lastValue;
    CBitmap* wanted = midiLearn ? learnHandleBitmap : handleBitmap;
    if (getHandle() != wanted) setHandle(wanted);
    CSlider::draw(context);
    if (context) drawHighlight(context, size);
}

CMouseEventResult nFader::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (buttons & kDoubleClick) {
        setMouseVisible(true, true);
        // Vertical views count from the bottom because y grows downwards: with a bottom of 300 and
        // a height of 200, a click at y 250 gives 0.25.
        value = vertical() ? (size.bottom - where.y) / size.getHeight()
                           : (where.x - size.left) / size.getWidth();
        bounceValue();
        // No release will be delivered after this return value, so the edit is opened, reported
        // and closed here.
        beginEdit();
        if (listener) listener->valueChanged(this);
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & defaultValueModifier.load())) {
        setMouseVisible(true, false);
        // The configured modifier may be another key, so the call passes the fixed Control and
        // left combination instead of the real buttons.
        checkDefaultValue(kControl | kLButton);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const std::int32_t mode = modeOf(buttons);
    if (!(mode & 0x02)) return kMouseEventNotHandled;
    lastWhere = where;
    fineAnchor = value;
    dragMode = mode;
    dragging = true;
    setMouseVisible(false, true);
    // Places the anchor where the value would be 0. Without the detent, a range of 200, a value of
    // 0.25 and a press at x 60 give an anchor of 10, and moving to x 80 gives (80 - 10) / 200 =
    // 0.35.
    anchorX = where.x - rangeHandle * value;
    anchorY = where.y;
    beginEdit();
    // A fine press waits for real movement, while any other press is evaluated at once, so a snap
    // drag can already jump to a marker.
    if (mode & 0x10) return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult nFader::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) {
        dragging = false;
        setDirty(true);
        return kMouseEventHandled;
    }
    // The pointer has just been put back, so this position is stale and must not produce a value.
    if (keepCursorInFrame(where)) return kMouseEventHandled;
    const std::int32_t mode = modeOf(buttons);
    if (mode != dragMode) {
        // A modifier changed: start afresh from the current value so nothing jumps.
        anchorY = where.y;
        anchorX = where.x - value * rangeHandle;
        fineAnchor = value;
    } else if (!(mode & 0x10)) {
        // Follows the value outside fine mode and stands still within it, giving the fine scaling
        // a fixed centre.
        fineAnchor = value;
    }
    dragMode = mode;

    // With a range of 120, r is 100: counted from 0, 60 pixels give 0.6 and hold at 0.5, 90 give
    // 0.7, and 120 give 1.
    const float r = detent ? float(double(rangeHandle) / 1.2) : rangeHandle;
    float f = ((where.x - anchorX) - (where.y - anchorY)) / r;
    if (detent) {
        // Below 0.5 unchanged, 0.5..0.7 held at 0.5, above 0.7 moved down by 0.2 (so the full
        // travel, 1.2 ranges of the shortened r, still reaches 1).
        const double d = double(f);
        if (d > 0.7)
            f = float(d - 0.2);
        else if (d >= 0.5)
            f = 0.5f;
    }
    value = f;
    if ((mode & 0x40) && !snapMarkers.empty()) {
        float best = 1.0f;
        float snapped = 0.0f;
        for (float m : snapMarkers) {
            const float d = std::fabs(m - value);
            // The strict comparison lets the earlier of two equally near markers win. For markers
            // 0.25 and 0.75, a value of 0.6 snaps to 0.75.
            if (d < best) {
                best = d;
                snapped = m;
            }
        }
        value = snapped;
    }
    // Applied after snapping, so with both modifiers held the value goes only part of the way to
    // the marker. With a zoomFactor of 10, an anchor of 0.5 and a computed 0.7 give 0.52.
    if (mode & 0x10) value = (value - fineAnchor) / zoomFactor + fineAnchor;
    bounceValue();
    if (isDirty() && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult nFader::onMouseUp(CPoint& /*where*/, const std::int32_t& /*buttons*/) {
    dragging = false;
    dragMode = 0;
    setDirty(true);
    setMouseVisible(true, true);
    endEdit();
    return kMouseEventHandled;
}

bool nFader::keepCursorInFrame(const CPoint& where) {
    CFrame* frame = getFrame();
    if (!hideMouse || !frame) return false;
    CPoint p = where;
    localToFrame(p);
    // The OpenGL frame's size is in device units; its zoom turns them back into points.
    float width = frame->getViewSize().getWidth(), height = frame->getViewSize().getHeight();
    if (const auto* gl = dynamic_cast<const OGLFrame*>(frame)) {
        // A frame 1600 units wide at zoom 2 is 800 points wide; a zero or non-finite zoom is
        // ignored to keep the division meaningful.
        const float zoom = gl->getZoom();
        if (zoom > 0.0f && std::isfinite(zoom)) {
            width /= zoom;
            height /= zoom;
        }
    }
    if (p.x >= 0 && p.y >= 0 && p.x <= width && p.y <= height) return false;
    restoreMousePosition();
    fineAnchor = value;
    anchorY = lastWhere.y;
    // Anchors on the press point, where the pointer now is again, so the drag continues from the
    // current value. The cast drops any fraction of a pixel.
    anchorX = lastWhere.x - float(int(value * rangeHandle));
    return true;
}

bool nFader::onWheel(const CPoint& /*where*/, const float& distance, const std::int32_t& buttons) {
    if (!getMouseEnabled()) return false;
    if ((buttons & kAlt) && !snapMarkers.empty()) {
        std::size_t nearest = 0;
        float best = 1.0f;
        for (std::size_t i = 0; i < snapMarkers.size(); ++i) {
            const float d = std::fabs(snapMarkers[i] - value);
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        const float m = snapMarkers[nearest];
        if (distance > 0)
            value = m > value ? m : snapMarkers[std::min(nearest + 1, snapMarkers.size() - 1)];
        else
            value = m < value ? m : snapMarkers[nearest > 0 ? nearest - 1 : 0];
    } else {
        value += ((buttons & kShift) ? 0.1f : 1.0f) * distance * getWheelInc();
    }
    bounceValue();
    if (isDirty() && listener) {
        // A wheel step has no press or release, so each report gets an edit of its own.
        beginWheelEdit();
        listener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}

// Passes no markers, so the snap modifier has no effect and an Alt wheel step falls back to the
// ordinary increment.
nFaderH::nFaderH(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* handle)
    : nFader(size, listener, tag, nullptr, handle, kLeft | kHorizontal, true) {}
