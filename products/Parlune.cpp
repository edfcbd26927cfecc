// The keyboard product's VST 3 bundle: its constants and its plug-in object. Everything else is
// the shared VST 3 code.

#include "keyboard/ParlunePlug.h"
#include "platform/Resources.h"
#include "vst3/Module.h"

const platform::ResourceTable& parluneResources();

namespace {

PlugBase* createParlune(audioMasterCallback hostCallback) {
    // The plug and its editor find their layout, lists, defaults and fonts among the module's
    // resources.
    if (!platform::moduleResources()) platform::setModuleResources(&parluneResources());
    return new parlune::Plug(hostCallback);
}

const Steinberg::Vst::ProductDescription parluneProduct{"QPLX", "Parlune", &createParlune};

}  // namespace

const Steinberg::Vst::ProductDescription& Steinberg::Vst::moduleProduct() {
    return parluneProduct;
}
