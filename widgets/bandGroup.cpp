/*
 * Draws a band's background from three prebuilt images and switches the band on and off by
 * double-click. The value, zero or not, decides the bar's colour, whether drawing goes through
 * nPage, and whether presses and wheel steps reach it. setValue and setViewSize build no images:
 * they store the new state and raise a stale flag, and drawRect rebuilds what is stale before it
 * paints.
 */
#include "widgets/bandGroup.h"

#include <cmath>

#include "editor/CDIB.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"

namespace {
constexpr std::uint32_t kBackPixel = 0xFF121212u;
constexpr std::uint32_t kFrontPixel = 0xFF202020u;
constexpr std::uint32_t kOffBarPixel = 0xFF202020u;
constexpr int kAllCorners = 1 | 2 | 4 | 8;
constexpr int kTopCorners = 1 | 2;
}  // namespace

bandGroup::bandGroup(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                     std::uint32_t barColour)
    : nPage(size, frame, tag, 0), barColour(barColour), listener(listener) {
    value = 0.0f;
}

bandGroup::~bandGroup() = default;

void bandGroup::buildFaces() {
    const int w = int(size.getWidth()), h = int(size.getHeight());
    // The bar keeps its share of the height, rounded down: 237 gives 23 and 300 gives 29. It has
    // to be set before buildBarFace, which sizes the bar image with it.
    barHeight = std::int32_t(std::floor(double(h) * 23.0 / 237.0));
    backFace = std::make_unique<CDIB>(w, h, true);
    frontFace = std::make_unique<CDIB>(w, h, true);
    backFace->fill(kBackPixel);
    frontFace->fill(kFrontPixel);
    backFace->roundCorners(kAllCorners);
    backFace->applyRoundMask(frontFace.get(), 1, true);
    frontFace->roundCorners(kAllCorners);
    buildBarFace();
}

void bandGroup::buildBarFace() {
    barStale.store(false);
    // One pixel narrower than the view on each side, to match the x range 1 to W - 1 it is drawn
    // into.
    const int w = int(size.getWidth()) - 2;
    barFace = std::make_unique<CDIB>(w, barHeight, true);
    // The colour is a pixel word as it stands: 0xFF78330D is orange-brown.
    barFace->fill(value != 0.0f ? (barColour | 0xFF000000u) : kOffBarPixel);
    barFace->roundCorners(kTopCorners);
    // A line in the front face's grey (32 is 0x20) closes the bar: with a bar height of 23 it lies
    // at y = 22.4999, inside the last row.
    cdibDrawHLineAA(barFace.get(), 0.0f, float(w), float(barHeight) - 0.5001f, 1.0f, 32, 32, 32,
                    1.0f);
}

void bandGroup::drawRect(CDrawContext* context, const CRect& update) {
    if (!context || hidden) return;
    // The flag is cleared before the build, so a resize that arrives meanwhile raises it again for
    // the next draw. buildFaces ends with the bar, so a stale bar needs its own build only when
    // the faces are current.
    if (facesStale.exchange(false))
        buildFaces();
    else if (barStale.load())
        buildBarFace();
    if (value != 0.0f) {
        nPage::drawRect(context, update);
        return;
    }
    // Off: the background alone, in the group's own space.
    const CPoint savedOffset = context->getOffset();
    const CRect savedClip = context->getClipRect();
    CRect local = update;
    local.bound(size);
    local.offset(-size.left, -size.top);
    CRect clip = savedClip;
    // The clip is moved into the group's space before it is cut to the update: with size.left at
    // 100, a clip from 90 to 200 becomes -10 to 100.
    clip.offset(-size.left, -size.top);
    clip.bound(local);
    context->setOffset(CPoint(savedOffset.x + size.left, savedOffset.y + size.top));
    if (!clip.isEmpty()) {
        context->setClipRect(clip);
        drawBackgroundRect(context, clip);
    }
    context->setOffset(savedOffset);
    context->setClipRect(savedClip);
    CView::setDirty(false);
}

void bandGroup::drawBackgroundRect(CDrawContext* context, const CRect&) {
    const CRect whole(0, 0, size.getWidth(), size.getHeight());
    if (backFace) backFace->draw(context, whole);
    if (frontFace) frontFace->draw(context, whole);
    if (barFace) barFace->draw(context, CRect(1, 1, size.getWidth() - 1, 1.0f + float(barHeight)));
}

CMouseEventResult bandGroup::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (value != 0.0f) {
        const CMouseEventResult result = nPage::onMouseDown(where, buttons);
        if (result != kMouseEventNotHandled) return result;
    }
    if (!(buttons & kDoubleClick)) return kMouseEventNotHandled;
    // 1 - value swaps 0 and 1; it runs first so that the update sent below carries the new state.
    setValue(1.0f - value);
    CFrame* frame = getFrame();
    VSTGUIEditorInterface* editor = frame ? frame->getEditor() : nullptr;
    if (editor) editor->beginEdit(tag);
    if (listener) {
        CTagUpdate update(tag, value);
        listener->valueChanged(&update);
    }
    if (editor) editor->endEdit(tag);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool bandGroup::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                        const std::int32_t& buttons) {
    if (value == 0.0f) return false;
    return nPage::onWheel(where, axis, distance, buttons);
}

bool bandGroup::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

void bandGroup::setViewSize(const CRect& rect, bool invalidate) {
    nPage::setViewSize(rect, invalidate);
    facesStale = true;
}

void bandGroup::setValue(float newValue) {
    value = newValue;
    // Raised after the value is stored, so that a draw that sees the flag builds the bar for the
    // new value.
    barStale = true;
    CView::setDirty(true);
    invalid();
}

void bandGroup::setDisabled(bool on) {
    nCanDisable::setDisabled(on);
    invalid();
}

void bandGroup::setMIDILearn(bool on) {
    nCanMIDILearn::setMIDILearn(on);
    invalid();
}

void bandGroup::setLinked(bool on) {
    nCanLink::setLinked(on);
    invalid();
}
