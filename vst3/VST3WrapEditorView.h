#pragma once
// The view a host gets from createView: the plug-in object's editor opened in the host's window.
// It draws nothing itself. It opens the editor as a child of the host's window, hands the
// host's run loop to the editor's frame and to the instance timer, forwards keys, wheel, content
// scale and parameter lookups to the editor, and asks the host to resize its frame whenever the
// editor reports a new size or zoom. Every call comes on the host's UI thread.

#include <memory>

#include "kit/vst2/AEffEditor.h"
#include "kit/vst2/iVSTFrameCallbackInterface.h"
#include "kit/vst3/PlugView.h"
#include "kit/vst3/SingleComponentEffect.h"
#include "platform/Window.h"

namespace Steinberg::Vst {

class ViewEmbedding;

class VST3WrapEditorView : public EditorView,
                           public IParameterFinder,
                           public iVSTFrameCallbackInterface,
                           public IPlugViewContentScaleSupport {
public:
    // controller: the component that made the view (one reference held for the view's life);
    // editor: the plug-in object's editor (not owned; it outlives the view or says it goes with
    // onFrameEvent(2)); hostName: the component's host-name text (UTF-8), read when sizing.
    VST3WrapEditorView(SingleComponentEffect* controller, AEffEditor* editor, const char* hostName);

    // FUnknown: one count for every interface of the view.
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override;
    uint32 PLUGIN_API addRef() override { return CPluginView::addRef(); }
    uint32 PLUGIN_API release() override { return CPluginView::release(); }

    // IPlugView.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onWheel(float distance) override;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;

    // IParameterFinder: the host parameter under the point (view pixels); kResultFalse with id
    // -1 when there is none, or the control there is the editor's own (no host parameter).
    tresult PLUGIN_API findParameter(int32 xPos, int32 yPos, ParamID& resultTag) override;
    using iVSTFrameCallbackInterface::findParameter;

    // IPlugViewContentScaleSupport: the editor's zoom.
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // iVSTFrameCallbackInterface: kind 1 (size or zoom changed) resizes the host's frame, kind 2
    // (the editor is going) makes the view forget the editor; every kind answers 0.
    int onFrameEvent(int kind, int value) override;

    // code 1: asks the host's plug frame for the editor's size times its zoom (zoom 1 in hosts
    // whose name begins with "Ableton", which scale the window themselves); the window the
    // editor opened in takes that size too.
    tresult resizeToEditor(int code);

    // The editor's edit gestures, passed to the controller.
    void beginEdit(int32 tag);
    void endEdit(int32 tag);

    AEffEditor* getEditor() const { return editor; }

protected:
    // A view released while still attached is removed first.
    ~VST3WrapEditorView() override;

    SingleComponentEffect* effect;
    AEffEditor* editor;
    const char* hostName;
    // Whether the editor had its frame (was open) at the last size notification.
    bool editorFrame = false;

private:
    // The size resizeToEditor asks for: the editor's rectangle times the zoom it applies.
    ViewRect zoomedEditorSize() const;

    // What the editor got as its parent while attached: the view's own window inside the
    // host's (the host's window itself when none could be made) and the adapter of the plug
    // frame's run loop (null when the host offers none).
    platform::WindowParent windowParent;
    std::unique_ptr<ViewEmbedding> embedding;        // the view's window while attached
    std::unique_ptr<platform::RunLoop> hostRunLoop;  // the UI thread's loop while attached
    bool editorOpened = false;
};

}  // namespace Steinberg::Vst
