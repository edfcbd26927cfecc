#pragma once
// The parameter text control: shows the editor's display text of one tag and changes the value
// by a vertical drag (hidden pointer), the wheel, a modifier-click that sets the default, and a
// double-click that opens a typed-entry field whose text goes back through the editor.
//
// The text is split into a numeric part and a unit part ("12.5" and " dB"), drawn in two colours
// through the label cache (one slot per part). Linked, MIDI-learn and disabled states replace
// both colours (disabled over MIDI learn over linked).
//
// The control reports to its own listener field; the kit's listener stays empty, so the kit's
// automatic notifications (controlBeginEdit, the entry's valueChanged) never reach it. Edit
// gestures (beginEdit/endEdit) reach the editor as the host's begin and end of an edit.
//
// Units: drag distances in pixels, 400 pixels of drag are one coarse (or fine) scale of value;
// the step threshold is in pixels per step. Colours are 0xAARRGGBB (alpha 0 counts as opaque).
//
// Threads: everything, drawing included, runs under the frame's view-tree lock.

#include <cstdint>
#include <string>

#include "faces/CHighlightControl.h"
#include "faces/nCanDisable.h"
#include "faces/nCanLink.h"
#include "faces/nCanMIDILearn.h"
#include "faces/nControlMouse.h"
#include "kit/gui/CTextEdit.h"

class CDIB;
class VGEditor;
struct TrueTypeFont;

