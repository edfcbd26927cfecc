/*
 * Shows an envelope as a chain of handles joined by lines, and lets a drag change a handle's two
 * parameters, time across and level up. addPoint turns fractions of the graph into offsets and
 * spans, updatePositions places the handles from the current parameter values, and onMouseMoved
 * divides pointer travel by the same spans to get value changes. A press opens an undo group and
 * the edit gestures, and closeDrag ends them on release, removal or destruction. Meanwhile tag and
 * value are lent to the parameter being sent, with graphTag keeping the control's own tag.
 */
#include "widgets/EnvelopeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/PlugBase.h"
#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "widgets/DrawingServices.h"

namespace {

// The outline's colour, kit order: red 0x16, green 0x2e, blue 0x40.
constexpr std::uint32_t kOutlineColour = 0xff402e16u;
// The joining lines: (128, 128, 128), one point wide.
constexpr float kLineGrey = 128.0f / 255.0f;

CColor kitColour(std::uint32_t c) {
    return CColor(std::uint8_t(c & 0xFFu), std::uint8_t((c >> 8) & 0xFFu),
                  std::uint8_t((c >> 16) & 0xFFu), std::uint8_t((c >> 24) & 0xFFu));
}

}  // namespace

EnvelopeGraph::EnvelopeGraph(const CRect& size, CControlListener* listener, std::int32_t tag,
                             PlugBase* plug)
    : CControl(size, listener, tag), graphTag(tag), plug(plug) {
    hideMouse = true;
    graphRect = size;
    graphRect.inset(3.0f, 3.0f);
    // Point 0 is the fixed start of the chain, half a handle in from the left and bottom. It has
    // to exist before addPoint runs, which reads points.back().
    Breakpoint origin;
    origin.x = handleSize / 2.0f;
    origin.y = size.getHeight() - handleSize / 2.0f;
    points.push_back(origin);
}

EnvelopeGraph::~EnvelopeGraph() {
    closeDrag();
}

void EnvelopeGraph::closeDrag() {
    // An index of 1 or more marks an open drag. It is reset at the end, so a second call, as when
    // removal is followed by destruction, does nothing.
    if (dragIndex < 1) return;
    dragging = false;
    // The gestures end before the undo group that encloses them, as they began after it.
    frameEndEdit(dragLevelParam);
    frameEndEdit(dragTimeParam);
    if (plug) plug->endUndoGroup();
    // Sending values has left a parameter's id in tag.
    tag = graphTag;
    setMouseVisible(true, true);
    dragIndex = -1;
}

bool EnvelopeGraph::removed(CView* parent) {
    // Taken out in the middle of a drag (its frame closing under the pointer): close what the
    // press opened while the frame's editor can still be reached, or the plug-in object would
    // fold every later edit into this drag's undo group and the host would keep the gestures
    // open.
    closeDrag();
    return CControl::removed(parent);
}

// A negative id or a missing plug-in object reads as 0, which puts a point at the low end of that
// span.
float EnvelopeGraph::valueOf(std::int32_t id) const {
    return plug && id >= 0 ? plug->getParameter(id) : 0.0f;
}

float EnvelopeGraph::defaultOf(std::int32_t id) const {
    return plug && id >= 0 ? plug->getParameterDefault(id) : 0.0f;
}

// Without a query set, nothing counts as linked.
bool EnvelopeGraph::isLinked(std::int32_t id) const {
    return id >= 0 && linkQuery && linkQuery(id);
}

void EnvelopeGraph::addPoint(std::int32_t timeParam, std::int32_t levelParam, float x0,
                             float levelLow, float x1, float levelHigh) {
    const float w = graphRect.getWidth(), h = graphRect.getHeight();
    Breakpoint p;
    p.timeParam = timeParam;
    p.levelParam = levelParam;
    // With w 200, x0 0, x1 0.5 and handleSize 10 the offset is 10 and the span 90, so time value 0
    // puts the point 10 to the right of the one before and value 1 puts it 100 to the right.
    p.xOffset = w * x0 + handleSize;
    p.levelBase = h * levelLow;
    p.timeSpan = (x1 - x0) * w - handleSize;
    p.levelSpan = h * (levelHigh - levelLow);
    p.x = points.back().x + p.xOffset + p.timeSpan * defaultOf(timeParam);
    // Levels are counted from the bottom while y grows downwards, hence the subtraction. Height
    // 110, handleSize 10, base 0, span 100 and a level of 0.5 give 110 - 55 = 55.
    p.y =
        size.getHeight() - (handleSize / 2.0f + p.levelBase + p.levelSpan * defaultOf(levelParam));
    points.push_back(p);
}

