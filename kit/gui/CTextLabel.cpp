/*
 * Draws the text buffer through CParamDisplay's drawText, so a change of the value alone does not
 * alter what is shown.
 */
#include "kit/gui/CTextLabel.h"

#include <cstring>

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, std::int32_t style)
    : CParamDisplay(size, background, style) {
    setText(text);
}

void CTextLabel::draw(CDrawContext* context) {
    drawText(context, text);
}

bool CTextLabel::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CTextLabel") == 0) || CParamDisplay::isTypeOf(name);
}
