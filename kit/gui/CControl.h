#pragma once
// A view with a value: tag, listener, value range, default and the value last drawn.

#include <atomic>
#include <cstdint>

#include "kit/gui/CView.h"

class CControl;

// A control's value: a float whose every change, however it is written (a setter, a subclass's
// own arithmetic, a copy), counts as a change of the picture (CView::noteChange), since the
// control is dirty from then until the value is drawn.
class ControlValue {
public:
    ControlValue(float v = 0.0f) : v_(v) {}
    ControlValue(const ControlValue&) = default;
    ControlValue& operator=(const ControlValue& other) { return *this = other.v_; }
    ControlValue& operator=(float v) {
        if (v != v_) {
            v_ = v;
            CView::noteChange();
        }
        return *this;
    }
    operator float() const { return v_; }
    ControlValue& operator+=(float d) { return *this = v_ + d; }
    ControlValue& operator-=(float d) { return *this = v_ - d; }
    ControlValue& operator*=(float f) { return *this = v_ * f; }
    ControlValue& operator/=(float f) { return *this = v_ / f; }

private:
    float v_;
};

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // A press with modifiers; non-zero when the listener took it.
    virtual std::int32_t controlModifierClicked(CControl* /*control*/, std::int32_t /*buttons*/) {
        return 0;
    }
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, std::int32_t tag = 0,
             CBitmap* background = nullptr);
    // Ends this control's open wheel gesture first (once).
    ~CControl() override;

    virtual void setValue(float value) { this->value = value; }
    virtual float getValue() const { return value; }
    virtual void setMin(float v) { vmin = v; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    virtual float getMax() const { return vmax; }
    // An old value other than the value makes the control dirty: that counts as a change.
    virtual void setOldValue(float v) {
        oldValue = v;
        if (v != value) noteChange();
    }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setTag(std::int32_t value) { tag = value; }
    virtual std::int32_t getTag() const { return tag; }
    void setListener(CControlListener* value) { listener = value; }
    CControlListener* getListener() const { return listener; }

    // Dirty when the value differs from the one last drawn, or when flagged.
    bool isDirty() const override;
    // true: flags the control and makes the value count as changed; false: the value is drawn.
    void setDirty(bool value = true) override;
    // Keeps the value inside [min, max].
    virtual void bounceValue();
    // Control + left button sets the default value and tells the listener (inside an edit
    // gesture). True when the press was such a click.
    virtual bool checkDefaultValue(std::int32_t buttons);
    void setWheelInc(float value) { wheelInc = value; }
    float getWheelInc() const { return wheelInc; }

    // An edit gesture: the listener's controlBeginEdit, the frame's focus, the editor's
    // beginEdit(tag); endEdit the reverse.
    virtual void beginEdit();
    virtual void endEdit();
    // A wheel step of a wheel-edit gesture: the first step opens the gesture (beginEdit), the
    // frame's run loop ends it (endEdit) 250 ms after the last step. One gesture is open in the
    // whole process: a step on another control first ends the open one.
    virtual void beginWheelEdit();
    virtual void endWheelEdit();
    // Whether this control has the open wheel gesture.
    bool wheelGestureOpen() const;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }

    // Free while no wheel gesture ends on this control; taken for good by the destructor.
    std::atomic<std::int32_t> inUseWord{0};

    // Ends the open wheel gesture when 250 ms passed since its last step (or at once with
    // force). Called by the frames' timers; answers whether a gesture is still open.
    static bool checkWheelGestureEnd(bool force = false);
    // Ends the open wheel gesture when it is view's (the view leaves its frame).
    static void endWheelGestureOf(const CView* view);

protected:
    // For newCopy: gives copy this control's value, range, default, last value, wheel step and
    // mouse state (area, enabled, transparency), the state a constructor does not pass on.
    // Plain field copies: no setter with side effects runs on the copy.
    void copyControlStateTo(CControl& copy) const;

    CControlListener* listener;
    std::int32_t tag;
    ControlValue value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
    float oldValue = 1.0f;
    float wheelInc = 0.1f;
    bool dirtyFlag_ = false;
};

// A control that offers a press with the right button or a modifier key to a listener's
// controlModifierClicked before it handles the press itself (context menus such as MIDI learn
// hang on it). The kit's containers make the offer as they hand the press to the control; a
// non-zero answer takes the press and the control never sees it.
class CModifierClickOffer {
public:
    virtual ~CModifierClickOffer() = default;
    // Who is asked: by default the control's kit listener.
    virtual CControlListener* modifierClickListener(const CControl& control) const {
        return control.getListener();
    }
};

// The buttons that make a press a modifier click: the right button or any modifier key.
constexpr std::int32_t kModifierClickButtons = kRButton | kModifierMask;

// When view is a control that offers modifier clicks and the buttons make one: offers it to the
// control's listener. True when the listener took the press.
bool offerModifierClick(CView* view, std::int32_t buttons);
