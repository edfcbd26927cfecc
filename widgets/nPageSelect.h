#pragma once
// Page selectors: a click area that, while pressed inside, holds its page number as its value,
// and tells its listener at the release (with the value from before the press when the pointer
// left the area). nPageSelect paints nothing; nLogo shows a logo bitmap.

#include <cstdint>

#include "kit/gui/CControl.h"

class CDIB;

class nPageSelect : public CControl {
public:
    nPageSelect(const CRect& size, CControlListener* listener, std::int32_t tag,
                std::int32_t pageNumber);

    // Paints nothing; the value counts as drawn.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    std::int32_t getPageNumber() const { return pageNumber; }
    float getValueBeforePress() const { return valueBeforePress; }

protected:
    // The control base's values and this class's members into copy.
    void copyInto(nPageSelect& copy) const;

    std::int32_t pageNumber;
    float valueBeforePress = 0.0f;
};

class nLogo : public nPageSelect {
public:
    // Neither bitmap is owned (they are the editor's cached bitmaps); the high-resolution one
    // holds two pixels per point.
    nLogo(const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t pageNumber,
          CDIB* normalBitmap, CDIB* hiResBitmap);

    // The high-resolution bitmap on an OpenGL context of pixel scale other than 1, or when there
    // is no normal bitmap with pixels; else the normal one; at the control's size.
    void draw(CDrawContext* context) override;
    CView* newCopy() const override;

    CDIB* getNormalBitmap() const { return normalBitmap; }
    CDIB* getHiResBitmap() const { return hiResBitmap; }

protected:
    CDIB* normalBitmap;
    CDIB* hiResBitmap;
};
