#pragma once
// What a product bundle tells the shared VST 3 code: its four-character VST 2 id, its name and
// how to make its plug-in object. Each bundle target defines one of these; the module, the factory
// and the component take everything product-specific from it.

#include "kit/vst2/AEffect.h"
#include "platform/Resources.h"

class PlugBase;

namespace Steinberg::Vst {

struct ProductDescription {
    const char* vst2Id;  // four characters, e.g. "QTBX"
    const char* name;    // the product name the host shows, e.g. "Tobrace"
    // Makes the product's plug-in object with the given VST 2 host callback; the caller owns it.
    PlugBase* (*createPlug)(audioMasterCallback hostCallback);
};

// The plug factory of a product whose plug is a PlugT and whose embedded resources `resources`
// gives: the module's resources are registered first (the plug and its editor find their layout,
// lists, defaults and fonts there).
template <class PlugT, const platform::ResourceTable& (*resources)()>
PlugBase* createProductPlug(audioMasterCallback hostCallback) {
    if (!platform::moduleResources()) platform::setModuleResources(&resources());
    return new PlugT(hostCallback);
}

}  // namespace Steinberg::Vst
