#include "vst3/VST3WrapEditorView.h"

namespace Steinberg::Vst {

namespace {
ViewRect editorRect(AEffEditor* editor) {
    ERect* r = nullptr;
    if (!editor || !editor->getRect(&r) || !r) return {};
    return ViewRect{r->left, r->top, r->right, r->bottom};
}
}  // namespace

VST3WrapEditorView::VST3WrapEditorView(SingleComponentEffect* controller, AEffEditor* editor,
                                       const char* hostName)
    : EditorView(controller, nullptr), editor(editor), hostName(hostName) {
    setRect(editorRect(editor));
}

VST3WrapEditorView::~VST3WrapEditorView() = default;

}  // namespace Steinberg::Vst
