#pragma once
// The component over the products' own parameter models (no ports, settings, folders or
// editor), made and initialised as a host makes it.

#include "WrapTestSupport.h"
#include "keyboard/ParlunePlug.h"
#include "rack/Plug.h"

namespace wraptest {

// The rack's parameter model alone.
class ScratchRack : public tobrace::Plug {
public:
    explicit ScratchRack(audioMasterCallback callback) : tobrace::Plug(callback, ScratchModel{}) {}
};
inline PlugBase* makeScratchRack(audioMasterCallback callback) {
    return new ScratchRack(callback);
}
inline const ProductDescription kScratchRack{"QTBX", "Tobrace", &makeScratchRack};

// The keyboard's parameter model alone.
class ScratchKeyboard : public parlune::Plug {
public:
    explicit ScratchKeyboard(audioMasterCallback callback)
        : parlune::Plug(callback, ScratchModel{}) {}
};
inline PlugBase* makeScratchKeyboard(audioMasterCallback callback) {
    return new ScratchKeyboard(callback);
}
inline const ProductDescription kScratchKeyboard{"QPLN", "Parlune", &makeScratchKeyboard};

// One initialised component of a product; released at the end of the scope.
class ProductWrap {
public:
    explicit ProductWrap(const ProductDescription& product = kScratchRack) {
        FUnknown* made = VST3Wrap::createInstance(const_cast<ProductDescription*>(&product));
        wrap = static_cast<VST3Wrap*>(static_cast<IAudioProcessor*>(made));
        EXPECT_EQ(wrap->initialize(&host), kResultOk);
    }
    ~ProductWrap() {
        wrap->terminate();
        static_cast<IAudioProcessor*>(wrap)->release();
    }
    ProductWrap(const ProductWrap&) = delete;
    ProductWrap& operator=(const ProductWrap&) = delete;

    FakeHostContext host;
    VST3Wrap* wrap = nullptr;
};

}  // namespace wraptest
