#include "widgets/CText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/CDIB.h"
#include "editor/VGEditor.h"
#include "kit/gui/CFrame.h"
#include "widgets/CParamName.h"

CText::CText(const CRect& size, std::int32_t tag, CDIB* strip, std::int32_t /*unused*/,
             VGEditor* editor)
    : CTextEdit(size, nullptr, tag, nullptr, nullptr, 0),
      editor(editor),
      font(std::make_unique<StripFont>(strip)),
      pixelWidth(std::max(0, int(size.getWidth()))),
      pixelHeight(std::max(0, int(size.getHeight()))),
      canvas(std::make_unique<CDIB>(pixelWidth, pixelHeight, true)),
      backgroundImage(std::make_unique<CDIB>(pixelWidth, pixelHeight, true)) {
    stride = backgroundImage->getStride();
    setEntryCommitted(false);
    setWantsFocus(true);
    refreshText();
    setHoriAlign(kCenterText);
    setFontColor(kBlackCColor);
    setBackColor(kWhiteCColor);
    setDirty(true);
}

CText::~CText() = default;

void CText::refreshText() {
    if (!editor) return;
    char text[256] = {};
    editor->getParameterDisplayText(tag, text, sizeof text, 0, -1);
    text[sizeof text - 1] = '\0';
    setText(text);
}

void CText::setValue(float newValue) {
    CTextEdit::setValue(newValue);
    refreshText();
}

void CText::draw(CDrawContext* context) {
    if (isEntryFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    if (!context) return;
    if (canvas->hasPixels() && backgroundImage->hasPixels()) {
        std::memcpy(canvas->getPixels(), backgroundImage->getPixels(),
                    std::size_t(stride) * std::size_t(pixelHeight));
        canvas->setDirty(true);
        const std::string shown = fitStripText(*font, getText() ? getText() : "", pixelWidth);
        const int width = font->getStringWidth(shown.c_str());
        font->drawString(canvas.get(), (pixelWidth - width) / 2, (pixelHeight - 10) / 2,
                         shown.c_str(), 0xFFFFFFu, 1.0f);
        canvas->draw(context, size);
    }
    drawHighlight(context, size);
    setDirty(false);
}

CMouseEventResult CText::onMouseDown(CPoint& /*where*/, const std::int32_t& buttons) {
    if (!(buttons & kDoubleClick)) return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    // Without a frame no field could open, and the gesture would stay open.
    if (!frame || frame->getFocusView() == this) return kMouseEventNotHandled;
    beginEdit();
    refreshText();
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CText::looseFocus() {
    CFrame* frame = getFrame();
    // Clearing the frame's focus calls this again, with the focus gone.
    if (frame && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);
        return;
    }
    // A stale commit flag of an earlier entry must not set the parameter again.
    if (!isEntryFieldOpen()) return;
    // The typed text goes to the editor while the edit gesture is still open.
    const bool committed = getEntryCommitted();
    if (committed && editor) {
        const std::string typed = getEntryField()->getText();
        editor->setParameterFromText(tag, typed.c_str());
    }
    CTextEdit::looseFocus();
    // The field shows the value as it now is: a typed text that stood for nothing changed
    // nothing, and no new value comes back to replace it.
    refreshText();
    setDirty(true);
}
