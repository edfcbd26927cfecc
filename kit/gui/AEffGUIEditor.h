#pragma once
// A plug-in editor whose window is a kit frame. Subclasses build the frame in open() (with the
// opaque parent the host gave, a platform::WindowParent*) and delete it in close().

#include "kit/gui/VSTGUIEditorInterface.h"
#include "kit/vst2/AEffEditor.h"

#include <cstdint>

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void close() override;
    bool isOpen() const override { return AEffEditor::isOpen(); }
    // The open frame's view lock; null while no frame exists.
    std::recursive_timed_mutex* viewLock() override;
    // Redraws what changed; skipped while doIdleStuff runs.
    void idle() override;

    // Kept for subclasses of the old interface; they do nothing.
    virtual void draw(ERect* /*rect*/) {}
    virtual void mouse(std::int32_t /*x*/, std::int32_t /*y*/) {}
    virtual void key(std::int32_t /*keyCode*/) {}
    virtual void top() {}
    virtual void sleep() {}

    // Keys and wheel steps the host sends the editor go to the frame (the wheel at the pointer,
    // on the vertical axis); true when the frame used them. Without a frame nothing is used.
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    bool onWheel(float distance) override;

    // The process-wide knob mode.
    virtual bool setKnobMode(std::int32_t mode);
    std::int32_t getKnobMode() const override;

    void setParameter(VstInt32 index, float value) override;
    // Edit gestures reach the plug-in object (which tells the host).
    void beginEdit(std::int32_t index) override;
    void endEdit(std::int32_t index) override;
    // Work done while the editor is busy for a long time: the frame repaints.
    void doIdleStuff() override;

    AudioEffect* getEffect() const { return effect; }

protected:
    ERect rect{};
    bool inIdleStuff = false;
};
