// The rack product's VST 3 bundle: its constants and its plug-in object. Everything else is the
// shared VST 3 code.

#include "device/Plug.h"
#include "vst3/Module.h"

namespace {

PlugBase* createTobrace(audioMasterCallback hostCallback) {
    return new tobrace::Plug(hostCallback);
}

const Steinberg::Vst::ProductDescription tobraceProduct{"QTBX", "Tobrace", &createTobrace};

}  // namespace

const Steinberg::Vst::ProductDescription& Steinberg::Vst::moduleProduct() {
    return tobraceProduct;
}