void EnvelopeGraph::updatePositions() {
    const float height = size.getHeight();
    // Runs in ascending order because each x builds on the x just set for the point before, so a
    // change to one time shifts the later points along. The origin stays put.
    for (std::size_t i = 1; i < points.size(); ++i) {
        Breakpoint& p = points[i];
        p.x = points[i - 1].x + p.xOffset + valueOf(p.timeParam) * p.timeSpan;
        p.y = height - (p.levelBase + handleSize / 2.0f + valueOf(p.levelParam) * p.levelSpan);
    }
}

std::int32_t EnvelopeGraph::nearestPoint(const CPoint& p) const {
    // Width plus height is more than the distance between two places inside the view.
    float best = size.getHeight() + size.getWidth();
    std::int32_t found = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = std::hypot(p.x - points[i].x, p.y - points[i].y);
        // The strict comparison leaves a tie with the earlier point.
        if (d < best) {
            best = d;
            found = std::int32_t(i);
        }
    }
    // A handle is hit within half its size, 5 for a handleSize of 10. When the origin is the
    // nearest point the answer is -1, even if another handle is also in reach.
    if (found <= 0 || best > handleSize / 2.0f) return -1;
    return found;
}

// The control's value doubles as the index of the selected point: 2.7 stays in value and selects
// point 2.
void EnvelopeGraph::setValue(float v) {
    value = v;
    // Truncated; a value no int holds (not a number, or huge) selects nothing.
    selectedIndex = std::isfinite(v) && std::fabs(v) < 1.0e9f ? std::int32_t(v) : -1;
}

bool EnvelopeGraph::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "EnvelopeGraph") == 0) || CControl::isTypeOf(name);
}

CView* EnvelopeGraph::newCopy() const {
    auto* copy = new EnvelopeGraph(size, listener, tag, plug);
    copy->setValue(getValue());
    copy->setMin(getMin());
    copy->setMax(getMax());
    copy->setDefaultValue(getDefaultValue());
    copy->setOldValue(getOldValue());
    copy->hideMouse = hideMouse;
    copy->handleSize = handleSize;
    // Replaces the single origin point the constructor made. Drag state and handle bitmaps are not
    // carried over, so the copy builds its own bitmaps when first drawn.
    copy->points = points;
    copy->graphTag = graphTag;
    copy->graphRect = graphRect;
    copy->linkQuery = linkQuery;
    return copy;
}

void EnvelopeGraph::frameBeginEdit(std::int32_t id) {
    if (id == -1) return;
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->beginEdit(id);
}

void EnvelopeGraph::frameEndEdit(std::int32_t id) {
    if (id == -1) return;
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor()) editor->endEdit(id);
}

