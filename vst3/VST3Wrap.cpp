#include "vst3/VST3Wrap.h"

#include "core/PlugBase.h"

namespace Steinberg::Vst {

VST3Wrap::VST3Wrap(const ProductDescription& product) {
    plug = product.createPlug(nullptr);
}

VST3Wrap::~VST3Wrap() {
    delete plug;
}

FUnknown* VST3Wrap::createInstance(void* context) {
    const auto* product = static_cast<const ProductDescription*>(context);
    if (product == nullptr || product->createPlug == nullptr) return nullptr;
    return static_cast<IAudioProcessor*>(new VST3Wrap(*product));
}

}  // namespace Steinberg::Vst
