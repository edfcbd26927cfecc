// The rack product's VST 3 bundle: its constants, its plug-in object and its resources.
// Everything else is the shared VST 3 code.

#include "rack/Plug.h"
#include "vst3/Module.h"

const platform::ResourceTable& tobraceResources();

namespace {

const Steinberg::Vst::ProductDescription tobraceProduct{
    "QTBX", "Tobrace", &Steinberg::Vst::createProductPlug<tobrace::Plug, &tobraceResources>};

}  // namespace

const Steinberg::Vst::ProductDescription& Steinberg::Vst::moduleProduct() {
    return tobraceProduct;
}
