#pragma once
// Boxes that group a parameter's caption, its value control and a thin fader:
//
// - ControlBlock: a caption above (or, compact, beside) a value text, an on/off button or a
//   menu, with a fader along the bottom edge for a value text.
// - FilterControlBlock: a filter section over three consecutive tags t, t + 1, t + 2: an on/off
//   button named after t, a value text and a fader for t + 1, "SLOPE" with a value text for t + 2.
// - FilterControlBlock2: the same with the filter-slope menu in place of the slope text.
//
// The children are made at construction and added when the box is attached; a box destroyed
// before that deletes them itself. Text colours are 0xAARRGGBB (alpha 0 is opaque).

#include <cstdint>

#include "faces/CGViewContainer.h"

class CControlListener;
class CStaticTextLabel;
class CTTText;
class CTextValueButton;
class SLineFader;
class VGEditor;
class nOptionMenuFilterSlope;
struct TrueTypeFont;

class ControlBlock : public CGViewContainer {
public:
    // flags: bit 2 (4) the compact style; the other bits the kind: 0 or 1 a value text, 2 an
    // on/off button, 3 or 11 a menu (entries from text), 8 a 22-pixel row with neither caption
    // nor value control; bit 3 drops the caption. A null or empty caption takes the editor's
    // name of the tag. A value text's block gets a fader whose markers are text and whose drag
    // range is rangeScale times the default. stepSize and stepCount go to a value text.
    ControlBlock(const CRect& size, CControlListener* listener, std::int32_t tag, CFrame* frame,
                 VGEditor* editor, TrueTypeFont* font, const char* caption, std::int32_t flags,
                 const char* text, float rangeScale, std::int32_t ignored1, std::int32_t ignored2,
                 float stepSize, std::int32_t stepCount);
    ~ControlBlock() override;

    // Adds the caption, the value control and the fader (those that exist), once.
    bool attached(CView* parent) override;
    // A value text's step mode (sensitivity 1); nothing for other kinds.
    virtual void setValueStep(float stepSize, std::int32_t stepCount);
    // More marker positions for the fader, when there is one.
    virtual void setMarkers(const char* text);

    CStaticTextLabel* getCaptionLabel() const { return captionLabel; }
    CView* getValueControl() const { return valueControl; }
    SLineFader* getFader() const { return fader; }

private:
    CStaticTextLabel* captionLabel = nullptr;
    CView* valueControl = nullptr;
    SLineFader* fader = nullptr;
    bool childrenAdded = false;
};

class FilterControlBlock : public CGViewContainer {
public:
    // tag is t, the filter's on/off parameter; slopeStep the slope text's step size.
    FilterControlBlock(const CRect& size, CControlListener* listener, std::int32_t tag,
                       CFrame* frame, VGEditor* editor, TrueTypeFont* font, float slopeStep);
    ~FilterControlBlock() override;

    // Adds the button, "SLOPE", the value text, the slope text (when there is one) and the
    // fader, once.
    bool attached(CView* parent) override;

    CTextValueButton* getOnButton() const { return onButton; }
    CStaticTextLabel* getSlopeLabel() const { return slopeLabel; }
    CTTText* getValueText() const { return valueText; }
    CTTText* getSlopeText() const { return slopeText; }
    SLineFader* getFader() const { return fader; }

protected:
    CTextValueButton* onButton = nullptr;
    CStaticTextLabel* slopeLabel = nullptr;
    CTTText* valueText = nullptr;
    CTTText* slopeText = nullptr;
    SLineFader* fader = nullptr;
    bool childrenAdded = false;
};

class FilterControlBlock2 : public FilterControlBlock {
public:
    FilterControlBlock2(const CRect& size, CControlListener* listener, std::int32_t tag,
                        CFrame* frame, VGEditor* editor, TrueTypeFont* font, float slopeStep);
    ~FilterControlBlock2() override;

    // The filter block's children, then the slope menu.
    bool attached(CView* parent) override;

    nOptionMenuFilterSlope* getSlopeMenu() const { return slopeMenu; }

private:
    nOptionMenuFilterSlope* slopeMenu = nullptr;
    bool menuAdded = false;
};
