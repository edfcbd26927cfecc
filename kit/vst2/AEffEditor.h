#pragma once
// Base of a plug-in object's editor: the window a host opens inside its own window.

#include <mutex>

#include "kit/vst2/AEffect.h"
#include "kit/vst2/iVSTFrameCallbackInterface.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    // Whoever still listens to the frame (a host's view) hears that the editor is going, so it
    // does not call it again.
    virtual ~AEffEditor() {
        if (frameCallback) frameCallback->onFrameEvent(2, 0);
    }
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
    // As open; platformFlag tells how the parent handle is to be read (true for a host whose
    // parent is a Cocoa view, false everywhere else). The base has no use for it.
    virtual bool openWithPlatformFlag(void* ptr, bool /*platformFlag*/) { return open(ptr); }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}
    virtual bool isOpen() const { return systemWindow != nullptr; }

    // The plug-in object tells its editor that parameter or control `index` now has `value`
    // (normalised for parameters). May be called from any thread; the base ignores it.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}

    // Keys and wheel steps the host sends while the editor has the focus; true when the editor
    // used them (otherwise the host handles them itself). The base uses none.
    virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }

    // Who hears of the editor's size changes and other frame events instead of the plug-in
    // object (a host's editor view while it is attached); null for none. Not owned.
    virtual void setFrameCallback(iVSTFrameCallbackInterface* callback) {
        frameCallback = callback;
    }
    iVSTFrameCallbackInterface* getFrameCallback() const { return frameCallback; }

    // The host's content scale (device pixels per layout unit). The base draws at 1.0 and
    // ignores what the host asks.
    virtual void setZoom(float /*zoom*/) {}
    virtual float getZoom() { return 1.0f; }

    // The tag of the control at (x, y) in editor coordinates; -1 when there is none. The base
    // has no controls.
    virtual void findParameter(int /*x*/, int /*y*/, int& tag) { tag = -1; }

    // The lock of the editor's view tree while it has one; null when none. The model tick of
    // the GUI thread's timer pass holds it, as every input that enters the view tree does.
    virtual std::recursive_timed_mutex* viewLock() { return nullptr; }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
    iVSTFrameCallbackInterface* frameCallback = nullptr;
};
