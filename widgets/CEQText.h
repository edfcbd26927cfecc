#pragma once
// A small value text drawn with a bitmap strip font (glyphs 7 pixels high) into an image of its
// own: vertical drag with a hidden pointer, wheel, default click and a double-click typed
// entry, like the parameter text control but with no editor behind it. Its owner sets the text
// (setText); value changes and committed entries go to the listener.
//
// A value text is drawn as a white number and a unit in 0xA68557 (kit order: red 0x57, green
// 0x85, blue 0xA6), centred together; a unit that does not fit loses its leading space, then
// shrinks to "k" when it begins with one, then goes. Unsplit text is drawn whole in the colour,
// cut from the end to fit when shortening is on.
//
// Threads: the GUI thread, drawing included (the view-tree lock); the shortening flag is atomic
// so the owner may set it from elsewhere.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/StripFont.h"
#include "faces/CHighlightControl.h"
#include "faces/nControlMouse.h"
#include "kit/gui/CTextEdit.h"

class CDIB;
class VGEditor;

class CEQText : public CTextEdit, public CHighlightControl, public nControlMouse {
public:
    static constexpr std::uint32_t kNumberColour = 0xFFFFFFu;  // kit order
    static constexpr std::uint32_t kUnitColour = 0xA68557u;    // kit order
    static constexpr std::uint32_t kPresetNameColour = 0xC0C0C0u;
    static constexpr int kGlyphHeight = 7;

    // fontBitmap: the strip the glyphs are cut from; it must outlive the control (null: the
    // text draws nothing). The two integers are not used. stepSize is kept; the control always
    // moves continuously.
    CEQText(const CRect& size, CControlListener* listener, const CDIB* fontBitmap,
            std::int32_t unused1, std::int32_t unused2, float stepSize);
    ~CEQText() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    using CTextEdit::onWheel;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    void looseFocus() override;
    // Stores the value only.
    void setValue(float value) override;
    CControlListener* getListener() const { return ownListener; }

    // A point outside the frame while the pointer hides puts the pointer back where the drag
    // started (true: the move is ignored).
    virtual bool keepCursorInFrame(CPoint& where);

    // The preset-name look: grey whole text cut to fit, entry without the leading number,
    // committed entries reported, spaces 3 pixels wide.
    void setPresetNameStyle();
    // The default value, as the default click sets it.
    void resetToDefault();

    // What draw renders into the image: x positions in pixels, colours in kit order. An empty
    // unit when only one piece is drawn.
    struct Layout {
        std::string number;
        std::string unit;
        int x = 0;
        int unitX = 0;
        int y = 0;
        std::uint32_t numberColour = 0;
        std::uint32_t unitColour = 0;
    };
    Layout layout() const;

    std::uint32_t getColour() const { return colour; }
    bool getNumberSplit() const { return numberSplit; }
    std::uint8_t getDisplayMode() const { return displayMode; }
    bool getNotifyAfterEntry() const { return notifyAfterEntry; }
    bool getStripNumberOnEntry() const { return stripNumberOnEntry; }
    bool getShortenToFit() const { return shortenToFit.load(); }
    float getStepSize() const { return stepSize; }
    const StripFont& getStripFont() const { return *stripFont; }
    CDIB* getImage() const { return image.get(); }

protected:
    void defaultClick();

    VGEditor* editor = nullptr;
    std::unique_ptr<StripFont> stripFont;
    CControlListener* ownListener;
    std::int32_t width;
    std::int32_t height;
    bool numberSplit = true;
    std::uint32_t colour = kNumberColour;
    std::uint8_t displayMode = 0;
    bool notifyAfterEntry = false;
    bool stripNumberOnEntry = false;
    std::atomic<bool> shortenToFit{false};
    float lastY = 0.0f;
    CPoint dragStartPoint;
    std::unique_ptr<CDIB> image;
    float stepSize;
    float dragAccumulator = 0.0f;
    float wheelAccumulator = 0.0f;
};