class CTTText : public CTextEdit,
                public CHighlightControl,
                public nControlMouse,
                public nCanDisable,
                public nCanMIDILearn,
                public nCanLink {
public:
    static constexpr std::uint32_t kMidiLearnColour = 0x489660u;
    static constexpr std::uint32_t kLinkedColour = 0x858132u;
    static constexpr std::uint32_t kDefaultDisabledColour = 0x8B3A0Fu;
    // Pixels of drag that move the value by one scale, and the wheel's percent unit.
    static constexpr float kDragPixels = 400.0f;

    // alignment: 0 left, 1 centred, 2 right. stepSize is normalised (0: continuous); stepCount
    // the number of steps of the range. editor and font may be null.
    CTTText(const CRect& size, CControlListener* listener, std::int32_t tag, VGEditor* editor,
            TrueTypeFont* font, std::int32_t alignment, std::int32_t fontSize,
            std::uint32_t numberColour, bool toggleWithLast, double coarseScale, double fineScale,
            std::uint32_t unitColour, float stepSize, std::int32_t stepCount, bool twoPart);
    ~CTTText() override;

    // ---- kit overrides --------------------------------------------------------------------------
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    using CTextEdit::onWheel;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    void looseFocus() override;
    // Stores the value and, with an editor, takes the display text of the tag.
    void setValue(float value) override;
    // The control's own listener (the kit's stays empty).
    CControlListener* getListener() const { return ownListener; }
    // Right and modified presses are offered to the control's own listener.
    CControlListener* modifierClickListener(const CControl& /*control*/) const override {
        return ownListener;
    }

    // ---- the control's own operations ---------------------------------------------------------
    // The modifier-click: the default value (or, with toggle-with-last, back and forth between
    // the default and the last other value) inside an edit gesture. Not clamped. True.
    virtual bool onDefaultClick(CPoint& where, std::int32_t buttons);
    virtual void setHideUnit(bool value);
    virtual void setDragScales(double coarse, double fine);
    // Threshold = 400 / count pixels per step, 0 when count is 0. A step size without a step
    // count moves continuously.
    virtual void setStepMode(float stepSize, std::int32_t stepCount, float stepSensitivity);
    // Stores the mode, renews the text and redraws.
    virtual void setDisplayMode(std::uint8_t mode);
    virtual std::uint8_t getDisplayMode() const { return displayMode; }
    virtual void setTextEntryDisabled(bool value);
    virtual bool isDisabled() const { return disabled; }
    virtual void setDisabledColour(std::uint32_t colour);
    virtual void setNumberSplit(bool value);
    // On: the mouse area is the measured text (at least "88"); off: the whole view.
    virtual void setMouseOnTextOnly(bool value);
    // The number colour; redraws.
    virtual void setTextColour(std::uint32_t colour);
    virtual std::int32_t getLastButtons() const { return lastButtons; }
    // A decimal digit or one of '+', ',', '-', '.'.
    virtual bool isNumericChar(char c) const;
    // While the pointer is hidden for a drag: a point outside the frame puts the pointer back at
    // the saved position and restarts the drag from there (true: the move is to be ignored).
    virtual bool keepCursorInFrame(CPoint& where, std::int32_t buttons);

    // ---- faces --------------------------------------------------------------------------------
    // Disabled: no focus, no mouse, no wheel; redraws.
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    // ---- what the drawing shows (also for subclasses) -----------------------------------------
    struct TextParts {
        std::string number;
        std::string unit;
    };
    // The text split as drawn: the numeric prefix and the rest (the rest empty when the unit is
    // hidden, the whole text the number when splitting is off or it begins with "1:"; an empty
    // number takes the unit).
    TextParts splitText() const;
    TextParts splitText(const char* text) const;
    // The colours the parts are drawn in now (state colours replace both).
    void stateColours(std::uint32_t& number, std::uint32_t& unit) const;

    // ---- read access --------------------------------------------------------------------------
    VGEditor* getEditor() const { return editor; }
    TrueTypeFont* getTextFont() const { return font; }
    std::int32_t getAlignment() const { return alignment; }
    std::int32_t getTextSize() const { return textSize; }
    std::uint32_t getNumberColour() const { return numberColour; }
    std::uint32_t getUnitColour() const { return unitColour; }
    std::uint32_t getDisabledColour() const { return disabledColour; }
    bool getHideUnit() const { return hideUnit; }
    bool getNumberSplit() const { return numberSplit; }
    bool getToggleWithLast() const { return toggleWithLast; }
    float getLastValue() const { return lastValue; }
    double getCoarseScale() const { return coarseScale; }
    double getFineScale() const { return fineScale; }
    float getStepSize() const { return stepSize; }
    std::int32_t getStepCount() const { return stepCount; }
    float getStepThreshold() const { return stepThreshold; }
    float getStepSensitivity() const { return stepSensitivity; }
    bool isTwoPart() const { return twoPart; }
    bool isTextEntryDisabled() const { return textEntryDisabled; }
    bool isMouseOnTextOnly() const { return mouseOnTextOnly; }
    CPoint getMinimumTextSize() const { return minimumTextSize; }

protected:
    // The editor's display text of the tag into the text buffer (nothing without an editor).
    void fillTextFromEditor();
    // The mouse area fitted to the measured text (at least the minimum text size).
    void fitMouseAreaToText();
    // Moves the value by t whole steps, keeping its offset from the step grid.
    float steppedValue(float from, std::int32_t t) const;
    // Whether the value counts as changed for a report (kit dirty test).
    bool valueChangedSinceDraw() const { return isDirty(); }

    VGEditor* editor;
    TrueTypeFont* font;
    CControlListener* ownListener;
    std::int32_t alignment;
    CDIB* numberSlot = nullptr;
    CDIB* unitSlot = nullptr;
    std::uint8_t displayMode = 0;
    bool mouseOnTextOnly = false;
    std::int32_t textSize;
    std::uint32_t numberColour;
    std::uint32_t unitColour;
    std::uint32_t disabledColour = kDefaultDisabledColour;
    std::int32_t lastButtons = 0;
    bool hideUnit = false;
    bool numberSplit = true;
    bool toggleWithLast;
    float lastValue = -1.0f;
    float lastY = 0.0f;
    double coarseScale;
    double fineScale;
    float stepSize = 0.0f;
    float dragAccumulator = 0.0f;
    float wheelAccumulator = 0.0f;
    float stepThreshold = 0.0f;
    float stepSensitivity = 1.0f;
    std::int32_t stepCount = 0;
    bool twoPart;
    bool textEntryDisabled = false;
    CPoint mouseDownPoint;
    CPoint dragStartPoint;
    CPoint minimumTextSize{10.0f, 10.0f};
};

// The controls the layout elements make. aligntype is the element's integer attribute (absent
// = 0: centred); isText its integer attribute; stepCount the plug-in object's step count of the
// tag and stepSize the normalised value of (minimum + step multiple), both 0 without steps.
CTTText* makeTTTextElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                           VGEditor* editor, std::int32_t aligntype, std::int32_t isText,
                           float stepSize, std::int32_t stepCount);
CTTText* makeTTTextMiniElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                               VGEditor* editor);
