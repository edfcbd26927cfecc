/*
 * Renders a parameter's name into the control's own canvas and then shows that canvas. The name is
 * read from the editor once, at construction, and stays whole; each draw cuts a temporary copy to
 * the cell's width. Copies take over name and background instead of asking the editor again.
 */
#include "widgets/CParamName.h"

#include <cstring>

#include "editor/CDIB.h"
#include "editor/VGEditor.h"

std::string fitStripText(const StripFont& font, std::string text, int width) {
    while (!text.empty() && font.getStringWidth(text.c_str()) > width) text.pop_back();
    // Runs even if nothing was cut, so "Vol." becomes "Vol". Only one point goes: "A.." keeps its
    // first.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

CParamName::CParamName(const CRect& size, CControlListener* listener, std::int32_t tag, CDIB* strip,
                       std::int32_t /*unused*/, VGEditor* editor)
    : nControl(size, listener, tag), strip(strip), font(std::make_unique<StripFont>(strip)) {
    if (editor) {
        // Zero-filled, so the name is empty if the editor writes nothing; the last byte is forced
        // to zero below in case the buffer was filled completely.
        char text[256] = {};
        editor->getParameterName(tag, text, sizeof text);
        text[sizeof text - 1] = '\0';
        name = text;
    }
    setDirty(true);
}

CParamName::~CParamName() = default;

void CParamName::draw(CDrawContext* context) {
    if (!context) return;
    prepareCanvas();
    if (canvas->hasPixels()) {
        const std::string shown = fitStripText(*font, name, pixelWidth);
        const int width = font->getStringWidth(shown.c_str());
        // Integer division drops the half pixel: a 31-pixel name in a 50-pixel cell starts at 19 /
        // 2 = 9.
        font->drawString(canvas.get(), (pixelWidth - width) / 2, (pixelHeight - 10) / 2,
                         shown.c_str(), 0xFFFFFFu, 1.0f);
    }
    showCanvas(context);
    drawHighlight(context, size);
    setDirty(false);
}

bool CParamName::isTypeOf(const char* type) const {
    return (type && std::strcmp(type, "CParamName") == 0) || CControl::isTypeOf(type);
}

CView* CParamName::newCopy() const {
    // Without an editor the constructor leaves the name empty; it is filled in next.
    auto* copy = new CParamName(pixelRect, listener, tag, strip, 0, nullptr);
    copy->name = name;
    copyControlStateTo(*copy);
    copy->setHighlight(highlightOn, highlightColour);
    copy->setStrongHighlight(strongOn, strongColour);
    const std::size_t bytes = std::size_t(stride) * std::size_t(pixelHeight);
    // Both images need pixels, since either side of the copy would otherwise have no buffer.
    if (bytes && backgroundImage->hasPixels() && copy->backgroundImage->hasPixels())
        std::memcpy(copy->backgroundImage->getPixels(), backgroundImage->getPixels(), bytes);
    return copy;
}