CMouseEventResult EnvelopeGraph::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // Leaves before an undo group or gesture is opened, so there is nothing to close.
    if (buttons & kDoubleClick) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if ((buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple)))
        return kMouseEventHandled;
    // Points are stored relative to the view's corner, so the pointer is moved into that space
    // first.
    dragIndex = nearestPoint(CPoint(where.x - size.left, where.y - size.top));
    if (dragIndex < 1) return kMouseEventHandled;

    // The selection is announced first, under the control's own tag with the point's index as
    // value. The calls that follow carry a parameter's id as the tag.
    selectedIndex = dragIndex;
    value = float(dragIndex);
    if (listener) listener->valueChanged(this);

    const Breakpoint& p = points[std::size_t(dragIndex)];
    // Kept apart from the point, so closeDrag ends the gestures that were begun here whatever
    // happens to points meanwhile.
    dragTimeParam = p.timeParam;
    dragLevelParam = p.levelParam;
    graphTag = tag;

    if (buttons & defaultValueModifier.load()) {
        // Both parameters back to their defaults as one undo step.
        if (plug) plug->beginUndoGroup();
        frameBeginEdit(dragTimeParam);
        frameBeginEdit(dragLevelParam);
        for (const std::int32_t id : {dragTimeParam, dragLevelParam}) {
            if (id == -1) continue;
            // The listener is handed the control itself, so tag and value must both be set before
            // the call.
            tag = id;
            value = defaultOf(id);
            if (listener) listener->valueChanged(this);
        }
        frameEndEdit(dragTimeParam);
        frameEndEdit(dragLevelParam);
        if (plug) plug->endUndoGroup();
        tag = graphTag;
        setDirty(true);
        // The group and gestures are already closed; with the index left set, a later closeDrag
        // would end them a second time.
        dragIndex = -1;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    const bool fine = (buttons & fineModifier.load()) != 0;
    dragMode = ((buttons & kLButton) ? 0x02 : 0) | (fine ? 0x10 : 0);
    lastX = fineAnchorX = where.x;
    lastY = fineAnchorY = where.y;
    // The whole drag is one undo step: opened here, closed at the release.
    if (plug) plug->beginUndoGroup();
    frameBeginEdit(dragLevelParam);
    frameBeginEdit(dragTimeParam);
    dragging = true;
    setMouseVisible(false, true);
    // This first move covers no distance and send drops a zero, so a press alone changes no
    // parameter.
    return onMouseMoved(where, buttons);
}

CMouseEventResult EnvelopeGraph::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!(buttons & kLButton) || dragIndex < 1) {
        dragging = false;
        setDirty(true);
        return kMouseEventHandled;
    }
    const bool fine = (buttons & fineModifier.load()) != 0;
    const std::int32_t mode = 0x02 | (fine ? 0x10 : 0);
    if ((mode & 0x10) != (dragMode & 0x10)) {
        // The modifier changed mid-drag: carry on from here, so nothing jumps.
        lastX = fineAnchorX = where.x;
        lastY = fineAnchorY = where.y;
    }
    dragMode = mode;

    float x = where.x, y = where.y;
    // Fine mode shrinks travel to a tenth about the anchor: anchored at 100, a pointer at 130
    // counts as 103. lastX and lastY hold these shrunken positions, so the differences are in the
    // same measure.
    if (fine) {
        x = (x - fineAnchorX) * 0.1f + fineAnchorX;
        y = (y - fineAnchorY) * 0.1f + fineAnchorY;
    }
    const Breakpoint& p = points[std::size_t(dragIndex)];
    // Adds to the parameter's current value, not to one remembered from the press. With a time
    // span of 90, moving 9 to the right adds 0.1, and the sum is held between getMin and getMax.
    auto send = [this](std::int32_t id, float d) {
        if (d == 0.0f || !std::isfinite(d)) return;
        tag = id;
        value = std::clamp(valueOf(id) + d, getMin(), getMax());
        if (listener) listener->valueChanged(this);
    };
    // A span of 0 or less would divide by nothing or run backwards: that axis stays still.
    if (dragTimeParam != -1 && p.timeSpan > 0.0f) send(dragTimeParam, (x - lastX) / p.timeSpan);
    if (dragLevelParam != -1 && p.levelSpan > 0.0f)
        send(dragLevelParam, (lastY - y) / p.levelSpan);  // up is positive
    // Moves on even when the value was clamped, so a pointer that overshot the end changes the
    // value as soon as it turns back.
    lastX = x;
    lastY = y;
    return kMouseEventHandled;
}

CMouseEventResult EnvelopeGraph::onMouseUp(CPoint&, const std::int32_t&) {
    if (dragIndex >= 1) {
        closeDrag();
        setDirty(true);
    }
    dragIndex = -1;
    return kMouseEventHandled;
}

