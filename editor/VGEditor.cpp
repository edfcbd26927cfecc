#include "editor/VGEditor.h"

#include "core/ParamNameRegistry.h"
#include "widgets/base/iControlWrapper.h"

VGEditor::VGEditor(AudioEffect* effect, const ParamNameRegistry* names)
    : AEffGUIEditor(effect), tagNames(names ? names : &paramNameRegistry()) {
    rect = ERect{0, 0, 828, 1184};
    currentRect = rect;
}

VGEditor::~VGEditor() = default;

bool VGEditor::getRect(ERect** r) {
    if (r) *r = &currentRect;
    return true;
}
void VGEditor::close() { AEffGUIEditor::close(); }
void VGEditor::idle() {}
bool VGEditor::onKeyDown(VstKeyCode& keyCode) { return AEffGUIEditor::onKeyDown(keyCode); }
bool VGEditor::onKeyUp(VstKeyCode& keyCode) { return AEffGUIEditor::onKeyUp(keyCode); }
void VGEditor::setParameter(VstInt32, float) {}
void VGEditor::valueChanged(CControl*) {}
std::int32_t VGEditor::controlModifierClicked(CControl*, std::int32_t) { return 0; }
void VGEditor::findParameter(int, int, int&) {}
int VGEditor::onFrameEvent(int, int) { return 0; }
bool VGEditor::openLayout(void*, const char*) { return true; }
bool VGEditor::openWithPlatformFlag(void* parent, bool flag) {
    platformFlag = flag;
    return open(parent);
}
void VGEditor::setTagHighlight(std::int32_t, bool, std::int32_t) {}
void VGEditor::setTagStrongHighlight(std::int32_t, bool, std::int32_t) {}
void VGEditor::setZoom(float) {}
float VGEditor::getZoom() { return 1.0f; }
void VGEditor::applyFrameSize() {}
void VGEditor::reapplyHighlights() {}
void VGEditor::getParameterDisplayText(std::int32_t, char* text, std::size_t size, std::int32_t,
                                       std::int32_t) {
    if (text && size) text[0] = 0;
}
void VGEditor::getParameterDisplay(std::int32_t tag, char* text, std::size_t size) {
    getParameterDisplayText(tag, text, size, 0, -1);
}
float VGEditor::getParameter(std::int32_t) { return 0.0f; }
void VGEditor::getParameterName(std::int32_t, char* text, std::size_t size) {
    if (text && size) text[0] = 0;
}
void VGEditor::setParameterFromText(std::int32_t, const char*) {}
void VGEditor::getParameterLabel(std::int32_t, char* text, std::size_t size) {
    if (text && size) text[0] = 0;
}
void VGEditor::openGenericEditor(void*, std::int32_t) {}
void VGEditor::finishBuild() {}
void VGEditor::registerViews(CCView*) {}
void VGEditor::resetControlIndex() {}
CControl* VGEditor::getControl(std::int32_t) { return nullptr; }
std::int32_t VGEditor::getControlTag(std::int32_t) { return -1; }
std::int32_t VGEditor::findNextControlIndex(std::int32_t, std::int32_t) { return -1; }
float VGEditor::getTagValue(std::int32_t) { return -1.0f; }
std::int32_t VGEditor::getControlCount() { return 0; }
void VGEditor::rebuildTagIndex() {}
CFrame* VGEditor::createFrame(const CRect&, void*) { return nullptr; }
CView* VGEditor::createControl(const char*, const CRect&, CControlListener*, std::int32_t, CFrame*,
                               const CPoint&, const CPoint&, char**) {
    return nullptr;
}
std::int32_t VGEditor::tagForName(const char* name) const {
    return name ? tagNames->idForName(name) : -1;
}
std::int32_t VGEditor::liveEditorCount() { return 0; }
