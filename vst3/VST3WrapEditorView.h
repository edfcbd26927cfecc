#pragma once
// The view a host gets from createView: the plug-in object's editor opened in the host's window.
// (Declaration the component relies on; the view's behaviour lives in VST3WrapEditorView.cpp.)

#include "kit/vst2/AEffEditor.h"
#include "kit/vst3/PlugView.h"
#include "kit/vst3/SingleComponentEffect.h"

namespace Steinberg::Vst {

class VST3WrapEditorView : public EditorView {
public:
    // controller: the component that made the view (one reference held for the view's life);
    // editor: the plug-in object's editor (not owned, outlives the view); hostName: the
    // component's host-name text (UTF-8), read when sizing.
    VST3WrapEditorView(SingleComponentEffect* controller, AEffEditor* editor, const char* hostName);

protected:
    ~VST3WrapEditorView() override;

    AEffEditor* editor;
    const char* hostName;
};

}  // namespace Steinberg::Vst
