/*
 * Paints the five note names side by side and flips one of them per press. Both draw and
 * onMouseDown read the control's value through maskOf, so an out-of-range or NaN value is brought
 * to a usable mask before a bit is tested or flipped. Each cell has its own label slot, filled
 * while drawing and given back to the shared cache by the destructor.
 */
#include "widgets/AccidentalSelector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "widgets/DrawingServices.h"

namespace {
constexpr int kCells = 5;
constexpr std::uint32_t kTextColour = 0xFF8BAFC6u;
constexpr const char* kSharpNames[kCells] = {"C#", "D#", "F#", "G#", "A#"};
constexpr const char* kFlatNames[kCells] = {"Db", "Eb", "Gb", "Ab", "Bb"};

// The value as a five-bit mask: a value outside 0 .. 31 counts as the nearer end, one that is
// not a number as 0.
int maskOf(float value) {
    // NaN is tested first because clamp would pass it through and its conversion to int is
    // undefined. The cast drops the fraction, so 5.9 gives mask 5.
    return std::isnan(value) ? 0 : int(std::clamp(value, 0.0f, 31.0f));
}
}  // namespace

AccidentalSelector::AccidentalSelector(const CRect& size, CControlListener* listener,
                                       std::int32_t tag, const TrueTypeFont* font)
    : CControl(size, listener, tag, nullptr), font(font) {}

AccidentalSelector::~AccidentalSelector() {
    for (CDIB*& slot : labelBitmaps) StaticTextLabelCache::instance().releaseLocked(slot);
}

const char* AccidentalSelector::cellName(int cell, int mask) {
    if (cell < 0 || cell >= kCells) return "";
    return (mask >> cell) & 1 ? kFlatNames[cell] : kSharpNames[cell];
}

void AccidentalSelector::draw(CDrawContext* context) {
    if (context) {
        const float w = size.width() * 0.2f;
        const int mask = maskOf(value);
        for (int i = 0; i < kCells; ++i) {
            const CRect cell(size.left + float(i) * w, size.top, size.left + float(i + 1) * w,
                             size.bottom);
            drawText(context, cell, font, cellName(i, mask), standardTextSize.load(), kTextCentre,
                     true, kTextColour, &labelBitmaps[i]);
        }
    }
    setOldValue(value);
    setDirty(false);
}

CMouseEventResult AccidentalSelector::onMouseDown(CPoint& where, const std::int32_t& /*buttons*/) {
    const float width = size.width();
    if (width <= 0.0f) return kMouseEventNotHandled;
    // With a width of 100, a press 45 from the left gives 2.25 and so cell 2. A press right on the
    // right edge gives 5, which the clamp turns into the last cell, 4.
    const int k = std::clamp(int((where.x - size.left) * float(kCells) / width), 0, kCells - 1);
    // Exclusive or changes just the pressed cell: mask 5 with cell 1 pressed becomes 7, and
    // pressed again returns to 5.
    value = float(maskOf(value) ^ (1 << k));
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool AccidentalSelector::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "AccidentalSelector") == 0) || CControl::isTypeOf(name);
}

CView* AccidentalSelector::newCopy() const {
    // The copy makes its own label bitmaps.
    auto* copy = new AccidentalSelector(size, listener, tag, font);
    copyControlStateTo(*copy);
    return copy;
}
