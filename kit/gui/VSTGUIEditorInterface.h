#pragma once
// What a frame knows of the editor that owns it.

#include "kit/gui/GuiTypes.h"
#include "kit/vst2/AEffect.h"

#include <cstdint>

class CFrame;

class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    // An edit gesture on the parameter or control `index` starts / ends.
    virtual void beginEdit(std::int32_t /*index*/) {}
    virtual void endEdit(std::int32_t /*index*/) {}
    // Keys that reached the frame and that no view used; 1 when the editor took it, -1 when not.
    // Named apart from the host's key entry of AEffEditor (which sends keys into the frame) so an
    // editor that is both never hands a key back to the frame it came from.
    virtual std::int32_t onFrameKeyDown(VstKeyCode& /*keyCode*/) { return -1; }
    virtual std::int32_t onFrameKeyUp(VstKeyCode& /*keyCode*/) { return -1; }
    // The process-wide knob mode (2: linear drag).
    virtual std::int32_t getKnobMode() const;
    virtual void doIdleStuff() {}
    virtual CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};

// Knob modes of CKnob.
enum CKnobMode : std::int32_t {
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

// The process-wide knob mode.
void setKnobModeGlobal(std::int32_t mode);
std::int32_t getKnobModeGlobal();