void EnvelopeGraph::draw(CDrawContext* context) {
    if (!context || size.getWidth() <= 0.0f || size.getHeight() <= 0.0f) return;
    auto* gl = dynamic_cast<CGLContext*>(context);
    const float drawScale = gl ? gl->getDrawScale() : 1.0f;
    // Rounded up to a whole number: handleSize 10 at draw scale 1.25 gives 13. The bitmaps are
    // rebuilt when this number changes.
    const float s = std::ceil(drawScale * handleSize);
    const bool missing =
        std::any_of(handleBitmaps.begin(), handleBitmaps.end(), [](const auto& b) { return !b; });
    if (missing || builtHandleSize != std::int32_t(s)) {
        for (auto& bitmap : handleBitmaps) {
            // The texture is looked up by the bitmap's address, so it goes before the bitmap is
            // freed.
            if (bitmap && gl) gl->releaseTexture(bitmap.get());
            bitmap.reset();
        }
        // Filled discs handleSize across at the context's pixel scale, placed on whole pixels.
        for (std::size_t i = 0; i < handleBitmaps.size(); ++i) {
            // Inner and outer colour are the same, so the two discs merge into a plain dot without
            // a rim.
            CDIB* made = createRoundedBoxBitmap(context, handleSize, handleSize, handleSize / 2.0f,
                                                kHandleColours[i], kHandleColours[i], 0, 0.0f);
            if (made) {
                made->setSnapToPixels(1);
                made->setSnapOutward(1);
            }
            // Takes ownership. A null result leaves the entry empty, and the next draw tries again
            // because it counts as missing.
            handleBitmaps[i].reset(made);
        }
        builtHandleSize = std::int32_t(s);
    }
    // The flag is cleared before the parameters are read, so a change that arrives during the
    // update raises it again and the next draw picks it up.
    if (refreshPositions.testAndClear()) updatePositions();

    {
        // The outline runs through the centres of the view's edge pixels, so it lies inside the
        // view on both paths (the software frame redraws a view within its own rectangle).
        CPoint topLeft(size.left, size.top);
        // The outline and the joining lines are drawn in frame coordinates; the handles further
        // down use the view's own coordinates unconverted.
        localToFrame(topLeft);
        const CRect outline(topLeft.x + 0.5f, topLeft.y + 0.5f, topLeft.x + size.getWidth() - 0.5f,
                            topLeft.y + size.getHeight() - 0.5f);
        const CColor colour = kitColour(kOutlineColour);
        oglDrawRect(context, outline, 0, colour, colour);
        context->setLineWidth(1.0f);
        for (std::size_t i = 1; i < points.size(); ++i) {
            CPoint a(size.left + points[i - 1].x, size.top + points[i - 1].y);
            CPoint b(size.left + points[i].x, size.top + points[i].y);
            localToFrame(a);
            localToFrame(b);
            oglDrawLine(context, a.x, a.y, b.x, b.y, kLineGrey, kLineGrey, kLineGrey, 1.0f, 1.0f);
        }
    }

    const float half = handleSize / 2.0f;
    auto drawHandle = [&](std::size_t i, HandleImage which) {
        CDIB* image = handleBitmaps[std::size_t(which)].get();
        if (!image) return;
        // Centres the handle on its point. The rectangle is one larger than the handle, as is the
        // bitmap from createRoundedBoxBitmap: 11 points for a handleSize of 10.
        const float left = size.left + points[i].x - half, top = size.top + points[i].y - half;
        image->draw(context, CRect(left, top, left + handleSize + 1.0f, top + handleSize + 1.0f));
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The selected handle is left for last, so it lies on top of neighbours that overlap it.
        if (std::int32_t(i) == selectedIndex) continue;
        const Breakpoint& p = points[i];
        if (i == 0)
            drawHandle(i, kOriginHandle);
        else if (isLinked(p.timeParam) || isLinked(p.levelParam))
            drawHandle(i, kLinkedHandle);
        else
            drawHandle(i, kNormalHandle);
    }
    // An index past the last point, which setValue lets through, selects no handle and must not
    // reach points.
    if (selectedIndex >= 0 && std::size_t(selectedIndex) < points.size())
        drawHandle(std::size_t(selectedIndex), kSelectedHandle);
    setDirty(false);
}
