#include "vst3/VST3WrapEditorView.h"

#include <cstring>

#include "kit/vst2/AudioEffect.h"
#include "vst3/HostRunLoop.h"
#include "vst3/ViewSystem.h"

namespace Steinberg::Vst {

namespace {

// The editor's rectangle (a VST 2 record: top, left, bottom, right) as a view rectangle; empty
// when the editor has none.
ViewRect editorRect(AEffEditor* editor) {
    ERect* r = nullptr;
    if (!editor || !editor->getRect(&r) || !r) return {};
    return ViewRect{r->left, r->top, r->right, r->bottom};
}

bool isAbleton(const char* hostName) {
    return hostName != nullptr && std::strncmp(hostName, "Ableton", 7) == 0;
}

}  // namespace

VST3WrapEditorView::VST3WrapEditorView(SingleComponentEffect* controller, AEffEditor* editor,
                                       const char* hostName)
    : EditorView(controller, nullptr), effect(controller), editor(editor), hostName(hostName) {
    setRect(editorRect(editor));
}

VST3WrapEditorView::~VST3WrapEditorView() {
    // The editor must not call back into a view that is gone, and the loop adapter must leave
    // the instance timer before it is deleted.
    if (isAttached() || editorOpened || hostRunLoop || embedding) VST3WrapEditorView::removed();
}

tresult PLUGIN_API VST3WrapEditorView::queryInterface(const TUID id, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (tuidEqual(id, IParameterFinder::iid)) {
        addRef();
        *obj = static_cast<IParameterFinder*>(this);
        return kResultOk;
    }
    if (tuidEqual(id, IPlugViewContentScaleSupport::iid)) {
        addRef();
        *obj = static_cast<IPlugViewContentScaleSupport*>(this);
        return kResultOk;
    }
    return EditorView::queryInterface(id, obj);
}

tresult PLUGIN_API VST3WrapEditorView::isPlatformTypeSupported(FIDString type) {
    if (type != nullptr && std::strcmp(type, viewPlatformType()) == 0) return kResultOk;
    return kNotImplemented;
}

tresult PLUGIN_API VST3WrapEditorView::attached(void* parent, FIDString type) {
    if (isPlatformTypeSupported(type) != kResultOk) return kResultFalse;
    // Without a host window the editor would open a top-level window of its own.
    if (parent == nullptr) return kInvalidArgument;
    // A host that attaches again without removing first gets the editor reopened, not a second
    // loop registration.
    if (isAttached() || editorOpened || hostRunLoop || embedding) removed();

    if (editor) editor->setFrameCallback(this);
    // The UI thread's loop (on Linux the host's, which comes with its plug frame): the editor's
    // frame watches its display connection there and the instance timer moves onto it, so both
    // run on the UI thread.
    hostRunLoop = makeViewLoop(plugFrame);
    if (hostRunLoop) attachViewLoop(hostRunLoop.get());
    // The editor opens inside a window of the view's own that stays until removed: the host's
    // window sees one child come and go, however often the editor's frame is made anew.
    const ViewRect size = zoomedEditorSize();
    embedding = embedInHostWindow(reinterpret_cast<std::uintptr_t>(parent), size.getWidth(),
                                  size.getHeight(), hostRunLoop.get());
    windowParent = platform::WindowParent{};
    windowParent.window =
        embedding ? embedding->window() : reinterpret_cast<std::uintptr_t>(parent);
    windowParent.loop = hostRunLoop.get();
    if (editor) {
        // No Cocoa parent on Linux or Windows: the flag is always false.
        editor->openWithPlatformFlag(&windowParent, false);
        editorOpened = true;
    }
    resizeToEditor(1);
    return CPluginView::attached(parent, type);
}

tresult PLUGIN_API VST3WrapEditorView::removed() {
    editorFrame = false;
    if (editor) {
        if (editor->getFrameCallback() == this) editor->setFrameCallback(nullptr);
        // The editor's frame goes; the editor stays with the plug-in object.
        if (editorOpened) editor->close();
    }
    editorOpened = false;
    windowParent = {};
    // After the editor's frame, which lives inside it.
    embedding.reset();
    // After the editor has closed, so its frame no longer watches its connection on the loop.
    if (hostRunLoop) {
        detachViewLoop(hostRunLoop.get());
        hostRunLoop.reset();
    }
    return CPluginView::removed();
}

tresult PLUGIN_API VST3WrapEditorView::onWheel(float distance) {
    return editor && editor->onWheel(distance) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API VST3WrapEditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    if (!editor) return kResultFalse;
    // The host's virtual key numbers and modifier bits are the editor's; only the low byte of
    // each fits the editor's record.
    VstKeyCode code{static_cast<VstInt32>(key), static_cast<unsigned char>(keyCode & 0xFF),
                    static_cast<unsigned char>(modifiers & 0xFF)};
    return editor->onKeyDown(code) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API VST3WrapEditorView::onKeyUp(char16, int16, int16) {
    return kResultFalse;
}

tresult PLUGIN_API VST3WrapEditorView::findParameter(int32 xPos, int32 yPos, ParamID& resultTag) {
    int tag = -1;
    if (editor) editor->findParameter(xPos, yPos, tag);
    // The host knows the plug-in's parameters by their index; controls with tags past them
    // (the editor's own page and view switches) are no host parameter.
    if (tag >= 0 && editor && editor->getEffect() &&
        tag >= editor->getEffect()->getAeffect()->numParams)
        tag = -1;
    resultTag = static_cast<ParamID>(tag);
    return tag < 0 ? kResultFalse : kResultOk;
}

tresult PLUGIN_API VST3WrapEditorView::setContentScaleFactor(ScaleFactor factor) {
    if (editor) editor->setZoom(factor);
    return kResultOk;
}

int VST3WrapEditorView::onFrameEvent(int kind, int) {
    switch (kind) {
        case 1:
            resizeToEditor(1);
            break;
        case 2:
            // The editor is being destroyed: from now on the view answers without it.
            editor = nullptr;
            editorFrame = false;
            editorOpened = false;
            break;
        default:
            break;
    }
    return 0;
}

ViewRect VST3WrapEditorView::zoomedEditorSize() const {
    ERect* r = nullptr;
    if (editor == nullptr || !editor->getRect(&r) || r == nullptr) return {};
    const float zoom = isAbleton(hostName) ? 1.0f : editor->getZoom();
    return ViewRect{0, 0, static_cast<int32>(static_cast<float>(r->right - r->left) * zoom),
                    static_cast<int32>(static_cast<float>(r->bottom - r->top) * zoom)};
}

tresult VST3WrapEditorView::resizeToEditor(int code) {
    editorFrame = editor != nullptr && editor->isOpen();
    if (code != 1 || !editorFrame) return kResultOk;
    ERect* r = nullptr;
    if (!editor->getRect(&r) || r == nullptr) return kResultOk;
    ViewRect size = zoomedEditorSize();
    if (embedding) embedding->setSize(size.getWidth(), size.getHeight());
    if (plugFrame != nullptr) plugFrame->resizeView(this, &size);
    return kResultOk;
}

void VST3WrapEditorView::beginEdit(int32 tag) {
    if (effect) effect->beginEdit(static_cast<ParamID>(tag));
}

void VST3WrapEditorView::endEdit(int32 tag) {
    if (effect) effect->endEdit(static_cast<ParamID>(tag));
}

}  // namespace Steinberg::Vst
