// The keyboard product's VST 3 bundle: its constants, its plug-in object and its resources.
// Everything else is the shared VST 3 code.

#include "keyboard/ParlunePlug.h"
#include "vst3/Module.h"

const platform::ResourceTable& parluneResources();

namespace {

const Steinberg::Vst::ProductDescription parluneProduct{
    "QPLX", "Parlune", &Steinberg::Vst::createProductPlug<parlune::Plug, &parluneResources>};

}  // namespace

const Steinberg::Vst::ProductDescription& Steinberg::Vst::moduleProduct() {
    return parluneProduct;
}
