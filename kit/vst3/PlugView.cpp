/*
 * Supplies the default behaviour of an editor view whose lifetime hangs on an atomic reference
 * count. Attaching and removing update the stored window and platform type first and run the
 * subclass hook last. Size calls only copy the stored rectangle in or out, while wheel, key, focus
 * and resize queries return kResultFalse until a subclass overrides them.
 */
#include "kit/vst3/PlugView.h"

#include <cstring>

#include "kit/vst3/Component.h"

namespace Steinberg {

CPluginView::CPluginView(const ViewRect* r) {
    if (r != nullptr) rect = *r;
}

CPluginView::~CPluginView() = default;

tresult PLUGIN_API CPluginView::queryInterface(const TUID id, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IPlugView::iid)) {
        // The caller gets its own reference and must balance it with release.
        addRef();
        *obj = static_cast<IPlugView*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginView::addRef() {
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API CPluginView::release() {
    // fetch_sub returns the old count, so 1 gives left = 0 and deletes the object. The
    // acquire-release order makes other threads' earlier writes visible to the destructor; left is
    // a local because members are gone after the delete.
    const uint32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult PLUGIN_API CPluginView::isPlatformTypeSupported(FIDString type) {
    if (type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0) {
        return kResultTrue;
    }
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::attached(void* parent, FIDString type) {
    // A virtual call, so a subclass that widens the supported types also widens what is accepted
    // here.
    if (isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    systemWindow = parent;
    platformType = type;
    attachedToParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::removed() {
    // Cleared before the hook, so removedFromParent already sees a null window and isAttached()
    // false.
    systemWindow = nullptr;
    platformType.clear();
    removedFromParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::onWheel(float) {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::onKeyDown(char16, int16, int16) {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::onKeyUp(char16, int16, int16) {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::getSize(ViewRect* size) {
    if (size == nullptr) return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    rect = *newSize;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::onFocus(TBool) {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::setFrame(IPlugFrame* frame) {
    plugFrame = frame;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::canResize() {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::checkSizeConstraint(ViewRect*) {
    return kResultFalse;
}

namespace Vst {

EditorView::EditorView(IEditController* c, const ViewRect* r) : CPluginView(r), controller(c) {
    if (controller != nullptr) controller->addRef();
}

EditorView::~EditorView() {
    // Balances the addRef in the constructor; a null controller is skipped in both.
    if (controller != nullptr) controller->release();
}

}  // namespace Vst

}  // namespace Steinberg
