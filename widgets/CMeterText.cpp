/*
 * Draws a short text centred with the pixel font and keeps a numeric value beside it. The mouse
 * handlers only switch the held flag, which setValue checks before storing. Text and value are
 * separate state: setText ignores the flag, so the text can still change during a press.
 */
#include "widgets/CMeterText.h"

#include <cstring>

#include "editor/CGLContext.h"
#include "editor/StripFont.h"
#include "widgets/TextFit.h"

namespace {
constexpr int kGlyphHeight = 7;  // the pixel font's glyph height
constexpr std::uint32_t kWhite = 0xFFFFFF;
}  // namespace

CMeterText::CMeterText(const CRect& size, std::int32_t tag, const CDIB* fontStrip)
    : CControl(size, nullptr, tag, nullptr),
      strip(fontStrip),
      font(std::make_unique<StripFont>(fontStrip)) {}

CMeterText::~CMeterText() = default;

void CMeterText::draw(CDrawContext* context) {
    const int w = font->getStringWidth(text.c_str());
    // The sum is truncated once: a 25-pixel text in a 60-wide view at left 10 gives 17.5 + 10 =
    // 27.5, so x is 27. A text wider than the view starts left of it.
    const int x = int((size.getWidth() - float(w)) * 0.5f + size.left);
    const int y = int((size.getHeight() - float(kGlyphHeight)) * 0.5f) + int(size.top);
    if (auto* gl = dynamic_cast<CGLContext*>(context))
        gl->drawPixelString(text.c_str(), float(x), float(y), kWhite);
}

CMouseEventResult CMeterText::onMouseDown(CPoint& /*where*/, const std::int32_t& buttons) {
    held = (buttons & kLButton) != 0;
    return kMouseEventHandled;
}

CMouseEventResult CMeterText::onMouseUp(CPoint& /*where*/, const std::int32_t& /*buttons*/) {
    held = false;
    return kMouseEventHandled;
}

CMouseEventResult CMeterText::onMouseMoved(CPoint& /*where*/, const std::int32_t& /*buttons*/) {
    return kMouseEventHandled;
}

bool CMeterText::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CMeterText") == 0) || CControl::isTypeOf(name);
}

CView* CMeterText::newCopy() const {
    auto* copy = new CMeterText(size, tag, strip);
    copy->setListener(listener);
    copyControlStateTo(*copy);
    // The held flag is not carried over, so a copy made during a press accepts values at once.
    copy->text = text;
    return copy;
}

void CMeterText::setValue(float newValue) {
    if (!held) value = newValue;
}

void CMeterText::setText(const char* newText) {
    text = cutOnCharacter(newText, kMaxTextBytes);
}
