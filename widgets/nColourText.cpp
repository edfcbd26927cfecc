/*
 * Shows a colour as hexadecimal text and turns a typed entry back into a value. onMouseDown starts
 * the entry by taking the focus, and looseFocus ends it, either committing the typed text or
 * restoring the old one. Both outcomes go through setValue, which writes the text from the value,
 * so the two agree afterwards.
 */
#include "widgets/nColourText.h"

#include <cstdio>
#include <cstdlib>

#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "widgets/DrawingServices.h"

namespace {
constexpr std::uint32_t kTextColour = 0x808080u;
constexpr float kTextSize = 12.0f;
}  // namespace

std::int32_t nColourText::parseColourText(const char* typed) {
    if (!typed) return 0;
    while (*typed == '#') ++typed;
    // "#FF8000" reads as 0xFF8000 and is returned as 0x0080FF. Text that does not start with a
    // hexadecimal number gives 0, which is black.
    const auto rgb = std::uint32_t(std::strtoul(typed, nullptr, 16)) & 0xFFFFFFu;
    return std::int32_t(swapRedBlue(rgb));
}

void nColourText::setValue(float v) {
    value = v;
    char buffer[16];
    // A float holds whole numbers up to 16777216 exactly, so a 24-bit colour survives the round
    // trip.
    const auto rgb = swapRedBlue(std::uint32_t(std::int32_t(v))) & 0xFFFFFFu;
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(rgb));
    setText(buffer);
}

void nColourText::draw(CDrawContext* context) {
    if (isEntryFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    context->setFillColor(CColor(0, 0, 0, 255));
    context->drawRect(size, kDrawFilled);
    ::drawText(context, size, font, getText(), kTextSize, alignment, true, kTextColour,
               &numberSlot);
    setDirty(false);
}

CMouseEventResult nColourText::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (buttons & kApple) return kMouseEventNotImplemented;
    if ((buttons & kLButton) && (buttons & defaultValueModifier.load())) {
        onDefaultClick(where, buttons);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this) return kMouseEventNotHandled;
    beginEdit();
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nColourText::looseFocus() {
    if (!isEntryFieldOpen()) return;
    setMouseVisible(true, true);
    CFrame* frame = getFrame();
    // While the view still holds the focus, clearing it calls this method again, and that inner
    // call closes the entry and does the rest.
    if (frame && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);  // comes back here once the focus is gone
        return;
    }
    closeEntryField();
    if (!entryCommitted_) {
        // Not committed: rewriting the kept value throws the typed text away.
        setValue(value);
        setDirty();
        return;
    }
    entryCommitted_ = false;
    const bool wanted = wantsFocus();
    setWantsFocus(false);
    beginEdit();
    setWantsFocus(wanted);
    // Set before the listener is told, so it reads the new value. The text is rewritten too:
    // "ff8000" becomes "#FF8000".
    setValue(float(parseColourText(getText())));
    if (ownListener) ownListener->valueChanged(this);
    endEdit();
}

std::int32_t nColourText::notifyListener() {
    if (CControl::getListener()) CControl::getListener()->valueChanged(this);
    return 3;
}
