/*
 * Steps an indexed value on a press and draws the text the editor gives for the control's tag. A
 * press changes value and tells the listener but leaves the text as it was: only setValue fetches
 * it again, so the new wording shows once the value comes back that way. draw hands the stored
 * text to drawText together with textBitmap, which the destructor releases through the label
 * cache.
 */
#include "widgets/nSelector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/VGEditor.h"
#include "widgets/DrawingServices.h"

nSelector::nSelector(const CRect& size, CControlListener* listener, std::int32_t tag,
                     VGEditor* editor, void* /*unused*/, const TrueTypeFont* font,
                     std::int32_t /*unusedArgument*/, std::int32_t alignment, std::uint32_t colour)
    : CControl(size, listener, tag, nullptr),
      font(font),
      editor(editor),
      fontSize(std::int32_t(smallTextSize.load())),
      colour(colour),
      alignment(alignment) {
    refreshText();
}

nSelector::~nSelector() {
    StaticTextLabelCache::instance().releaseLocked(textBitmap);
}

void nSelector::refreshText() {
    if (!editor) return;
    editor->getParameterDisplayText(tag, text, sizeof text, 0, -1);
    // Ends the string inside the buffer even if all 256 bytes were filled.
    text[sizeof text - 1] = '\0';
}

void nSelector::setValue(float newValue) {
    CControl::setValue(newValue);
    refreshText();
}

void nSelector::draw(CDrawContext* context) {
    if (context && !disabled)
        drawText(context, size, font, text, float(fontSize), alignment, true, colour, &textBitmap);
    // Runs while disabled too, so a disabled selector does not stay dirty.
    setOldValue(value);
    setDirty(false);
}

CMouseEventResult nSelector::onMouseDown(CPoint& /*where*/, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & (kLButton | kRButton | kApple))) return kMouseEventHandled;
    // A value outside 0 .. count - 1 (or not a number) steps from the nearer end.
    const float current =
        std::isnan(value) ? 0.0f : std::clamp(float(value), 0.0f, float(count - 1));
    // The cast drops a fraction, and the left button wins when both are down. With count 2, a left
    // press at 1 gives 2 and wraps to 0; a right press at 0 gives -1 and wraps to 1.
    std::int32_t n = std::int32_t(current) + ((buttons & kLButton) ? 1 : -1);
    // Both ends wrap: past the last value to 0, below 0 to the last.
    if (n >= count) n = 0;
    if (n < 0) n = count - 1;
    value = float(n);
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nSelector::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nSelector") == 0) || CControl::isTypeOf(name);
}

CView* nSelector::newCopy() const {
    // The copy makes its own text bitmap.
    auto* copy = new nSelector(size, listener, tag, editor, nullptr, font, 0, alignment, colour);
    // Replaces whatever the constructor fetched, so the copy shows the same text as this one even
    // without an editor.
    std::memcpy(copy->text, text, sizeof text);
    copy->fontSize = fontSize;
    copy->disabled = disabled;
    copyControlStateTo(*copy);
    return copy;
}
