#pragma once
// A mix-in for controls that can be disabled: a disabled control ignores the mouse and the wheel
// and draws its texts in the disabled colour. Subclasses redraw when the flag changes.

class nCanDisable {
public:
    virtual ~nCanDisable() = default;
    virtual void setDisabled(bool on) { disabled = on; }
    bool getDisabled() const { return disabled; }

protected:
    bool disabled = false;
};
