#pragma once
// A text display: shows the text of its buffer (set with setText), not its value.

#include "kit/gui/CParamDisplay.h"

class CTextLabel : public CParamDisplay {
public:
    explicit CTextLabel(const CRect& size, const char* text = nullptr,
                        CBitmap* background = nullptr, std::int32_t style = 0);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
};
