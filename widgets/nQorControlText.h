#pragma once
// The labelled parameter row of the editor pages: a caption ending in "  :" at a fixed x and a
// value control to its right, chosen by a kind number (ControlTextKind below). The row holds no
// value: the value control carries the tag and reports to the listener; the caption only shows
// text. A press on the caption may open an edit gesture on gestureTag, or offer a modifier-click
// for it to the listener (copy, link and MIDI-learn menus) which may take the press.
//
// Geometry, width = the row's width, all in row coordinates: colon = colonX (width / 2 when
// colonX is 0); the value control starts 6 pixels after the colon (at 0 for a row of width 0)
// and is 20 pixels high; the caption spans 0..colon (colon..0 for a negative colon). A new size
// gives every value control the basic rectangle (left, 0, width, 20), whatever its kind.
//
// Ownership: the two children are added to the row when it is attached and die with it; a row
// destroyed without having been attached deletes them itself.

#include <cstdint>
#include <string>

#include "faces/CGViewContainer.h"

class CControlListener;
class CStaticTextLabel;
class VGEditor;
struct TrueTypeFont;

// The kind argument. Menus (3 and 14) are recognised by the low byte; their bits 16 and up carry
// the kit menu style (0 = 0x8000). Any other kind is compared whole; kinds not listed here build
// the caption only.
enum ControlTextKind : std::int32_t {
    kControlTextNumber = 0,          // CTTText, unit in the number colour
    kControlTextNumberUnit = 1,      // CTTText, unit in the accent colour
    kControlTextButton = 2,          // CTextValueButton
    kControlTextMenu = 3,            // nOptionMenu
    kControlTextName = 4,            // CNameTTText
    kControlTextDynamicMenu = 6,     // DynamicMenu, disabled (no focus)
    kControlTextDual = 7,            // nDualCTTText
    kControlTextMultiLineName = 9,   // CMultiLineNameTTText, stepCount lines
    kControlTextFader = 10,          // SLineFader
    kControlTextBipolarFader = 11,   // SLineFader, bipolar
    kControlTextSelector = 12,       // QorSelectorButtonStrip, stepCount buttons
    kControlTextAccidentals = 13,    // AccidentalSelector
    kControlTextMenuGlyph = 14,      // nOptionMenu with the menu glyph
    kControlTextStrokedButton = 15,  // nStrokedTextValueButton
};

class nQorControlText : public CGViewContainer {
public:
    static constexpr std::uint32_t kCaptionColour = 0xFF808080u;
    static constexpr std::uint32_t kNumberColour = 0xFF8BAFC6u;
    static constexpr std::uint32_t kAccentColour = 0xFF4CA0DFu;
    // Bytes of a given caption that are kept (cut on a character boundary).
    static constexpr std::size_t kCaptionBytes = 251;

    // text: button texts (off "\n" on, as the two characters backslash-n), menu entries, strip
    // labels or the dual text's separator. stepCount is the line count of kind 9 and the button
    // count of kind 12; menuTag the DynamicMenu's build tag (kind 6) or the dual text's second
    // tag (kind 7). gestureTag -1: no caption gesture.
    nQorControlText(const CRect& size, CControlListener* listener, std::int32_t tag, CFrame* frame,
                    VGEditor* editor, TrueTypeFont* font, const char* caption, std::int32_t kind,
                    const char* text, bool toggleOff, float stepSize, std::int32_t stepCount,
                    float colonX, std::int32_t menuTag, std::int32_t gestureTag,
                    std::int32_t fontSize);
    ~nQorControlText() override;
    nQorControlText(const nQorControlText&) = delete;
    nQorControlText& operator=(const nQorControlText&) = delete;

    // Hidden: 2. A press no child takes answers the children's result; one on the caption (0)
    // with a gesture tag offers the modifier-click (a taker makes it 3) or opens the gesture (1).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Hidden: 2. Ends an open caption gesture (1), else the children's result.
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    // The same rectangle changes nothing; a new width or height re-lays both children out.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Adds the caption, then the value control (once).
    bool attached(CView* parent) override;
    bool isTypeOf(const char* name) const override;

