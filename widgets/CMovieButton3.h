#pragma once
// The kit's on/off image button that hands right clicks (and Super + left clicks) to the
// listener as modifier clicks instead of toggling, and remembers whether Alt was held at the
// last press it toggled on.

#include <cstdint>

#include "kit/gui/CMovieButton.h"

class CMovieButton3 : public CMovieButton {
public:
    // Frames as high as the view.
    CMovieButton3(const CRect& size, CControlListener* listener, std::int32_t tag,
                  CBitmap* background);

    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

    virtual bool wasAltPressed() const { return altAtPress; }

private:
    bool altAtPress = false;
};
