#pragma once
// A parameter's display text in the pixel font of a bitmap strip, editable by typing: a double
// click opens the kit's entry field, Return hands the typed text to the editor, and leaving the
// field any other way shows the editor's text of the value again.

#include <cstdint>
#include <memory>

#include "editor/StripFont.h"
#include "faces/CHighlightControl.h"
#include "kit/gui/CTextEdit.h"

class CDIB;
class VGEditor;

class CText : public CTextEdit, public CHighlightControl {
public:
    // strip: the font strip (not owned; it outlives the control). unused: kept for the factory's
    // argument list. The text starts as the editor's display text of the tag.
    CText(const CRect& size, std::int32_t tag, CDIB* strip, std::int32_t unused, VGEditor* editor);
    ~CText() override;

    // Stores the value and shows the editor's display text of the tag.
    void setValue(float value) override;
    // The open entry field, else the fitted text in white centred in the cell and the highlight
    // frames.
    void draw(CDrawContext* context) override;
    // A double click opens the entry field (inside an edit gesture); every other press is left.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Closes the field: Return sets the parameter from the typed text through the editor;
    // anything else shows the editor's text again.
    void looseFocus() override;

    CDIB* getCanvas() const { return canvas.get(); }

protected:
    // The text becomes the editor's display text of the tag.
    void refreshText();

    VGEditor* editor;
    std::unique_ptr<StripFont> font;
    std::int32_t pixelWidth;
    std::int32_t pixelHeight;
    std::int32_t stride;
    std::unique_ptr<CDIB> canvas;
    std::unique_ptr<CDIB> backgroundImage;
};
