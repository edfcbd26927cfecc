#pragma once
// The name of a parameter in the pixel font of a bitmap strip, centred in its cell and cut at its
// end to fit the cell's width.

#include <cstdint>
#include <memory>
#include <string>

#include "editor/StripFont.h"
#include "faces/CHighlightControl.h"
#include "widgets/nControl.h"

class CDIB;
class VGEditor;

// text cut from its end, one byte at a time, until its width in font is at most width pixels;
// a point left at the end goes too.
std::string fitStripText(const StripFont& font, std::string text, int width);

class CParamName : public nControl, public CHighlightControl {
public:
    // strip: the font strip (not owned; it outlives the control). The name is the editor's name
    // of the tag (none without an editor). unused: kept for the factory's argument list.
    CParamName(const CRect& size, CControlListener* listener, std::int32_t tag, CDIB* strip,
               std::int32_t unused, VGEditor* editor);
    ~CParamName() override;

    // The fitted name in white, centred in the cell; then the highlight frames.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    // The copy has its own images and font.
    CView* newCopy() const override;

    const std::string& getName() const { return name; }
    const StripFont& getFont() const { return *font; }

protected:
    std::string name;
    CDIB* strip;
    std::unique_ptr<StripFont> font;
};
