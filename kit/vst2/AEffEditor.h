#pragma once
// Base of a plug-in object's editor: the window a host opens inside its own window.

#include "kit/vst2/AEffect.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // The editor's size: *rect points at a rectangle owned by the editor. The base has none.
    virtual bool getRect(ERect** rect) {
        if (rect) *rect = nullptr;
        return false;
    }
    // Opens the editor on the host's window `ptr` (a native window handle).
    virtual bool open(void* ptr) {
        systemWindow = ptr;
        return true;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}
    virtual bool isOpen() const { return systemWindow != nullptr; }

    // The plug-in object tells its editor that parameter or control `index` now has `value`
    // (normalised for parameters). May be called from any thread; the base ignores it.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
