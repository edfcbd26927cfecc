// The rack product's VST 3 bundle: its constants and its plug-in object. Everything else is the
// shared VST 3 code.

#include "device/Plug.h"
#include "platform/Resources.h"
#include "vst3/Module.h"

const platform::ResourceTable& tobraceResources();

namespace {

PlugBase* createTobrace(audioMasterCallback hostCallback) {
    // The plug and its editor find their layout, lists, defaults and fonts among the module's
    // resources.
    if (!platform::moduleResources()) platform::setModuleResources(&tobraceResources());
    return new tobrace::Plug(hostCallback);
}

const Steinberg::Vst::ProductDescription tobraceProduct{"QTBX", "Tobrace", &createTobrace};

}  // namespace

const Steinberg::Vst::ProductDescription& Steinberg::Vst::moduleProduct() {
    return tobraceProduct;
}
