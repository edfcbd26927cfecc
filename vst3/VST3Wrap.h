#pragma once
// The VST 3 component of a product bundle: one object per plug-in instance that owns the
// product's plug-in object and shows it to a VST 3 host as a single-component effect.

#include "kit/vst3/SingleComponentEffect.h"
#include "vst3/Product.h"

class PlugBase;

namespace Steinberg::Vst {

class VST3Wrap : public SingleComponentEffect {
public:
    explicit VST3Wrap(const ProductDescription& product);

    // The factory's create function; `context` is the product's `const ProductDescription*`.
    static FUnknown* createInstance(void* context);

    PlugBase* getPlug() const { return plug; }

protected:
    ~VST3Wrap() override;

private:
    PlugBase* plug = nullptr;
};

}  // namespace Steinberg::Vst
