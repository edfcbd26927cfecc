#pragma once
// The entry points of a product's VST 3 module. Hosts on Linux call ModuleEntry after loading
// the module and ModuleExit before unloading it; GetPluginFactory hands out the module's one
// factory. The code is the same for every product: each bundle target defines moduleProduct().

#include "kit/vst3/Factory.h"
#include "vst3/Product.h"

namespace Steinberg::Vst {

// The product this module offers. Defined by the bundle target's own source.
const ProductDescription& moduleProduct();

}  // namespace Steinberg::Vst

#define QV_MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {

// The first call builds the factory (one reference, the caller's); later calls add a reference
// to the same object, until the host released the last one. Null when the product's constants
// make no class id.
QV_MODULE_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

// Marks the module initialised (the parameter step counts depend on it). Repeating it repeats the
// same stores; there is no counter. Always true.
QV_MODULE_EXPORT bool ModuleEntry(void* sharedLibraryHandle);

// Stops the instance timer and joins its private thread, so that no thread of the module runs
// once the host released every instance and the factory; with no instance left it also frees the
// process-wide stores (made again on next use). The module can then be unloaded and loaded again
// (an unload is not required: it keeps working). False when the timer thread may still run
// (the call came from inside a timer pass, or another thread made an instance meanwhile): the
// module must not be unloaded then.
QV_MODULE_EXPORT bool ModuleExit();
}
