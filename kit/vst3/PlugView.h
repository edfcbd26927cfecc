#pragma once
// Base of the views a plug-in hands its host: the view rectangle, the host's parent window while
// attached, and the host's plug frame. CPluginView answers every other call with "not handled";
// EditorView adds the edit controller the view belongs to.

#include <atomic>
#include <string>

#include "kit/vst3/Gui.h"

namespace Steinberg {

class CPluginView : public IPlugView {
public:
    // The initial view rectangle; empty when null.
    explicit CPluginView(const ViewRect* rect = nullptr);
    CPluginView(const CPluginView&) = delete;
    CPluginView& operator=(const CPluginView&) = delete;

    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // Only X11 embedding: this is a Linux build.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    // Keeps the parent and the type; kResultFalse (nothing kept) for an unsupported type.
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onWheel(float distance) override;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API getSize(ViewRect* size) override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool state) override;
    // Keeps the frame without a reference: the host owns it and clears it (null) before the
    // frame goes.
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;
    tresult PLUGIN_API canResize() override;
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) override;

    const ViewRect& getRect() const { return rect; }
    void setRect(const ViewRect& r) { rect = r; }
    void* getSystemWindow() const { return systemWindow; }
    bool isAttached() const { return systemWindow != nullptr; }
    // The platform type given to the last attached; empty while not attached.
    const std::string& getPlatformType() const { return platformType; }
    IPlugFrame* getFrame() const { return plugFrame; }

protected:
    virtual ~CPluginView();

    // Hooks for subclasses, called at the end of attached and removed.
    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

    ViewRect rect;
    void* systemWindow = nullptr;
    std::string platformType;
    IPlugFrame* plugFrame = nullptr;

private:
    std::atomic<uint32> refCount{1};
};

namespace Vst {

class IEditController;

// A view tied to the edit controller that made it; holds one reference to the controller for
// the view's whole life.
class EditorView : public CPluginView {
public:
    explicit EditorView(IEditController* controller, const ViewRect* rect = nullptr);

    IEditController* getController() const { return controller; }

protected:
    ~EditorView() override;

    IEditController* controller;
};

}  // namespace Vst

}  // namespace Steinberg