    virtual CStaticTextLabel* getCaptionLabel() { return captionLabel; }
    // colour 0xAARRGGBB; redraws the caption when it changes.
    virtual void setCaptionColour(std::uint32_t colour);
    // setStepMode(stepSize, stepCount, 1) when the value control is a parameter text.
    virtual void setValueStep(float stepSize, std::int32_t stepCount);
    virtual CView* getValueControl() { return valueControl; }

    CControlListener* getListener() const { return listener; }
    float getColonX() const { return colonX; }
    std::int32_t getGestureTag() const { return gestureTag; }
    bool isCaptionGestureOpen() const { return captionGesture; }

    // The caption text a row shows: the caption's first kCaptionBytes bytes, or the upper-cased
    // parameter name of the tag from the editor; then "  :".
    static std::string captionText(const char* caption, VGEditor* editor, std::int32_t tag);
    // Button texts: up to the first backslash-n pair, and after the last one (each at most 255
    // bytes); without a pair the on text is empty.
    static void splitButtonText(const char* text, std::string& offText, std::string& onText);

    struct Layout {
        float colon;
        CRect caption;
        CRect value;  // the basic value rectangle
    };
    // The layout of a row width wide.
    static Layout layoutFor(float width, float colonX);

protected:
    CControlListener* listener;
    CStaticTextLabel* captionLabel = nullptr;
    CView* valueControl = nullptr;
    float colonX;
    std::int32_t gestureTag;
    bool childrenAdded = false;
    bool captionGesture = false;  // a caption press opened the gesture; the release ends it
};

// The layout elements that make a row, with the factory's fixed arguments (font
// "Montserrat-Bold", gesture tag -1, standard text size). label may be null; colonXPos 0 means
// none. stepSize/stepCount are the plug-in object's step data of the tag (0 without steps).
nQorControlText* makeControlTextElement(const CRect& size, CControlListener* listener,
                                        std::int32_t tag, CFrame* frame, VGEditor* editor,
                                        const char* label, std::int32_t colonXPos,
                                        std::int32_t unit, bool toggleOff, float stepSize,
                                        std::int32_t stepCount);
nQorControlText* makeControlNameTextElement(const CRect& size, CControlListener* listener,
                                            std::int32_t tag, CFrame* frame, VGEditor* editor,
                                            const char* label, std::int32_t colonXPos,
                                            bool toggleOff, float stepSize, std::int32_t stepCount);
nQorControlText* makeMultiLineControlNameTextElement(const CRect& size, CControlListener* listener,
                                                     std::int32_t tag, CFrame* frame,
                                                     VGEditor* editor, const char* label,
                                                     std::int32_t colonXPos, std::int32_t lines);
nQorControlText* makeControlButtonElement(const CRect& size, CControlListener* listener,
                                          std::int32_t tag, CFrame* frame, VGEditor* editor,
                                          const char* label, std::int32_t colonXPos,
                                          const char* text, float stepSize, std::int32_t stepCount);
// fontsize 0: the standard text size.
nQorControlText* makeControlMenuElement(const CRect& size, CControlListener* listener,
                                        std::int32_t tag, CFrame* frame, VGEditor* editor,
                                        const char* label, std::int32_t colonXPos,
                                        bool showTriangle, std::int32_t style, const char* text,
                                        std::int32_t fontsize, float stepSize,
                                        std::int32_t stepCount);
nQorControlText* makeDynamicControlMenuElement(const CRect& size, CControlListener* listener,
                                               std::int32_t tag, CFrame* frame, VGEditor* editor,
                                               const char* label, std::int32_t colonXPos,
                                               std::int32_t buildMenuTag, const char* text,
                                               float stepSize, std::int32_t stepCount);
nQorControlText* makeControlFaderElement(const CRect& size, CControlListener* listener,
                                         std::int32_t tag, CFrame* frame, VGEditor* editor,
                                         const char* label, std::int32_t colonXPos, bool bipolar,
                                         float stepSize, std::int32_t stepCount);
